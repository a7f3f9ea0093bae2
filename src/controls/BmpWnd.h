#pragma once
// A child window that shows one picture stretched over the skin background, with the
// skin's transparent colour left out. The owner loads the picture.

#include "controls/BitmapBuffer.h"
#include "platform/ui/Wnd.h"

class BmpWnd : public CWnd {
 public:
  BmpWnd() = default;
  ~BmpWnd() override = default;

  BitmapBuffer picture;

 protected:
  void OnPaint() override;
};
