/*
 * Lays out and paints a scrolling text table. Measure turns the rows into column widths and a row
 * height, Create derives the number of visible slots and the scroll range from them, and painting
 * maps slot s to row firstVisibleRow_ + s. The rows must therefore be filled before Measure, and
 * Measure must run before Create. All scrolling passes through MoveTo, which keeps the first row
 * in range and repaints the rows but not the header.
 */
#include "controls/widgets/DifferenceTableWnd.h"

#include <algorithm>

#include "controls/ThemeFonts.h"
#include "platform/ui/WndDc.h"

namespace {

constexpr UINT kCellFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

}  // namespace

void DifferenceTableRow::SetValues(const CString& label, const CString& firstValue, const CString& secondValue,
                                   bool equal) {
  first = label.IsEmpty() ? label : label + L":";
  second = firstValue;
  third = secondValue;
  // Both flags are reset so that a row object used before as a title can be filled again.
  spanning = false;
  emphasised = false;
  mark = equal ? 0 : 1;
}

void DifferenceTableRow::SetPlain(const CString& text) {
  first = text;
  second.Empty();
  third.Empty();
  spanning = false;
  emphasised = false;
  mark = 0;
}

void DifferenceTableRow::SetTitle(const CString& text) {
  // SetPlain clears both flags, so they have to be set after it.
  SetPlain(text);
  spanning = true;
  emphasised = true;
}

void DifferenceTableRow::SetEmphasised(const CString& a, const CString& b, const CString& c) {
  first = a;
  second = b;
  third = c;
  spanning = false;
  emphasised = true;
  mark = 0;
}

// The window is destroyed while this class's handlers and rows still exist; in the base destructor
// they would be gone.
DifferenceTableWnd::~DifferenceTableWnd() { DestroyWindow(); }

// The brushes are kept as plain pointers and must outlive the window's painting. DrawRow skips a
// fill whose brush is null.
void DifferenceTableWnd::SetBrushes(CBrush* header, CBrush* even, CBrush* odd, CBrush* fourth) {
  headerBrush_ = header;
  evenBrush_ = even;
  oddBrush_ = odd;
  fourthBrush_ = fourth;
}

void DifferenceTableWnd::SetColors(COLORREF text, COLORREF second) {
  textColour_ = text;
  secondColour_ = second;
}

// The lambda also raises rowHeight_, so the tallest text in the table sets the height of all rows.
// A spanning row counts towards the full width alone, which keeps a long title from widening the
// label column.
void DifferenceTableWnd::MeasureRow(CDC* dc, const DifferenceTableRow& row) {
  auto measure = [&](const CString& text) {
    const CSize size = GetTextSizeInDC(dc, text);
    rowHeight_ = std::max(rowHeight_, static_cast<int>(size.cy));
    return static_cast<int>(size.cx);
  };
  if (row.spanning) {
    fullWidth_ = std::max(fullWidth_, measure(row.first));
    return;
  }
  firstWidth_ = std::max(firstWidth_, measure(row.first));
  secondWidth_ = std::max(secondWidth_, measure(row.second));
  thirdWidth_ = std::max(thirdWidth_, measure(row.third));
  fullWidth_ = std::max(fullWidth_, firstWidth_ + secondWidth_ + thirdWidth_);
}

void DifferenceTableWnd::Measure(CDC* dc, CFont* normal, CFont* bold, int value1, int value2) {
  normalFont_ = normal;
  boldFont_ = bold;
  value1_ = value1;
  value2_ = value2;
  // Everything starts from zero so that a new measurement can also shrink the table. With a null
  // DC the zero row height stays and makes Create refuse.
  gap_ = firstWidth_ = secondWidth_ = thirdWidth_ = fullWidth_ = rowHeight_ = 0;
  if (dc == nullptr) return;
  CFont* previous = dc->GetCurrentFont();
  if (bold != nullptr) dc->SelectObject(bold);
  MeasureRow(dc, content_.header);
  for (const DifferenceTableRow& row : content_.rows) {
    CFont* font = row.emphasised ? bold : normal;
    if (font != nullptr) dc->SelectObject(font);
    MeasureRow(dc, row);
  }
  // The gap is two blanks wide in the font selected last. Text widths 50, 30 and 40 with a gap of
  // 6 become 62, 36 and 46, together 144; a title 160 wide would keep the full width at 160.
  gap_ = GetTextSizeInDC(dc, L"  ").cx;
  thirdWidth_ += gap_;
  secondWidth_ += gap_;
  firstWidth_ += 2 * gap_;
  fullWidth_ = std::max(fullWidth_, firstWidth_ + secondWidth_ + thirdWidth_);
  dc->SelectObject(previous);
}

BOOL DifferenceTableWnd::Create(CWnd* parent, const RECT& rect, UINT id) {
  // Without a measured row height there is nothing to lay out the rows by.
  if (rowHeight_ <= 0) return FALSE;
  firstVisibleRow_ = 0;
  // One row height goes to the header: 200 pixels at 18 per row give 11 - 1 = 10 slots. With just
  // 4 rows the count becomes 4, and a window lower than one row counts all rows as visible.
  const int fitting = (rect.bottom - rect.top) / rowHeight_ - 1;
  visibleRows_ = fitting < 0 || fitting > RowCount() ? RowCount() : fitting;
  if (!CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL, rect, parent, id)) {
    return FALSE;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range includes its last value, so 25 rows with a page of 10 let the thumb reach 24 - 10 +
  // 1 = 15, the same limit MoveTo applies.
  info.nMax = std::max(RowCount() - 1, 0);
  info.nPage = static_cast<UINT>(visibleRows_);
  info.nPos = 0;
  SetScrollInfo(SB_VERT, &info, TRUE);
  return TRUE;
}

