#pragma once
// Splits a rectangle into rows and columns of equal cells with gaps between them; the
// remainder pixels go to the first cells and the last cell ends at the rectangle's edge.

#include <vector>

#include "platform/base/WinTypes.h"

class TileGrid {
 public:
  struct Span {
    int start = 0;
    int end = 0;
    int Length() const { return end - start; }
  };

  void SetRect(const RECT& rect) { rect_ = rect; }
  const CRect& GetRect() const { return rect_; }
  void Init(int rowCount, int columnCount, int columnGap, int rowGap);
  // (column start, row start, column end, row end); the whole rectangle for a row or
  // column out of range or before Init.
  CRect GetCellRect(int row, int column) const;
  void Reset();

  // The cells of one axis: count cells over [start, end) with the gap between them.
  static std::vector<Span> Split(int start, int end, int count, int gap);

 private:
  CRect rect_;
  std::vector<Span> columns_;
  std::vector<Span> rows_;
};
