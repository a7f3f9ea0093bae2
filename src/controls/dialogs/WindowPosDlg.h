#pragma once
// The service dialog that moves and sizes the main window pixel by pixel: the arrow keys
// move the top left corner (with shift on, the bottom right corner), the factory key puts
// back the layout's factory rectangle; every step is applied and saved at once. Enter and
// Esc close it (on the key's release); the instrument keypad's keys still reach the main
// window.

#include "controls/dialogs/MyDialog.h"
#include "platform/base/CString.h"

class WindowPosDlg : public MyDialog {
 public:
  WindowPosDlg() = default;
  ~WindowPosDlg() override = default;

  bool OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Applies the rectangle to the main window and the settings and places the dialog again.
  void Apply();
  // Across the main window's client width at x 0, half a page high, a quarter page below
  // the page top.
  void PlaceDialog();
  // "x = <left> (<factory left>)" and so on, one line per value, and the shift state.
  CString GetText() const;

  const RECT& GetRect() const { return rect_; }
  bool GetShift() const { return shift_; }
  UINT GetShiftKey() const { return shiftKey_; }
  UINT GetFactoryKey() const { return factoryKey_; }

 protected:
  void OnPaint() override;

 private:
  void SetKeys();
  // Moves the edge the arrow key selects; false for any other key.
  bool MoveEdge(UINT key);

  RECT rect_{};
  bool shift_ = false;
  UINT shiftKey_ = 0;
  UINT factoryKey_ = 0;
};
