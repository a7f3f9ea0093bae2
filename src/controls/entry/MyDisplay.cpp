/*
 * Turns key presses into text in an edit control. PreTranslateMessage picks out the key messages
 * meant for this window; a letter key goes to TapKey, which puts its character in place of the
 * selection and selects it, so that the next tap overwrites it. pendingKey_, cyclePos_ and held_
 * carry this state from tap to tap, and two timers move it on: one steps while the key is down,
 * the other accepts after its release. Other keys end the pending state and reach the control with
 * their translated code.
 */
#include "controls/entry/MyDisplay.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "controls/entry/MyDisplayKeyboards.h"
#include "controls/keys/KeyCaption.h"
#include "controls/keys/SoftKeyBar.h"
#include "platform/ui/Dc.h"

namespace {

constexpr DWORD kMultiLineStyle = 0x54210044;
constexpr DWORD kSingleLineStyle = 0x54010080;

bool IsKeypadKey(WPARAM vk) { return vk >= VK_F13 && vk <= VK_F24; }

COLORREF BrushColour(CBrush* brush) {
  LOGBRUSH lb{};
  if (brush && brush->GetLogBrush(&lb)) return lb.lbColor;
  return RGB(255, 255, 255);
}

}  // namespace

MyDisplay::MyDisplay() = default;

MyDisplay::~MyDisplay() { DestroyWindow(); }

BOOL MyDisplay::Create(CWnd* parent, CFont* font, COLORREF textColour, CBrush* focusBrush, CBrush* normalBrush,
                       DWORD extraStyle, int textLimit, int x, int y, int width, int height, bool multiLine,
                       bool selectOnFocus) {
  // Each Create picks the keyboard anew, so one given through SetKeyboardInterface must be set
  // after it.
  if (SoftKeyMode) {
    keyboard_ = std::make_unique<KeyboardInterfaceNew>();
  } else {
    keyboard_ = std::make_unique<KeyboardInterfaceOld>();
  }
  textColour_ = textColour;
  focusBrush_ = focusBrush;
  normalBrush_ = normalBrush;
  font_ = font;
  // EM_LIMITTEXT takes 0 as the control's own default limit.
  textLimit_ = textLimit < 0 ? 0 : textLimit;
  multiLine_ = multiLine;
  selectOnFocus_ = selectOnFocus;
  // Done while an earlier window still exists, so that its timers are stopped before it is
  // destroyed.
  ResetPending();
  typed_ = false;
  if (m_hWnd) DestroyWindow();
  const DWORD style = extraStyle | (multiLine ? kMultiLineStyle : kSingleLineStyle);
  if (!CEdit::Create(style, CRect(x, y, x + width, y + height), parent, 1)) return FALSE;
  SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(textLimit_));
  if (font) SetFont(font, TRUE);
  return TRUE;
}

void MyDisplay::SetColours(COLORREF textColour, CBrush* focusBrush, CBrush* normalBrush) {
  textColour_ = textColour;
  focusBrush_ = focusBrush;
  normalBrush_ = normalBrush;
  if (m_hWnd) Invalidate(TRUE);
}

void MyDisplay::SetKeyboardInterface(std::unique_ptr<KeyboardInterface> keyboard) { keyboard_ = std::move(keyboard); }

double MyDisplay::GetDouble() {
  // Reading clears typed_, so IsTyped tells of characters that came through OnChar since the last
  // read.
  typed_ = false;
  CString text;
  GetWindowText(text);
  double value = 0;
  // swscanf stops at the first character that does not belong to the number: "12 mm" reads as 12.
  if (std::swscanf(text.GetString(), L"%lf", &value) != 1 || !std::isfinite(value)) return DBL_MAX;
  return value;
}

bool MyDisplay::GetInt(int* out) {
  typed_ = false;
  CString text;
  GetWindowText(text);
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  errno = 0;
  // Read wider than an int so that 3000000000 can be seen to be out of range. Reading stops at the
  // first non-digit, so "12.7" gives 12.
  const long long value = std::wcstoll(begin, &end, 10);
  if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  if (out) *out = static_cast<int>(value);
  return true;
}

void MyDisplay::SetTextIfChanged(const wchar_t* text) {
  CString shown;
  GetWindowText(shown);
  if (shown != CString(text ? text : L"")) SetWindowText(text);
}

void MyDisplay::SelectAll() {
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_SCROLLCARET);
}

void MyDisplay::AppendLine(const CString& text) {
  if (!multiLine_ || !m_hWnd) return;
  const int length = GetWindowTextLength();
  SendMessage(EM_SETSEL, static_cast<WPARAM>(length), length);
  // The break goes before the new line, so an empty field gets no blank first line and the text
  // does not end in a break.
  const CString line = length > 0 ? CString(L"\r\n") + text : text;
  SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.GetString()));
}

void MyDisplay::NewLine() {
  if (!multiLine_ || !m_hWnd) return;
  SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"\r\n"));
}

BOOL MyDisplay::PreTranslateMessage(MSG* msg) {
  if (!m_hWnd || msg->hwnd != m_hWnd || !keyboard_) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKeyDownMessage(*msg) ? TRUE : FALSE;
    case WM_KEYUP:
    case WM_SYSKEYUP: return OnKeyUpMessage(*msg) ? TRUE : FALSE;
    default: return FALSE;
  }
}

