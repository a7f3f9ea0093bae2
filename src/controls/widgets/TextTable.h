#pragma once
// A small table of text rows drawn into a device context in its current font, colour and
// background mode: each column as wide as its widest text (at least its minimum in widths
// of "M"), each row one "M" high, the table hanging from the top right corner of a
// rectangle. No frame, no background.

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;

class TextTable {
 public:
  using Row = std::vector<CString>;

  void AddRow(const CString& a, const CString& b, const CString& c);
  void AddRow(const Row& row);
  // Text-drawing formats of the three columns: 0 left, 1 centred, 2 right.
  void SetColumnAlignment(int a, int b, int c);
  // The columns are the entries of the minimum widths; a table without them has none.
  void SetMinColumnWidths(int a, int b, int c);

  // The cells of every row, in row order, column by column: the last column ends at the
  // rectangle's right edge and each row is one "M" below the one before. Texts beyond the
  // columns have no cell.
  std::vector<std::vector<CRect>> Layout(CDC* dc, const RECT& rect) const;
  void Draw(CDC* dc, const RECT& rect) const;

  std::size_t GetRowCount() const { return rows_.size(); }

 private:
  std::vector<Row> rows_;
  std::vector<int> alignments_;
  std::vector<std::uint32_t> minWidths_;
};
