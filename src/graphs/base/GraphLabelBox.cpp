/*
 * Keeps the cell texts in one flat vector, row after row, and draws them as a framed grid. Setup
 * fixes the columns and the font and must come before SetCell, which ignores cells outside the
 * used rows. Draw works out the position and row height anew each time, so GetBoxRect and
 * GetRowHeight describe the last drawing.
 */
#include "graphs/base/GraphLabelBox.h"

#include <numeric>

#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

void GraphLabelBox::Setup(int rows, int columns, CFont* font) {
  Clear();
  rows = rows < 0 ? 0 : rows;
  columns = columns < 0 ? 0 : columns;
  allocatedRows_ = usedRows_ = rows;
  columns_ = columns;
  // The font is kept as a pointer and must outlive its use here.
  font_ = font;
  cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), CString());
  widths_.assign(static_cast<std::size_t>(columns), 40);
}

void GraphLabelBox::SetRowCount(int rows) {
  if (rows < 0) rows = 0;
  // Growing discards every text, so cells have to be set again afterwards; column widths stay.
  if (rows > allocatedRows_) {
    cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns_), CString());
    allocatedRows_ = rows;
  }
  usedRows_ = rows;
}

void GraphLabelBox::SetAllColumnWidths(int width) { widths_.assign(widths_.size(), width); }

void GraphLabelBox::SetColumnWidth(int column, int width) {
  if (column >= 0 && column < columns_) widths_[static_cast<std::size_t>(column)] = width;
}

int GraphLabelBox::GetColumnWidth(int column) const {
  return column >= 0 && column < columns_ ? widths_[static_cast<std::size_t>(column)] : 0;
}

void GraphLabelBox::SetCell(const CString& text, int row, int column, bool fit) {
  if (row < 0 || row >= usedRows_ || column < 0 || column >= columns_) return;
  cells_[Slot(row, column)] = text;
  // Fitting only widens: a shorter text later leaves the width as it is.
  if (fit && font_ != nullptr) {
    const int width = GetTextSizeInFont(font_, text).cx + 5;
    int& current = widths_[static_cast<std::size_t>(column)];
    if (current < width) current = width;
  }
}

int GraphLabelBox::Draw(CDC* dc, const RECT& rect) {
  CFont* oldFont = font_ ? dc->SelectObject(font_) : nullptr;
  const int mode = dc->SetBkMode(TRANSPARENT);
  rowHeight_ = GetDCFontHeight(dc);
  box_.right = rect.right;
  // The left edge follows from the column widths: right edge 500 with three columns of 40 gives
  // 380.
  box_.left = rect.right - std::accumulate(widths_.begin(), widths_.end(), 0);
  box_.top = rect.top;
  int rows = usedRows_;
  // Whole rows only: 100 pixels at row height 15 hold 6.
  if (rowHeight_ > 0 && (rect.bottom - rect.top) / rowHeight_ < rows) rows = (rect.bottom - rect.top) / rowHeight_;
  if (rowHeight_ <= 0) rows = 0;
  // A header row alone says nothing.
  if (rows > 1) {
    box_.bottom = box_.top + rows * rowHeight_;
    dc->Rectangle(&box_);
    for (int r = 0; r < rows; ++r) {
      int x = box_.left;
      for (int c = 0; c < columns_; ++c) {
        const int w = widths_[static_cast<std::size_t>(c)];
        RECT cell{x, box_.top + r * rowHeight_, x + w, box_.top + (r + 1) * rowHeight_};
        dc->DrawText(cells_[Slot(r, c)], &cell, DT_CENTER | DT_NOPREFIX);
        x += w;
      }
    }
  }
  dc->SetBkMode(mode);
  if (oldFont) dc->SelectObject(oldFont);
  // May be 1 although nothing was drawn, as a lone header is skipped.
  return rows;
}

void GraphLabelBox::Clear() {
  cells_.clear();
  widths_.clear();
  allocatedRows_ = usedRows_ = columns_ = 0;
}
