#pragma once
// The simple line pictures of the default skin: one glyph per launcher module, arrows
// and the symbols of the keypad keys, each drawn into a box in one colour (plus an
// accent colour where a glyph has a second one).

#include "platform/ui/Dc.h"

namespace skingen {

// module: index into Skin::kModuleNames.
void DrawModuleGlyph(CDC& dc, int module, const CRect& box, COLORREF colour, COLORREF accent);
// A filled arrow head pointing 'U', 'D', 'L' or 'R'.
void DrawArrow(CDC& dc, const CRect& box, char direction, COLORREF colour);
// Symbols of the keypad pictures: "return", "escape", "home", "tab", "backspace", "start",
// "stop", "poweroff".
void DrawKeySymbol(CDC& dc, const CRect& box, const char* symbol, COLORREF colour, COLORREF accent);

}  // namespace skingen
