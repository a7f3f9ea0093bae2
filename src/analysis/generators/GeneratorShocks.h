#pragma once
// Periodic shocks: the envelope jumps to the amplitude once per period and decays with the
// time constant "tau" (seconds); with an "inner freq" above 0 it modulates a unit sine
// that restarts at every shock.

#include <memory>

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorSine.h"

class GeneratorShocks : public Generator {
 public:
  void Prepare(double rate, Generator* parent) override;
  double NextSample() override {
    runningPhase_ += step_;
    if (runningPhase_ > kGeneratorTwoPi) {
      runningPhase_ -= kGeneratorTwoPi;
      envelope_ = ampl_;
      if (innerSine_) innerSine_->ResetPhase();
    } else {
      envelope_ *= decay_;
    }
    return innerSine_ ? innerSine_->NextSample() * envelope_ : envelope_;
  }
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

 private:
  double ampl_ = 0.0;
  double freq_ = 0.0;
  double phase_ = 0.0;
  double tau_ = 0.0047;
  double innerFreq_ = 0.0;

  double runningPhase_ = 0.0;
  double step_ = 0.0;
  double envelope_ = 0.0;
  double decay_ = 0.0;
  std::unique_ptr<GeneratorSine> innerSine_;
};
