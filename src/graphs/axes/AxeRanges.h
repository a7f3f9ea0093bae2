#pragma once
// Moving a shown range [lo, hi] inside the limits [a, b] of its full range. Every function
// keeps the width where it can; a range wider than the limits ends up equal to them.

// The range moved into the limits, width kept.
void MoveRangeInto(double& lo, double& hi, double a, double b);
// Makes c visible: a range that does not hold c is centred on it and moved into the limits.
void KeepValueInRange(double& lo, double& hi, double& c, double& a, double& b);
// Halves the range about c; a zoom that would not narrow the view leaves it as it was.
void ZoomInRange(double& lo, double& hi, double& c, double& a, double& b);
// Doubles the range about c.
void ZoomOutRange(double& lo, double& hi, double& c, double& a, double& b);
