#pragma once
// The on-screen keyboard of the touch screen: three layouts (lower-case letters, upper-case
// letters, symbols with a digit block) or a numeric pad, built from the catalogue section
// "Keyboard". It never takes the focus: keys and characters are posted to the window that
// has it, as a hardware keyboard's would be. A held character key opens a pop-up of its
// alternative characters.

#include <array>
#include <memory>
#include <vector>

#include "controls/osk/MyOskKey.h"
#include "platform/ui/Wnd.h"

class MyOskPopup;

class MyOsk2 : public CWnd {
 public:
  using Layout = std::vector<std::unique_ptr<MyOskKey>>;
  static constexpr UINT_PTR kRepeatTimer = 1;
  static constexpr UINT kFirstRepeatMs = 500;
  static constexpr UINT kNextRepeatMs = 90;

  MyOsk2(bool numericOnly, bool colonKey);
  ~MyOsk2() override;

  // The window over the lower two fifths of the screen rectangle, a child of parent.
  BOOL CreateKeyboardWindow(CWnd* parent);

  void SetState(int shift, int mode);
  void CycleShift();
  void ToggleMode();
  void EndOneShotShift();
  void ReleaseKey();

  // ---- What the keys use ----
  // Posted to the focus window (nothing without one).
  static void PostToFocus(UINT message, WPARAM wParam);
  bool IsSentOnRelease(WORD code) const;
  void StartRepeat(UINT ms);
  void StopRepeat();
  void Capture();
  void ReleaseCaptureOf();
  void Repaint();
  void OpenPopup(const MyOskSymbolsKey& key);
  // The pop-up's selection ended: the held key is released and the pop-up goes.
  void EndPopup();

  int shiftState = 0;
  int mode = 0;
  CFont* keyFont = nullptr;
  int keyFontIndex = 0;
  std::array<Layout, 3> layouts;
  int currentLayout = 0;
  MyOskKey* pressedKey = nullptr;
  std::unique_ptr<MyOskPopup> popup;
  bool enterOnRelease = true;
  bool escapeOnRelease = true;

  const Layout& Current() const { return layouts[static_cast<std::size_t>(currentLayout)]; }
  // The layout pass and the font choice for a client size (run on every resize).
  void LayoutKeys(int cx, int cy);

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnCaptureChanged(CWnd* wnd) override;

 private:
  void BuildFull();
  void BuildNumeric(bool colonKey);
  void ChooseFont();
  void DestroyPopup();

  std::unique_ptr<MyOskPopup> retiredPopup_;
};

// The program's single keyboard (null when none is shown).
MyOsk2* GetOnScreenKeyboard();
// Show a keyboard unless one is shown, the interface style is below 2 or the touch screen
// is off; its parent is the main window. numericOnly gives the pad, colonKey its ":" key.
void ShowOnScreenKeyboard(bool numericOnly, bool enterOnRelease);
void ShowOnScreenKeyboardEx(bool numericOnly, bool enterOnRelease, bool colonKey);
// Safe when none is shown.
void HideOnScreenKeyboard();
