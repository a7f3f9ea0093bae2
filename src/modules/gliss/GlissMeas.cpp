/*
 * Builds two measurement definitions for one channel, wraps each in a buffer, and turns the
 * overall buffer's readings into a current value and a reference. Setup must come first, because
 * GetBuffers passes on whatever the holders contain. The engine then fills the buffers, and
 * PollChange copies the overall value out under the buffer's lock. The spectrum is only handed on
 * and reset here.
 */
#include "modules/gliss/GlissMeas.h"

#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"

namespace {

constexpr std::uint32_t kOverallId = 1;
constexpr std::uint32_t kSpectrumId = 2;
constexpr MeasType kOverallType = 1;
constexpr MeasType kSpectrumType = 4;

}  // namespace

GlissMeas::~GlissMeas() {
  spectrum_.MakeEmpty();
  overall_.MakeEmpty();
}

MeasDef GlissMeas::MakeOverallDef(std::uint8_t channel) {
  MeasDef def;
  def.SetType(kOverallType);
  def.LoadDefaultSettings(kOverallType);
  StatSettings& s = def.settings.stat;
  s.channel = channel;
  s.detection = 0;  // RMS
  s.lowFrequency = 500.0f;
  s.highFrequency = 25600.0f;
  s.sampleCount = 65536;
  s.unit = m7100::kUnitGAcc;
  s.triggerControl = 0;
  s.reservedBlock = 0;
  s.averagingType = 0;
  s.averages = 1;
  s.samplingFrequency = 0.0f;
  return def;
}

MeasDef GlissMeas::MakeSpectrumDef(std::uint8_t channel) {
  MeasDef def;
  def.SetType(kSpectrumType);
  def.LoadDefaultSettings(kSpectrumType);
  SpectrumSettings& s = def.settings.spectrum;
  s.channel = channel;
  s.lowFrequency = 10.0f;
  s.highFrequency = 25600.0f;
  s.lines = 25600;
  s.overlap = 0;
  s.window.kind = m7100::WindowSetting::kHanning;
  s.unit = m7100::kUnitGAcc;
  s.averages = 1;
  return def;
}

void GlissMeas::Setup(std::uint8_t channel) {
  channel_ = channel;
  overall_.ResetFromMeasDef(MakeOverallDef(channel), kOverallId);
  spectrum_.ResetFromMeasDef(MakeSpectrumDef(channel), kSpectrumId);
  ResetValues();
}

void GlissMeas::GetBuffers(std::vector<m7100::DataBuffer*>& buffers) {
  buffers.clear();
  buffers.push_back(overall_.Get());
  buffers.push_back(spectrum_.Get());
}

// A newer data time marks a change even when there is no value to show. In that case value and
// reference both drop to 0, so the next positive value becomes the new reference. Readings of 0,
// 2.0 and 3.0 give references of 0, 2.0 and 2.0.
void GlissMeas::PollChange() {
  if (!overall_ || !overall_->GetNewerDataTime(lastDataTime_)) return;
  changed_ = true;
  double value = 0.0;
  overall_->Lock();
  const auto* overall = dynamic_cast<const m7100::DataBufferStatic*>(overall_.GetConst());
  if (overall_->IsNewData() && overall != nullptr) {
    hasValue_ = true;
    value = overall->GetValue();
  } else {
    hasValue_ = false;
    firstValue_ = 0.0;
  }
  currentValue_ = value;
  overall_->Unlock();
  // The first positive value of the run stays the reference.
  if (!(firstValue_ > 0.0)) firstValue_ = currentValue_;
}

void GlissMeas::ResetValues() {
  lastDataTime_ = FILETIME{};
  changed_ = true;
  hasValue_ = false;
  firstValue_ = 0.0;
  currentValue_ = 0.0;
  // Before Setup the holders are empty, so each one is tested first.
  if (overall_) overall_->Reset();
  if (spectrum_) spectrum_->Reset();
}