CRect DifferenceTableWnd::SlotRect(int slot) const {
  CRect client;
  if (m_hWnd != nullptr) GetClientRect(&client);
  // The header is slot -1, so slots are shifted by one: at a row height of 18 the header covers 0
  // to 18 and slot 0 covers 18 to 36.
  return CRect(0, rowHeight_ * (slot + 1), client.right, rowHeight_ * (slot + 2));
}

void DifferenceTableWnd::DrawRow(CDC* dc, const DifferenceTableRow& row, int slot) {
  CRect rect = SlotRect(slot);
  // Stripes follow the slot, not the row, and so stand still while the texts scroll. The header is
  // tested first because -1 % 2 is not zero and would pick the odd brush.
  CBrush* fill = slot == -1 ? headerBrush_ : (slot % 2 != 0 ? oddBrush_ : evenBrush_);
  if (fill != nullptr) dc->FillRect(&rect, fill);
  CFont* font = row.spanning || row.emphasised ? boldFont_ : normalFont_;
  CFont* previousFont = font != nullptr ? dc->SelectObject(font) : nullptr;
  CGdiObject* previousObject = drawObject_ != nullptr ? dc->SelectObject(drawObject_) : nullptr;
  const COLORREF previousColour = dc->SetTextColor(textColour_);
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  if (row.spanning) {
    CRect cell(0, rect.top, fullWidth_, rect.bottom);
    dc->DrawText(row.first, &cell, kCellFormat | DT_LEFT);
  } else {
    CRect cell(0, rect.top, firstWidth_, rect.bottom);
    dc->DrawText(row.first, &cell, kCellFormat | DT_LEFT);
    // Each cell starts at the right edge of the one before: widths 62, 36 and 46 give 0 to 62, 62
    // to 98 and 98 to 144.
    cell = CRect(cell.right, rect.top, cell.right + secondWidth_, rect.bottom);
    dc->DrawText(row.second, &cell, kCellFormat | DT_RIGHT);
    cell = CRect(cell.right, rect.top, cell.right + thirdWidth_, rect.bottom);
    dc->DrawText(row.third, &cell, kCellFormat | DT_RIGHT);
  }
  dc->SetBkMode(previousMode);
  dc->SetTextColor(previousColour);
  if (previousObject != nullptr) dc->SelectObject(previousObject);
  if (previousFont != nullptr) dc->SelectObject(previousFont);
}

void DifferenceTableWnd::DrawRows(CDC* dc) {
  for (int slot = 0; slot < visibleRows_; ++slot) {
    const int index = firstVisibleRow_ + slot;
    if (index < RowCount()) {
      DrawRow(dc, content_.rows[static_cast<std::size_t>(index)], slot);
    } else if (evenBrush_ != nullptr) {
      // A slot without a row is filled as well, since the background is not erased and an old row
      // would stay visible.
      const CRect rect = SlotRect(slot);
      dc->FillRect(&rect, evenBrush_);
    }
  }
}

void DifferenceTableWnd::OnPaint() {
  CPaintDC dc(this);
  DrawRow(&dc, content_.header, -1);
  DrawRows(&dc);
}

BOOL DifferenceTableWnd::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

bool DifferenceTableWnd::MoveTo(int first) {
  // The lower bound is applied last, so fewer rows than slots give 0 instead of a negative row.
  // With 25 rows and 10 slots, a request for 20 becomes 15.
  first = std::max(0, std::min(first, RowCount() - visibleRows_));
  // The thumb is set even when the row stays the same, which puts it back at the row really shown.
  SetScrollPos(SB_VERT, first, TRUE);
  if (first == firstVisibleRow_) return false;
  firstVisibleRow_ = first;
  CClientDC dc(this);
  DrawRows(&dc);
  return true;
}

void DifferenceTableWnd::OnVScroll(UINT sbCode, UINT pos, CScrollBar* /*scrollBar*/) {
  int step = 0;
  switch (sbCode) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -visibleRows_; break;
    case SB_PAGEDOWN: step = visibleRows_; break;
    // The thumb reports an absolute row; as a step from the current one it fits the shared call
    // below.
    case SB_THUMBTRACK: step = static_cast<int>(pos) - firstVisibleRow_; break;
    default: break;
  }
  if (!MoveTo(firstVisibleRow_ + step)) return;
  // The parent hears of real moves only, and by a posted message, so it acts after this handler.
  // ScrollDown and ScrollUp do not notify it.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_VSCROLL, sbCode, 0);
}

bool DifferenceTableWnd::CanScrollDown() const { return firstVisibleRow_ + visibleRows_ < RowCount(); }

bool DifferenceTableWnd::CanScrollUp() const { return firstVisibleRow_ != 0; }

void DifferenceTableWnd::ScrollDown() {
  if (CanScrollDown()) MoveTo(firstVisibleRow_ + 1);
}

void DifferenceTableWnd::ScrollUp() {
  if (CanScrollUp()) MoveTo(firstVisibleRow_ - 1);
}
