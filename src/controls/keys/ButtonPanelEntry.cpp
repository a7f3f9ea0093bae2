/*
 * Equality of two entries, which callers use to skip repainting; fonts, pictures and catalogue
 * texts compare by address, not content.
 */
#include "controls/keys/ButtonPanelEntry.h"

bool operator==(const ButtonPanelEntry& a, const ButtonPanelEntry& b) {
  return a.autoRepeat == b.autoRepeat && a.enabled == b.enabled && a.picture == b.picture && a.text == b.text &&
         a.textRef == b.textRef && a.hint == b.hint && a.font == b.font && a.hintFont == b.hintFont;
}
