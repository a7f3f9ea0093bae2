/*
 * Holds the volume step and clip flag in one instance, with a lock around each access so that
 * threads can share them.
 */
#include "boards/AudioLevel.h"

#include <cmath>

AudioLevel& AudioLevel::Get() {
  static AudioLevel level;
  return level;
}

void AudioLevel::SetVolume(int step) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (step >= kMinStep && step <= kMaxStep) step_ = step;
}

int AudioLevel::GetVolume() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return step_;
}

// Step 0 gives 1, step 2 gives 1.96.
double AudioLevel::GainOfStep(int step) { return std::pow(1.4, step); }

bool AudioLevel::IsClipped() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return clipped_;
}

void AudioLevel::SetClipped(bool clipped) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  clipped_ = clipped;
}
