#pragma once
// One item of a cell grid (MyCellBox): its place on the grid, the size it wants, whether it
// can take the focus, its check mark, and how it draws itself.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;

class MyCell {
 public:
  MyCell() = default;
  virtual ~MyCell() = default;
  MyCell(const MyCell&) = delete;
  MyCell& operator=(const MyCell&) = delete;

  // Draws the cell into rect (client coordinates).
  virtual void Draw(CDC& dc, const RECT& rect, bool isCurrent) = 0;
  virtual CString GetText() const = 0;

  bool Covers(int column, int row) const {
    return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
  }

  int firstColumn = -1;
  int firstRow = -1;
  int lastColumn = -1;
  int lastRow = -1;
  RECT rect{};  // content coordinates, set by the grid's relayout
  int preferredWidth = 0;
  int preferredHeight = 0;
  UINT id = 0;
  BYTE canTakeFocus = 1;
  BYTE checkMark = 0;
};
