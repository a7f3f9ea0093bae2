/*
 * Flips the shared active-panel flag in Enter and back in Restore; an object holds one saved
 * panel, so the calls must pair.
 */
#include "controls/keys/BtnKeyboardSwitcher.h"

void BtnKeyboardSwitcher::Enter() {
  wasKeyboardActive_ = IsKeyboardPanelActive();
  if (wasKeyboardActive_) GetKeyboardPanel().CopyTo(saved_);
  SetKeyboardPanelActive(true);
  GetKeyboardPanel().Attach(GetStandardPanel().GetWindows());
}

void BtnKeyboardSwitcher::Restore() {
  if (wasKeyboardActive_) {
    saved_.CopyTo(GetKeyboardPanel());
    GetKeyboardPanel().Refresh(false);
    return;
  }
  SetKeyboardPanelActive(false);
  GetStandardPanel().Refresh(false);
}
