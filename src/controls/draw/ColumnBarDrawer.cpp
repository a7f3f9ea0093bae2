/*
 * Reduces a curve to one vertical line per pixel column. Add keeps the smallest y while x stays
 * the same and draws the finished column when x changes; the last column stays open until Flush.
 */
#include "controls/draw/ColumnBarDrawer.h"

ColumnBarDrawer::ColumnBarDrawer(GdiplusTarget& target, Gdiplus::Pen* pen, int baseline)
    : target_(target), pen_(pen), baseline_(baseline) {}

void ColumnBarDrawer::DrawOpenColumn() {
  if (columnX_ == INT_MAX || top_ == INT_MAX || !target_.graphics) return;
  const Gdiplus::Status status = Gdiplus::GdipDrawLineI(target_.graphics, pen_, columnX_, baseline_, columnX_, top_);
  if (status != Gdiplus::Ok) target_.lastError = status;
}

int ColumnBarDrawer::Add(int x, int y) {
  if (x != columnX_) {
    DrawOpenColumn();
    columnX_ = x;
    top_ = INT_MAX;
  }
  if (y < top_) top_ = y;
  return y;
}

void ColumnBarDrawer::Flush() {
  DrawOpenColumn();
  columnX_ = INT_MAX;
  top_ = INT_MAX;
}
