/*
 * Keeps a list of labelled rows and pops its window up inside a given range. The rows point to one
 * shared context_ with fonts, range width and column widths, which must be filled before a row is
 * made, because a row measures itself in its constructor. UpdateLayout then aligns the columns,
 * and UpdateScroll turns row and column positions into a window size and place.
 */
#include "controls/lists/MyListBox.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Messages.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"

namespace {
// MyListBoxCell.cpp has its own constant of this value for measuring and drawing; change both
// together, or the columns computed here no longer match the drawn ones.
constexpr int kMarker = 12;
bool NewStyle() { return GetInstrumentGlobals().interfaceStyle >= 2; }

// The length test keeps a[i] inside the label. An empty start matches every label, and "temp"
// matches "Temperature".
bool StartsWithNoCase(const CString& label, const CString& start) {
  const int n = start.GetLength();
  if (label.GetLength() < n) return false;
  const wchar_t* a = label.GetString();
  const wchar_t* b = start.GetString();
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i] && std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return true;
}
}  // namespace

MyListBox::MyListBox() {
  Theme& theme = GetTheme();
  context_.mainFont = &theme.Font(1);
  context_.valueFont = &theme.Font(0);
  context_.smallFont = &theme.Font(3);
  context_.emphasisFont = &theme.Font(2);
  SetDoubleClickNeeded(true);
}

MyListBox::~MyListBox() { DestroyWindow(); }

// ---- window ----

void MyListBox::SetMargins(int leftLimit, int rightLimit, int topLimit, int bottomLimit, int preferredLeft,
                           int rightAnchor, int preferredTop, int bottomAnchor) {
  placement_ = {leftLimit, rightLimit, topLimit, bottomLimit, preferredLeft, rightAnchor, preferredTop, bottomAnchor};
}

void MyListBox::RefreshRangeWidth() {
  context_.rangeWidth = placement_.rightLimit - placement_.leftLimit;
  context_.colourIndex = GetColourIndex();
}

