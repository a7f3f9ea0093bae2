#pragma once
// A child window with a table of text rows under a fixed header: a label column and two
// right-aligned value columns, rows that span the width as titles, bold rows, stripes by
// slot, and a vertical scroll bar that moves the rows under the header (the parent learns of
// each move by WM_VSCROLL). The owner fills the rows, hands over the drawing objects,
// measures the table and then creates the window.

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

class CBrush;
class CDC;
class CFont;
class CGdiObject;

struct DifferenceTableRow {
  CString first;
  CString second;
  CString third;
  bool spanning = false;
  bool emphasised = false;
  std::int32_t mark = 0;  // 1 for values that differ
  std::int32_t values[3] = {0, 0, 0};

  // "label:" (no colon for an empty label), the two values; mark 1 when not equal.
  void SetValues(const CString& label, const CString& firstValue, const CString& secondValue, bool equal);
  void SetPlain(const CString& text);
  // A spanning bold title.
  void SetTitle(const CString& text);
  void SetEmphasised(const CString& a, const CString& b, const CString& c);
};

struct DifferenceTableData {
  DifferenceTableRow header;
  std::vector<DifferenceTableRow> rows;

  void AddRow(const DifferenceTableRow& row) { rows.push_back(row); }
  void ClearRows() { rows.clear(); }
};

class DifferenceTableWnd : public CWnd {
 public:
  DifferenceTableWnd() = default;
  ~DifferenceTableWnd() override;

  void SetHeader(const DifferenceTableRow& row) { content_.header = row; }
  void AddRow(const DifferenceTableRow& row) { content_.AddRow(row); }
  void ClearRows() { content_.ClearRows(); }
  void SetBrushes(CBrush* header, CBrush* even, CBrush* odd, CBrush* fourth);
  void SetDrawObject(CGdiObject* object) { drawObject_ = object; }
  void SetColors(COLORREF text, COLORREF second);
  // Column widths (widest text of each column plus gaps) and the row height.
  void Measure(CDC* dc, CFont* normal, CFont* bold, int value1, int value2);
  // A visible child with a vertical scroll bar; false (and no window) when the table was
  // not measured or has no row height.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  using CWnd::Create;

  void ScrollDown();
  void ScrollUp();
  bool CanScrollDown() const;
  bool CanScrollUp() const;

  const DifferenceTableData& GetContent() const { return content_; }
  int GetRowHeight() const { return rowHeight_; }
  int GetVisibleRows() const { return visibleRows_; }
  int GetFirstVisibleRow() const { return firstVisibleRow_; }
  int GetGap() const { return gap_; }
  int GetFirstWidth() const { return firstWidth_; }
  int GetSecondWidth() const { return secondWidth_; }
  int GetThirdWidth() const { return thirdWidth_; }
  int GetFullWidth() const { return fullWidth_; }
  // Slot s (-1 the header) across the client width.
  CRect SlotRect(int slot) const;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnVScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar) override;

 private:
  int RowCount() const { return static_cast<int>(content_.rows.size()); }
  void MeasureRow(CDC* dc, const DifferenceTableRow& row);
  void DrawRow(CDC* dc, const DifferenceTableRow& row, int slot);
  void DrawRows(CDC* dc);
  // Moves the first visible row; true when it changed (the rows are then redrawn).
  bool MoveTo(int first);

  CBrush* headerBrush_ = nullptr;
  CBrush* oddBrush_ = nullptr;
  CBrush* evenBrush_ = nullptr;
  CBrush* fourthBrush_ = nullptr;
  CGdiObject* drawObject_ = nullptr;
  CFont* boldFont_ = nullptr;
  CFont* normalFont_ = nullptr;
  int value1_ = 0;
  int value2_ = 0;
  COLORREF textColour_ = 0;
  COLORREF secondColour_ = 0;
  DifferenceTableData content_;
  int gap_ = 0;
  int firstWidth_ = 0;
  int secondWidth_ = 0;
  int thirdWidth_ = 0;
  int fullWidth_ = 0;
  int rowHeight_ = 0;
  int visibleRows_ = 0;
  int firstVisibleRow_ = 0;
};
