#pragma once
// A framed table of texts drawn at the right edge of a plot (the value tables of the
// spectrum, frequency-response, order and wideband graphs): rows of cells in columns of
// set widths, a header row first. Only the used rows are drawn, as many as fit; a box
// with room for its header alone is not drawn.

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;
class CFont;

class GraphLabelBox {
 public:
  GraphLabelBox() = default;

  // rows x columns empty texts, every column 40 pixels wide.
  void Setup(int rows, int columns, CFont* font);
  // More rows than allocated make new empty storage; fewer keep the texts beyond them.
  void SetRowCount(int rows);
  void SetAllColumnWidths(int width);
  void SetColumnWidth(int column, int width);
  // Ignored outside the used rows and the columns. With fit, the column grows to the
  // text's width in the box font + 5.
  void SetCell(const CString& text, int row, int column, bool fit);
  // Right-aligned at the rectangle's right edge, from its top; the frame with the DC's
  // pen and brush. Returns the rows drawn (at most those that fit).
  int Draw(CDC* dc, const RECT& rect);
  void Clear();

  int GetUsedRows() const { return usedRows_; }
  int GetAllocatedRows() const { return allocatedRows_; }
  int GetColumnCount() const { return columns_; }
  int GetColumnWidth(int column) const;
  const CString& GetCell(int row, int column) const { return cells_[Slot(row, column)]; }
  const RECT& GetBoxRect() const { return box_; }
  int GetRowHeight() const { return rowHeight_; }
  bool shown = true;

 private:
  std::size_t Slot(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }

  int allocatedRows_ = 0;
  int usedRows_ = 0;
  int columns_ = 0;
  std::vector<int> widths_;
  int rowHeight_ = 0;
  std::vector<CString> cells_;
  RECT box_{};
  CFont* font_ = nullptr;
};
