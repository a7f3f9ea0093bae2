/*
 * Arranges cells in a grid whose column and row sizes follow from their content. Cells are added
 * at a cursor or at explicit indices, Layout then measures them and works out the grid edges, and
 * only after that can GetSize and Draw give a result. Cells may span several columns or rows.
 * Fonts are reached through a pointer to the owner's font pointer, so a replaced font is used at
 * the next drawing, but the edges change only with another Layout.
 */
#include "controls/TableLayout.h"

#include <algorithm>

#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

namespace Tools {

namespace {

// Both the slot and the font in it may be null; such text measures 0 by 0 and is not drawn.
CFont* FontOf(CFont* const* slot) { return slot ? *slot : nullptr; }

CSize Extent(CFont* const* slot, const CString& text) {
  CFont* font = FontOf(slot);
  if (font == nullptr) return CSize(0, 0);
  return GetTextSizeInFont(font, text);
}

void DrawOne(CDC* dc, const RECT& rect, const CString& text, CFont* const* slot, UINT format, COLORREF colour) {
  CFont* font = FontOf(slot);
  if (font == nullptr) return;
  CFont* oldFont = dc->SelectObject(font);
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(colour);
  // DrawText takes a rectangle it may change, so it gets a copy.
  RECT r = rect;
  dc->DrawText(text, &r, format);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(mode);
  dc->SelectObject(oldFont);
}

// Positions from the (first index, extent) pairs recorded under each end index: each
// position is the previous one, or further where a cell ending there needs it.
std::vector<int> Positions(const std::map<int, std::vector<std::pair<int, int>>>& byEnd, int count) {
  // There is one more position than columns, since these are edges: column i lies between
  // positions i and i + 1.
  std::vector<int> positions(static_cast<std::size_t>(count) + 1, 0);
  for (int i = 1; i <= count; ++i) {
    int p = positions[static_cast<std::size_t>(i - 1)];
    const auto it = byEnd.find(i);
    if (it != byEnd.end()) {
      for (const auto& [firstIndex, extent] : it->second) {
        // PutCell ensures that the first index is below i, so that position is already final. With
        // cells of 30 and 20 side by side and a cell of 70 spanning both, the edges are 0, 30 and
        // 70: the last spanned column takes the extra width.
        p = std::max(p, positions[static_cast<std::size_t>(firstIndex)] + extent);
      }
    }
    positions[static_cast<std::size_t>(i)] = p;
  }
  return positions;
}

}  // namespace

void TableStrCell::GetSize(SIZE& size) const { size = Extent(font_, text_); }

void TableStrCell::Draw(CDC* dc, const RECT& rect) const { DrawOne(dc, rect, text_, font_, format_, colour_); }

void TableStr2Cell::GetSize(SIZE& size) const {
  const CSize first = Extent(firstFont_, first_);
  size = first;
  if (second_.IsEmpty()) return;
  const CSize second = Extent(secondFont_, second_);
  // The gap is a space in the first font plus 5: texts of 40 and 30 with a space of 4 need 79.
  size.cx = first.cx + second.cx + Extent(firstFont_, L" ").cx + 5;
  size.cy = std::max(first.cy, second.cy);
}

// Both texts get the whole rectangle, so only their format flags keep them apart.
void TableStr2Cell::Draw(CDC* dc, const RECT& rect) const {
  DrawOne(dc, rect, first_, firstFont_, firstFormat_, firstColour_);
  DrawOne(dc, rect, second_, secondFont_, secondFormat_, secondColour_);
}

void TableSpaceCell::GetSize(SIZE& size) const {
  size = Extent(font_, text_);
  // Multiplied before dividing, as integer division would turn a percentage below 100 into 0: a
  // height of 20 at 50 gives 10.
  size.cy = size.cy * percentage_ / 100;
}

void Table::AddCell(std::shared_ptr<TableCell> cell) { AddCellSpan(std::move(cell), 1, 1); }

void Table::AddCellSpan(std::shared_ptr<TableCell> cell, int columns, int rows) {
  PutCell(std::move(cell), cursorColumn_, cursorRow_, cursorColumn_ + columns, cursorRow_ + rows);
}

void Table::PutCell(std::shared_ptr<TableCell> cell, int firstColumn, int firstRow, int endColumn, int endRow) {
  if (firstColumn < 0 || firstRow < 0 || endColumn <= firstColumn || endRow <= firstRow) return;
  // A null cell is not stored, yet it still takes up its columns and rows and moves the cursor, so
  // it can serve as a gap.
  if (cell) cells_.push_back(Placed{firstColumn, firstRow, endColumn, endRow, std::move(cell)});
  columnCount_ = std::max(columnCount_, endColumn);
  rowCount_ = std::max(rowCount_, endRow);
  cursorColumn_ = endColumn;
  // The cursor stays in the cell's first row, even after a cell that spans several rows.
  cursorRow_ = firstRow;
}

// Columns covered by a cell spanning down from above are not skipped; the caller has to step over
// them.
void Table::NextRow() {
  ++cursorRow_;
  cursorColumn_ = 0;
}

void Table::Clear() {
  cells_.clear();
  columnPositions_.clear();
  rowPositions_.clear();
  columnCount_ = rowCount_ = cursorColumn_ = cursorRow_ = 0;
}

// Finds a cell only by its top left index, not by another place it spans; of two cells put there,
// the first added is returned.
const TableCell* Table::GetCellAt(int column, int row) const {
  for (const Placed& placed : cells_) {
    if (placed.firstColumn == column && placed.firstRow == row) return placed.cell.get();
  }
  return nullptr;
}

void Table::Layout() {
  std::map<int, std::vector<std::pair<int, int>>> columns, rows;
  for (const Placed& placed : cells_) {
    SIZE size{0, 0};
    placed.cell->GetSize(size);
    // Recorded under the end index, because Positions settles the edges from left to right and can
    // apply a width only where the cell ends.
    columns[placed.endColumn].emplace_back(placed.firstColumn, size.cx);
    rows[placed.endRow].emplace_back(placed.firstRow, size.cy);
  }
  columnPositions_ = Positions(columns, columnCount_);
  rowPositions_ = Positions(rows, rowCount_);
}

void Table::GetSize(SIZE& size) const {
  // The last edge is the total size; it is 0 before the first Layout.
  size.cx = columnPositions_.empty() ? 0 : columnPositions_.back();
  size.cy = rowPositions_.empty() ? 0 : rowPositions_.back();
}

void Table::Draw(CDC* dc, const RECT& rect) const { Draw(dc, rect.left, rect.top, rect.right, rect.bottom); }

// Only the left top corner counts; the table is neither stretched nor cut to the right and bottom
// passed in.
void Table::Draw(CDC* dc, int left, int top, int, int) const {
  // Only a laid-out table knows where its cells go.
  if (columnPositions_.size() != static_cast<std::size_t>(columnCount_) + 1 ||
      rowPositions_.size() != static_cast<std::size_t>(rowCount_) + 1)
    return;
  for (const Placed& placed : cells_) {
    const RECT r{left + columnPositions_[static_cast<std::size_t>(placed.firstColumn)],
                 top + rowPositions_[static_cast<std::size_t>(placed.firstRow)],
                 left + columnPositions_[static_cast<std::size_t>(placed.endColumn)],
                 top + rowPositions_[static_cast<std::size_t>(placed.endRow)]};
    placed.cell->Draw(dc, r);
  }
}

}  // namespace Tools
