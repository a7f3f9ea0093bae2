/*
 * Builds the pen and the brush once, from the same colour.
 */
#include "controls/PenBrush.h"

PenBrush::PenBrush(COLORREF colour) : colour_(colour), pen_(PS_SOLID, 1, colour), brush_(colour) {}
