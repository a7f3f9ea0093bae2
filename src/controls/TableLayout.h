#pragma once
// Small text tables laid out in a device context: cells placed on a grid of columns and
// rows (a cell may span several of each); the layout makes each column as wide as its
// widest single-column cell (a spanning cell widens only the last column it spans) and
// each row as high as its highest cell, with no spacing of its own. A table is a cell
// too, so tables nest.
//
// A font reference is the address of a font slot (a theme font, say): the cell reads the
// slot each time it measures or draws.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;
class CFont;

namespace Tools {

class TableCell {
 public:
  virtual ~TableCell() = default;
  virtual void GetSize(SIZE& size) const = 0;
  virtual void Draw(CDC* dc, const RECT& rect) const = 0;
};

class TableStrCell : public TableCell {
 public:
  TableStrCell(const CString& text, CFont* const* font, UINT format, COLORREF colour)
      : text_(text), font_(font), format_(format), colour_(colour) {}
  void GetSize(SIZE& size) const override;
  void Draw(CDC* dc, const RECT& rect) const override;
  const CString& GetText() const { return text_; }

 private:
  CString text_;
  CFont* const* font_;
  UINT format_;
  COLORREF colour_;
};

// Two texts in one rectangle, each with its own font, format and colour (one left- and
// one right-aligned, say).
class TableStr2Cell : public TableCell {
 public:
  TableStr2Cell(const CString& first, CFont* const* firstFont, UINT firstFormat, COLORREF firstColour,
                const CString& second, CFont* const* secondFont, UINT secondFormat, COLORREF secondColour)
      : first_(first), firstFont_(firstFont), firstFormat_(firstFormat), firstColour_(firstColour), second_(second),
        secondFont_(secondFont), secondFormat_(secondFormat), secondColour_(secondColour) {}
  void GetSize(SIZE& size) const override;
  void Draw(CDC* dc, const RECT& rect) const override;

 private:
  CString first_;
  CFont* const* firstFont_;
  UINT firstFormat_;
  COLORREF firstColour_;
  CString second_;
  CFont* const* secondFont_;
  UINT secondFormat_;
  COLORREF secondColour_;
};

// Room of a text's width and a share of its height; draws nothing.
class TableSpaceCell : public TableCell {
 public:
  TableSpaceCell(const CString& text, CFont* const* font, int percentage)
      : text_(text), font_(font), percentage_(percentage) {}
  void GetSize(SIZE& size) const override;
  void Draw(CDC*, const RECT&) const override {}

 private:
  CString text_;
  CFont* const* font_;
  int percentage_;
};

class Table : public TableCell {
 public:
  // At the cursor, one column and one row.
  void AddCell(std::shared_ptr<TableCell> cell);
  void AddCellSpan(std::shared_ptr<TableCell> cell, int columns, int rows);
  // A null cell leaves its place empty but still counts.
  void PutCell(std::shared_ptr<TableCell> cell, int firstColumn, int firstRow, int endColumn, int endRow);
  void NextRow();
  void Clear();
  bool IsEmpty() const { return cells_.empty(); }
  int GetRowCount() const { return rowCount_; }
  int GetColumnCount() const { return columnCount_; }
  // After the last placement and before GetSize or Draw.
  void Layout();
  const std::vector<int>& GetColumnPositions() const { return columnPositions_; }
  const std::vector<int>& GetRowPositions() const { return rowPositions_; }
  // The first cell placed with its top left corner in the column and row, or null.
  const TableCell* GetCellAt(int column, int row) const;

  void GetSize(SIZE& size) const override;
  void Draw(CDC* dc, const RECT& rect) const override;
  void Draw(CDC* dc, int left, int top, int right, int bottom) const;

 private:
  struct Placed {
    int firstColumn, firstRow, endColumn, endRow;
    std::shared_ptr<TableCell> cell;
  };

  std::vector<Placed> cells_;
  std::vector<int> columnPositions_;
  std::vector<int> rowPositions_;
  int columnCount_ = 0;
  int rowCount_ = 0;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
};

}  // namespace Tools
