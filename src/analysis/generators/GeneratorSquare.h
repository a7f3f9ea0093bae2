#pragma once
// A unipolar square wave: the amplitude for the first "duty" percent of each period, then 0.

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorPhase.h"

class GeneratorSquare : public Generator {
 public:
  void Prepare(double rate, Generator* parent) override;
  double NextSample() override {
    const double value = runningPhase_ < highEnd_ ? ampl_ : 0.0;
    AdvancePhase(runningPhase_, step_);
    return value;
  }
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

 private:
  double ampl_ = 0.0;
  double freq_ = 0.0;
  double phase_ = 0.0;
  double duty_ = 50.0;

  double runningPhase_ = 0.0;
  double step_ = 0.0;
  double highEnd_ = 0.0;
};
