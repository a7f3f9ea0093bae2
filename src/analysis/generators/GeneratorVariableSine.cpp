/*
 * Adds one child's samples to the sine's amplitude and the other's to its frequency. Prepare
 * stores the rate, because the phase step is worked out anew in NextSample. Until parameters are
 * loaded both children are silent generators, which add 0, so no null test is needed.
 */
#include "analysis/generators/GeneratorVariableSine.h"

#include <cmath>

#include "analysis/generators/GeneratorJson.h"
#include "analysis/generators/GeneratorNul.h"
#include "analysis/generators/GeneratorPhase.h"
#include "analysis/generators/GeneratorSine.h"

namespace {

constexpr char kAmplKey[] = "ampl variability generator";
constexpr char kFreqKey[] = "freq variability generator";

}  // namespace

GeneratorVariableSine::GeneratorVariableSine()
    : amplGenerator_(std::make_shared<GeneratorNul>()), freqGenerator_(std::make_shared<GeneratorNul>()) {}

void GeneratorVariableSine::Prepare(double rate, Generator* parent) {
  effectiveAmpl_ = coef_ * ampl_;
  effectivePhase_ = phase_;
  // Integrates at the fixed freq_ or the parent's frequency; the modulation by freqGenerator_ does
  // not enter here.
  IntegratedAmplPhase(effectiveAmpl_, effectivePhase_, freq_, parent, integrations_);
  rate_ = rate;
  runningPhase_ = NormalisedPhaseRadians(effectivePhase_);
  // The children receive this generator as parent and can ask it for GetPhase, so effectivePhase_
  // must be final before they are prepared.
  amplGenerator_->Prepare(rate, this);
  freqGenerator_->Prepare(rate, this);
}

double GeneratorVariableSine::NextSample() {
  const double a = amplGenerator_->NextSample();
  const double b = freqGenerator_->NextSample();
  const double value = std::sin(runningPhase_) * (a + effectiveAmpl_);
  // Adding up steps keeps the wave continuous when the frequency changes. With freq_ 50, b 10 and
  // a rate of 1000, the phase moves on by 0.377.
  AdvancePhase(runningPhase_, PhaseStep(b + freq_, rate_));
  return value;
}

void GeneratorVariableSine::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "variable sine");
  WriteGeneratorDouble(tree, "ampl", ampl_);
  WriteGeneratorDouble(tree, "freq", freq_);
  WriteGeneratorDouble(tree, "phase", phase_);
  WriteChildGenerator(tree, kAmplKey, *amplGenerator_);
  WriteChildGenerator(tree, kFreqKey, *freqGenerator_);
  WriteGeneratorInt(tree, "integrations", integrations_);
  WriteGeneratorDouble(tree, "coef", coef_);
}

void GeneratorVariableSine::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "ampl", ampl_);
  ReadGeneratorDouble(tree, "freq", freq_);
  ReadGeneratorDouble(tree, "phase", phase_);
  amplGenerator_ = ReadChildGenerator(tree, kAmplKey);
  freqGenerator_ = ReadChildGenerator(tree, kFreqKey);
  ReadGeneratorInt(tree, "integrations", integrations_);
  ReadGeneratorDouble(tree, "coef", coef_);
}
