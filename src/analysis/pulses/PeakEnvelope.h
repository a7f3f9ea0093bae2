#pragma once
// Follows the peaks of a signal: jumps up to a higher sample, otherwise decays with a
// time constant of 4.7 ms.

class PeakEnvelope {
 public:
  void Init(double sampleRate);
  double Next(double sample);
  void ProcessInPlace(double* samples, int n);

  double GetValue() const { return value_; }

 private:
  double value_ = 0.0;
  double decay_ = 0.0;
};
