/*
 * Keeps the enabled state of system menu items by command id; only ids that MakeSystemMenu added
 * can be changed or read.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/Messages.h"

namespace {
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED;
}

UINT CMenu::EnableMenuItem(UINT id, UINT flags) {
  if (flags & MF_BYPOSITION) return static_cast<UINT>(-1);
  const auto it = states_.find(id);
  if (it == states_.end()) return static_cast<UINT>(-1);
  const UINT previous = it->second;
  // Other flag bits are dropped; MF_ENABLED is 0, so it clears both state bits.
  it->second = flags & kStateBits;
  return previous;
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const {
  if (flags & MF_BYPOSITION) return static_cast<UINT>(-1);
  const auto it = states_.find(id);
  return it == states_.end() ? static_cast<UINT>(-1) : it->second;
}

void CMenu::MakeSystemMenu() {
  for (UINT id : {SC_SIZE, SC_MOVE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_RESTORE}) states_[id] = MF_ENABLED;
}
