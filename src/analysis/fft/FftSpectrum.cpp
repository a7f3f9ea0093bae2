#include "analysis/fft/FftSpectrum.h"

#include "analysis/fft/AnglesCounting.h"
#include "analysis/fft/PowerOfTwo.h"
#include "core/values/ValueFunctions.h"

void FftSpectrum::SetLength(int n) {
  if (n == length_) return;
  const int order = FloorLog2(n);
  if (order != order_) {
    fft_.Release();
    if (order >= 0) fft_.Init(order);
    order_ = order;
  }
  length_ = n;
}

bool FftSpectrum::Transform(const double* reIn, const double* imIn, double* reOut, double* imOut, int n) {
  // A length between powers of two would make the transform read and write beyond n.
  if (!reIn || !imIn || !reOut || !imOut || n < 1 || !IsPowerOfTwo(n)) return false;
  SetLength(n);
  if (!fft_.Forward(reIn, imIn, reOut, imOut)) return false;
  if (pm::AnglesCountingOn()) {
    for (int i = 0; i < n; ++i) imOut[i] = -imOut[i];
  }
  return true;
}
