/*
 * Feeds the stream's samples to one or two order trackers, one position per call, and drives the
 * cycle of sets and averages around them. A sample reaches the trackers once the trigger gate is
 * open; a completed set goes to the derived class's Evaluate, which is expected to call
 * CountAverage and then FinishResult. The speed averager doubles as the counter of averages.
 */
#include "engine/DataProcessorOrderBase.h"

#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/StreamSample.h"
#include "online/OnlineInterface.h"

void DataProcessorOrderBase::ProcessBlock() {
  StreamSample sample;
  if (!TakeStreamSample(stream_, sample)) {
    return;
  }
  // Revolutions count on the tacho pulse flags; the trigger byte only opens the gate.
  const bool pulse = sample.mark != 0;
  // Pulses are counted even while the processor is idle, so the every-n-th rhythm does not shift
  // when measuring resumes.
  everyNth_.Step(pulse);
  if (stopped_ != 0 || blockHold_ != 0 || done_ != 0) {
    return;
  }
  const double values[2] = {sample.first, sample.second};
  if (!gate_.IsOpen()) {
    if (gate_.Process(sample.trigger)) {
      // The block that opened the gate is collected; its state counts from the next one on.
      for (int i = 0; i < trackerCount_; ++i) {
        trackers_[i].AddBlock(&values[i], 1, pulse, everyNth_.flag);
      }
    }
    return;
  }
  int status = OrderTracker::kCollecting;
  // Running from the last tracker down to the first leaves the status of tracker 0 for the switch
  // below.
  for (int i = trackerCount_ - 1; i >= 0; --i) {
    status = trackers_[i].AddBlock(&values[i], 1, pulse, everyNth_.flag);
  }
  switch (status) {
    case OrderTracker::kEvaluated:
      Evaluate();
      break;
    case OrderTracker::kSpeedTooHigh:  // a revolution shorter than the order range allows
      PublishStatus(buffer_, m7100::kStatusHighSpeed);
      break;
    case OrderTracker::kSpeedTooLow:  // no revolution within the longest allowed one
      PublishStatus(buffer_, m7100::kStatusLowSpeed);
      break;
    default:
      break;
  }
}

void DataProcessorOrderBase::FreeBuffers() {
  for (OrderTracker& tracker : trackers_) {
    tracker.FreeBuffers();
  }
}

void DataProcessorOrderBase::Restart() {
  // ProcessBlock ignores samples from here on until the hold is released.
  blockHold_ = 1;
  for (OrderTracker& tracker : trackers_) {
    tracker.Restart();
  }
  RestartAveragers();
  speedAverager_.Restart();
  gate_.Rearm();
}

void DataProcessorOrderBase::ReadAveraging() {
  const MeasDef& def = buffer_->GetMeasDef();
  const std::uint64_t limit = def.GetDensityDurationFileTime();
  SetDurationLimit(static_cast<std::int64_t>(limit));
  // A duration limit replaces the count: the target stays 1 and CountAverage asks CheckDuration
  // instead. A missing or zero count also means 1.
  timeLimited_ = limit > 0;
  std::uint32_t count = 1;
  if (!timeLimited_) {
    const std::uint32_t* defined = def.GetAverageCountPtrConst();
    count = defined != nullptr && *defined > 0 ? *defined : 1;
  }
  targetCount_ = count;
  if (!averagersMade_) {
    speedAverager_.alwaysAverage = true;
    speedAverager_.Init(targetCount_, 1);
  }
}

bool DataProcessorOrderBase::CountAverage() {
  double speed = header_.speed;
  speedAverager_.Add(&speed, 1);
  header_.averages = speedAverager_.count;
  if (!timeLimited_) {
    return header_.averages >= targetCount_;
  }
  return CheckDuration();
}

void DataProcessorOrderBase::FinishResult(bool done) {
  if (done && onlineCell_ != nullptr) {
    onlineCell_->write();
  }
  if (done) {
    done_ = 1;
    // The cell is written before this point, because Restart clears the averagers. An unfinished
    // average restarts the trackers alone and keeps what has been accumulated.
    Restart();
    return;
  }
  for (int i = 0; i < trackerCount_; ++i) {
    trackers_[i].Restart();
  }
  RearmForNextAverage();
}
