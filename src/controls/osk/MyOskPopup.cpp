/*
 * Lays the characters of a held key out as cells around it and types the one under the pointer on
 * release. The constructor computes the cells in screen coordinates, CreatePopup places the window
 * over them, and OnCreate turns them into client coordinates, so hit-testing and painting work
 * only after creation. From then on the captured mouse drives selected_, which painting highlights
 * and the button release reads.
 */
#include "controls/osk/MyOskPopup.h"

#include <algorithm>

#include "controls/DoubleBufPaintDC.h"
#include "controls/Theme.h"
#include "controls/osk/MyOsk2.h"

namespace {

// Where cell i stands, in key steps from the key.
constexpr POINT kCellSteps[MyOskPopup::kMaxCells] = {{0, 0},  {0, -1}, {1, -1}, {1, 0},  {1, 1},
                                                     {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

}  // namespace

MyOskPopup::MyOskPopup(MyOsk2& keyboard, const RECT& keyRect, const CString& symbols) : keyboard_(keyboard) {
  CRect key(keyRect);
  keyboard.ClientToScreen(&key);
  const int w = key.Width();
  const int h = key.Height();
  CRect all = key;
  const int count = std::min(symbols.GetLength(), kMaxCells);
  for (int i = 0; i < count; ++i) {
    // A blank leaves its place empty but still uses up its index, so later symbols keep their
    // direction.
    if (symbols[i] == L' ') continue;
    CRect cell = key;
    // With a 60 x 40 key, cell 2 moves 70 right and 50 up.
    cell.OffsetRect(kCellSteps[i].x * (w + kGap), kCellSteps[i].y * (h + kGap));
    cells_.push_back({symbols[i], cell});
    all.UnionRect(CRect(all), cell);
  }
  all.InflateRect(kGap, kGap);
  screenRect_ = all;
}

MyOskPopup::~MyOskPopup() { DestroyWindow(); }

BOOL MyOskPopup::CreatePopup(CWnd* parent) {
  if (!parent) return FALSE;
  CRect rect(screenRect_);
  parent->ScreenToClient(&rect);
  if (!Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, parent, 0)) return FALSE;
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return TRUE;
}

int MyOskPopup::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  SetCapture();
  selected_ = cells_.empty() ? -1 : 0;
  for (Cell& cell : cells_) ScreenToClient(&cell.rect);
  return 0;
}

void MyOskPopup::OnMouseMove(UINT, CPoint point) {
  selected_ = -1;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (CRect(cells_[i].rect).PtInRect(point)) {
      selected_ = static_cast<int>(i);
      break;
    }
  }
  Invalidate(TRUE);
}

void MyOskPopup::OnLButtonUp(UINT, CPoint) {
  if (selected_ >= 0) MyOsk2::PostToFocus(WM_CHAR, static_cast<WPARAM>(cells_[static_cast<std::size_t>(selected_)].ch));
  // The capture goes before the window does; EndPopup comes last, after the final use of this
  // object's own state.
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  DestroyWindow();
  keyboard_.EndPopup();
}

BOOL MyOskPopup::OnEraseBkgnd(CDC*) { return TRUE; }

void MyOskPopup::OnPaint() {
  DoubleBufPaintDC dc(this);
  Theme& theme = GetTheme();
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &theme.interfaceBrushes[Theme::kKeyboardBrush]);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    PaintKeyFace(dc, keyboard_.keyFont, cells_[i].rect, CString(cells_[i].ch), static_cast<int>(i) == selected_);
  }
}
