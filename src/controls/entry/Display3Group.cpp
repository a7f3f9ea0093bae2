/*
 * Brings rows to common columns in three steps: shift them right of the left column, shrink the
 * fonts until they fit, then move the controls. Fits also computes widest_, which Place relies on,
 * so Place must follow a Fits made with the current fonts. Rows in further_ are moved and placed
 * with the others but are neither measured nor given a new font.
 */
#include "controls/entry/Display3Group.h"

#include <algorithm>

#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/Display3.h"

namespace {

int FontHeight(CWnd& wnd) { return GetTextSizeInFont(wnd.GetFont(), CString(L"8")).cy; }
// A blank between the value and its unit, as values are written everywhere else ("5 [g]").
int UnitGap(Display3& row) { return GetTextSizeInFont(row.Unit().GetFont(), CString(L" ")).cx; }

}  // namespace

void Display3Group::Layout() {
  if (members_.empty()) return;
  if (!leftColumn_.empty()) {
    int a = 0;
    for (Display3* row : leftColumn_) a = std::max(a, GetWindowRectOf(&row->Unit()).right);
    for (auto* list : {&members_, &further_}) {
      for (Display3* row : *list) {
        // Only the left edge moves; the right one stays, so the row gets narrower and may need a
        // smaller font below.
        if (row->GetLeft() != a) row->PlaceFromTop(a, row->GetRight(), row->GetTop(), row->GetBottom() - row->GetTop());
      }
    }
  }
  // Fits stands first so that it runs even at index 0: widest_ then belongs to the last font set,
  // whether or not the rows fit.
  while (!Fits() && fontIndex_ > 0) {
    --fontIndex_;
    CFont* font = GetThemeObjectClamped(NormalFontTable(), fontIndex_);
    for (Display3* row : members_) {
      row->Label().SetFont(font, TRUE);
      row->Value().SetFont(font, TRUE);
    }
  }
  Place();
}

bool Display3Group::Fits() {
  widest_ = 0;
  // A flag instead of an early return, so that widest_ covers all members even when a row is too
  // low.
  bool fits = true;
  for (Display3* row : members_) {
    if (GetClientHeight(&row->Value()) < FontHeight(row->Value())) fits = false;
    widest_ = std::max(widest_, row->LabelTextWidth() + row->ValueWidth());
  }
  if (!fits) return false;
  for (Display3* row : members_) {
    if (row->GetRight() - row->GetLeft() < widest_ + UnitGap(*row) + row->UnitTextWidth()) return false;
  }
  return true;
}

void Display3Group::Place() {
  for (auto* list : {&members_, &further_}) {
    for (Display3* row : *list) {
      const int centre = row->GetTop() + (row->GetBottom() - row->GetTop()) / 2;
      const int h = FontHeight(row->Value());
      const int top = centre - h / 2;
      const int labelWidth = row->LabelTextWidth();
      row->Label().MoveWindow(row->GetLeft(), top, labelWidth, row->GetBottom() - top);
      // The value fills what the label leaves, which lines up the right edges: with widest_ 140, a
      // label of 50 gets a value of 90 and a label of 80 one of 60.
      row->Value().MoveWindow(row->GetLeft() + labelWidth, top, widest_ - labelWidth, row->GetBottom() - top);
      const int unitTop = centre - FontHeight(row->Unit()) / 2;
      row->Unit().MoveWindow(row->GetLeft() + widest_ + UnitGap(*row), unitTop, row->UnitTextWidth(),
                             row->GetBottom() - unitTop);
    }
  }
}

void Display3Group::LayoutChain() {
  // A chain that leads back to an earlier group is laid out once around.
  std::vector<const Display3Group*> done;
  for (Display3Group* g = this; g && std::find(done.begin(), done.end(), g) == done.end(); g = g->next_) {
    done.push_back(g);
    g->Layout();
  }
}
