/*
 * Sets the start phase, the step and the phase at which the high part ends; NextSample in the
 * header compares the running phase with that end.
 */
#include "analysis/generators/GeneratorSquare.h"

#include "analysis/generators/GeneratorJson.h"

void GeneratorSquare::Prepare(double rate, Generator*) {
  runningPhase_ = NormalisedPhaseRadians(phase_);
  step_ = PhaseStep(freq_, rate);
  // A duty of 25 gives 1.571, a quarter of 2 pi, and a duty of 0 leaves no high part.
  highEnd_ = duty_ * kGeneratorTwoPi / 100.0;
}

void GeneratorSquare::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "square");
  WriteGeneratorDouble(tree, "ampl", ampl_);
  WriteGeneratorDouble(tree, "freq", freq_);
  WriteGeneratorDouble(tree, "phase", phase_);
  WriteGeneratorDouble(tree, "duty", duty_);
}

void GeneratorSquare::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "ampl", ampl_);
  ReadGeneratorDouble(tree, "freq", freq_);
  ReadGeneratorDouble(tree, "phase", phase_);
  ReadGeneratorDouble(tree, "duty", duty_);
}
