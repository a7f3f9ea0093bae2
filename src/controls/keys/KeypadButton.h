#pragma once
// A button that is not a window: a label at a place given in percent of its owner's client
// area, a callback and a few style flags. The owner (a keypad drawn in one window) lays its
// buttons out, paints them, hit-tests the pointer against them and decides when to press.

#include "controls/keys/Ftion.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/Messages.h"

class CDC;
class CFont;
class CWnd;

class KeypadButton {
 public:
  // Flags.
  static constexpr int kLargeFont = 1;  // the owner takes the font from its larger set
  static constexpr int kFrameless = 2;
  static constexpr int kFilled = 4;  // the face is filled even when not pressed

  KeypadButton(const CString& text, float left, float top, float right, float bottom, Ftion* callback, int flags);

  // The pixel rectangle for an owner client area of that size (half a pixel rounds away
  // from zero).
  void LayoutPercent(int width, int height);
  void Paint(CDC& dc, bool pressed);
  // A change repaints the button in the window that last painted it.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  // The callback's auto-repeat flag; false without a callback.
  bool IsAutoRepeat() const;
  // Runs the callback of an enabled button.
  void Press();
  // Enabled and the point in the rectangle.
  bool HitTest(POINT point) const;

  const RECT& GetRect() const { return rect_; }
  const CString& GetText() const { return text_; }
  void SetText(const CString& text) { text_ = text; }
  void SetFont(CFont* font) { font_ = font; }
  CFont* GetFont() const { return font_; }
  // The window that last painted the button (null before the first paint or once it is gone).
  CWnd* GetOwner() const;
  bool IsLargeFont() const { return (flags_ & kLargeFont) != 0; }
  bool IsFrameless() const { return (flags_ & kFrameless) != 0; }
  bool IsFilled() const { return (flags_ & kFilled) != 0; }

 private:
  CString text_;
  CFont* font_ = nullptr;
  float left_;
  float top_;
  float right_;
  float bottom_;
  RECT rect_{};
  FtionRef callback_;
  int flags_;
  bool enabled_ = true;
  // Kept by handle, so a window destroyed meanwhile is never touched.
  HWND owner_ = nullptr;
};

// The pixel rectangle of a percent rectangle (left, top, right, bottom) in an area of that
// size, by the rule of KeypadButton::LayoutPercent.
void PercentRectToPixels(RECT& out, const float percent[4], int width, int height);
