#pragma once
// What one soft key or function button shows and whether it may be pressed. The bar and
// the button panel compare entries to repaint only the keys that changed.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CFont;
class MemBitmap;

struct ButtonPanelEntry {
  // The button repeats its key while held.
  bool autoRepeat = true;
  int enabled = 0;
  // Not owned; null shows the button's default face.
  MemBitmap* picture = nullptr;
  CString text;
  // A catalogue text (not owned); it wins over `text`, so a language change shows at the
  // next refresh.
  const CString* textRef = nullptr;
  // The second, smaller text below the main one.
  CString hint;
  // Not owned; null until a page of the panel is cleared (then the theme's key font).
  CFont* font = nullptr;
  // Not owned; null keeps the main font.
  CFont* hintFont = nullptr;

  // The text the button shows: the catalogue text when set, else its own.
  const CString& ShownText() const { return textRef ? *textRef : text; }

  friend bool operator==(const ButtonPanelEntry& a, const ButtonPanelEntry& b);
  friend bool operator!=(const ButtonPanelEntry& a, const ButtonPanelEntry& b) { return !(a == b); }
};
