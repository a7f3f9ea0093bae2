/*
 * Defines how the keys react to press, repeat and release, and how they fit their font and paint.
 * The keyboard object holds the state they share: OnPress enters the key in pressedKey and takes
 * the capture, the timer comes back as OnRepeat, and OnRelease clears the entry and gives the
 * capture back. Code keys post key-downs and key-ups, symbols keys post characters, and Shift and
 * mode keys post nothing but change the keyboard's state. Painting reads that state to choose
 * highlight and label.
 */
#include "controls/osk/MyOskKey.h"

#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "controls/osk/MyOsk2.h"
#include "platform/ui/Surface.h"
#include "settings/texts/TextsCommon.h"

namespace {

constexpr int kHintFontIndex = 5;

void Fit(CDC& dc, const ThemeFontTable& fonts, int& index, const RECT& rect, const CString& text) {
  index = FindFittingFontIndex(fonts, dc, rect.right - rect.left, rect.bottom - rect.top, text, index);
}

}  // namespace

CBrush& OskKeyBrush() { return GetTheme().interfaceBrushes[Theme::kDialogBackgroundBrush]; }

// The selected-cell colour as a brush, made again only when the theme's colour changes.
CBrush& OskHighlightBrush() {
  static CBrush brush;
  static COLORREF made = CLR_INVALID;
  const COLORREF colour = GetTheme().InterfaceColourOf(Theme::kCellSelected1);
  // made is set even if creation fails, so the handle check makes the next call try again.
  if (colour != made || !brush.GetSafeHandle()) {
    brush.DeleteObject();
    brush.CreateSolidBrush(colour);
    made = colour;
  }
  return brush;
}

CBrush& OskFrameBrush() { return GetTheme().interfaceBrushes[Theme::kKeyboardBrush]; }

