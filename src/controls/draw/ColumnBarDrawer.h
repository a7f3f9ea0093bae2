#pragma once
// Draws a curve as one bar per pixel column, from the baseline up to the column's highest
// point (smallest y).

#include <climits>

#include "controls/draw/PolylineReducer.h"

class ColumnBarDrawer {
 public:
  ColumnBarDrawer(GdiplusTarget& target, Gdiplus::Pen* pen, int baseline);

  // Returns y.
  int Add(int x, int y);
  // Draws the open column's bar.
  void Flush();

 private:
  void DrawOpenColumn();

  GdiplusTarget& target_;
  Gdiplus::Pen* pen_;
  int baseline_;
  int columnX_ = INT_MAX;
  int top_ = INT_MAX;
};
