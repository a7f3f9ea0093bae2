/*
 * Builds the keys of the on-screen keyboard, lays them out and turns mouse input into calls on the
 * key objects. A press lets the hit key enter itself in pressedKey; button up, the timer and loss
 * of the capture then act on that pointer. Shift state and mode together select currentLayout,
 * which hit testing and painting read through Current(). The layouts are filled in the constructor
 * and keep their keys, so pressedKey stays valid when a press switches the layout.
 */
#include "controls/osk/MyOsk2.h"

#include <algorithm>

#include "controls/DoubleBufPaintDC.h"
#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/osk/MyOskPopup.h"
#include "core/text/SplitText.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "platform/ui/WndDc.h"

namespace {

// Widths are in units, not pixels: 100 is one normal key, 50 half a key; LayoutKeys scales them to
// the window.
constexpr int kKey = 100;
constexpr int kLargestFont = 29;

// Digit keys of the symbols block and the pad: the digit, its superscript, its subscript.
CString DigitSymbols(int digit) {
  // Superscripts 1 to 3 lie apart from the others in Unicode, hence a table; the subscripts are
  // contiguous, so digit 2 gives 0x2082.
  static constexpr wchar_t kSuper[10] = {L'\u2070', L'\u00B9', L'\u00B2', L'\u00B3', L'\u2074',
                                         L'\u2075', L'\u2076', L'\u2077', L'\u2078', L'\u2079'};
  CString s;
  s += static_cast<wchar_t>(L'0' + digit);
  s += kSuper[digit];
  s += static_cast<wchar_t>(0x2080 + digit);
  return s;
}

std::vector<CString> KeysOfRow(const CString& row) {
  std::vector<CString> pieces;
  SplitString(row, CString(L" "), pieces, false);
  return pieces;
}

template <class Key, class... Args>
void Add(MyOsk2::Layout& layout, Args&&... args) {
  layout.push_back(std::make_unique<Key>(std::forward<Args>(args)...));
}

std::unique_ptr<MyOsk2> g_keyboard;

}  // namespace

MyOsk2::MyOsk2(bool numericOnly, bool colonKey) {
  if (numericOnly) {
    BuildNumeric(colonKey);
  } else {
    BuildFull();
  }
}

MyOsk2::~MyOsk2() {
  // The pop-up was given a reference to this keyboard, so it goes first.
  DestroyPopup();
  retiredPopup_.reset();
  DestroyWindow();
}

void MyOsk2::BuildFull() {
  const TextsKeyboard& t = g_TextsKeyboard;
  const int keysOfLower3 = static_cast<int>(KeysOfRow(t.Rows[2]).size());
  // Nine keys in the third row give 0, ten give 100, eight give -100, which LayoutKeys counts as
  // no width.
  const int wide = keysOfLower3 * kKey - 900;  // the symbols spacers; the width is taken as computed
  for (int l = 0; l < 3; ++l) {
    Layout& layout = layouts[static_cast<std::size_t>(l)];
    const bool letters = l < 2;
    for (int r = 0; r < 3; ++r) {
      if (letters && r == 1) Add<MyOskEmptyKey>(layout, 50);
      if (letters && r == 2) Add<MyOskShiftKey>(layout, kKey);
      for (const CString& piece : KeysOfRow(t.Rows[static_cast<std::size_t>(3 * l + r)])) {
        Add<MyOskSymbolsKey>(layout, kKey, piece);
      }
      if (letters) {
        if (r == 0) Add<MyOskCodeKey>(layout, kKey, WORD{VK_BACK}, t.Back);
        if (r == 1) Add<MyOskCodeKey>(layout, kKey, WORD{VK_RETURN}, t.Enter);
        if (r == 2) Add<MyOskShiftKey>(layout, kKey);
      } else {
        Add<MyOskEmptyKey>(layout, wide);
        for (int d = 1; d <= 3; ++d) Add<MyOskSymbolsKey>(layout, kKey, DigitSymbols(3 * r + d));
        if (r == 0) Add<MyOskCodeKey>(layout, kKey, WORD{VK_BACK}, t.Back);
        if (r == 1) Add<MyOskCodeKey>(layout, kKey, WORD{VK_RETURN}, t.Enter);
        if (r == 2) Add<MyOskSymbolsKey>(layout, kKey, CString(L"-e"));
      }
      Add<MyOskRowSeparator>(layout);
    }
    Add<MyOskNumKey>(layout, kKey);
    // With nine letter keys the third row is 1100 wide (two Shift keys added); 600 here plus five
    // keys of 100 makes the bottom row equal.
    Add<MyOskCodeKey>(layout, letters ? keysOfLower3 * kKey - 300 : 300, WORD{VK_SPACE}, CString());
    Add<MyOskCodeKey>(layout, kKey, WORD{VK_DELETE}, t.Delete);
    Add<MyOskCodeKey>(layout, kKey, WORD{VK_LEFT}, t.Left);
    Add<MyOskCodeKey>(layout, kKey, WORD{VK_RIGHT}, t.Right);
    if (!letters) {
      Add<MyOskEmptyKey>(layout, wide);
      Add<MyOskSymbolsKey>(layout, 2 * kKey, DigitSymbols(0));
      Add<MyOskSymbolsKey>(layout, kKey, CString(L".,"));
    }
    Add<MyOskCodeKey>(layout, kKey, WORD{VK_ESCAPE}, t.Esc);
    Add<MyOskRowSeparator>(layout);
  }
  SetState(0, 0);
}