bool MyDisplay::OnKeyDownMessage(MSG& msg) {
  const UINT vk = static_cast<UINT>(msg.wParam);
  // These keys pass untouched, even while a letter key is held.
  if (IsKeypadKey(vk)) return false;
  if (held_) return true;  // the held key steps by timer, not by the keyboard's repeats
  if (!keyboard_->IsKeyActive(vk)) return true;
  if (vk == keyboard_->GetPageKey()) {
    keyboard_->NextPage();
    return true;
  }
  const int page = keyboard_->GetPage();
  const UINT translated = keyboard_->TranslateKey(page, vk);
  // The message itself is changed, so a key not handled here reaches the control under its new
  // code.
  msg.wParam = translated;
  const int k = keyboard_->GetKeyIndex(translated);
  if (page <= keyboard_->GetLastPage() && k >= 0 && k <= 9 && !keyboard_->IsControlPage(page)) {
    TapKey(k, page);
    return true;
  }
  // Any other key leaves a pending character in the text, selected, and goes on.
  ResetPending();
  return false;
}

bool MyDisplay::OnKeyUpMessage(const MSG& msg) {
  if (pendingKey_ < 0 || keyboard_->GetKeyIndex(static_cast<UINT>(msg.wParam)) != pendingKey_) return false;
  KillTimer(kHeldTimer);
  held_ = false;
  // The second for accepting runs from the release, not from the press.
  SetTimer(kAcceptTimer, kAcceptMs);
  return true;
}

void MyDisplay::TapKey(int k, int page) {
  if (k < 0 || k > 9) k = 0;
  const KeyCaption* table = keyboard_->GetKeyTable(page);
  if (!table) return;
  const KeyCaption& entry = table[k];
  // A caption emptied by exclusions or a language file types nothing.
  const int count = std::min(entry.charCount, entry.chars.GetLength());
  if (count <= 0) return;
  // With one character there is nothing to step through, so it is typed at once and not left
  // pending. held_ stays false, which lets the keyboard's repeats type it again.
  if (count == 1) {
    // Without this the new character would replace the pending one, which is still selected.
    if (pendingKey_ >= 0) AcceptPending();
    const CString ch(entry.chars[0]);
    SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(ch.GetString()));
    pendingKey_ = -1;
    return;
  }
  KillTimer(kAcceptTimer);
  if (k == pendingKey_) {
    // For "abc" the taps give positions 0, 1, 2 and then (2 + 1) % 3 = 0, the "a" again.
    cyclePos_ = (cyclePos_ + 1) % count;
  } else {
    if (pendingKey_ >= 0) AcceptPending();
    pendingKey_ = k;
    cyclePos_ = 0;
  }
  DWORD start = 0;
  DWORD end = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The length without the selection. If the text is no longer than this afterwards, the control
  // took no character and there is nothing to select: 5 characters with 1 selected give 4, and a
  // successful replacement gives 5.
  const int before = GetWindowTextLength() - static_cast<int>(end - start);
  const CString ch(entry.chars[cyclePos_ % entry.chars.GetLength()]);
  SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(ch.GetString()));
  if (GetWindowTextLength() > before) {
    DWORD caret = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    SendMessage(EM_SETSEL, start, static_cast<LPARAM>(caret));
  }
  SendMessage(EM_SCROLLCARET);
  held_ = true;
  SetTimer(kHeldTimer, kFirstStepMs);
}

void MyDisplay::AcceptPending() {
  DWORD end = 0;
  SendMessage(EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
  SendMessage(EM_SETSEL, end, static_cast<LPARAM>(end));
}

void MyDisplay::ResetPending() {
  // Create calls this before the first window exists, when there are no timers to stop.
  if (m_hWnd) {
    KillTimer(kAcceptTimer);
    KillTimer(kHeldTimer);
  }
  pendingKey_ = -1;
  cyclePos_ = 0;
  held_ = false;
}

void MyDisplay::OnTimer(UINT_PTR id) {
  if (id == kHeldTimer) {
    if (pendingKey_ >= 0 && keyboard_) TapKey(pendingKey_, keyboard_->GetPage());
    // TapKey has just started this timer with the long first delay; setting the same id again
    // replaces that with the short step, so the order matters.
    SetTimer(kHeldTimer, kNextStepMs);
    return;
  }
  if (id == kAcceptTimer) {
    pendingKey_ = -1;
    KillTimer(kAcceptTimer);
    AcceptPending();
    return;
  }
  CEdit::OnTimer(id);
}

void MyDisplay::PostFocusChange(LPARAM lost) {
  if (CWnd* parent = GetParent()) parent->PostMessage(kFocusMessage, reinterpret_cast<WPARAM>(m_hWnd), lost);
}

void MyDisplay::OnSetFocus(CWnd* oldWnd) {
  CEdit::OnSetFocus(oldWnd);
  if (!multiLine_ && selectOnFocus_) SelectAll();
  PostFocusChange(0);
}

void MyDisplay::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  // CtlColor picks the brush by focus, so the whole field has to be erased and drawn again.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  PostFocusChange(1);
}

void MyDisplay::OnLButtonDown(UINT flags, CPoint point) {
  // A click on a field without the focus is dropped unless clickThrough_ is set, so it moves
  // neither focus nor caret.
  if (clickThrough_ || GetFocus() == this) CEdit::OnLButtonDown(flags, point);
}

void MyDisplay::OnChar(UINT ch, UINT repeatCount, UINT flags) {
  // Codes below 0x20, such as Backspace, are not looked up and always get through.
  if (ch >= 0x20 && excluded_.Find(static_cast<wchar_t>(ch)) >= 0) {
    return;
  }
  typed_ = true;
  CEdit::OnChar(ch, repeatCount, flags);
}

HBRUSH MyDisplay::CtlColor(CDC* dc, UINT) {
  CBrush* brush = GetFocus() == this ? focusBrush_ : normalBrush_;
  if (!brush) return nullptr;
  dc->SetTextColor(textColour_);
  // The colour behind the letters has to match the brush, or the text would stand on boxes of
  // another colour.
  dc->SetBkColor(BrushColour(brush));
  return static_cast<HBRUSH>(brush->GetSafeHandle());
}
