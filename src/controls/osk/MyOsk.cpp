/*
 * Draws a two-page on-screen keyboard and turns presses on it into input for the window with the
 * focus. The constructor builds the key lists, LayoutKeys gives them rectangles by position, and a
 * press is matched against the rectangles of currentPage. Keys with a code are injected as real
 * key input; keys with code 0 post their label as a character. pressedKey ties together button
 * down, repeat timer and button up, so a key sent down also gets its key up. OnPaint asks the
 * keyboard layout for the labels again and draws them for the present Shift, Caps Lock and Alt
 * state.
 */
#include "controls/osk/MyOsk.h"

#include "controls/DoubleBufPaintDC.h"
#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "controls/keys/KeyInput.h"
#include "controls/osk/MyOsk2.h"
#include "controls/osk/MyOskKey.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/WndDc.h"

namespace {

// The main page is laid out on a grid of this many columns and rows; wide keys cover one and a
// half cells or more.
constexpr int kColumns = 15;
constexpr int kRows = 5;
constexpr int kTextBuffer = 32;

// Keys whose label is a symbol of their own instead of what the layout gives. Tab, Escape and
// Delete take the keyboard symbols that the installed fonts can draw (a box is no label).
const wchar_t* FixedLabel(UINT code) {
  switch (code) {
    case VK_BACK: return L"\u232B";
    case VK_TAB: return L"\u21E5";
    case VK_RETURN: return L"\u23CE";
    case VK_SHIFT: return L"\u21E7";
    case VK_CAPITAL: return L"\u21EA";
    case VK_ESCAPE: return L"\u238B";
    case VK_LEFT: return L"\u2190";
    case VK_UP: return L"\u2191";
    case VK_RIGHT: return L"\u2192";
    case VK_DOWN: return L"\u2193";
    case VK_DELETE: return L"\u2326";
    case MyOsk::kPageKey: return L"&123";
    default: return nullptr;
  }
}

void SetFixedLabel(MyOsk::Key& key) {
  if (const wchar_t* label = FixedLabel(key.code)) {
    // The loop counts through the label states, so their values have to stay consecutive from
    // kPlain to kShiftCaps.
    for (int v = MyOsk::kPlain; v <= MyOsk::kShiftCaps; ++v) key.labels[static_cast<std::size_t>(v)] = label;
  }
}

void Place(MyOsk::Key& key, int left, int top, int right, int bottom) { key.rect = RECT{left, top, right, bottom}; }

// Places count keys of width c from x on row y; the index after them.
std::size_t PlaceRun(std::vector<MyOsk::Key>& keys, std::size_t first, int count, int x, int y, int c, int d) {
  // Neighbours share an edge, so there are no gaps: x = 100 and c = 40 give 100 to 140, then 140
  // to 180. The list must hold at least first + count keys.
  for (int i = 0; i < count; ++i) Place(keys[first + static_cast<std::size_t>(i)], x + i * c, y, x + (i + 1) * c, y + d);
  return first + static_cast<std::size_t>(count);
}

COLORREF KeyTextColour() { return GetTheme().InterfaceColourOf(Theme::kTextColour); }
COLORREF TypedTextColour() { return GetTheme().InterfaceColourOf(Theme::kCellText4); }

}  // namespace

// ---- Texts of keys ----

UINT KeyScanArgument(UINT virtualKey) {
  // The scan code goes into bits 16 to 23, where GetKeyNameText expects it: 0x1E becomes 0x1E0000.
  UINT argument = MapVirtualKey(virtualKey, MAPVK_VK_TO_VSC) << 16;
  const bool extended = (virtualKey >= 33 && virtualKey <= 40) || virtualKey == 45 || virtualKey == 46 ||
                        virtualKey == 111 || virtualKey == 144;
  if (extended) argument += 256;
  return argument;
}

