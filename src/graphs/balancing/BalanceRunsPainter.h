#pragma once
// The measured run vectors of each measuring point of a classic balancer project on a
// polar diagram: "IR" for the initial run, "TR" or "TR1", "TR2" for the trial runs, and
// "CR1", "CR2" ... for the correction runs, each correction run joined to the run before
// it (the first one, like the trial runs, to the initial run). The caller attaches the DC
// (Save or SaveCdc) before drawing and ends with Finish.

#include <utility>
#include <vector>

#include "datamodel/sensors/IsoRecords.h"
#include "graphs/balancing/DcObjectsSaver.h"
#include "graphs/balancing/PolarPlot.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class ProjectBalancer;
}

// The project's run vectors per measuring point, in run order, as the screens show them.
ComplexSeries MakeRunSeries(const m7100::ProjectBalancer& project);

class BalanceRunsPainter : public DcObjectsSaver {
 public:
  // The polar scales' mantissas: 1, 1.2, 1.6, 2, 2.4, 3, 4, 5, 6, 8, 10.
  static const double kScaleMantissas[11];

  BalanceRunsPainter(const ComplexSeries& series, const m7100::ProjectBalancer& project);

  // The largest magnitude of the series raised to a nice number.
  void UpdateScale();
  double Scale() const { return scale_; }
  // One column per measuring point, titled when there are several.
  void DrawAll(const RECT& rect);
  // One point, no title.
  void DrawPlane(int point, const RECT& rect);
  void DrawPolar(int point, const RECT& rect, bool withTitle);
  void Finish() { EndPaint(); }

  // The layout of the diagram drawn last.
  const PolarPlot& Plot() const { return plot_; }
  // What the diagram drawn last shows of its runs: the circles around the run points, the
  // lines between them and the marks, each mark clear of every line and every other circle
  // where one of the four corners around its point allows it.
  struct RunShapes {
    std::vector<RECT> circles;
    std::vector<std::pair<POINT, POINT>> lines;
    std::vector<PolarLabel> marks;
  };
  const RunShapes& Runs() const { return runs_; }
  // The magnitude scale's labels of the diagram drawn last, each clear of the runs.
  const std::vector<PolarLabel>& ScaleLabels() const { return scaleLabels_; }
  // "IR", "TR", "TR%d", "CR1", "CR%d" of run k with that many planes.
  static CString RunMark(int run, int planes);
  // The colour of the run vectors, circles and marks.
  static COLORREF RunColour();

 private:
  void FillBackground(CDC* dc, const RECT& rect);
  // Where the point's runs go: circles, lines and marks (in the DC's current font).
  void PlaceRuns(CDC* dc, int point);
  // Where the scale's labels go, after the runs are placed.
  void PlaceScaleLabels(CDC* dc);
  void DrawRuns(CDC* dc);

  const ComplexSeries& series_;
  const m7100::ProjectBalancer& project_;
  double scale_ = 0;
  PolarPlot plot_;
  RunShapes runs_;
  std::vector<PolarLabel> scaleLabels_;
};
