#pragma once
// The rotor diagram of a plane's correction weight: the rotor's circle, the fixed weight
// positions as numbered wedges (with many positions only the circle and every fourth
// number), and the weight (or the two weights it is split into) with its mass and angle.
// BalanceResultPainter puts one diagram per plane side by side: the total correction of a
// job over all its correction runs.

#include "graphs/balancing/PolarPlot.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "projects/ProjectBalancer.h"

class CDC;

class BalancerResult {
 public:
  // Beyond this many positions the wedges would be thinner than a line: no wedges.
  static constexpr int kMaxWedges = 60;

  // positions 0 (or below 3) for a free angle; the unit text follows each mass.
  void Set(const BalancerSplitCorrection& correction, int positions, const CString& unit);
  void Clear() { valid_ = false; }
  bool IsValid() const { return valid_; }
  void SetTitle(const CString& title) { title_ = title; }

  void Draw(CDC* dc, const RECT& rect);
  const PolarPlot& Plot() const { return plot_; }
  // Every how many positions a number is written.
  static int NumberStep(int positions);
  // "5 g" and "+180.0°": the texts beside a weight.
  static CString MassText(double mass, const CString& unit);
  static CString AngleText(double angle);

 private:
  void DrawWeight(CDC* dc, int radius, double angle, double mass);

  BalancerSplitCorrection correction_;
  int positions_ = 0;
  CString unit_;
  CString title_;
  bool valid_ = false;
  PolarPlot plot_;
};

// The total correction of every plane of the job, one diagram per plane.
class BalanceResultPainter {
 public:
  static void Draw(CDC* dc, const RECT& rect, const m7100::ProjectBalancer& project);
};
