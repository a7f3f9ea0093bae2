/*
 * Draws one key window and turns mouse presses into posted key messages. Assign stores an entry
 * and, when the text, hint or fonts differ, has SetTextAndFont compute the text rectangle and font
 * that OnPaint later uses unchanged. A press captures the mouse, posts a key-down and starts the
 * delay timer; after that the timers either repeat the key or release it. The capture marks a
 * press in progress: losing it stops both timers, and a button-up without it is ignored.
 */
#include "controls/keys/CMyButton.h"

#include "controls/MemBitmap.h"
#include "controls/Theme.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/layout/AppearanceSetup.h"
#include "settings/InstrumentGlobals.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WndDc.h"

namespace {

// Room for the face's frame around the text in the classic styles. The bottom row's text
// sits low in its face but above the frame: with less, the descenders touch the face's edge.
constexpr int kFrameInset = 6;

// Styles 0 and 1 are the classic ones; they alone get the frame insets, the low bottom-row text
// and the configurable text colour.
bool ClassicStyle() { return GetInstrumentGlobals().interfaceStyle < 2; }

// An unknown kind yields null, which makes OnPaint fall back to the keyboard brush.
MemBitmap* DefaultFace(int kind) {
  switch (kind) {
    case CMyButton::kLeftColumn: return GetButtonPicture(ButtonPicture::kLeftFace);
    case CMyButton::kRightColumn: return GetButtonPicture(ButtonPicture::kRightFace);
    case CMyButton::kBottomRow: return GetButtonPicture(ButtonPicture::kBottomFace);
    default: return nullptr;
  }
}

}  // namespace

CMyButton::~CMyButton() { DestroyWindow(); }

int CMyButton::CreateButton(CWnd* parent, int kind, const RECT& rect, UINT id) {
  // The window is created without WS_DISABLED, so the stored entry has to say enabled as well:
  // Assign calls EnableWindow only when the two values differ.
  entry_.enabled = 1;
  kind_ = kind;
  textRect_ = rect;
  normalFace_ = disabledFace_ = DefaultFace(kind);
  Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, parent, id);
  if (m_hWnd) RegisterTouchWindow(m_hWnd, TWF_WANTPALM);
  return 1;
}

void CMyButton::SetFaces(MemBitmap* normal, MemBitmap* disabled) {
  normalFace_ = normal;
  disabledFace_ = disabled;
  if (m_hWnd) Invalidate();
}

void CMyButton::Assign(const ButtonPanelEntry& entry) {
  if (entry.enabled != entry_.enabled && m_hWnd) EnableWindow(entry.enabled != 0);
  // The new text is compared with the text last laid out, not with the old entry, because a
  // catalogue text can change behind an unchanged pointer.
  const bool relayout = entry.ShownText() != displayText_ || entry.font != entry_.font || entry.hint != entry_.hint ||
                        entry.hintFont != entry_.hintFont;
  // Must be stored before the layout, as HintRoom reads the hint and its font from entry_.
  entry_ = entry;
  if (relayout) SetTextAndFont(entry_.ShownText(), entry_.font);
  if (m_hWnd) Invalidate(TRUE);
}

CRect CMyButton::TextArea(bool sideInset) const {
  CRect area;
  if (m_hWnd) GetClientRect(&area);
  if (!ClassicStyle()) return area;
  // With a sideTextInset of 10, a left-column text loses 6 on the left and 16 on the right;
  // without the side inset it loses 6 on both sides.
  const int side = (sideInset ? SoftKeyButtons.sideTextInset : 0) + kFrameInset;
  switch (kind_) {
    case kLeftColumn:
      area.left += kFrameInset;
      area.top += kFrameInset;
      area.bottom -= kFrameInset;
      area.right -= side;
      break;
    case kRightColumn:
      area.top += kFrameInset;
      area.bottom -= kFrameInset;
      area.left += side;
      area.right -= kFrameInset;
      break;
    case kBottomRow:
      area.left += kFrameInset;
      area.right -= kFrameInset;
      area.bottom -= kFrameInset;
      break;
    default: break;
  }
  return area;
}

