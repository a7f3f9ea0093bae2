#include "analysis/generators/GeneratorNoise.h"

#include <algorithm>
#include <cmath>

#include "analysis/filters/IirFilter.h"
#include "core/values/AngleAmplitude.h"

double CanonicalDraw(std::mt19937& engine) {
  const double x1 = static_cast<double>(engine());
  const double x2 = static_cast<double>(engine());
  const double u = (x1 + x2 * 4294967296.0) / 18446744073709551616.0;
  return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

namespace {

// A cut-off as the filters take it, held far above any sample rate: the filters scale it to
// their design rate in single precision, where a huge value would be undefined.
float CutOff(double frequency) { return static_cast<float>(std::min(frequency, 1e9)); }

}  // namespace

NoiseBandFilter::NoiseBandFilter() = default;
NoiseBandFilter::~NoiseBandFilter() = default;

void NoiseBandFilter::Prepare(double rate, double fmin, double fmax) {
  highPass_.reset();
  lowPass_.reset();
  const int sampleRate = TruncToInt(rate);
  if (fmin > 0.0) {
    highPass_ = std::make_unique<IirFilter>();
    highPass_->InitHighPass(sampleRate, CutOff(fmin), 0, 1.0, 1.0);
  }
  if (fmax > 0.0 && rate > fmax) {
    lowPass_ = std::make_unique<IirFilter>();
    lowPass_->InitLowPass(sampleRate, CutOff(fmax));
  }
}

double NoiseBandFilter::Filter(double value) {
  if (highPass_) highPass_->FilterInPlace(&value, 1);
  if (lowPass_) lowPass_->FilterInPlace(&value, 1);
  return value;
}
