#pragma once
// CMenu: here only a window's system menu, whose items keep an enabled state. The item the
// program changes is Close (SC_CLOSE): while it is greyed the displays do not turn the
// desktop's close button into WM_CLOSE.

#include <map>

#include "platform/base/WinTypes.h"

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;

class CMenu {
 public:
  // The item's new state MF_ENABLED, MF_GRAYED or MF_DISABLED (by command id); returns the
  // previous one, or (UINT)-1 for an item the menu does not have.
  UINT EnableMenuItem(UINT id, UINT flags);
  // The item's state; (UINT)-1 for an item the menu does not have.
  UINT GetMenuState(UINT id, UINT flags) const;

  // The standard items of a system menu, all enabled.
  void MakeSystemMenu();

 private:
  std::map<UINT, UINT> states_;
};
