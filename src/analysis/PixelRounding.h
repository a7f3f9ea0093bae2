#pragma once
// The last step of every value-to-pixel mapping.

// The value clamped to [-10000, 10000] and rounded to the nearest integer, halves away
// from zero; a value that is not a number gives 0.
int RoundToPixel(double value);

// The same for a finite value, inline for loops over many: the halves away from zero exactly
// (the fraction of a value within the clamp is exact).
inline int RoundFiniteToPixel(double value) {
  value = value < -10000.0 ? -10000.0 : value > 10000.0 ? 10000.0 : value;
  const int whole = static_cast<int>(value);  // towards zero
  const double fraction = value - whole;
  return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}
