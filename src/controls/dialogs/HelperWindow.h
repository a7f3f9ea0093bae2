#pragma once
// The help panel beside the choice of an ISO machine group: a white framed window in the
// bottom-right corner of the page area with a title and a description for each of the four
// groups. It takes no input; the dialog that opens it lays its rows out above GetTop.

#include <array>

#include "controls/MyStaticDisplay.h"
#include "platform/ui/Wnd.h"

class HelperWindow : public CWnd {
 public:
  static constexpr int kGroups = 4;

  HelperWindow() = default;
  ~HelperWindow() override;

  // Measures the texts (wrapped to 3/4 of the page area's width), makes the window and its
  // labels. False when the window cannot be made.
  bool CreateLabels();
  // The window's top in the main window's client coordinates.
  int GetTop();

  MyStaticDisplay& Title(int k) { return titles_[static_cast<std::size_t>(k)]; }
  MyStaticDisplay& Description(int k) { return descriptions_[static_cast<std::size_t>(k)]; }

 protected:
  void OnPaint() override;

 private:
  std::array<MyStaticDisplay, kGroups + 1> titles_;
  std::array<MyStaticDisplay, kGroups + 1> descriptions_;
};
