/*
 * Starts an ultrasound buffer with both values undefined and resets each of its two sub-buffers
 * from an overall-value definition of its own, zero-to-peak first and crest second.
 */
#include "buffers/values/DataBufferUltrasound.h"

#include "core/values/ValueFunctions.h"

namespace m7100 {

namespace {

constexpr std::uint32_t kDetectionTrueZeroToPeak = 1;
constexpr std::uint32_t kDetectionCrest = 3;

// The two definitions differ only in detection, so both overall values cover the same 30000 to
// 50000 band and sample count.
MeasDef OverallValueDef(std::uint32_t detection) {
  MeasDef def;
  def.SetType(kMeasStat);
  StatSettings& stat = def.settings.stat;
  stat.detection = detection;
  stat.lowFrequency = 30000.0f;
  stat.highFrequency = 50000.0f;
  stat.sampleCount = 65536;
  stat.averages = 1;
  stat.unit = kUnitPascal;
  return def;
}

}  // namespace

DataBufferUltrasound::DataBufferUltrasound() {
  valueKinds_ = {17, 19};
  values_.fill(UndefinedValue());
  subBuffers_[0].ResetFromMeasDef(OverallValueDef(kDetectionTrueZeroToPeak), 0);
  subBuffers_[1].ResetFromMeasDef(OverallValueDef(kDetectionCrest), 0);
}

}  // namespace m7100