// Tries the given font, then the small font, then the small font without the side inset. The
// result is in client coordinates; without a window, text or room it is just the plain text area.
void CMyButton::SetTextAndFont(const CString& text, CFont* font) {
  displayText_ = text;
  displayFont_ = font;
  CRect area = TextArea();
  if (!m_hWnd || text.IsEmpty() || area.IsRectEmpty()) {
    textRect_ = area;
    return;
  }
  CClientDC dc(this);
  area.bottom -= HintRoom(dc, font);
  // DT_CALCRECT wraps at the area's width but widens the box for a single word that is longer, so
  // a result wider than the area means a word does not fit. The flags must match the DrawText call
  // in OnPaint, or the lines would break differently there.
  auto measure = [&](CFont* f) {
    CFont* old = f ? dc.SelectObject(f) : nullptr;
    CRect box(0, 0, area.Width(), 0);
    dc.DrawText(text, &box, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    if (old) dc.SelectObject(old);
    return CSize(box.Width(), box.Height());
  };
  CSize size = measure(font);
  if (size.cx > area.Width() || size.cy > area.Height()) {
    displayFont_ = &GetTheme().SmallFont();
    size = measure(displayFont_);
  }
  // A word still too long for the small font may use the side inset too rather than lose letters
  // at the face's edge ("Properties" in a classic side button).
  if (size.cx > area.Width()) {
    area = TextArea(false);
    area.bottom -= HintRoom(dc, font);
    size = measure(displayFont_);
  }
  // Centred across the area: a text 50 wide in an area of 80 starts 15 from its left edge.
  CRect box;
  box.left = area.left + (area.Width() - size.cx) / 2;
  box.right = box.left + size.cx;
  if (ClassicStyle() && kind_ == kBottomRow) {
    box.bottom = area.bottom;
    box.top = box.bottom - size.cy;
  } else {
    box.top = area.top + (area.Height() - size.cy) / 2;
    box.bottom = box.top + size.cy;
  }
  // Text that is still too large is cut to the area, so it cannot run over the frame or into the
  // hint's room.
  textRect_.IntersectRect(box, area);
}

int CMyButton::HintRoom(CDC& dc, CFont* font) const {
  if (entry_.hint.IsEmpty()) return 0;
  CFont* hintFont = entry_.hintFont ? entry_.hintFont : font;
  CFont* old = hintFont ? dc.SelectObject(hintFont) : nullptr;
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  if (old) dc.SelectObject(old);
  // The hint's baseline lies halfway between the text and the bottom: it needs its ascent twice.
  return 2 * metrics.tmAscent;
}

BOOL CMyButton::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }  // the paint covers the whole button

void CMyButton::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const bool enabled = entry_.enabled != 0;
  // A disabled button ignores its picture. An enabled one with no usable picture or face continues
  // to the disabled face, and then to the brush.
  MemBitmap* face = enabled ? (entry_.picture ? entry_.picture : normalFace_) : nullptr;
  if (face && !face->IsEmpty()) {
    face->Draw(&dc, client);
  } else if (disabledFace_ && !disabledFace_->IsEmpty()) {
    disabledFace_->Draw(&dc, client);
  } else {
    dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kKeyboardBrush]);
  }
  if (!enabled || displayText_.IsEmpty()) return;
  CFont* old = displayFont_ ? dc.SelectObject(displayFont_) : nullptr;
  dc.SetTextColor(ClassicStyle() ? GetInstrumentGlobals().buttonTextColor
                                 : GetTheme().InterfaceColourOf(Theme::kSkinColour4));
  dc.SetBkMode(TRANSPARENT);
  CRect box = textRect_;
  dc.DrawText(displayText_, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  if (!entry_.hint.IsEmpty()) {
    // Without a hint font the main font stays selected. The baseline is the midpoint: a text
    // ending at 40 in a client 80 high puts it at 60.
    if (entry_.hintFont) dc.SelectObject(entry_.hintFont);
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    dc.TextOut((textRect_.left + textRect_.right) / 2, (textRect_.bottom + client.bottom) / 2, entry_.hint);
    dc.SetTextAlign(oldAlign);
  }
  if (old) dc.SelectObject(old);
}

void CMyButton::PostKey(UINT message, LPARAM lParam) {
  // GetFocus sees only windows of the calling thread, so the main window takes the key when none
  // of them has the focus.
  HWND target = ::GetFocus();
  if (!target && AfxGetMainWnd()) target = AfxGetMainWnd()->m_hWnd;
  if (target) ::PostMessage(target, message, static_cast<WPARAM>(GetDlgCtrlID()), lParam);
}

// The capture brings the button-up here even when the pointer has left the button. A double click
// counts as a further press, so quick tapping loses no key.
void CMyButton::Press() {
  SetCapture();
  SetTimer(kFirstDelayTimer, kFirstDelayMs);
  PostKey(WM_KEYDOWN, 0);
}

void CMyButton::OnLButtonDown(UINT /*flags*/, CPoint /*point*/) { Press(); }
void CMyButton::OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/) { Press(); }

void CMyButton::OnLButtonUp(UINT /*flags*/, CPoint /*point*/) {
  // A button that let go of its key already (no repeat, after 500 ms) sends no second key-up.
  if (CWnd::GetCapture() != this) return;
  ReleaseKey();
}

void CMyButton::OnTimer(UINT_PTR id) {
  if (id == kFirstDelayTimer) {
    KillTimer(kFirstDelayTimer);
    // A key that may not repeat gets its key-up here, after 500 ms, even if the button is still
    // down.
    if (entry_.autoRepeat && IsHeld()) {
      SetTimer(kRepeatTimer, kRepeatMs);
    } else {
      ReleaseKey();
    }
    return;
  }
  if (id == kRepeatTimer) {
    if (IsHeld()) {
      PostKey(WM_KEYDOWN, kKeyRepeatBit);
    } else {
      ReleaseKey();
    }
  }
}

void CMyButton::OnCaptureChanged(CWnd* /*wnd*/) {
  KillTimer(kFirstDelayTimer);
  KillTimer(kRepeatTimer);
}

// Giving up the capture triggers OnCaptureChanged, which stops the timers, so no repeat follows
// the key-up.
void CMyButton::ReleaseKey() {
  PostKey(WM_KEYUP, 0);
  if (CWnd::GetCapture() == this) ReleaseCapture();
}

// The physical button state is checked too, so a missed button-up ends the repeat at the next
// timer tick.
bool CMyButton::IsHeld() const {
  return CWnd::GetCapture() == this && (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}
