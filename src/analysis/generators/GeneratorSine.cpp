/*
 * Prepare derives an effective amplitude and phase from the stored parameters, and NextSample
 * works from these alone. IntegratedAmplPhase is a free function so that the variable sine can
 * share it.
 */
#include "analysis/generators/GeneratorSine.h"

#include <cmath>

#include "analysis/generators/GeneratorJson.h"
#include "core/values/AngleAmplitude.h"

GeneratorSine::GeneratorSine(double ampl, double freq, double phase, std::int32_t integrations, double coef)
    : ampl_(ampl), freq_(freq), phase_(phase), integrations_(integrations), coef_(coef) {}

void IntegratedAmplPhase(double& ampl, double& phase, double ownFreq, const Generator* parent,
                         std::int32_t integrations) {
  double f = ownFreq;
  if (parent && parent->GetFrequency() != 0.0) f = parent->GetFrequency();
  // A false result is not enough to clear the values: the amplitude must also be undefined, which
  // would otherwise spread into every sample.
  if (!IntegrateAmplPhase(ampl, phase, f * kGeneratorTwoPi, integrations, false) && m7100::IsUndefined(ampl)) {
    ampl = 0.0;
    phase = 0.0;
  }
}

void GeneratorSine::Prepare(double rate, Generator* parent) {
  // The integration changes its arguments in place, so it works on copies. Integrating ampl_ and
  // phase_ themselves would apply it again at the next Prepare and save the altered values.
  effectiveAmpl_ = coef_ * ampl_;
  effectivePhase_ = phase_;
  IntegratedAmplPhase(effectiveAmpl_, effectivePhase_, freq_, parent, integrations_);
  // The step follows the own frequency even when the parent's was used for the integration.
  step_ = PhaseStep(freq_, rate);
  // Has to come after the integration, which can shift effectivePhase_.
  ResetPhase();
}

void GeneratorSine::ResetPhase() { runningPhase_ = NormalisedPhaseRadians(effectivePhase_); }

void GeneratorSine::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "sine");
  WriteGeneratorDouble(tree, "ampl", ampl_);
  WriteGeneratorDouble(tree, "freq", freq_);
  WriteGeneratorDouble(tree, "phase", phase_);
  WriteGeneratorInt(tree, "integrations", integrations_);
  WriteGeneratorDouble(tree, "coef", coef_);
}

void GeneratorSine::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "ampl", ampl_);
  ReadGeneratorDouble(tree, "freq", freq_);
  ReadGeneratorDouble(tree, "phase", phase_);
  ReadGeneratorInt(tree, "integrations", integrations_);
  ReadGeneratorDouble(tree, "coef", coef_);
}
