#pragma once
// Finds level crossings of a signal sample by sample: upwards for a level >= 0 (unless
// set up as a falling edge), downwards otherwise; re-armed at once or only after the
// signal has gone back past a hysteresis level.

class ThresholdCrossing {
 public:
  void Init(double level);
  void InitEdge(double level, bool falling);
  void InitHysteresis(double level, double hysteresis);
  void SetHysteresis(double hysteresis);
  void Rearm();
  // True on a crossing.
  bool Process(double x);

  bool IsArmed() const { return armed_; }

 private:
  bool rising_ = true;
  bool rearmAtOnce_ = true;
  bool armed_ = true;
  double level_ = 0.0;
  double rearmLevel_ = 0.0;
  double lastValue_ = 0.0;
};
