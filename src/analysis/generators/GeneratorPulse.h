#pragma once
// A trapezoid pulse between two levels: low until "rising", a ramp up to "rised", high
// until "falling", a ramp down to "falled", then low (angles in degrees of the period).
// An edge whose start is not before its end is a jump.

#include <memory>

#include "analysis/generators/Generator.h"
#include "analysis/transforms/TransformLin3.h"

class GeneratorPulse : public Generator {
 public:
  GeneratorPulse();
  ~GeneratorPulse() override;

  void Prepare(double rate, Generator* parent) override;
  double NextSample() override;
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

 private:
  double low_ = 0.0;
  double high_ = 0.0;
  double freq_ = 0.0;
  double rising_ = 0.0;
  double rised_ = 0.0;
  double falling_ = 0.0;
  double falled_ = 0.0;

  double runningPhase_ = 0.0;
  double step_ = 0.0;
  double risingAngle_ = 0.0;
  double risedAngle_ = 0.0;
  double fallingAngle_ = 0.0;
  double falledAngle_ = 0.0;
  std::unique_ptr<TransformLin3> risingRamp_;
  std::unique_ptr<TransformLin3> fallingRamp_;
};
