#pragma once
// Point locators: what a renderer installs in its plot window so that a pixel (a click, a
// wheel step) can be turned back into the data index drawn nearest to it. Distances are
// squared pixel distances in integers; among equal distances the first candidate wins;
// points without a pixel were never drawn and are never found.
//
// The locators of drawn points (line, two-array and 3-D plots) search the pixels the
// renderer stored in its window, so a data buffer that is freed or refilled between the
// redraw and the click cannot be read. The cascade and colour-map locators read the
// graph's trace list, which the graph keeps until it replaces it.

#include <span>

#include "graphs/plot/PlotTrace.h"
#include "platform/base/WinTypes.h"

class SignalWindow;
class SignalWindow2D;
class SignalWindow3D;

class Pt2Cursor {
 public:
  explicit Pt2Cursor(SignalWindow* owner) : owner_(owner) {}
  virtual ~Pt2Cursor() = default;
  Pt2Cursor(const Pt2Cursor&) = delete;
  Pt2Cursor& operator=(const Pt2Cursor&) = delete;

  virtual bool FindIndex(POINT point, int& index) = 0;
  // The depth value of the point found at the pixel; only the 3-D locator knows depths.
  virtual bool FindDepthAt(POINT point, double& depth);

 protected:
  // The drawn point nearest to the pixel (by its column alone when asked): its position in
  // the window's list, or -1.
  int NearestLocated(POINT point, bool columnOnly = false) const;

  SignalWindow* owner_;
};

// A line, envelope, stem or bar plot: a click gives the drawn index nearest the pointer's x;
// above or below the plot, the index under the pointer's x, even beyond the drawn range.
class Pt2Cursor1D : public Pt2Cursor {
 public:
  using Pt2Cursor::Pt2Cursor;
  bool FindIndex(POINT point, int& index) override;
};

// Two-array plots (orbits, frequency responses, static values, the circular plot).
class Pt2Cursor2D : public Pt2Cursor {
 public:
  using Pt2Cursor::Pt2Cursor;
  bool FindIndex(POINT point, int& index) override;
};

// The 3-D polyline: each point was drawn in its own depth layer.
class Pt2Cursor3D : public Pt2Cursor {
 public:
  using Pt2Cursor::Pt2Cursor;
  bool FindIndex(POINT point, int& index) override;
  bool FindDepthAt(POINT point, double& depth) override;
};

// Octave bars: bar i spans [i, i + 1) on the abscissa.
class Pt2CursorOctBars : public Pt2Cursor {
 public:
  using Pt2Cursor::Pt2Cursor;
  bool FindIndex(POINT point, int& index) override;
};

// The minimum-maximum band: the index nearest the pointer's x.
class Pt2CursorProporcional : public Pt2Cursor {
 public:
  using Pt2Cursor::Pt2Cursor;
  bool FindIndex(POINT point, int& index) override;
};

class Pt2Cursor2 {
 public:
  virtual ~Pt2Cursor2() = default;
  Pt2Cursor2(const Pt2Cursor2&) = delete;
  Pt2Cursor2& operator=(const Pt2Cursor2&) = delete;
  virtual bool FindIndexPair(POINT point, int& index, double& traceValue) = 0;

 protected:
  Pt2Cursor2() = default;
};

// A cascade: each trace in its depth layer, and an optional extra series in a layer of its
// own (which finds an index but no trace).
class Pt2Cursor2Cascade : public Pt2Cursor2 {
 public:
  Pt2Cursor2Cascade(SignalWindow3D* owner, const PlotTraceList* traces, std::span<const double> extra,
                    double extraDepth, int last, int first)
      : owner_(owner), traces_(traces), extra_(extra), extraDepth_(extraDepth), last_(last), first_(first) {}
  bool FindIndexPair(POINT point, int& index, double& traceValue) override;

 private:
  SignalWindow3D* owner_;
  const PlotTraceList* traces_;
  std::span<const double> extra_;
  double extraDepth_;
  int last_;
  int first_;
};

// A colour map: the ordinate is the trace axis.
class Pt2Cursor2Flat : public Pt2Cursor2 {
 public:
  Pt2Cursor2Flat(SignalWindow2D* owner, const PlotTraceList* traces, int first, int last)
      : owner_(owner), traces_(traces), first_(first), last_(last) {}
  bool FindIndexPair(POINT point, int& index, double& traceValue) override;

 private:
  SignalWindow2D* owner_;
  const PlotTraceList* traces_;
  int first_;
  int last_;
};
