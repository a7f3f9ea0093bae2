/*
 * Applies the percent layout of the child windows and then settles one font size for the visible
 * value displays below the window. A resize runs both through LayoutDisplays, which walks the
 * window tree up to three times: to see whether there is any display, to find the common size and
 * to set it.
 */
#include "shell/Project2Wnd.h"

#include "controls/ChildWindowIterator.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/entry/smart/Display.h"
#include "platform/ui/WndDc.h"
#include "shell/ScreenModulProject2.h"

namespace {

// Every not hidden value display under the window, depth first.
template <class Visit>
void ForEachVisibleDisplay(CWnd* root, Visit visit) {
  ChildWindowIterator walk(root);
  while (CWnd* window = walk.Next()) {
    auto* display = dynamic_cast<smart::Display*>(window);
    if (display != nullptr && !display->GetStyle().hidden) visit(*display);
  }
}

}  // namespace

Project2Wnd::Project2Wnd(CWnd* /*owner*/, const CString& projectName) : projectName_(projectName) {}

Project2Wnd::~Project2Wnd() {
  childLayout_.Clear();
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

ScreenModulProject2* Project2Wnd::GetParentScreen() const {
  CWnd* parent = GetParent();
  if (parent == nullptr) return nullptr;
  return dynamic_cast<ScreenModulProject2*>(CWnd::FromHandle(parent->GetSafeHwnd()));
}

void Project2Wnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutDisplays();
}

void Project2Wnd::LayoutDisplays() {
  childLayout_.ApplyAll();
  bool any = false;
  ForEachVisibleDisplay(this, [&any](smart::Display&) { any = true; });
  if (!any) return;
  CClientDC dc(this);
  // Starts at the last table entry and hands the same index to each display in turn, so the value
  // is final only after the last one. That is why the fonts are set in a separate walk.
  int index = kFontTableSize - 1;
  ForEachVisibleDisplay(this, [&](smart::Display& display) { display.FitCommonFont(&dc, BoldFontTable(), index); });
  ForEachVisibleDisplay(this, [index](smart::Display& display) {
    smart::Style& style = display.GetStyle();
    style.font = GetThemeObjectClamped(style.styleFlag != 0 ? BoldFontTable() : NormalFontTable(), index);
    display.Invalidate(TRUE);
  });
}
