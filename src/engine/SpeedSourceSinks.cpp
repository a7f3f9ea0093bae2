/*
 * Passes a board's decoded values on to the speed sources, where a sink made without a source
 * drops its input or reports channel -1, and the module sink refills its own arrays at each
 * FillBlock, so that they hold just the latest block.
 */
#include "engine/SpeedSourceSinks.h"

#include <algorithm>

#include "analysis/speed/SpeedSourceAc.h"
#include "analysis/speed/SpeedSourceDc.h"

int DcSpeedSink::GetChannel() const { return source_ != nullptr ? source_->GetChannel() : -1; }

void DcSpeedSink::Setup(const RecordingSetup& stream) {
  if (source_ != nullptr) {
    source_->InitFactor(stream);
  }
}

void DcSpeedSink::SetDcValue(double value) {
  if (source_ != nullptr) {
    source_->SetDcValue(value);
  }
}

int AcSpeedSink::GetChannel() const { return source_ != nullptr ? source_->GetChannel() : -1; }

void AcSpeedSink::Setup(const RecordingSetup& stream) {
  if (source_ != nullptr) {
    source_->Setup(stream);
  }
}

void AcSpeedSink::Block(const double* samples, std::int32_t count) {
  if (source_ != nullptr && count > 0) {
    source_->AddSamples(samples, static_cast<unsigned>(count));
  }
}

void ModulSpeedSink::FillBlock(bool isBlockSink, const double* pulseSpeeds, const BYTE* tachoFlags,
                               std::int32_t count, bool& outFlag) {
  (void)isBlockSink;
  (void)pulseSpeeds;
  (void)tachoFlags;
  // A negative count becomes 0 first, since converted directly to the unsigned size -1 would ask
  // resize for a huge array.
  const auto n = static_cast<std::size_t>(std::max<std::int32_t>(count, 0));
  speeds_.resize(n);
  pulses_.resize(n);
  bool valid = false;
  if (source_ != nullptr) {
    source_->FillBlock(true, speeds_.data(), pulses_.data(), static_cast<unsigned>(n), valid);
  } else {
    // resize keeps the old elements, so without this the previous block's values would remain.
    std::fill(speeds_.begin(), speeds_.end(), 0.0);
    std::fill(pulses_.begin(), pulses_.end(), 0);
  }
  outFlag = valid;
}
