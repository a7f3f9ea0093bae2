#pragma once
// The fifteen function-button windows of the classic styles, children of the main window:
// five down the left edge, five along the bottom and five down the right edge. Each sends
// its key (its control id) to the focus window; the button panel decides what they show.

#include <array>

#include "controls/keys/CMyButton.h"

class BtnWindows {
 public:
  static constexpr int kButtonCount = 15;
  // The key of each button index.
  static const std::array<UINT, kButtonCount> kKeys;

  BtnWindows() = default;
  virtual ~BtnWindows() = default;
  BtnWindows(const BtnWindows&) = delete;
  BtnWindows& operator=(const BtnWindows&) = delete;

  // Destroys any old windows and makes the fifteen in the soft-key button rectangles of the
  // appearance set-up: 0-4 left from the top, 5-9 bottom from the left, 10-14 right from
  // the bottom.
  void CreateButtons(CWnd* parent);
  void DestroyButtons();
  // The parent of the first button; null without windows.
  CWnd* GetParentWindow() const;

  CMyButton& Button(int index) { return buttons_[static_cast<std::size_t>(index)]; }
  const CMyButton& Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }

 private:
  std::array<CMyButton, kButtonCount> buttons_;
};

// The program's function buttons.
BtnWindows& GetBtnWindows();
