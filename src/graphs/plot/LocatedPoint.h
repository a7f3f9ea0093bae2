#pragma once
// A point as a renderer drew it: its pixel (in its 3-D layer), the data index and, for
// the 3-D polyline, the depth value of its layer. Locators search these instead of the
// data arrays, which the engine may replace between a redraw and a click.

#include "platform/base/WinTypes.h"

struct LocatedPoint {
  POINT pixel;
  int index;
  double depth;
};
