/*
 * Picks the longest measurement among the considered processors and turns its averages and
 * progress into whole elapsed seconds for a bar. ConsiderProcessor runs once per candidate, Begin
 * then reads the winner's block timing, and Update recomputes the seconds from it.
 * MeasCountDownDisplay is separate: it takes the seconds as a number and holds only text and bar
 * position.
 */
#include "engine/MeasCountDown.h"

#include "engine/DataProcessor.h"

namespace {

// Rounds half up for values from 0 upwards: 2.4 gives 2 and 2.5 gives 3.
int RoundSeconds(double seconds) { return static_cast<int>(seconds + 0.5); }

}  // namespace

void MeasCountDown::Reset() {
  valid_ = false;
  chosen_ = nullptr;
  SetShown(0);
  started_ = false;
  longest_ = 0.0;
  expected_ = 0.0;
  elapsed_ = 0.0;
  settling_ = 0.0;
}

void MeasCountDown::ConsiderProcessor(const DataProcessor* processor, double minimalSeconds) {
  if (processor == nullptr) {
    return;
  }
  const DataProcessor* source = processor->GetProgressSource();
  if (source == nullptr) {
    return;
  }
  const double duration = source->GetMeasurementDuration();
  if (duration > expected_) expected_ = duration;
  // The strict comparison keeps the first of equally long sources. With a minimum of 5 s, a 3 s
  // source raises expected_ but is not chosen.
  if (duration > longest_ && duration >= minimalSeconds) {
    chosen_ = source;
    longest_ = duration;
  }
}

void MeasCountDown::Begin() {
  if (chosen_ == nullptr) {
    valid_ = false;
    return;
  }
  // The module owns the processor; the count-down only switches its progress to time.
  const_cast<DataProcessor*>(chosen_)->EnableTimeProgress();
  settling_ = chosen_->GetSettlingSeconds();
  blockDuration_ = chosen_->GetBlockDuration();
  step_ = chosen_->GetBufferOverlap();
  difference_ = blockDuration_ - step_;
  valid_ = true;
}

void MeasCountDown::ClearStarted() {
  CSingleLock guard(&lock_, TRUE);
  started_ = false;
}

void MeasCountDown::Update() {
  CSingleLock guard(&lock_, TRUE);
  if (chosen_ == nullptr) {
    return;
  }
  const unsigned averages = chosen_->GetAveragesDone();
  const double progress = chosen_->GetProgressSeconds();
  if (averages == 0) {
    elapsed_ = progress;  // the settling before the first result included
  } else {
    // The sum reduces to settling + averages * step + progress: 0.5 s settling, 3 averages, 0.25 s
    // step, 1 s block and 0.8 s progress give 2.05, shown as 2.
    elapsed_ = settling_ + static_cast<double>(averages - 1u) * step_ + blockDuration_ + progress - difference_;
  }
  if (elapsed_ >= 1.0) {
    SetShown(RoundSeconds(elapsed_));
    started_ = true;
  } else if (started_) {
    // The result is complete and the processor began the next one: show the whole duration, not 0.
    SetShown(RoundSeconds(longest_));
  } else {
    SetShown(0);
  }
}

int MeasCountDown::GetShownSeconds() const {
  CSingleLock guard(&lock_, TRUE);
  return shown_;
}

void MeasCountDown::SetShown(int seconds) {
  // Update already holds lock_ here, so the same thread must be able to take it twice.
  CSingleLock guard(&lock_, TRUE);
  shown_ = seconds;
}

MeasCountDown& GetMeasCountDown() {
  static MeasCountDown countDown;
  return countDown;
}

void MeasCountDownDisplay::Reset(double longestSeconds, int rangeStart, int rangeEnd) {
  total_ = RoundSeconds(longestSeconds);
  // Refresh divides by total_, so 0.4 s, which rounds to 0, counts as 1.
  if (total_ == 0) {
    total_ = 1;
  }
  shown_ = 0;
  rangeStart_ = rangeStart;
  rangeEnd_ = rangeEnd;
  Refresh();
}

bool MeasCountDownDisplay::Update(int shownSeconds) {
  if (shownSeconds == shown_) {
    return false;
  }
  shown_ = shownSeconds;
  Refresh();
  return true;
}

void MeasCountDownDisplay::Refresh() {
  text_.Format(L"%ds/%ds", shown_, total_);
  // Widened to 64 bits and multiplied before dividing: range 0 to 100 at 7 of 30 s gives 700 / 30
  // = 23.
  position_ = static_cast<int>(static_cast<long long>(rangeEnd_ - rangeStart_) * shown_ / total_);
}
