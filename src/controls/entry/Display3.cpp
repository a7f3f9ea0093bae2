/*
 * A row built from three child controls whose widths are settled by the group, not by the row.
 * Place and PlaceFromTop record the row's rectangle and give the controls provisional sizes; the
 * group's layout then spreads them over that rectangle. The setters write the text first and
 * compare the control's present width with what the new text needs, so a text that grows starts a
 * layout and one that shrinks leaves the columns alone. Create must come first, as it makes the
 * windows and joins the group.
 */
#include "controls/entry/Display3.h"

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/Display3Group.h"

namespace {

constexpr DWORD kLeftNoWrap = 12;
constexpr DWORD kRightAligned = 2;
constexpr int kUnitFont = 8;  // F9
constexpr const wchar_t* kSeparators = L":";

}  // namespace

Display3::Display3() = default;

Display3::~Display3() {
  label_.DestroyWindow();
  value_.DestroyWindow();
  unit_.DestroyWindow();
}

void Display3::Create(Display3Group* group, CWnd* parent, CFont* valueFont, CFont* labelFont, COLORREF textColour,
                      CBrush* valueFocusBrush, CBrush* backgroundBrush, const CString& labelText) {
  label_.CreateAt(labelText, parent, labelFont, textColour, backgroundBrush, 0, 0, 0, 0, kLeftNoWrap, true);
  value_.Create(parent, valueFont, textColour, valueFocusBrush, backgroundBrush, kRightAligned, 0, 0, 0, 0, 0, false,
                true);
  // The unit gets a fixed theme font. The group's font steps change label and value only, so units
  // keep their size while the others shrink.
  unit_.CreateAt(CString(), parent, &GetTheme().Font(kUnitFont), textColour, backgroundBrush, 0, 0, 0, 0,
                 kLeftNoWrap, true);
  group_ = group;
  // The group keeps the bare pointer and has no way to take a row out, so it must not be laid out
  // once the row is gone.
  if (group) group->Add(this);
}

// With bottom 100 and height 20 the row starts at 80, and that 80 can serve as the bottom of the
// next row up.
int Display3::Place(int left, int right, int bottom, int height) {
  PlaceFromTop(left, right, bottom - height, height);
  return bottom - height;
}

int Display3::PlaceFromTop(int left, int right, int top, int height) {
  row_ = CRect(left, top, right, top + height);
  // Label and value have no width until the group lays out. The zero width also makes the next
  // non-empty label count as too narrow, which brings that layout about.
  label_.MoveWindow(left, top, 0, height);
  value_.MoveWindow(left, top, 0, height);
  unit_.MoveWindow(left, top, right - left, height);
  return top + height;
}

void Display3::Enable(bool enable) {
  label_.EnableWindow(enable);
  value_.EnableWindow(enable);
  unit_.EnableWindow(enable);
}

void Display3::Show(int showCommand) {
  label_.ShowWindow(showCommand);
  value_.ShowWindow(showCommand);
  unit_.ShowWindow(showCommand);
}

void Display3::Clear() {
  label_.SetText(L"");
  value_.SetWindowText(L"");
  unit_.SetText(L"");
}

void Display3::Relayout() {
  if (!group_) return;
  group_->Layout();
  // The next group may take its left edge from the units just placed, so it has to come second.
  if (Display3Group* next = group_->GetNext()) next->LayoutChain();
}

void Display3::SetLabel(const CString& text) {
  if (GetWindowTextOf(&label_) != text) label_.SetText(text);
  // Checked even when the text is unchanged, because a newly placed row still has a label of zero
  // width.
  if (GetClientWidth(&label_) < LabelTextWidth()) Relayout();
}

void Display3::SetValue(const CString& text) {
  value_.SetTextIfChanged(text);
  if (GetClientWidth(&value_) < ValueWidth()) Relayout();
}

void Display3::SetUnit(const CString& text) {
  CString shown;
  if (!text.IsEmpty()) shown.Format(L"[%s]", text.GetString());
  unit_.SetText(shown);
  if (GetClientWidth(&unit_) < UnitTextWidth()) Relayout();
}

void Display3::SetTexts(const CString& label, const CString& value, const CString& unit) {
  SetLabel(label);
  SetValue(value);
  SetUnit(unit);
}

void Display3::SetColours(COLORREF textColour, CBrush* brush) {
  label_.SetColours(textColour, brush);
  unit_.SetColours(textColour, brush);
  // The one brush serves for both states, so from here on the value's background no longer shows
  // the focus.
  value_.SetColours(textColour, brush, brush);
}

CString Display3::GetLabelText(bool trim) const {
  CString text = GetWindowTextOf(const_cast<MyStaticDisplay*>(&label_));
  if (trim) text.TrimRight(kSeparators);
  return text;
}

CString Display3::GetLineText(bool trim) const {
  CString line;
  line.Format(L"%s %s %s", GetLabelText(trim).GetString(),
              GetWindowTextOf(const_cast<MyDisplay*>(&value_)).GetString(),
              GetWindowTextOf(const_cast<MyStaticDisplay*>(&unit_)).GetString());
  return line;
}

int Display3::ValueWidth() {
  const int eight = GetTextSizeInFont(value_.GetFont(), CString(L"8")).cx;
  // One digit of spare room lets a value grow a little without a new layout. With an 8 of 10
  // pixels, a text needing 44 gives 54, which the wide setting raises to 60.
  int w = GetWindowTextWidth(&value_, kValueMargin) + eight;
  if (wideValue_ && w < kWideDigits * eight) w = kWideDigits * eight;
  return w;
}

int Display3::LabelTextWidth() { return GetWindowTextWidth(&label_, 0); }
int Display3::UnitTextWidth() { return GetWindowTextWidth(&unit_, 0); }