void PaintKeyFace(CDC& dc, CFont* font, const RECT& rect, const CString& text, bool highlighted) {
  Theme& theme = GetTheme();
  if (font) dc.SelectObject(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.InterfaceColourOf(Theme::kTextColour));
  dc.FillRect(&rect, highlighted ? &OskHighlightBrush() : &OskKeyBrush());
  dc.FrameRect(&rect, &OskFrameBrush());
  RECT r = rect;
  dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawKeyHint(CDC& dc, const RECT& rect, const CString& text) {
  CFont* old = dc.SelectObject(GetThemeObjectClamped(NormalFontTable(), kHintFontIndex));
  RECT r = rect;
  r.left += 5;
  r.right += 5;
  dc.DrawText(text, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  dc.SelectObject(old);
}

// The window erases no background, so even a spacer fills its own area.
void MyOskEmptyKey::Paint(CDC& dc, const MyOsk2&) const { PaintKeyFace(dc, nullptr, rect, CString(), false); }

// ---- Code keys ----

void MyOskCodeKey::OnPress(MyOsk2& keyboard) {
  keyboard.pressedKey = this;
  // Enter and Escape, when sent on release, post nothing yet and start no timer. Other codes go
  // down at about 0, 500, 590, 680 ms and so on.
  if (!keyboard.IsSentOnRelease(code)) {
    MyOsk2::PostToFocus(WM_KEYDOWN, code);
    keyboard.StartRepeat(MyOsk2::kFirstRepeatMs);
  }
  keyboard.Capture();
  keyboard.Repaint();
}

void MyOskCodeKey::OnRepeat(MyOsk2& keyboard) {
  if (keyboard.IsSentOnRelease(code)) return;
  MyOsk2::PostToFocus(WM_KEYDOWN, code);
  keyboard.StartRepeat(MyOsk2::kNextRepeatMs);
}

void MyOskCodeKey::OnRelease(MyOsk2& keyboard) {
  // For a key sent on release the key-down comes here, directly before its key-up; otherwise the
  // first one went out at the press.
  if (keyboard.IsSentOnRelease(code)) MyOsk2::PostToFocus(WM_KEYDOWN, code);
  MyOsk2::PostToFocus(WM_KEYUP, code);
  keyboard.StopRepeat();
  keyboard.ReleaseCaptureOf();
  keyboard.pressedKey = nullptr;
  keyboard.Repaint();
}

bool MyOskCodeKey::IsHighlighted(const MyOsk2& keyboard) const {
  const auto* pressed = dynamic_cast<const MyOskCodeKey*>(keyboard.pressedKey);
  return pressed && pressed->code == code;
}

void MyOskCodeKey::FitFont(CDC& dc, const ThemeFontTable& fonts, int& fontIndex) const {
  Fit(dc, fonts, fontIndex, rect, label);
}

void MyOskCodeKey::Paint(CDC& dc, const MyOsk2& keyboard) const {
  PaintKeyFace(dc, keyboard.keyFont, rect, label, IsHighlighted(keyboard));
}

// ---- Symbols keys ----

void MyOskSymbolsKey::OnPress(MyOsk2& keyboard) {
  keyboard.pressedKey = this;
  keyboard.StartRepeat(MyOsk2::kFirstRepeatMs);
  keyboard.Capture();
  keyboard.Repaint();
}

// The timer is not started again, so one hold opens one pop-up.
void MyOskSymbolsKey::OnRepeat(MyOsk2& keyboard) { keyboard.OpenPopup(*this); }

void MyOskSymbolsKey::OnRelease(MyOsk2& keyboard) {
  if (!symbols.IsEmpty()) MyOsk2::PostToFocus(WM_CHAR, static_cast<WPARAM>(symbols[0]));
  keyboard.StopRepeat();
  keyboard.ReleaseCaptureOf();
  keyboard.pressedKey = nullptr;
  keyboard.EndOneShotShift();
  keyboard.Repaint();
}

bool MyOskSymbolsKey::IsHighlighted(const MyOsk2& keyboard) const {
  const auto* pressed = dynamic_cast<const MyOskSymbolsKey*>(keyboard.pressedKey);
  return pressed && pressed->symbols == symbols;
}

void MyOskSymbolsKey::FitFont(CDC& dc, const ThemeFontTable& fonts, int& fontIndex) const {
  // Symbols are measured one by one, since the face shows only the first at full size; an empty
  // string leaves fontIndex unchanged.
  for (int i = 0; i < symbols.GetLength(); ++i) Fit(dc, fonts, fontIndex, rect, CString(symbols[i]));
}

void MyOskSymbolsKey::Paint(CDC& dc, const MyOsk2& keyboard) const {
  PaintKeyFace(dc, keyboard.keyFont, rect, symbols.Left(1), IsHighlighted(keyboard));
  // Hints the first plain digit after the main symbol: "q1" would show a small 1, while the
  // superscript and subscript from DigitSymbols lie outside 0 to 9 and give no hint.
  for (int i = 1; i < symbols.GetLength(); ++i) {
    if (symbols[i] >= L'0' && symbols[i] <= L'9') {
      DrawKeyHint(dc, rect, CString(symbols[i]));
      break;
    }
  }
}

// ---- Shift and mode keys ----

void MyOskShiftKey::OnPress(MyOsk2& keyboard) {
  keyboard.pressedKey = this;
  // Acts at the press: the keyboard may now show the other letter layout, while pressedKey still
  // points to this key.
  keyboard.CycleShift();
  keyboard.Capture();
  keyboard.Repaint();
}

void MyOskShiftKey::OnRelease(MyOsk2& keyboard) {
  keyboard.pressedKey = nullptr;
  keyboard.ReleaseCaptureOf();
  keyboard.Repaint();
}

bool MyOskShiftKey::IsHighlighted(const MyOsk2& keyboard) const {
  // All Shift keys light up together, and stay lit after release while Shift or Caps is on.
  return dynamic_cast<const MyOskShiftKey*>(keyboard.pressedKey) != nullptr || keyboard.shiftState != 0;
}

void MyOskShiftKey::FitFont(CDC& dc, const ThemeFontTable& fonts, int& fontIndex) const {
  // Both labels are fitted, as a change of state swaps them without a new font choice.
  Fit(dc, fonts, fontIndex, rect, g_TextsKeyboard.Shift);
  Fit(dc, fonts, fontIndex, rect, g_TextsKeyboard.Caps);
}

void MyOskShiftKey::Paint(CDC& dc, const MyOsk2& keyboard) const {
  PaintKeyFace(dc, keyboard.keyFont, rect, keyboard.shiftState == 2 ? g_TextsKeyboard.Caps : g_TextsKeyboard.Shift,
               IsHighlighted(keyboard));
}

void MyOskNumKey::OnPress(MyOsk2& keyboard) {
  keyboard.pressedKey = this;
  keyboard.ToggleMode();
  keyboard.Capture();
  keyboard.Repaint();
}

void MyOskNumKey::OnRelease(MyOsk2& keyboard) {
  keyboard.pressedKey = nullptr;
  keyboard.ReleaseCaptureOf();
  keyboard.Repaint();
}

bool MyOskNumKey::IsHighlighted(const MyOsk2& keyboard) const {
  // Stays lit after release for as long as mode is 1.
  return dynamic_cast<const MyOskNumKey*>(keyboard.pressedKey) != nullptr || keyboard.mode == 1;
}

void MyOskNumKey::FitFont(CDC& dc, const ThemeFontTable& fonts, int& fontIndex) const {
  Fit(dc, fonts, fontIndex, rect, g_TextsKeyboard.Symbols);
}

void MyOskNumKey::Paint(CDC& dc, const MyOsk2& keyboard) const {
  PaintKeyFace(dc, keyboard.keyFont, rect, g_TextsKeyboard.Symbols, IsHighlighted(keyboard));
}