void MyOsk2::BuildNumeric(bool colonKey) {
  const TextsKeyboard& t = g_TextsKeyboard;
  Layout& pad = layouts[2];
  for (const wchar_t* d : {L"1", L"2", L"3"}) Add<MyOskSymbolsKey>(pad, kKey, CString(d));
  Add<MyOskCodeKey>(pad, kKey, WORD{VK_BACK}, t.Back);
  Add<MyOskRowSeparator>(pad);
  for (const wchar_t* d : {L"4", L"5", L"6"}) Add<MyOskSymbolsKey>(pad, kKey, CString(d));
  Add<MyOskCodeKey>(pad, kKey, WORD{VK_RETURN}, t.Enter);
  Add<MyOskRowSeparator>(pad);
  for (const wchar_t* d : {L"7", L"8", L"9"}) Add<MyOskSymbolsKey>(pad, kKey, CString(d));
  Add<MyOskSymbolsKey>(pad, kKey, CString(colonKey ? L":" : L"-e"));
  Add<MyOskRowSeparator>(pad);
  Add<MyOskSymbolsKey>(pad, 2 * kKey, CString(L"0"));
  Add<MyOskSymbolsKey>(pad, kKey, CString(L"."));
  Add<MyOskCodeKey>(pad, kKey, WORD{VK_ESCAPE}, t.Esc);
  Add<MyOskRowSeparator>(pad);
  // Mode 1 keeps CycleShift and EndOneShotShift from leaving layout 2, the one layout filled here.
  shiftState = 0;
  mode = 1;
  currentLayout = 2;
}

BOOL MyOsk2::CreateKeyboardWindow(CWnd* parent) {
  const CRect screen(ScreenRect);
  const int top = screen.bottom - (2 * screen.Height()) / 5;
  if (!Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(screen.left, top, screen.right, screen.bottom),
              parent, 0)) {
    return FALSE;
  }
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RegisterTouchWindow(m_hWnd, TWF_WANTPALM);
  return TRUE;
}

// ---- State ----

void MyOsk2::SetState(int shift, int newMode) {
  shiftState = shift >= 3 ? 0 : shift;
  mode = newMode >= 2 ? 0 : newMode;
  // Mode 1 wins over Shift: state 1 with mode 1 shows layout 2, state 2 with mode 0 shows layout
  // 1.
  currentLayout = mode == 1 ? 2 : (shiftState == 1 || shiftState == 2) ? 1 : 0;
}

// Steps 0, 1, 2, 0. States 1 and 2 show the same layout, but EndOneShotShift ends only state 1;
// state 2 lasts until Shift is pressed again.
void MyOsk2::CycleShift() {
  if (mode != 0) return;
  shiftState = (shiftState + 1) % 3;
  currentLayout = shiftState != 0 ? 1 : 0;
}