CString KeyText(UINT virtualKey, UINT scanArgument, bool shift, bool caps, bool altGr) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  // 0xFF sets both the "down" bit, which counts for Shift, and the "toggled" bit, which counts for
  // Caps Lock. Zero overrides what the user is really holding.
  state[VK_SHIFT] = shift ? 0xFF : 0;
  state[VK_CAPITAL] = caps ? 0xFF : 0;
  // Windows treats AltGr as Ctrl and Alt together, so both are set. Clearing both otherwise keeps
  // a held Ctrl from turning letters into control characters.
  state[VK_CONTROL] = altGr ? 0xFF : 0;
  state[VK_MENU] = altGr ? 0xFF : 0;
  // Flags 4: the layout's pending accent is neither used nor changed, so an accent typed on the
  // keyboard still meets its letter after the repaint that refreshes the labels (taking the
  // accent back out with a second call would lose it). A dead key gives its accent.
  wchar_t buffer[kTextBuffer] = {};
  const int n = ToUnicode(virtualKey, scanArgument, state, buffer, kTextBuffer, 4);
  if (n == -1) return CString(std::wstring(buffer, 1).c_str());
  return n > 0 ? CString(std::wstring(buffer, static_cast<std::size_t>(n)).c_str()) : CString();
}

// Tries three sources in turn: the fixed symbol, the character for the present Shift and Caps Lock
// state, and last the name of the key, which serves keys without a character such as F1.
CString KeyLabel(UINT virtualKey) {
  if (const wchar_t* fixed = FixedLabel(virtualKey)) return CString(fixed);
  BYTE state[256] = {};
  GetKeyboardState(state);
  // Only Shift and Caps Lock are carried over, so a held Ctrl or Alt does not change the label.
  BYTE cleared[256] = {};
  cleared[VK_SHIFT] = state[VK_SHIFT];
  cleared[VK_CAPITAL] = state[VK_CAPITAL];
  const UINT scan = KeyScanArgument(virtualKey);
  wchar_t buffer[kTextBuffer] = {};
  const int n = ToUnicode(virtualKey, scan, cleared, buffer, kTextBuffer, 4);
  if (n == -1) return CString(std::wstring(buffer, 1).c_str());
  if (n > 0) return CString(std::wstring(buffer, static_cast<std::size_t>(n)).c_str());
  wchar_t name[kTextBuffer] = {};
  const int length = GetKeyNameText(static_cast<LONG>(scan), name, kTextBuffer);
  return length > 0 ? CString(std::wstring(name, static_cast<std::size_t>(length)).c_str()) : CString();
}

// ---- Keyboard ----

MyOsk::MyOsk() {
  // The lists must exist before RefreshLabels, which fills in the labels of the keys it finds
  // there.
  BuildMainPage();
  BuildSymbolsPage();
  RefreshLabels();
}

MyOsk::~MyOsk() {
  // A Shift toggled on here must not outlive the keyboard.
  if (IsShiftDown()) SendKeyUp(VK_SHIFT);
  DestroyWindow();
}

void MyOsk::BuildMainPage() {
  // The order is fixed by LayoutKeys, which places keys by position: rows of 15, 14, 13, 14 and 6.
  // Adding or moving a code needs the matching change there.
  static constexpr WORD kMain[kMainKeys] = {
      0x1B, 0xC0, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBB, 0xBF, 0x08,  // row 0
      0x09, 0x51, 0x57, 0x45, 0x52, 0x54, 0x5A, 0x55, 0x49, 0x4F, 0x50, 0xDB, 0xDD, 0xDC,        // row 1
      0x14, 0x41, 0x53, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBA, 0xDE, 0x0D,              // row 2
      0x10, 0xE2, 0x59, 0x58, 0x43, 0x56, 0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBD, 0x26, 0x10,        // row 3
      kPageKey, 0x20, 0x2E, 0x25, 0x28, 0x27};                                                  // row 4
  mainPage.clear();
  for (const WORD code : kMain) mainPage.emplace_back(code);
}

void MyOsk::BuildSymbolsPage() {
  // The first 19 are placed in rows of 6, 7 and 6, followed by the nine digits of the number
  // block, 0 and the point. LayoutKeys counts on this order.
  static constexpr const wchar_t* kCharacters[] = {L"!", L"?", L"@", L"#", L"$", L"%", L"&", L"(", L")", L"-",
                                                   L"_", L"=", L"+", L"\\", L";", L":", L"\"", L"*", L"/",
                                                   L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"0", L"."};
  symbolsPage.clear();
  symbolsPage.emplace_back(WORD{VK_ESCAPE});
  for (const wchar_t* c : kCharacters) {
    // Code 0 marks a key that has no virtual key; its plain label is also the character PressKey
    // sends. The reference is good only until the next emplace_back.
    Key& key = symbolsPage.emplace_back(WORD{0});
    key.labels[kPlain] = c;
    // With equal plain and shifted labels, PaintLabels draws the character once.
    key.labels[kShift] = c;
  }
  // The order again matches the last placements in LayoutKeys.
  for (const WORD code : {kPageKey, WORD{0x20}, WORD{0x2E}, WORD{0x25}, WORD{0x28}, WORD{0x27}, WORD{0x26}, WORD{0x08},
                          WORD{0x0D}}) {
    symbolsPage.emplace_back(code);
  }
}

