/*
 * Gathers samples into one block and, when it is full, windows it, transforms it and searches the
 * magnitudes for the peak in the speed band. Init must succeed first, since it sizes the buffers
 * and binds the search to the block. The same buffer holds first the samples and then the
 * magnitudes.
 */
#include "analysis/peaks/SpeedCheckSpectrum.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/fft/PowerOfTwo.h"
#include "analysis/peaks/AbscissaForPeak.h"
#include "core/values/ValueFunctions.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kLongestBlock = 16777216.0;

}  // namespace

bool SpeedCheckSpectrum::Init(const McaParams& params, double sampleRate, int checkedChannel,
                              std::uint32_t peakSchema) {
  params_ = params;
  channel_ = checkedChannel;
  sampleRate_ = sampleRate;
  peakSchema_ = peakSchema;
  detected_ = 0.0;
  collected_ = 0;
  // Cleared before the checks, so that after a failed Init AddSamples sees length 0 and returns
  // the detected value of 0.
  length_ = lines_ = 0;
  search_ = PeakSearchParams();
  const double wanted = std::trunc(sampleRate / params.resolutionHz);
  if (!(sampleRate > 0.0) || !(params.resolutionHz > 0.0) || !(wanted >= 2.0) || wanted > kLongestBlock) {
    return false;
  }
  // A rate of 10000 and a resolution of 3 want 3333 samples, so the block takes 4096 and the lines
  // lie about 2.44 Hz apart.
  length_ = static_cast<std::uint32_t>(PowerOfTwo(CeilLog2(static_cast<long long>(wanted))));
  transform_.SetLength(static_cast<int>(length_));
  block_.assign(length_, 0.0);
  // A real block of 4096 samples has 2049 distinct lines, from 0 to half the rate, each stored as
  // two doubles.
  lines_ = (length_ + 2) / 2;
  spectrum_.assign(2 * std::size_t{lines_}, 0.0);
  window_.InitHanning(static_cast<int>(length_));
  const double spacing = sampleRate / length_;
  const double f = params.expectedSpeedHz;
  if (f > 0.0) {
    bandLow_ = f - f * params.tolerancePercent / 100.0;
    bandHigh_ = f + f * params.tolerancePercent / 100.0;
  } else {
    bandLow_ = 0.0;
    bandHigh_ = m7100::UndefinedValue();
  }
  // The search reads the block through this pointer, so resizing the block later would require
  // building the search again.
  search_ = PeakSearchParams(peakSchema, 0.0, block_.data(), static_cast<int>(lines_),
                             std::make_shared<const SignalAnalysis::AbscissaForPeakByParams>(0.0, spacing));
  return true;
}

double SpeedCheckSpectrum::AddSamples(const double* samples, int n) {
  if (length_ == 0 || !samples || n <= 0) return detected_;
  // With 100 places left, a call with 300 samples stores 100; the other 200 do not start the next
  // block.
  const std::uint32_t copied = std::min(static_cast<std::uint32_t>(n), length_ - collected_);
  ippsCopy_64f(samples, block_.data() + collected_, static_cast<int>(copied));
  collected_ += copied;
  if (collected_ < length_) return detected_;
  const int length = static_cast<int>(length_);
  window_.ApplyInPlace(block_.data(), length);
  transform_.Transform(block_.data(), spectrum_.data(), length);
  // The magnitudes overwrite the front of the block, which the search reads next; the samples are
  // no longer needed by then.
  ippsMagnitude_64fc(reinterpret_cast<const Ipp64fc*>(spectrum_.data()), block_.data(), static_cast<int>(lines_));
  detected_ = search_.PeakAbscissaInBand(bandLow_, bandHigh_);
  collected_ = 0;
  return detected_;
}

void SpeedCheckSpectrum::Restart() {
  // The old samples may stay in the block: with the count at 0, new ones overwrite them from the
  // front.
  collected_ = 0;
  detected_ = 0.0;
}
