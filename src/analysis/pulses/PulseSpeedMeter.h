#pragma once
// Turns a stream of pulse flags, one per sample, into a pulse frequency and a speed:
// the mean of the last two intervals, with too-early pulses rejected as glitches and a
// time-out that reports a stopped pulse stream.

#include <cstdint>

class PulseSpeedMeter {
 public:
  // Returns the time-out in samples (0 when the rate, pulses or least frequency make it
  // unusable: the meter then never times out).
  std::uint32_t Init(double sampleRate, double pulsesPerRevolution, double leastFrequency, std::uint32_t glitchFactor,
                     std::uint32_t mostRejected);
  // True only when the time-out strikes; newValue is true when a pulse gave a frequency.
  bool Process(bool pulse, bool& newValue);
  // Takes up to count samples without a pulse, as as many calls of Process(false) would, but only while none
  // of them changes the meter's state beyond its count: returns how many it took (fewer than count when the
  // next sample strikes the time-out; that one is left to Process).
  std::uint32_t PassQuiet(std::uint32_t count);
  // Revolutions per second; 0 without a pulse count.
  double GetSpeed() const;
  double GetPulseFrequency() const { return outputFrequency_; }
  void Reset();

  bool changed = false;

 private:
  bool running_ = false;
  double sampleRate_ = 0.0;
  double previousFrequency_ = 0.0;
  double currentFrequency_ = 0.0;
  double outputFrequency_ = 0.0;
  std::uint32_t samples_ = 0;
  std::uint32_t lastInterval_ = 0;
  std::uint32_t glitchFactor_ = 0;
  std::uint32_t glitchPosition_ = 0;
  std::uint32_t rejected_ = 0;
  std::uint32_t mostRejected_ = 0;
  std::uint32_t timeout_ = 0;
  double pulsesPerRevolution_ = 1.0;
};
