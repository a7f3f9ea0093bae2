#pragma once
// A display without a screen: keeps a picture of the screen with every presented top-level
// window at its place, for tests and screenshots.

#include <memory>

#include "platform/ui/Display.h"
#include "platform/ui/Surface.h"

namespace pm {

class OffscreenDisplay final : public Display {
 public:
  OffscreenDisplay(int width, int height);
  ~OffscreenDisplay() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Present(CWnd& topLevel, const Surface& surface, const RECT& dirty) override;
  void ShowBackground(const RECT& screenArea) override;
  Surface Shown(CRect* screenArea) const override;

  // The screen as presented so far (black where nothing was shown).
  const Surface& Screen() const { return screen_; }

 private:
  int width_;
  int height_;
  Surface screen_;
};

}  // namespace pm
