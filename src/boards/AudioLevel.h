#pragma once
// The one audio state that every output and the user interface share: the volume step
// (-50..100, gain 1.4 to its power) and whether the last converted block clipped.

#include <mutex>

class AudioLevel {
 public:
  static constexpr int kMinStep = -50;
  static constexpr int kMaxStep = 100;

  static AudioLevel& Get();

  // Steps outside -50..100 are ignored.
  void SetVolume(int step);
  int GetVolume() const;
  // 1.4 to the power of the step.
  static double GainOfStep(int step);
  // The last converted block clipped ("overload").
  bool IsClipped() const;
  void SetClipped(bool clipped);

 private:
  mutable std::recursive_mutex lock_;
  bool clipped_ = false;
  int step_ = 0;
};
