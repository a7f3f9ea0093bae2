/*
 * Clamps before rounding, so the result fits an int; -2.5 gives -3.
 */
#include "analysis/PixelRounding.h"

#include <cmath>

int RoundToPixel(double value) {
  if (std::isnan(value)) return 0;
  if (value < -10000.0) value = -10000.0;
  if (value > 10000.0) value = 10000.0;
  return static_cast<int>(std::lround(value));
}
