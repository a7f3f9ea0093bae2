/*
 * Starts the cosine's run and carries its parameters to and from the tree. After LoadParams a new
 * amplitude applies from the next sample, while a new frequency waits for Prepare and a new start
 * phase for a phase reset.
 */
#include "analysis/generators/GeneratorCosine.h"

#include "analysis/generators/GeneratorJson.h"

void GeneratorCosine::Prepare(double rate, Generator*) {
  ResetPhase();
  step_ = PhaseStep(freq_, rate);
}

void GeneratorCosine::ResetPhase() { runningPhase_ = NormalisedPhaseRadians(phase_); }

void GeneratorCosine::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "cosine");
  WriteGeneratorDouble(tree, "ampl", ampl_);
  WriteGeneratorDouble(tree, "freq", freq_);
  WriteGeneratorDouble(tree, "phase", phase_);
}

void GeneratorCosine::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "ampl", ampl_);
  ReadGeneratorDouble(tree, "freq", freq_);
  ReadGeneratorDouble(tree, "phase", phase_);
}
