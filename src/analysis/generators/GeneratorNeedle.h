#pragma once
// One spike per period: the amplitude in the sample where the phase passes 2 pi, else 0.

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorPhase.h"

class GeneratorNeedle : public Generator {
 public:
  void Prepare(double rate, Generator* parent) override;
  double NextSample() override {
    runningPhase_ += step_;
    if (runningPhase_ > kGeneratorTwoPi) {
      runningPhase_ -= kGeneratorTwoPi;
      return ampl_;
    }
    return 0.0;
  }
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

 private:
  double ampl_ = 0.0;
  double freq_ = 0.0;
  double phase_ = 0.0;

  double runningPhase_ = 0.0;
  double step_ = 0.0;
};
