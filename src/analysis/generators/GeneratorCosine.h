/*
 * Computes each sample from a running phase and only then advances it, so the first sample after
 * Prepare lies at the start phase.
 */
#pragma once
// A cosine.

#include <cmath>

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorPhase.h"

class GeneratorCosine : public Generator {
 public:
  void Prepare(double rate, Generator* parent) override;
  double NextSample() override {
    const double value = std::cos(runningPhase_) * ampl_;
    AdvancePhase(runningPhase_, step_);
    return value;
  }
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;
  // The running phase restarts at the start phase.
  virtual void ResetPhase();

 private:
  double ampl_ = 0.0;
  double freq_ = 0.0;
  double phase_ = 0.0;

  // State of the run, not saved: the phase of the next sample in radians and its advance per
  // sample.
  double runningPhase_ = 0.0;
  double step_ = 0.0;
};
