#pragma once
// The last step of every value-to-pixel mapping.

// The value clamped to [-10000, 10000] and rounded to the nearest integer, halves away
// from zero; a value that is not a number gives 0.
int RoundToPixel(double value);
