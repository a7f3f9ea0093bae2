#pragma once
// Cuts a curve of many points per pixel to at most four points per pixel column or row
// before drawing it with GDI+: each run of points in one column (or one row) becomes its
// entry point, its two extremes and its last point.

#include <climits>
#include <vector>

#include "platform/ui/Gdiplus.h"

// Where a curve helper draws, and the status of its last failed call.
struct GdiplusTarget {
  Gdiplus::Graphics* graphics = nullptr;
  Gdiplus::Status lastError = Gdiplus::Ok;
};

class PolylineReducer {
 public:
  PolylineReducer(GdiplusTarget& target, Gdiplus::Pen* pen);

  void AddPoint(int x, int y);
  // Draws what was added (when two points or more) and starts afresh.
  void Flush();

  // The points the next Flush would draw, before the open run is added.
  const std::vector<Gdiplus::Point>& Points() const { return points_; }

 private:
  void AppendRun();
  void Append(int x, int y);

  GdiplusTarget& target_;
  Gdiplus::Pen* pen_;
  std::vector<Gdiplus::Point> points_;
  int lastX_ = INT_MAX, lastY_ = INT_MAX;
  int entryX_ = INT_MAX, entryY_ = INT_MAX;
  int minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  bool started_ = false;
};
