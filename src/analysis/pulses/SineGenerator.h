#pragma once
// One sine tone at a fixed sampling rate, one sample per call, with a running phase.

class SineGenerator {
 public:
  SineGenerator(double amplitude, double startPhase, double frequency, double sampleRate);
  virtual ~SineGenerator() = default;

  virtual double NextSample();

 private:
  double amplitude_;
  double phase_;  // radians, of the last sample produced
  double step_;   // radians per sample
};