void MyOsk::RefreshLabels() {
  for (Key& key : mainPage) {
    // Fixed symbols do not depend on the layout, so it is not asked for them.
    if (FixedLabel(key.code)) {
      SetFixedLabel(key);
      continue;
    }
    const UINT scan = KeyScanArgument(key.code);
    key.labels[kPlain] = KeyText(key.code, scan, false, false, false);
    key.labels[kShift] = KeyText(key.code, scan, true, false, false);
    key.labels[kCaps] = KeyText(key.code, scan, false, true, false);
    key.labels[kShiftCaps] = KeyText(key.code, scan, true, true, false);
    key.labels[kAltGr] = KeyText(key.code, scan, false, false, true);
  }
  // Keys with code 0 have no fixed label and keep the characters given in BuildSymbolsPage.
  for (Key& key : symbolsPage) SetFixedLabel(key);
}

void MyOsk::LayoutKeys(int cx, int cy) {
  // Whole-number division leaves a remainder, which the keys that end at cx take up: with cx =
  // 760, c is 50 and the last key of the top row runs from 700 to 760.
  const int c = cx / kColumns;
  const int d = cy / kRows;
  const int h = c / 2;
  // Measuring a font needs a device context, so without a window only the rectangles are set. The
  // font is asked for at half the row height, because PaintLabels may draw two characters, one at
  // the top and one at the bottom.
  if (m_hWnd) {
    CClientDC dc(this);
    bool fits = false;
    keyFont = PickThemeFont(NormalFontTable(), dc, c, d / 2, CString(L"MM"), fits);
  }
  std::vector<Key>& m = mainPage;
  // From here i walks through mainPage in the order of BuildMainPage; a wrong count in one run
  // would shift all keys after it.
  std::size_t i = PlaceRun(m, 0, 14, 0, 0, c, d);
  Place(m[i++], 14 * c, 0, cx, d);
  Place(m[i++], 0, d, c + h, 2 * d);
  i = PlaceRun(m, i, 13, c + h, d, c, d);
  Place(m[i++], 0, 2 * d, 2 * c, 3 * d);
  i = PlaceRun(m, i, 11, 2 * c, 2 * d, c, d);
  Place(m[i++], 13 * c, 2 * d, cx, 3 * d);
  Place(m[i++], 0, 3 * d, c + h, 4 * d);
  i = PlaceRun(m, i, 12, c + h, 3 * d, c, d);
  Place(m[i++], 13 * c + h, 3 * d, cx, 4 * d);
  Place(m[i++], 0, 4 * d, c + h, 5 * d);
  Place(m[i++], c + h, 4 * d, 10 * c + h, 5 * d);
  PlaceRun(m, i, 4, 10 * c + h, 4 * d, c, d);

  std::vector<Key>& s = symbolsPage;
  Place(s[0], 0, 0, c, d);
  std::size_t j = PlaceRun(s, 1, 6, c, 0, c, d);
  j = PlaceRun(s, j, 7, 0, d, c, d);
  j = PlaceRun(s, j, 6, 0, 2 * d, c, d);
  // The digits 1 to 9 form a block of three by three in columns 10 to 12, with 1 at the top left.
  for (int row = 0; row < 3; ++row) j = PlaceRun(s, j, 3, 10 * c, row * d, c, d);
  Place(s[j++], 10 * c, 3 * d, 12 * c, 4 * d);  // 0
  Place(s[j++], 12 * c, 3 * d, 13 * c, 4 * d);  // point
  Place(s[j++], 0, 4 * d, c + h, 5 * d);        // page switch
  Place(s[j++], c + h, 4 * d, 6 * c, 5 * d);    // space
  j = PlaceRun(s, j, 4, 6 * c, 4 * d, c, d);    // Delete, Left, Down, Right
  // Column 8 puts Up right above Down, the third key of the run that starts at column 6.
  Place(s[j++], 8 * c, 3 * d, 9 * c, 4 * d);    // Up
  Place(s[j++], 13 * c, 0, cx, d);              // Backspace
  Place(s[j++], 13 * c, d, cx, 2 * d);          // Enter
}

