#include "graphs/axes/AxeRanges.h"

void MoveRangeInto(double& lo, double& hi, double a, double b) {
  const double w = hi - lo;
  if (hi > b) {
    hi = b;
    lo = b - w;
  }
  if (lo < a) {
    lo = a;
    hi = a + w;
  }
  if (hi > b) hi = b;
  if (lo < a) lo = a;
}

void KeepValueInRange(double& lo, double& hi, double& c, double& a, double& b) {
  if (lo <= c && c <= hi) return;
  const double w = hi - lo;
  lo = c - w / 2;
  hi = c + w / 2;
  MoveRangeInto(lo, hi, a, b);
}

void ZoomInRange(double& lo, double& hi, double& c, double& a, double& b) {
  const double lo0 = lo, hi0 = hi, anchor = c;
  const double q = (hi0 - lo0) * 0.25;
  lo = anchor - q;
  hi = anchor + q;
  MoveRangeInto(lo, hi, a, b);
  // Zooming the new range out again would give this; when it is the new range itself, the
  // view still covers all the limits and nothing narrows.
  const double d = hi - lo;
  double outLo = anchor - d, outHi = anchor + d;
  MoveRangeInto(outLo, outHi, a, b);
  if (outLo == lo && outHi == hi) {
    lo = lo0;
    hi = hi0;
  }
}

void ZoomOutRange(double& lo, double& hi, double& c, double& a, double& b) {
  const double anchor = c;
  const double w = hi - lo;
  lo = anchor - w;
  hi = anchor + w;
  MoveRangeInto(lo, hi, a, b);
}