// The limits are stored before Create, because OnCreate reads them while Create is still running.
// The width of the range is returned even when no window could be made.
int MyListBox::CreateIn(int leftLimit, int rightLimit, int topLimit, int bottomLimit, int preferredLeft,
                        int rightAnchor, int preferredTop, int bottomAnchor, CWnd* parent, CWnd* noticeWindow, int id,
                        BYTE flag) {
  SetMargins(leftLimit, rightLimit, topLimit, bottomLimit, preferredLeft, rightAnchor, preferredTop, bottomAnchor);
  context_.flag = flag;
  RefreshRangeWidth();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
  if (!NewStyle()) style |= WS_BORDER;
  if (Create(nullptr, L"list", style, CRect(preferredLeft, preferredTop, rightAnchor, bottomAnchor), parent, id)) {
    SetNoticeWindow(noticeWindow);
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return rightLimit - leftLimit;
}

// The static_cast, here and in UpdateLayout, is unchecked, so this box may hold only MyListBoxCell
// rows.
int MyListBox::OnCreate(LPCREATESTRUCT create) {
  RefreshRangeWidth();
  // Rows made before the range was known are measured again for it.
  for (auto& cell : cells_) static_cast<MyListBoxCell*>(cell.get())->Measure();
  return MyCellBox::OnCreate(create);
}

// Call this before adding rows, as it does not measure existing ones again.
void MyListBox::SetFonts(CFont* mainFont, CFont* emphasisFont) {
  context_.mainFont = mainFont;
  context_.emphasisFont = emphasisFont ? emphasisFont : mainFont;
}

// Works from the values to the labels. In the new style, with a range of 400, a scroll bar of 20
// and a widest value of 70, the value column becomes 100 (a quarter) and labels may take 380 - 12
// - 100 = 268.
void MyListBox::UpdateLayout() {
  context_.labelColumnWidth = 0;
  context_.valueColumnWidth = 0;
  const int quarter = context_.rangeWidth / 4;
  int values = 0;
  for (auto& cell : cells_) values = std::max(values, static_cast<const MyListBoxCell*>(cell.get())->valueColumnWidth);
  if (NewStyle() && values > 0) values = std::max(values, quarter);
  // The values come first: a label too long for what they leave of the window (beside the
  // scroll bar, on either side, and inside the classic frame) is cut to it, never pushing them
  // out of sight.
  const int window = context_.rangeWidth - ScrollBarWidth() - (NewStyle() ? 0 : 2);
  const int limit = values > 0 ? std::max(window - kMarker - values, 1) : 0;
  // One pass of measuring is enough: the value widths do not depend on labelLimit, so the limit
  // cannot move again.
  if (limit != context_.labelLimit) {
    context_.labelLimit = limit;
    for (auto& cell : cells_) static_cast<MyListBoxCell*>(cell.get())->Measure();
  }
  // The classic look leaves both shared widths at 0: Draw then skips no label column and aligns
  // the values to the right.
  if (!NewStyle()) return;
  for (auto& cell : cells_) {
    const auto* row = static_cast<const MyListBoxCell*>(cell.get());
    context_.labelColumnWidth = std::max(context_.labelColumnWidth, row->labelColumnWidth);
  }
  // The quarter is applied before the limit, so that the limit wins and the values keep their
  // room.
  if (context_.labelColumnWidth > 0) {
    context_.labelColumnWidth = std::max(context_.labelColumnWidth, quarter);
    if (limit > 0) context_.labelColumnWidth = std::min(context_.labelColumnWidth, limit);
  }
  context_.valueColumnWidth = values;
  for (auto& cell : cells_) cell->preferredWidth = context_.labelColumnWidth + kMarker + context_.valueColumnWidth;
}

void MyListBox::UpdateScroll(bool keepContentHeight) {
  if (!GetSafeHwnd()) return;
  const Placement& p = placement_;
  int width = GetColumnPositions().empty() ? 0 : GetColumnPositions().back();
  if (GetColumnPositions().size() < 2) {
    const int empty = GetTextSizeInFont(context_.mainFont, g_TextsCommon.Empty).cx + Gap() + TextIndent();
    width += std::max(GetDefaultColumnWidth(), empty);
  }
  if (!IsScrollBarLeft()) width += ScrollBarWidth();
  int height = GetRowPositions().empty() ? 0 : GetRowPositions().back();
  if (GetRowPositions().size() < 2) height += RowHeight();
  const int border = NewStyle() ? 0 : 2;
  // Inside the classic frame the last row's descenders would touch the border: a list whose
  // rows all fit keeps a sixth of a row under them (a scrolled list shows whole rows only).
  const int foot = NewStyle() ? 0 : RowHeight() / 6;
  height += border + foot;
  width += border;
  // Limits the wrong way round leave no room at all, never a negative size.
  const int rangeHeight = std::max(0, p.bottomLimit - p.topLimit);
  const int rangeWidth = std::max(0, p.rightLimit - p.leftLimit);
  int y = p.preferredTop;
  // Tries the top at preferredTop, then the bottom at bottomAnchor, then at bottomLimit. With
  // limits 0 and 240, preferredTop 150, bottomAnchor 170 and height 120, the end at 270 passes the
  // limit, so the list opens upwards from 50. If nothing fits, it fills the range.
  if (y + height > p.bottomLimit) {
    y = p.bottomAnchor - height;
    if (y < p.topLimit) {
      y = p.bottomLimit - height;
      if (y < p.topLimit) {
        y = p.topLimit;
        height = rangeHeight;
      }
    }
  }
  if (NewStyle() && !keepContentHeight) {
    y = p.topLimit;
    height = rangeHeight;
  }
  // Rows are cut only when the height is that of the whole range; y is then already topLimit and
  // needs no change.
  height = WholeRowsHeight(height, border);
  // std::clamp needs a lower bound not above the upper one, hence the inner max for reversed
  // limits.
  const int preferredLeft = std::clamp(p.preferredLeft, p.leftLimit, std::max(p.leftLimit, p.rightLimit));
  const int rightAnchor = std::clamp(p.rightAnchor, p.leftLimit, std::max(p.leftLimit, p.rightLimit));
  int x = preferredLeft;
  if (x + width > p.rightLimit) {
    x = rightAnchor - width;
    if (x < p.leftLimit) {
      x = p.leftLimit;
      if (x + width > p.rightLimit) width = rangeWidth;
    }
  }
  SetWindowPos(nullptr, x, y, std::max(0, width), std::max(0, height), SWP_NOZORDER);
  EnsureCurrentVisible();
}

// A list with more rows than its room shows whole rows only: a row cut by the window's edge
// reads as the end of the list. A list whose rows all fit keeps the room it was given.
int MyListBox::WholeRowsHeight(int height, int border) const {
  const std::vector<int>& rows = GetRowPositions();
  if (rows.size() < 2 || rows.back() + border <= height) return height;
  int whole = 0;
  // With positions 0, 20, 40 and 60, a border of 2 and a height of 50, the loop stops at 60 and
  // the result is 42. If not even the first row fits, the height is kept.
  for (const int position : rows) {
    if (position + border > height) break;
    whole = position;
  }
  return whole > 0 ? whole + border : height;
}

// ---- rows ----

void MyListBox::AddItem(const CString& label, const CString& valueText, UINT id, void* boundValue,
                        const void* initialBytes, unsigned size, const CString& prefix, const CString& secondText,
                        int kind, bool enabled, const CString& rightText, const CString& labelSuffix,
                        const std::uint64_t* tag) {
  RefreshRangeWidth();
  const ListRowTexts texts{label, valueText, prefix, secondText, rightText, labelSuffix};
  // The row copies initialBytes but only stores boundValue, so that memory must live as long as
  // anyone uses GetItemValuePtr. Without a tag the row gets 0.
  AddCell(new MyListBoxCell(texts, id, boundValue, initialBytes, size, kind, enabled, tag ? *tag : 0, &context_));
}

void MyListBox::AddCommandItem(const CString& label, UINT id, bool enabled) {
  AddItem(label, CString(), id, nullptr, nullptr, 0, CString(), CString(), 0, enabled);
}

MyListBoxCell* MyListBox::GetRow(UINT index) const { return dynamic_cast<MyListBoxCell*>(GetCell(index)); }

void MyListBox::SetItemRightText(const CString& label, const CString& text) {
  SetRowText(label, &MyListBoxCell::rightText, text);
}

void MyListBox::SetItemSecondText(const CString& label, const CString& text) {
  SetRowText(label, &MyListBoxCell::secondText, text);
}

// Changes the first row with this label. The row is repainted but not measured, so its size stays
// that of the earlier text.
void MyListBox::SetRowText(const CString& label, CString MyListBoxCell::*field, const CString& text) {
  const int index = FindRowByText(label);
  if (index < 0) return;
  MyListBoxCell* row = GetRow(static_cast<UINT>(index));
  if (!row) return;
  row->*field = text;
  if (GetSafeHwnd()) {
    const RECT r = GetCellRect(static_cast<UINT>(index));
    InvalidateRect(&r, TRUE);
  }
}

// ---- values ----

void* MyListBox::GetItemValuePtr(UINT i) const {
  const MyListBoxCell* row = GetRow(i);
  return row ? row->boundValue : nullptr;
}

unsigned MyListBox::GetItemValueSize(UINT i) const {
  const MyListBoxCell* row = GetRow(i);
  return row ? row->valueSize : 0;
}

// Null for a row made without initial bytes, though GetItemValueSize still reports the size given
// then. The pointer leads into the row's own vector and must not outlive it.
const BYTE* MyListBox::GetItemEditBuffer(UINT i) const {
  const MyListBoxCell* row = GetRow(i);
  return row && !row->editBuffer.empty() ? row->editBuffer.data() : nullptr;
}

void MyListBox::CopyCurrentValue(void* destination, unsigned length) const {
  const MyListBoxCell* row = GetRow(GetCurIndex());
  // Copies all or nothing: 4 buffered bytes go into a length of 8, leaving the rest untouched,
  // while a length of 2 copies nothing.
  if (!row || !destination || length == 0 || length < row->editBuffer.size()) return;
  if (!row->editBuffer.empty()) std::memcpy(destination, row->editBuffer.data(), row->editBuffer.size());
}

CString MyListBox::GetItemValueText(UINT i) const {
  const MyListBoxCell* row = GetRow(i);
  return row ? row->valueText : CString();
}

std::uint64_t MyListBox::GetItemTag(UINT i) const {
  const MyListBoxCell* row = GetRow(i);
  return row ? row->tag : 0;
}

// ---- texts and selection ----

CString MyListBox::GetCurText() const { return GetCurItemText(); }

void MyListBox::GetRowText(UINT i, CString& out) const {
  if (const MyCell* cell = GetCell(i)) out = cell->GetText();
}

int MyListBox::FindRowByText(const CString& text) const {
  for (UINT i = 0; i < GetCellCount(); ++i) {
    if (GetCell(i)->GetText() == text) return static_cast<int>(i);
  }
  return -1;
}

// The first row with the id decides. False means no such id, or that SelectCell itself returned
// false.
bool MyListBox::SelectById(UINT id) {
  for (UINT i = 0; i < GetCellCount(); ++i) {
    if (GetCell(i)->id == id) return SelectCell(i, true);
  }
  return false;
}

void MyListBox::SelectByText(const CString& text) {
  const int index = FindRowByText(text);
  SelectCell(index < 0 ? 0 : static_cast<UINT>(index), true);
}

bool MyListBox::SelectByTextAndId(const CString& text, UINT id) {
  for (UINT i = 0; i < GetCellCount(); ++i) {
    if (GetCell(i)->id == id && GetCell(i)->GetText() == text) return SelectCell(i, true);
  }
  return false;
}

// The search starts at row 0 each time, so repeating a text finds the same row again.
bool MyListBox::FindText(const CString& text) {
  for (UINT i = 0; i < GetCellCount(); ++i) {
    const MyListBoxCell* row = GetRow(i);
    if (row && StartsWithNoCase(row->label, text)) return SelectCell(i, true);
  }
  return false;
}

void MyListBox::SelectLast() {
  // The count is unsigned: without the test, an empty list would wrap round to a huge index.
  if (GetCellCount() > 0) SelectCell(GetCellCount() - 1, true);
}

void MyListBox::SelectFirstEnabled() {
  for (UINT i = 0; i < GetCellCount(); ++i) {
    if (GetCell(i)->canTakeFocus) {
      SelectCell(i, true);
      return;
    }
  }
}

void MyListBox::SelectNextAfterId(UINT id) {
  // Without a row of that id the row after it is row 0.
  UINT next = 0;
  for (UINT i = 0; i < GetCellCount(); ++i) {
    if (GetCell(i)->id == id) {
      next = i + 1;
      break;
    }
  }
  // Only the direct successor is tried. With ids 5, 6 and 7, id 6 leads to row 2, while id 7, or a
  // successor that cannot take the focus, leads to row 0.
  if (next < GetCellCount() && GetCell(next)->canTakeFocus) {
    SelectCell(next, false);
    EnsureVisible(next);
  } else {
    SelectCell(0, true);
  }
}

// ---- check marks ----

template <class Take>
void MyListBox::CollectChecked(Take take, int& first) const {
  first = -1;
  for (UINT i = 0; i < GetCellCount(); ++i) {
    if (!GetCell(i)->checkMark) continue;
    if (first < 0) first = static_cast<int>(i);
    take(i);
  }
  // Without marks the current row stands in, and first stays -1 only if there is none. Marks on
  // rows 2 and 5 give first = 2 and two calls of take.
  if (first >= 0 || !HasCurrent()) return;
  first = static_cast<int>(GetCurIndex());
  take(GetCurIndex());
}

// Ids are appended; out is not cleared first.
void MyListBox::GetCheckedIds(std::vector<UINT>& out, int& first) const {
  CollectChecked([&](UINT i) { out.push_back(GetCell(i)->id); }, first);
}

void MyListBox::GetCheckedTexts(std::vector<std::wstring>& out, int& first) const {
  CollectChecked([&](UINT i) { out.push_back(GetCell(i)->GetText().GetString()); }, first);
}

// Where ids repeat, only the first row loses its mark.
void MyListBox::UncheckId(UINT id) {
  for (UINT i = 0; i < GetCellCount(); ++i) {
    if (GetCell(i)->id == id) {
      GetCell(i)->checkMark = 0;
      InvalidateCell(i);
      return;
    }
  }
}
