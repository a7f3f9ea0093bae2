#pragma once
// Hands the function buttons to the keyboard panel for the life of a dialog or page that
// takes text or numbers, and gives back what was shown before: the standard panel, or the
// keyboard panel's earlier content when entries nest.

#include "controls/keys/ButtonPanel.h"

class BtnKeyboardSwitcher {
 public:
  BtnKeyboardSwitcher() = default;
  virtual ~BtnKeyboardSwitcher() = default;
  BtnKeyboardSwitcher(const BtnKeyboardSwitcher&) = delete;
  BtnKeyboardSwitcher& operator=(const BtnKeyboardSwitcher&) = delete;

  // Makes the keyboard panel active, empty, on the standard panel's button windows (saving
  // its content when it was active already).
  void Enter();
  // Back to the state before Enter; all fifteen windows are written.
  void Restore();

 private:
  bool wasKeyboardActive_ = false;
  ButtonPanel saved_;
};
