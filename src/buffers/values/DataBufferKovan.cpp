/*
 * Builds a result block and four sub-buffers with fixed definitions, and keeps the sub-buffers in
 * step with their owner. The constructor clears the block, then fills the sub-buffers by index:
 * two overall values, the spectrum, amplitude and phase. SyncSubBuffers later copies the owner's
 * flag byte, project and channel into them, so it has to run again after one of these changes.
 */
#include "buffers/values/DataBufferKovan.h"

#include <bit>
#include <cstdint>

#include "core/values/ValueFunctions.h"
#include "files/MeasurementSetup.h"

namespace m7100 {

namespace {

MeasDef OverallValueDef(float low, float high, std::int32_t samples, const Unit& unit) {
  MeasDef def;
  def.SetType(kMeasStat);
  StatSettings& stat = def.settings.stat;
  stat.lowFrequency = low;
  stat.highFrequency = high;
  stat.sampleCount = samples;
  stat.unit = unit;
  stat.averages = 1;
  return def;
}

MeasurementSetup VelocitySpectrumSetup() {
  MeasurementSetup setup;
  setup.valid = 1;
  setup.definition.SetType(kMeasSpectrum);
  SpectrumSettings& spectrum = setup.definition.settings.spectrum;
  spectrum.lowFrequency = 10.0f;
  spectrum.highFrequency = 800.0f;
  spectrum.lines = 800;
  spectrum.unit = kUnitMmPerS;
  spectrum.averages = 1;
  return setup;
}

MeasurementSetup AmplitudePhaseSetup() {
  MeasurementSetup setup;
  setup.valid = 1;
  setup.definition.SetType(kMeasAps);
  ApsSettings& aps = setup.definition.settings.aps;
  aps.unit = kUnitMmPerS;
  aps.averages = 1;
  aps.order = 1.0f;
  aps.revolutions = 8;
  return setup;
}

}  // namespace

DataBufferKovan::DataBufferKovan() {
  ClearResultBlock();
  // The base gets a raw pointer into this object's own block.
  blocks_ = {block_.data()};
  subBuffers_[0].ResetFromMeasDef(OverallValueDef(10.0f, 1000.0f, 4096, kUnitMmPerS), 0);
  subBuffers_[1].ResetFromMeasDef(OverallValueDef(500.0f, 25600.0f, 65536, kUnitGAcc), 0);
  subBuffers_[2].ResetFromItemCopy(VelocitySpectrumSetup());
  subBuffers_[3].ResetFromItemCopy(AmplitudePhaseSetup());
  // Their processor writes the speed the sub-buffers show.
  for (DataBufferHolder& sub : subBuffers_) {
    if (sub) sub->SetSpeedOverride(true);
  }
}

// With four on-line values {3, 4, 5} gives {3, 4, 4, 4}; with one or none it gives {3}. An empty
// list stays empty.
std::vector<double> DataBufferKovan::FitToOnlineValueCount(const std::vector<double>& values) const {
  if (values.empty()) return {};
  std::vector<double> result{values[0]};
  if (values.size() < 2) return result;
  while (result.size() < onlineValues_.size()) result.push_back(values[1]);
  return result;
}

void DataBufferKovan::ClearResultBlock() {
  block_.fill(0);
  const auto bits = std::bit_cast<std::uint64_t>(UndefinedValue());
  // Writes the double low byte first, so bytes 70 to 77 do not depend on the host's byte order.
  for (std::size_t i = 0; i < sizeof bits; ++i) block_[kNoValueOffset + i] = static_cast<BYTE>(bits >> (8 * i));
}

void DataBufferKovan::SyncSubBuffers() {
  // The parts measure the KOVAN measurement's channel: their graphs name it before the first
  // measurement too.
  const std::uint8_t* channel = GetMeasDef().GetChannelPtrConst();
  for (DataBufferHolder& sub : subBuffers_) {
    if (!sub) continue;
    sub->SetFlagByte(flagByte_);
    sub->SetProject(project_);
    // Without a channel pointer the sub-buffers keep the channels they have.
    if (channel != nullptr) sub->GetMeasDef().SetChannel(channel);
  }
  if (subBuffers_[3]) subBuffers_[3]->ResetTrendRing(32, 64, 1);
}

}  // namespace m7100
