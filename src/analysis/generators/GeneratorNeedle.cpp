/*
 * Turns the stored phase and frequency into the running phase and step that the header's
 * NextSample advances, so Prepare has to run before sampling. The three parameters are saved and
 * loaded unconverted.
 */
#include "analysis/generators/GeneratorNeedle.h"

#include "analysis/generators/GeneratorJson.h"

void GeneratorNeedle::Prepare(double rate, Generator*) {
  runningPhase_ = NormalisedPhaseRadians(phase_);
  step_ = PhaseStep(freq_, rate);
}

void GeneratorNeedle::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "needle");
  WriteGeneratorDouble(tree, "ampl", ampl_);
  WriteGeneratorDouble(tree, "freq", freq_);
  WriteGeneratorDouble(tree, "phase", phase_);
}

void GeneratorNeedle::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "ampl", ampl_);
  ReadGeneratorDouble(tree, "freq", freq_);
  ReadGeneratorDouble(tree, "phase", phase_);
}
