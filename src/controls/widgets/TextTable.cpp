/*
 * Works out a cell for each text from the measured widths and then draws the texts into those
 * cells. Draw calls Layout afresh, and Layout measures with the font selected in the device
 * context, so the caller must select the font first. The number of minimum widths sets the number
 * of columns for both.
 */
#include "controls/widgets/TextTable.h"

#include <algorithm>

#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

void TextTable::AddRow(const CString& a, const CString& b, const CString& c) { rows_.push_back(Row{a, b, c}); }

void TextTable::AddRow(const Row& row) { rows_.push_back(row); }

void TextTable::SetColumnAlignment(int a, int b, int c) { alignments_ = {a, b, c}; }

void TextTable::SetMinColumnWidths(int a, int b, int c) {
  // Negative widths become 0 before the cast; -1 would otherwise turn into a huge unsigned width.
  minWidths_ = {static_cast<std::uint32_t>(std::max(a, 0)), static_cast<std::uint32_t>(std::max(b, 0)),
                static_cast<std::uint32_t>(std::max(c, 0))};
}

std::vector<std::vector<CRect>> TextTable::Layout(CDC* dc, const RECT& rect) const {
  std::vector<std::vector<CRect>> cells;
  if (dc == nullptr) return cells;
  const CSize m = GetTextSizeInDC(dc, L"M");
  const std::size_t columns = minWidths_.size();
  std::vector<int> widths(columns);
  for (std::size_t c = 0; c < columns; ++c) widths[c] = static_cast<int>(minWidths_[c]) * m.cx;
  for (const Row& row : rows_) {
    for (std::size_t c = 0; c < std::min(columns, row.size()); ++c) {
      widths[c] = std::max(widths[c], static_cast<int>(GetTextSizeInDC(dc, row[c]).cx));
    }
  }
  int y = rect.top;
  for (const Row& row : rows_) {
    std::vector<CRect> rowCells(columns);
    int right = rect.right;
    // Columns are placed from right to left. With an "M" 10 wide, minimum widths 3, 5 and 0, a
    // widest third text of 40 and a right edge at 200, the cells span 160 to 200, 110 to 160 and
    // 80 to 110. The test comes before the decrement because an unsigned index is never below 0.
    for (std::size_t c = columns; c-- > 0;) {
      rowCells[c] = CRect(right - widths[c], y, right, y + m.cy);
      right -= widths[c];
    }
    // Cut only after placing, so a short row keeps its texts under the right columns and Draw
    // finds a text for each cell.
    rowCells.resize(std::min(columns, row.size()));
    cells.push_back(std::move(rowCells));
    y += m.cy;
  }
  return cells;
}

void TextTable::Draw(CDC* dc, const RECT& rect) const {
  // A null device context gives no cells, so the loops below never use it.
  const std::vector<std::vector<CRect>> cells = Layout(dc, rect);
  for (std::size_t r = 0; r < cells.size(); ++r) {
    for (std::size_t c = 0; c < cells[r].size(); ++c) {
      const int alignment = c < alignments_.size() ? alignments_[c] : 0;
      CRect cell = cells[r][c];
      dc->DrawText(rows_[r][c], &cell, static_cast<UINT>(alignment) | DT_SINGLELINE);
    }
  }
}
