/*
 * Thins a curve before drawing: AddPoint widens the open run's extremes while points stay in one
 * column or row, and AppendRun stores the run once a point leaves it.
 */
#include "controls/draw/PolylineReducer.h"

PolylineReducer::PolylineReducer(GdiplusTarget& target, Gdiplus::Pen* pen) : target_(target), pen_(pen) {}

void PolylineReducer::Append(int x, int y) {
  // Drops repeats, so a run of a single point is stored once, not four times.
  if (!points_.empty() && points_.back().X == x && points_.back().Y == y) return;
  points_.emplace_back(x, y);
}

// In column 5, the y values 3, 9, 1, 4 become 3, 1, 9, 4.
void PolylineReducer::AppendRun() {
  Append(entryX_, entryY_);
  Append(minX_, minY_);
  Append(maxX_, maxY_);
  Append(lastX_, lastY_);
}

void PolylineReducer::AddPoint(int x, int y) {
  if (started_ && x == lastX_ && minX_ == maxX_) {
    if (y > maxY_) maxY_ = y;
    if (y < minY_) minY_ = y;
  } else if (started_ && y == lastY_ && minY_ == maxY_) {
    if (x > maxX_) maxX_ = x;
    if (x < minX_) minX_ = x;
  } else {
    if (started_) {
      AppendRun();
    } else {
      Append(x, y);
      started_ = true;
    }
    entryX_ = minX_ = maxX_ = x;
    entryY_ = minY_ = maxY_ = y;
  }
  lastX_ = x;
  lastY_ = y;
}

void PolylineReducer::Flush() {
  if (started_) AppendRun();
  if (points_.size() >= 2 && target_.graphics) {
    const Gdiplus::Status status =
        Gdiplus::GdipDrawLinesI(target_.graphics, pen_, points_.data(), static_cast<INT>(points_.size()));
    if (status != Gdiplus::Ok) target_.lastError = status;
  }
  points_.clear();
  lastX_ = lastY_ = entryX_ = entryY_ = INT_MAX;
  started_ = false;
}
