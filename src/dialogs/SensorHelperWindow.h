#pragma once
// The picture of a sensor's mounting angles ("SensorAngles.emf" of the bitmap folder) in a
// framed window in the bottom-right corner of the screen, shown while the angle choices of a
// sensor list are open. It takes no input. Without the picture the frame alone is drawn.

#include <string>

#include "controls/EmfPicture.h"
#include "platform/ui/Wnd.h"

class SensorHelperWindow : public CWnd {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 247;
  static constexpr UINT kControlId = 1;

  // Loads the picture of the bitmap folder (or of the folder given).
  SensorHelperWindow();
  explicit SensorHelperWindow(const std::wstring& bitmapFolder);
  ~SensorHelperWindow() override;

  // Makes the hidden, disabled window on top of its siblings in the main window.
  bool CreateOverlay();
  // The top of the window's placement: a choice list beside it ends 20 pixels above.
  int GetShowCmd() const;
  bool HasPicture() const { return picture_.IsLoaded(); }

 protected:
  void OnPaint() override;

 private:
  EmfPicture picture_;
};
