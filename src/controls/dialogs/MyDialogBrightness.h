#pragma once
// The small dialog that sets the display brightness with Up and Down; Enter, Esc and Home
// close it (result 0).

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/MyDialog.h"

class MyDialogBrightness : public MyDialog {
 public:
  MyDialogBrightness() = default;
  ~MyDialogBrightness() override;

  bool OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  MyStaticDisplay& CaptionLabel() { return caption_; }
  MyStaticDisplay& ValueLabel() { return value_; }

 private:
  void SetKeys();
  void ShowLevel(DWORD level);

  MyStaticDisplay caption_;
  MyStaticDisplay value_;
};
