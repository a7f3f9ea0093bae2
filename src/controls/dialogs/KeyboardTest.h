#pragma once
// The key test of the service menu: while it is open it shows, in very large letters, the
// names of the keys held down (the last five pressed), and a grey hint when none is. It
// checks the instrument's keypad and any keyboard attached. Escape closes it.

#include <vector>

#include "controls/dialogs/MyDialog.h"
#include "platform/base/CString.h"

class KeyboardTest : public MyDialog {
 public:
  static constexpr int kShownKeys = 5;

  KeyboardTest();

  bool OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Drops the keys no longer down, then the text the window shows: one line per key of the
  // last five held, empty when none is.
  CString UpdateShownText();
  const std::vector<int>& GetHeldKeys() const { return heldKeys_; }

 protected:
  void OnPaint() override;

 private:
  static CString KeyName(int code);

  int nameFontIndex_ = 29;
  int hintFontIndex_ = 11;
  std::vector<int> heldKeys_;
};
