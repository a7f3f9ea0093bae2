#pragma once
// Forward complex transform of split real and imaginary blocks of a power-of-two
// length, divided by the length; the transform is made again only when the order
// floor(log2 n) changes.

#include "analysis/fft/IppFftC.h"

class FftSpectrum {
 public:
  void SetLength(int n);
  // False (outputs untouched) for n < 1, a length that is no power of two, or when the
  // transform cannot run.
  bool Transform(const double* reIn, const double* imIn, double* reOut, double* imOut, int n);

  int GetLength() const { return length_; }
  int GetOrder() const { return order_; }

 private:
  int length_ = 0;
  int order_ = -1;
  IppFftC fft_;
};
