/*
 * Keeps a list of the keys held down, in the order they were pressed, and paints their names.
 * PreTranslateMessage adds a key on its first press, removes it on release and invalidates the
 * window; OnPaint then asks UpdateShownText for the text, which also drops keys whose release
 * never arrived. Key messages handled here go no further, so a tested key has no other effect in
 * the dialog.
 */
#include "controls/dialogs/KeyboardTest.h"

#include <algorithm>

#include "controls/ThemeFonts.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/text/TextHelpers.h"
#include "core/values/RectHelpers.h"
#include "platform/ui/WndDc.h"
#include "texts/ValueFormatters.h"

namespace {

// Not translated: a service window.
constexpr wchar_t kHint[] = L"Keyboard Test\nPress a button";
// The names of the soft-key bar's keys, in the bar's key order.
constexpr const wchar_t* kBarKeyNames[SoftKeyBar::kKeyCount] = {
    L"F2",  L"F3", L"F4",   L"F5",    L"F6",   L"F7",    L"F8",   L"F9",  L"F10", L"F11",
    L"ESC", L"UP", L"LEFT", L"RIGHT", L"DOWN", L"ENTER", L"BACK", L"TAB", L"HOME"};

// These keys skip MyDialog's handling as well and never enter the held list.
bool IsKeypadCode(UINT code) { return code >= VK_F13 && code <= VK_F24; }

CFont* LadderFont(int index) {
  ThemeFontTable& table = NormalFontTable();
  return table[static_cast<std::size_t>(std::clamp(index, 0, kFontTableSize - 1))];
}

}  // namespace

KeyboardTest::KeyboardTest() = default;

bool KeyboardTest::OnInitDialog() {
  MyDialog::OnInitDialog();
  // Measured in the font of the key names, not the hint's own, so the window has room for the
  // large letters.
  const CSize hint = GetTextSizeInFont(LadderFont(nameFontIndex_), kHint);
  const CRect screen(ScreenRect);
  // At most the screen: the hint in the largest font is taller than three of its lines fit.
  const int w = std::min(static_cast<int>(hint.cx), screen.Width());
  const int h = std::min(3 * static_cast<int>(hint.cy), screen.Height());
  SetWindowPos(nullptr, screen.left + screen.Width() / 2 - w / 2, screen.top + screen.Height() / 2 - h / 2, w, h,
               SWP_NOZORDER);
  return true;
}

BOOL KeyboardTest::PreTranslateMessage(MSG* msg) {
  // The system variants are needed too: Windows reports F10 and keys pressed with Alt through
  // them.
  const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool up = msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  if (!down && !up) return MyDialog::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  // The instrument keypad's own keys belong to the main window.
  if (IsKeypadCode(code)) return CWnd::PreTranslateMessage(msg);
  if (down) {
    if (code == VK_ESCAPE) {
      EndIfModal(kCancel);
      return TRUE;
    }
    // A held key repeats its down message; without this search the repeats would fill the list and
    // push other keys out of view.
    if (std::find(heldKeys_.begin(), heldKeys_.end(), static_cast<int>(code)) == heldKeys_.end()) {
      heldKeys_.push_back(static_cast<int>(code));
      Invalidate(TRUE);
    }
    return TRUE;
  }
  for (std::size_t k = heldKeys_.size(); k-- > 0;) {
    if (heldKeys_[k] != static_cast<int>(code)) continue;
    heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(k));
    Invalidate(TRUE);
  }
  return TRUE;
}

CString KeyboardTest::KeyName(int code) {
  if (SoftKeyMode) {
    // A key that is not on the bar gives a negative index and is shown by its code, such as 65 for
    // the letter A.
    const int key = GetSoftKeyBar().GetKeyIndex(static_cast<UINT>(code));
    if (key >= 0) return kBarKeyNames[key];
  }
  return FormatIntText(code);
}

CString KeyboardTest::UpdateShownText() {
  // Keys released while the window was not told (the focus was elsewhere) go now.
  for (std::size_t k = heldKeys_.size(); k-- > 0;) {
    // The high bit is set while the key is down. Going backwards, an erase moves only entries
    // already checked.
    if ((GetAsyncKeyState(heldKeys_[k]) & 0x8000) == 0) heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  CString text;
  // With seven keys held, first is 2 and entries 2 to 6 are shown, the newest last.
  const std::size_t first = heldKeys_.size() > kShownKeys ? heldKeys_.size() - kShownKeys : 0;
  for (std::size_t k = first; k < heldKeys_.size(); ++k) AppendLine(text, KeyName(heldKeys_[k]));
  return text;
}

void KeyboardTest::OnPaint() {
  const CString text = UpdateShownText();
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (background_) dc.FillRect(&client, background_);
  DrawBorder(dc, client);
  dc.SetBkMode(TRANSPARENT);
  const bool empty = text.IsEmpty();
  CFont* font = LadderFont(empty ? hintFontIndex_ : nameFontIndex_);
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  dc.SetTextColor(empty ? RGB(130, 130, 130) : RGB(0, 0, 0));
  // The choice yields a temporary string, which this reference keeps alive to the end of the
  // function.
  const CString& shown = empty ? CString(kHint) : text;
  // The vertical centring comes from this box, as DT_VCENTER works only on single-line text.
  CRect box = CenterRectAt(client.CenterPoint(), GetTextSizeInDC(&dc, shown));
  dc.DrawText(shown, &box, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
  if (old) dc.SelectObject(old);
}