// shiftState is kept while the symbols show, so Caps is still on when the letters return.
void MyOsk2::ToggleMode() {
  if (shiftState >= 3) shiftState = 0;
  if (mode == 0) {
    mode = 1;
    currentLayout = 2;
  } else {
    mode = 0;
    currentLayout = shiftState != 0 ? 1 : 0;
  }
}

void MyOsk2::EndOneShotShift() {
  if (mode == 0 && shiftState == 1) SetState(0, 0);
}

// Deletes the pop-up object at once, so a handler of the pop-up itself must end through EndPopup
// instead.
void MyOsk2::ReleaseKey() {
  pressedKey = nullptr;
  EndOneShotShift();
  Repaint();
  DestroyPopup();
}

void MyOsk2::EndPopup() {
  // Called from the pop-up's own handler: its object is deleted later, never under it.
  pressedKey = nullptr;
  EndOneShotShift();
  Repaint();
  if (popup) popup->DestroyWindow();
  // The retired object is freed at the next button down, the next OpenPopup or in the destructor.
  retiredPopup_ = std::move(popup);
}

void MyOsk2::DestroyPopup() {
  if (!popup) return;
  popup->DestroyWindow();
  popup.reset();
}

// ---- What the keys use ----

void MyOsk2::PostToFocus(UINT message, WPARAM wParam) {
  // Posting lets the key's handler finish before the target reacts, so a target that hides the
  // keyboard on Enter does not delete it in mid-call.
  if (CWnd* focus = CWnd::GetFocus()) focus->PostMessage(message, wParam, 0);
}

bool MyOsk2::IsSentOnRelease(WORD code) const {
  if (code == VK_RETURN) return enterOnRelease;
  if (code == VK_ESCAPE) return escapeOnRelease;
  return false;
}

void MyOsk2::StartRepeat(UINT ms) {
  if (m_hWnd) SetTimer(kRepeatTimer, ms);
}

void MyOsk2::StopRepeat() {
  if (m_hWnd) KillTimer(kRepeatTimer);
}

void MyOsk2::Capture() {
  if (m_hWnd) SetCapture();
}

void MyOsk2::ReleaseCaptureOf() {
  // Gives back only its own capture, not the pop-up's. The release reaches OnCaptureChanged before
  // this returns, which already clears pressedKey.
  if (m_hWnd && CWnd::GetCapture() == this) ::ReleaseCapture();
}

void MyOsk2::Repaint() {
  if (m_hWnd) Invalidate(TRUE);
}

void MyOsk2::OpenPopup(const MyOskSymbolsKey& key) {
  DestroyPopup();
  retiredPopup_.reset();
  // popup is set before its window is created, because OnCaptureChanged compares against it when
  // the pop-up takes the capture; otherwise the held key would be dropped.
  popup = std::make_unique<MyOskPopup>(*this, key.GetRect(), key.symbols);
  if (!popup->CreatePopup(GetParent())) popup.reset();
}

// ---- Layout and font ----

void MyOsk2::LayoutKeys(int cx, int cy) {
  int widest = 0;
  int rows = 0;
  // Measures all layouts together, so that they share one scale and row height. A row counts only
  // when its separator is reached, so each row must end with one.
  for (const Layout& layout : layouts) {
    int row = 0;
    int count = 0;
    for (const auto& key : layout) {
      if (key->IsRowSeparator()) {
        widest = std::max(widest, row);
        row = 0;
        ++count;
      } else {
        row += std::max(key->width, 0);  // a negative width (few translated keys) counts as none
      }
    }
    rows = std::max(rows, count);
  }
  // Cleared first, so that the early return below leaves no old rectangles to hit or paint.
  for (Layout& layout : layouts) {
    for (auto& key : layout) key->SetRect(RECT{0, 0, 0, 0});
  }
  if (widest <= 0 || rows <= 0 || cx <= 0 || cy <= 0) return;  // nothing to lay out
  // Whole per cent: 1280 pixels for 1100 units give 116, so a key of 100 becomes 116 pixels wide.
  const int scale = cx * 100 / widest;
  const int rowHeight = cy / rows;
  for (Layout& layout : layouts) {
    int x = 0;
    int y = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
      MyOskKey& key = *layout[i];
      if (key.IsRowSeparator()) {
        x = 0;
        y += rowHeight;
        continue;
      }
      const bool lastOfRow = i + 1 < layout.size() && layout[i + 1]->IsRowSeparator();
      // The last key takes the rest up to the right edge, which absorbs rounding and shorter rows:
      // ten keys of 116 leave 120 for the eleventh.
      const int w = lastOfRow ? std::max(cx - x, 0) : std::max(key.width, 0) * scale / 100;
      key.SetRect(RECT{x, y, x + w, y + rowHeight});
      x += w;
    }
  }
  ChooseFont();
}

