/*
 * Works out search bands and fallback speeds for self-detection. The line-frequency kind asks its
 * pulse source anew on each call, so band and expected speed can come from different readings.
 */
#include "analysis/speed/SpeedSourceSelfDetection.h"

#include <algorithm>
#include <utility>

#include "analysis/speed/SpeedSourceAcSignal.h"

namespace SignalAnalysis {

void SpeedSourceSelfDetection::FillBlock(bool, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) {
  FillConstant(0.0, speeds, pulses, count);
  valid = true;
}

SpeedInterval SpeedSourceSelfDetection::ToleranceBelow(double v) const {
  // For v = 50 and a tolerance of 4 percent the band is (48, 50).
  return {v - tolerancePercent_ * v / 100.0, v};
}

SpeedSourceSelfDetectionLineFreq::SpeedSourceSelfDetectionLineFreq(
    const m7100::SpeedSourceSelfDetectionLineFreqParam& params, std::shared_ptr<SpeedSourceAcSignal> lineSource,
    unsigned tolerancePercent)
    : SpeedSourceSelfDetection(tolerancePercent), params_(params), lineSource_(std::move(lineSource)) {}

SpeedSourceSelfDetectionLineFreq::~SpeedSourceSelfDetectionLineFreq() = default;

double SpeedSourceSelfDetectionLineFreq::LineFrequency() const {
  return lineSource_ ? lineSource_->GetSpeed(0) : 0.0;
}

SpeedInterval SpeedSourceSelfDetectionLineFreq::GetSearchInterval() const {
  const double f = LineFrequency();
  if (f == 0.0) return {0.0, 0.0};
  // A line frequency of 50 with gear coefficient 0.5 and 4 percent gives (24, 25).
  return ToleranceBelow(f * params_.gearCoef);
}

double SpeedSourceSelfDetectionLineFreq::GetExpectedSpeed() const {
  const double f = LineFrequency();
  // 50 gives 49.75; the maximum keeps a negative result out.
  return std::max(f - 0.005 * f, 0.0);
}

}  // namespace SignalAnalysis
