#pragma once
// FFT time windows: the coefficient shapes of the window kinds, filled into a caller's
// array (FillWindowCoefs) or held by a TimeWindow that owns and reuses its array.

#include <cstdint>
#include <memory>

namespace m7100 {
struct WindowSetting;
}

// Fills out[0..n) with the setting's window; s and L come from the setting's shift (with
// indexOffset) and length in milliseconds at the given sample period. Hanning and flat
// top need n >= 2: a shorter block gets ones and the result is false (as for n <= 0 or
// a null array, which leave nothing written).
bool FillWindowCoefs(const m7100::WindowSetting& setting, double* out, int n, double samplePeriodSeconds,
                     int indexOffset);

class TimeWindow {
 public:
  // The builders return false and leave a rectangular window (no coefficients) when the
  // length is unusable (below 2 for hanning and flat top, below 1 otherwise) or the
  // array cannot be allocated.
  bool InitHanning(int n);
  // The periodic hanning window (WindowShapes::HanningPeriodic), for blocks of whole periods.
  bool InitHanningPeriodic(int n);
  bool InitFlatTop(int n);
  void InitNone();
  bool InitGate(int n, int start, int width);
  bool InitExponential(int n, int start, double factor);

  // Blocks of another length than the coefficients pass unwindowed.
  void Apply(const double* in, double* out, int n) const;
  void ApplyInPlace(double* block, int n) const;

  std::uint32_t GetCount() const { return count_; }
  const double* GetCoefs() const { return coefs_.get(); }

  // Hanning and flat-top coefficients are computed once per kind and length in the process and copied from
  // there by every window (the builders and FillWindowCoefs): the tables made so far.
  static int SharedTablesMade();

 private:
  double* Prepare(int n);
  // One of the shared shapes (by its number in TimeWindow.cpp) of length n >= 2.
  bool InitShared(int shape, int n);

  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
  std::unique_ptr<double[]> coefs_;
};