void MyOsk2::ChooseFont() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  // index is handed from key to key by reference, so each search starts from the last result and
  // one font serves all layouts, shown or not.
  int index = kLargestFont;
  for (const Layout& layout : layouts) {
    for (const auto& key : layout) key->FitFont(dc, NormalFontTable(), index);
  }
  keyFontIndex = std::max(index, 0);
  keyFont = GetThemeObjectClamped(NormalFontTable(), index);
}

// ---- Window ----

void MyOsk2::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutKeys(cx, cy);
}

void MyOsk2::OnLButtonDown(UINT, CPoint point) {
  retiredPopup_.reset();
  pressedKey = nullptr;
  for (const auto& key : Current()) {
    if (key->Contains(point)) {
      key->OnPress(*this);
      break;
    }
  }
}

// The second of two quick taps can arrive as a double-click and must type as well.
void MyOsk2::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void MyOsk2::OnLButtonUp(UINT, CPoint) {
  if (!pressedKey) return;
  pressedKey->OnRelease(*this);
  pressedKey = nullptr;
}

void MyOsk2::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimer) return;
  // Makes the timer one-shot: a key that wants to repeat has to start it again in OnRepeat, as
  // code keys do with the shorter interval.
  KillTimer(kRepeatTimer);
  if (pressedKey) pressedKey->OnRepeat(*this);
}

void MyOsk2::OnCaptureChanged(CWnd* wnd) {
  // The pop-up takes the capture on purpose; anything else ends the press without a key.
  if (popup && wnd == popup.get()) return;
  CWnd::OnCaptureChanged(wnd);
  // Without the capture no button up comes back: a held key would repeat for ever.
  StopRepeat();
  if (pressedKey) {
    pressedKey = nullptr;
    Repaint();
  }
}

BOOL MyOsk2::OnEraseBkgnd(CDC*) { return TRUE; }

void MyOsk2::OnPaint() {
  DoubleBufPaintDC dc(this);
  CRect paint;
  dc.GetClipBox(&paint);
  for (const auto& key : Current()) {
    CRect r(key->GetRect());
    CRect common;
    if (!r.IsRectEmpty() && common.IntersectRect(r, paint)) key->Paint(dc, *this);
  }
}

// ---- The program's keyboard ----

MyOsk2* GetOnScreenKeyboard() { return g_keyboard.get(); }

void ShowOnScreenKeyboard(bool numericOnly, bool enterOnRelease) {
  ShowOnScreenKeyboardEx(numericOnly, enterOnRelease, false);
}

void ShowOnScreenKeyboardEx(bool numericOnly, bool enterOnRelease, bool colonKey) {
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  if (g_keyboard || globals.interfaceStyle < 2 || !globals.enableTouchscreen) return;
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return;
  auto keyboard = std::make_unique<MyOsk2>(numericOnly, colonKey);
  keyboard->enterOnRelease = enterOnRelease;
  // On failure the local pointer frees the keyboard and g_keyboard stays null, so a later call can
  // try again.
  if (!keyboard->CreateKeyboardWindow(main)) return;
  g_keyboard = std::move(keyboard);
}

void HideOnScreenKeyboard() {
  if (!g_keyboard) return;
  g_keyboard.reset();
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}
