#pragma once
// The 256 colours of the colour-map plots, from black through dark blue and violet to red,
// orange, yellow and white, with one solid pen of width 1 and one solid brush per colour.
// The pens and brushes are made on the first InitColourMapGdi and live until the program
// ends.

#include "platform/base/WinTypes.h"

class CBrush;
class CPen;

inline constexpr int kColourMapSize = 256;

// Colour i of the map; i is clamped into 0 .. 255.
COLORREF ColourMapColour(int index);
// Makes the pens and brushes on its first call; later calls do nothing.
void InitColourMapGdi();
// The pen and the brush of colour i (clamped); made by InitColourMapGdi.
CPen& ColourMapPen(int index);
CBrush& ColourMapBrush(int index);