// ---- Keyboard state and injected keys ----

bool MyOsk::IsShiftDown() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }
bool MyOsk::IsAltDown() { return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0; }
bool MyOsk::IsKeyDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
// Caps Lock counts by its toggled state and not by being held, so the 0x8000 test of the others
// does not fit.
bool MyOsk::IsCapsLockOn() { return IsKeyToggled(VK_CAPITAL); }
void MyOsk::SendKeyDown(WORD virtualKey) { SendKeyInput(virtualKey, 0); }
void MyOsk::SendKeyUp(WORD virtualKey) { SendKeyInput(virtualKey, KEYEVENTF_KEYUP); }

void MyOsk::SendKeyInput(WORD virtualKey, DWORD flags) {
  INPUT input;
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = 0;
  input.ki.dwFlags = flags;
  SendInput(1, &input, sizeof(INPUT));
}

CString MyOsk::KeyText(UINT virtualKey, UINT scanArgument, bool shift, bool caps, bool altGr) {
  // The leading :: picks the free function; without it the method would call itself without end.
  return ::KeyText(virtualKey, scanArgument, shift, caps, altGr);
}

// ---- Window ----

void MyOsk::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutKeys(cx, cy);
}

void MyOsk::OnLButtonDown(UINT, CPoint point) {
  pressedKey = nullptr;
  for (Key& key : *currentPage) {
    if (!key.Contains(point)) continue;
    // Shift leaves pressedKey null and starts no timer, so it neither repeats nor is let go when
    // the button comes up.
    if (key.code == VK_SHIFT) {
      // The real Shift state toggles; the next key lets it go.
      SendKeyInput(VK_SHIFT, IsShiftDown() ? KEYEVENTF_KEYUP : 0);
      Invalidate(TRUE);
      return;
    }
    PressKey(key);
    break;
  }
  Invalidate(TRUE);
}

void MyOsk::PressKey(Key& key) {
  if (key.code == kPageKey) {
    // The switch returns before pressedKey is set, so holding this key does not flip the pages
    // over and over.
    currentPage = currentPage == &mainPage ? &symbolsPage : &mainPage;
    return;
  }
  // This points into one of the page vectors, so the pages must not be rebuilt while a key is
  // held.
  pressedKey = &key;
  if (key.code == 0) {
    if (!key.labels[kPlain].IsEmpty()) MyOsk2::PostToFocus(WM_CHAR, key.labels[kPlain][0]);
  } else {
    SendKeyDown(key.code);
    // The key goes down while Shift still counts, and only then is Shift released; in the other
    // order it would arrive unshifted. So a toggled Shift lasts for one key.
    if (IsShiftDown()) SendKeyUp(VK_SHIFT);
  }
  SetTimer(kRepeatTimer, kFirstRepeatMs);
  // With the mouse captured, the button up arrives even when the pointer has left the keyboard, so
  // the key is still released.
  SetCapture();
}

// Windows can report the second press of a quick pair as a double click. Treating it as a normal
// press keeps fast typing from losing it.
void MyOsk::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void MyOsk::OnLButtonUp(UINT, CPoint) {
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  KillTimer(kRepeatTimer);
  if (!pressedKey) return;
  // Posted characters were never down, so only keys with a code need a key up. This has to happen
  // before pressedKey is cleared.
  if (pressedKey->code != 0) SendKeyUp(pressedKey->code);
  Invalidate(TRUE);
  pressedKey = nullptr;
}

void MyOsk::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimer) return;
  // The timer is started anew each time, because the delay before the first repeat and the delay
  // between later ones are set separately.
  KillTimer(kRepeatTimer);
  if (!pressedKey) return;
  if (pressedKey->code != 0) {
    // Repeats are posted as messages and not injected again, so the one key up sent in OnLButtonUp
    // still matches the one key down from PressKey.
    MyOsk2::PostToFocus(WM_KEYDOWN, pressedKey->code);
  } else if (!pressedKey->labels[kPlain].IsEmpty()) {
    MyOsk2::PostToFocus(WM_CHAR, pressedKey->labels[kPlain][0]);
  }
  SetTimer(kRepeatTimer, kNextRepeatMs);
}

