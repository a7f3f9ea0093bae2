#pragma once
// The rotor diagram of a plane's correction weight, the rotor seen from the plane's side:
// rim and hub, angle labels every 30 degrees (or the fixed weight positions as numbered
// wedges; with more than kMaxWedges positions only the rim and every few numbers), the
// direction of rotation, the trial weight's position as a pointer on the rim, and a weight
// symbol where each correction weight goes, with the arc from 0 to it when asked. 0 degrees
// is always at the top; angles grow with or against the rotation as the job counts them.
// BalanceResultPainter puts one diagram per plane side by side: the total correction of a
// job over all its correction runs, with a table of its masses and angles or positions under
// each diagram and the trial weight's position on the rim.

#include <cstdint>
#include <limits>
#include <vector>

#include "graphs/balancing/PolarPlot.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "projects/ProjectBalancer.h"

class CDC;
class EmfPicture;

class BalancerResult {
 public:
  // Beyond this many positions the wedges would be thinner than a line: no wedges.
  static constexpr int kMaxWedges = 60;

  // positions 0 (or below 3) for a free angle; unit: the mass unit of the correction.
  void Set(const BalancerSplitCorrection& correction, int positions, const CString& unit);
  void Clear() { valid_ = false; }
  bool IsValid() const { return valid_; }
  void SetTitle(const CString& title) { title_ = title; }
  // direction at the plane: 0 clockwise, 1 counter-clockwise, 2 undefined; countedAgainst:
  // angles grow against the rotation; pointer: the trial weight's angle (absent: none);
  // arc: the arc from 0 to a single weight (drawn from 10 degrees on).
  void SetRotor(std::uint32_t direction, bool countedAgainst, double pointer, bool arc);

  void Draw(CDC* dc, const RECT& rect);
  const PolarPlot& Plot() const { return plot_; }
  // Where the arc's label went at the last draw (NaN without one).
  double GetArcLabelAngle() const { return arcLabelAngle_; }
  // Every how many positions a number is written.
  static int NumberStep(int positions);
  // The icon of a correction weight, from the balancer's picture folder (null when absent:
  // the weight is drawn as a disc).
  static EmfPicture* WeightIcon();
  // "+180.0°"; "-" for no value.
  static CString AngleText(double angle);

 private:
  void Orient();
  // The pointer and its legend; their boxes are kept clear by the labels.
  void DrawPointer(CDC* dc, int rim, int textHeight, std::vector<RECT>& markers);
  void DrawWeights(CDC* dc, int iconRadius, int iconHalf);
  void DrawArc(CDC* dc, int rim, double angle);

  BalancerSplitCorrection correction_;
  int positions_ = 0;
  CString unit_;
  CString title_;
  bool valid_ = false;
  std::uint32_t direction_ = 2;
  bool countedAgainst_ = false;
  double pointer_ = std::numeric_limits<double>::quiet_NaN();
  bool arc_ = false;
  double arcLabelAngle_ = 0;
  PolarPlot plot_;
};

// The total correction of every plane of the job, one diagram per plane. The total, not the
// last correction run's weight: the result view shows each run's own, this picture what the
// rotor carries once every correction is mounted.
class BalanceResultPainter {
 public:
  // A line of the table under a plane's diagram: "Mass:" "5" "[g]".
  struct Row {
    CString label;
    CString value;
    CString unit;
  };
  static void Draw(CDC* dc, const RECT& rect, const m7100::ProjectBalancer& project);
  // Mass and angle of a free weight; mass and position of each part on fixed positions.
  // valid false: the values are "-".
  static std::vector<Row> ValueRows(const BalancerSplitCorrection& total, bool valid, const CString& massUnit);

 private:
  static void DrawPlane(CDC* dc, const RECT& rect, const m7100::ProjectBalancer& project, int plane);
  static void DrawRows(CDC* dc, const RECT& rect, const std::vector<Row>& rows);
};
