#pragma once
// The angle of a shaft turning at a known speed, advanced one sample at a time; it marks
// where a revolution is complete when no tacho pulses are there to do it. Radians.

class ShaftAngle {
 public:
  void Reset() { angle_ = 0.0; }
  // step = speed * 2 pi / sample rate; 0 for a sample rate that is not above 0.
  void SetStep(double sampleRate, double speedHz);
  // Adds one step; true when the angle reaches a full turn (which is then taken off).
  bool Advance();

  double GetAngle() const { return angle_; }
  double GetStep() const { return step_; }

 private:
  double angle_ = 0.0;
  double step_ = 0.0;
};
