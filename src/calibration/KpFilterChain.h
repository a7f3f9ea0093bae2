#pragma once
// The optional filter stages of the calibration measurement, applied in place in this
// order: DC canceller, FIR low-pass, high-pass (integrating once or twice when the
// measured unit asks for it), low-pass, envelope. A stage is rebuilt only when its own
// settings change (or the rate), so a stage keeps its state from block to block.
// Also the fade-in window that softens the start of a measurement.

#include <cstdint>
#include <memory>

#include "calibration/KpConfig.h"

class IirFilter;
class IppFirState;
class PeakEnvelope;
class RateBiquad;

// The rising half of a Hann window of length 2n over the first n samples of a stream.
class FadeInWindow {
 public:
  void Reset(std::int32_t n);
  void Apply(double* samples, int count);

 private:
  std::int32_t k_ = 0;
  std::int32_t n_ = 0;
  std::int64_t m_ = 0;  // 2n: in 64 bits, as n may be near the 32-bit limit
};

class KpFilterChain {
 public:
  KpFilterChain();
  ~KpFilterChain();
  KpFilterChain(const KpFilterChain&) = delete;
  KpFilterChain& operator=(const KpFilterChain&) = delete;

  void Prepare(const KpFilters& filters, int integrationOrder, int rate, double constant1, double constant2);
  void Apply(double* samples, int count);

  // The stages as built (null when absent), and the high-pass corner (Hz).
  const RateBiquad* GetDcCanceler() const { return dc_.get(); }
  const IppFirState* GetFir() const { return fir_.get(); }
  const IirFilter* GetHighPass() const { return highPass_.get(); }
  const IirFilter* GetLowPass() const { return lowPass_.get(); }
  const PeakEnvelope* GetEnvelope() const { return envelope_.get(); }
  double GetHighPassCorner() const { return corner_; }

 private:
  KpFilters settings_;
  std::int32_t order_ = 0;
  std::int32_t rate_ = 0;
  double constant1_ = 0.0;
  double constant2_ = 0.0;
  double corner_ = 0.0;
  std::unique_ptr<RateBiquad> dc_;
  std::unique_ptr<IppFirState> fir_;
  std::unique_ptr<IirFilter> highPass_;
  std::unique_ptr<IirFilter> lowPass_;
  std::unique_ptr<PeakEnvelope> envelope_;
};
