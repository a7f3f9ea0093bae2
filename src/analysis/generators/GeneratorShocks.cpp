/*
 * Prepares the phase, the envelope and the optional inner sine that the header's NextSample
 * advances together, starting in the middle of a decay when the phase is not 0.
 */
#include "analysis/generators/GeneratorShocks.h"

#include <cmath>

#include "analysis/generators/GeneratorJson.h"
#include "core/values/AngleAmplitude.h"

void GeneratorShocks::Prepare(double rate, Generator*) {
  runningPhase_ = NormalisedPhaseRadians(phase_);
  step_ = PhaseStep(freq_, rate);
  // The shock seen at phase 0 has decayed for n samples by the start phase.
  const int n = RoundToInt(runningPhase_ / step_);
  // The factor for one sample: a tau of 0.01 at a rate of 1000 gives exp(-0.1), about 0.905.
  decay_ = std::exp(-(1.0 / tau_) * (1.0 / rate));
  // At 10 Hz, a rate of 1000 and a phase of 90 degrees, n is 25, a quarter of the 100 samples per
  // period.
  envelope_ = std::pow(decay_, n) * ampl_;
  if (innerFreq_ > 0.0) {
    innerSine_ = std::make_unique<GeneratorSine>(1.0, innerFreq_, 0.0, 0, 1.0);
    innerSine_->Prepare(rate, nullptr);
  }
}

void GeneratorShocks::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "shocks");
  WriteGeneratorDouble(tree, "ampl", ampl_);
  WriteGeneratorDouble(tree, "freq", freq_);
  WriteGeneratorDouble(tree, "phase", phase_);
  WriteGeneratorDouble(tree, "tau", tau_);
  WriteGeneratorDouble(tree, "inner freq", innerFreq_);
}

void GeneratorShocks::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "ampl", ampl_);
  ReadGeneratorDouble(tree, "freq", freq_);
  ReadGeneratorDouble(tree, "phase", phase_);
  ReadGeneratorDouble(tree, "tau", tau_);
  ReadGeneratorDouble(tree, "inner freq", innerFreq_);
}
