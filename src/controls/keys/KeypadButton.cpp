/*
 * Places, paints, hit-tests and presses buttons that are drawn inside their owner's window.
 * LayoutPercent has to run before Paint or HitTest, because both work on the pixel rectangle it
 * stores, which starts out empty. Paint also records the window behind the device context, and
 * SetEnabled asks that window for the repaint.
 */
#include "controls/keys/KeypadButton.h"

#include <cmath>

#include "controls/Theme.h"
#include "controls/keys/Ftion.h"
#include "platform/ui/WndDc.h"

namespace {

// Each edge is rounded by itself, so two buttons with the same percent edge share a pixel edge: 50
// percent of 333 is 166.5, which gives 167 for both.
LONG PercentOf(int size, float percent) {
  const float value = static_cast<float>(size) * percent / 100.0f;
  return static_cast<LONG>(std::lround(value));
}

}  // namespace

KeypadButton::KeypadButton(const CString& text, float left, float top, float right, float bottom, Ftion* callback,
                           int flags)
    : text_(text), left_(left), top_(top), right_(right), bottom_(bottom), callback_(callback), flags_(flags) {}

void PercentRectToPixels(RECT& out, const float percent[4], int width, int height) {
  out.left = PercentOf(width, percent[0]);
  out.top = PercentOf(height, percent[1]);
  out.right = PercentOf(width, percent[2]);
  out.bottom = PercentOf(height, percent[3]);
}

void KeypadButton::LayoutPercent(int width, int height) {
  const float percent[4] = {left_, top_, right_, bottom_};
  PercentRectToPixels(rect_, percent, width, height);
}

void KeypadButton::Paint(CDC& dc, bool pressed) {
  owner_ = WindowFromDC(dc.GetSafeHdc());
  Theme& theme = GetTheme();
  if (pressed) {
    dc.FillRect(&rect_, &theme.cellBrushes[1][0]);
  } else if (IsFilled()) {
    dc.FillRect(&rect_, &theme.interfaceBrushes[Theme::kPanelBackgroundBrush]);
  }
  if (!IsFrameless()) dc.FrameRect(&rect_, &theme.interfaceBrushes[Theme::kKeyboardBrush]);
  // Without a font of its own the button draws in the font already selected, and nothing has to be
  // put back afterwards.
  CFont* old = font_ ? dc.SelectObject(font_) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(enabled_ ? RGB(0, 0, 0) : theme.InterfaceColourOf(Theme::kCellMark1));
  RECT box = rect_;
  dc.DrawText(text_, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) dc.SelectObject(old);
}

void KeypadButton::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (CWnd* owner = GetOwner()) owner->InvalidateRect(&rect_, TRUE);
}

CWnd* KeypadButton::GetOwner() const { return CWnd::FromHandle(owner_); }

bool KeypadButton::IsAutoRepeat() const {
  const Ftion* callback = callback_.Get();
  return callback != nullptr && callback->IsAutoRepeat();
}

void KeypadButton::Press() {
  Ftion* callback = callback_.Get();
  if (callback != nullptr && enabled_) callback->Invoke();
}

// The right and bottom edges lie outside, so a point on the border of two touching buttons hits
// only one of them.
bool KeypadButton::HitTest(POINT point) const {
  return enabled_ && point.x >= rect_.left && point.x < rect_.right && point.y >= rect_.top && point.y < rect_.bottom;
}
