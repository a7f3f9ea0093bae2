#include "engine/OctaveBandProcessor.h"

#include "analysis/filters/OctaveBank.h"
#include "engine/StreamSample.h"

void OctaveBandProcessor::ProcessBlock() {
  if (stopped_ != 0 || done_ != 0 || blockHold_ != 0 || bank_ == nullptr) {
    return;
  }
  if (!gate_.IsOpen()) {
    StreamSample sample;
    if (TakeStreamSample(stream_, sample) && gate_.Process(sample.trigger)) {
      blockHold_ = 1;  // the levels start with the next block
    }
    return;
  }
  blockHold_ = 1;
  const int state = bank_->GetState();
  if (state == OctaveBank::kSettling) {
    ++settlingFramesSeen_;  // a frame passed while the filters settle: the wait moves on
  }
  if (state != 0) {
    return;  // no new levels in this block, or the bank's filters still settle
  }
  bank_->CopyLevels(bands_.data(), bandCount_);
  bandAverager_.AddRms(bands_.data());
  if (static_cast<std::uint32_t>(bandAverager_.GetBlocksDone()) < bandAverager_.GetTargetCount()) {
    return;
  }
  Evaluate();
  bandAverager_.Restart();
  settlingFramesSeen_ = 0;  // the wait is over: later results take their blocks alone
}

std::uint64_t OctaveBandProcessor::FrameLength() const {
  if (bank_ == nullptr) {
    return 0;
  }
  return static_cast<std::uint64_t>(bank_->GetDecimatedLength()) << bank_->GetParams().octaves;
}
