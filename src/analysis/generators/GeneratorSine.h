#pragma once
// A sine, optionally integrated or differentiated ("integrations" -2 to 2) at its own
// frequency or at the frequency of the generator it modulates.

#include <cmath>
#include <cstdint>

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorPhase.h"

class GeneratorSine : public Generator {
 public:
  GeneratorSine() = default;
  GeneratorSine(double ampl, double freq, double phase, std::int32_t integrations, double coef);

  void Prepare(double rate, Generator* parent) override;
  double NextSample() override {
    const double value = std::sin(runningPhase_) * effectiveAmpl_;
    AdvancePhase(runningPhase_, step_);
    return value;
  }
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;
  // The running phase restarts at the effective start phase.
  virtual void ResetPhase();

  double GetEffectiveAmpl() const { return effectiveAmpl_; }
  double GetEffectivePhase() const { return effectivePhase_; }

 private:
  double ampl_ = 0.0;
  double freq_ = 0.0;
  double phase_ = 0.0;
  std::int32_t integrations_ = 0;
  double coef_ = 1.0;

  double effectiveAmpl_ = 0.0;
  double effectivePhase_ = 0.0;
  double runningPhase_ = 0.0;
  double step_ = 0.0;
};

// The amplitude and phase (degrees) after integrating or differentiating at the
// frequency: the parent's when given and not 0, else the own one. An integration that
// has no defined result (a frequency of 0) leaves the amplitude 0.
void IntegratedAmplPhase(double& ampl, double& phase, double ownFreq, const Generator* parent,
                         std::int32_t integrations);