// OnPaint fills the background itself; erasing it beforehand would only add flicker.
BOOL MyOsk::OnEraseBkgnd(CDC*) { return TRUE; }

bool MyOsk::IsHighlighted(const Key& key, bool shift, bool caps) const {
  if (&key == pressedKey) return true;
  // Code 0 is left out because the character keys share it, and one press would light them all.
  if (pressedKey && pressedKey->code != 0 && key.code == pressedKey->code) return true;
  return (key.code == VK_SHIFT && shift) || (key.code == VK_CAPITAL && caps);
}

void MyOsk::PaintKey(CDC& dc, const Key& key, bool shift, bool caps, bool alt) const {
  dc.FillRect(&key.rect, IsHighlighted(key, shift, caps) ? &OskHighlightBrush() : &OskKeyBrush());
  dc.FrameRect(&key.rect, &OskFrameBrush());
  // Alt is tested before Caps Lock. It gives the same text for plain and shifted, so a single
  // character is drawn.
  const CString* plain = alt ? &key.labels[kAltGr] : caps ? &key.labels[kCaps] : &key.labels[kPlain];
  const CString* shifted = alt ? &key.labels[kAltGr] : caps ? &key.labels[kShiftCaps] : &key.labels[kShift];
  // Only keys with fixed or own characters fall back to them. A layout key without an AltGr
  // character stays blank while Alt is down.
  if (plain->IsEmpty() && shifted->IsEmpty() && (key.code == 0 || FixedLabel(key.code))) {
    // Symbol keys and keys with a fixed symbol show it in every state, Caps Lock and Alt included.
    plain = &key.labels[kPlain];
    shifted = &key.labels[kShift];
  }
  PaintLabels(dc, key, *plain, *shifted, shift);
}

void MyOsk::PaintLabels(CDC& dc, const Key& key, const CString& plain, const CString& shifted, bool shift) const {
  RECT text = key.rect;
  // The text is set in by a tenth of the key: 5 on a key 50 wide.
  text.left += (key.rect.right - key.rect.left) / 10;
  // DT_NOPREFIX is needed because DrawText would otherwise take the & in "&" and "&123" as an
  // underline mark.
  const UINT topLeft = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
  CString plainUpper = plain;
  CString shiftedUpper = shifted;
  // Upper case is used for the comparison only: "a" and "A" become equal and give one label, while
  // "1" and "!" stay different and give two.
  plainUpper.MakeUpper();
  shiftedUpper.MakeUpper();
  if (plainUpper != shiftedUpper) {
    // Two characters on the key (1 and !): the one it types now stands out.
    dc.SetTextColor(shift ? TypedTextColour() : KeyTextColour());
    RECT top = text;
    dc.DrawText(shifted, &top, topLeft);
    dc.SetTextColor(shift ? KeyTextColour() : TypedTextColour());
    RECT bottom = text;
    // The plain character starts in the middle of the key at the bottom, clear of the shifted one
    // at the top left.
    bottom.left = (key.rect.left + key.rect.right) / 2;
    dc.DrawText(plain, &bottom, DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    return;
  }
  dc.SetTextColor(TypedTextColour());
  dc.DrawText(shift ? shifted : plain, &text, topLeft);
}

void MyOsk::OnPaint() {
  // Asking at each paint lets the labels follow a change of the keyboard layout.
  RefreshLabels();
  DoubleBufPaintDC dc(this);
  CRect paint;
  dc.GetClipBox(&paint);
  dc.FillRect(&paint, &OskKeyBrush());
  if (keyFont) dc.SelectObject(keyFont);
  dc.SetBkMode(TRANSPARENT);
  // The states are read once, so the keys drawn in one paint agree with each other.
  const bool shift = IsShiftDown();
  const bool caps = IsCapsLockOn();
  const bool alt = IsAltDown();
  for (const Key& key : *currentPage) {
    CRect r(key.rect);
    CRect common;
    // Keys outside the area to be painted are skipped, and so are keys that have no rectangle yet.
    if (!r.IsRectEmpty() && common.IntersectRect(r, paint)) PaintKey(dc, key, shift, caps, alt);
  }
}
