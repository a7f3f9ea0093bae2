#pragma once
// A pie of shares in the largest square of a rectangle: sectors counter-clockwise from the
// top, each in its brush; shares under 1.5 degrees are left out.

#include <vector>

#include "platform/base/WinTypes.h"

class CBrush;
class CDC;

class PieChart {
 public:
  static constexpr double kSmallestAngle = 0.0261799;  // 1.5 degrees
  static constexpr int kFarRadius = 10000;

  void SetRect(const RECT& rect);
  // Angle i = 2 pi x value i / sum; no angles when the sum is 0 (or no number).
  void SetValues(const std::vector<double>& values);
  void SetBrushes(const std::vector<CBrush*>& brushes) { brushes_ = brushes; }
  // The circle in the graph background with the cursor pen, then the sectors.
  void Draw(CDC* dc);
  // The point 10000 pixels from the centre at the angle (radians, counter-clockwise).
  POINT FarPoint(double angle) const;

  const CRect& GetSquare() const { return square_; }
  const std::vector<double>& GetAngles() const { return angles_; }

 private:
  CRect square_;
  int centreX_ = 0;
  int centreY_ = 0;
  std::vector<double> angles_;
  std::vector<CBrush*> brushes_;
};

// A label leader: from (x2, y2) horizontally towards (x1, y1), then at 45 degrees to it, in
// the selected pen.
void DrawLeaderLine(CDC* dc, int x1, int y1, int x2, int y2);
