/*
 * Runs a real forward transform of any positive length, with an FFT for powers of two and a DFT
 * otherwise, and keeps it until the length changes. With the angle-counting option on, the
 * imaginary parts are negated, which reverses the sense of the phases.
 */
#include "analysis/fft/RealFft.h"

#include "analysis/fft/AnglesCounting.h"
#include "analysis/fft/IppDftR.h"
#include "analysis/fft/IppFftR.h"
#include "analysis/fft/PowerOfTwo.h"
#include "core/values/ValueFunctions.h"

RealFft::RealFft() = default;
RealFft::RealFft(Setup setup) : setup_(setup) {}
RealFft::~RealFft() = default;

void RealFft::SetLength(int n) {
  if (n == length_ && transform_) return;
  transform_.reset();
  length_ = n;
  usesFft_ = false;
  if (n < 1) return;
  usesFft_ = IsPowerOfTwo(n);
  const IppHintAlgorithm hint = setup_ == Setup::kImmediate ? ippAlgHintNone : ippAlgHintFast;
  if (usesFft_) {
    transform_ = std::make_unique<IppFftR>(FloorLog2(n), hint);
  } else {
    transform_ = std::make_unique<IppDftR>(n, hint);
  }
  // Counts the transforms built; a call that reuses the current one returns earlier.
  ++created_;
}

bool RealFft::Transform(const double* in, double* out, int n) {
  if (!in || !out || n < 1) return false;
  if (n != length_ || !transform_) SetLength(n);
  if (!transform_ || !transform_->Forward(in, out)) return false;
  if (pm::AnglesCountingOn()) {
    // Every imaginary part of the n/2 + 1 lines, the last line's of an odd length too.
    const int packed = (n / 2 + 1) * 2;
    // n = 8 has 5 lines in 10 values, so indices 1, 3, 5, 7 and 9 change sign; n = 5 has 3 lines
    // in 6 values.
    for (int i = 1; i < packed; i += 2) out[i] = -out[i];
  }
  return true;
}
