#pragma once
// A sine whose amplitude and frequency are modulated by two child generators, which are
// prepared with this generator as their parent (a child sine integrates at this
// generator's frequency).

#include <cstdint>

#include "analysis/generators/Generator.h"

class GeneratorVariableSine : public Generator {
 public:
  GeneratorVariableSine();

  void Prepare(double rate, Generator* parent) override;
  double NextSample() override;
  double GetFrequency() const override { return freq_; }
  double GetPhase() const override { return effectivePhase_; }
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

 private:
  double ampl_ = 0.0;
  double freq_ = 0.0;
  double phase_ = 0.0;
  GeneratorPtr amplGenerator_;
  GeneratorPtr freqGenerator_;
  std::int32_t integrations_ = 0;
  double coef_ = 1.0;

  double rate_ = 0.0;
  double effectiveAmpl_ = 0.0;
  double effectivePhase_ = 0.0;
  double runningPhase_ = 0.0;
};
