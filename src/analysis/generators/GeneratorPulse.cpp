/*
 * Prepare converts the four edge angles to radians and builds a linear ramp for each edge that has
 * a width. NextSample then picks the low level, the high level or a ramp by the running phase,
 * which starts at 0 for every Prepare.
 */
#include "analysis/generators/GeneratorPulse.h"

#include "analysis/generators/GeneratorJson.h"
#include "analysis/generators/GeneratorPhase.h"

GeneratorPulse::GeneratorPulse() = default;
GeneratorPulse::~GeneratorPulse() = default;

void GeneratorPulse::Prepare(double rate, Generator*) {
  runningPhase_ = 0.0;
  step_ = PhaseStep(freq_, rate);
  risingAngle_ = NormalisedPhaseRadians(rising_);
  risedAngle_ = NormalisedPhaseRadians(rised_);
  fallingAngle_ = NormalisedPhaseRadians(falling_);
  falledAngle_ = NormalisedPhaseRadians(falled_);
  // The tests below only create ramps, so an edge that has become a jump would otherwise keep its
  // old one.
  risingRamp_.reset();
  fallingRamp_.reset();
  // Without this ramp NextSample goes straight on to the test for the high level.
  if (rising_ < rised_) risingRamp_ = std::make_unique<TransformLin3>(risingAngle_, low_, risedAngle_, high_);
  if (falling_ < falled_) fallingRamp_ = std::make_unique<TransformLin3>(fallingAngle_, high_, falledAngle_, low_);
}

double GeneratorPulse::NextSample() {
  const double a = runningPhase_;
  double value = low_;
  // The order matters, as each test relies on the earlier ones having failed. With edges at 0, 90,
  // 180 and 270 degrees, low 0 and high 10, a phase of 45 degrees gives 5, 135 gives 10, 225 gives
  // 5, and 300 matches no test and stays low.
  if (a < risingAngle_)
    value = low_;
  else if (a < risedAngle_ && risingRamp_)
    value = risingRamp_->Apply(a);
  else if (a < fallingAngle_)
    value = high_;
  else if (a < falledAngle_)
    value = fallingRamp_ ? fallingRamp_->Apply(a) : low_;
  AdvancePhase(runningPhase_, step_);
  return value;
}

void GeneratorPulse::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "pulse");
  WriteGeneratorDouble(tree, "low", low_);
  WriteGeneratorDouble(tree, "high", high_);
  WriteGeneratorDouble(tree, "freq", freq_);
  WriteGeneratorDouble(tree, "rising", rising_);
  WriteGeneratorDouble(tree, "rised", rised_);
  WriteGeneratorDouble(tree, "falling", falling_);
  WriteGeneratorDouble(tree, "falled", falled_);
}

void GeneratorPulse::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "low", low_);
  ReadGeneratorDouble(tree, "high", high_);
  ReadGeneratorDouble(tree, "freq", freq_);
  ReadGeneratorDouble(tree, "rising", rising_);
  ReadGeneratorDouble(tree, "rised", rised_);
  ReadGeneratorDouble(tree, "falling", falling_);
  ReadGeneratorDouble(tree, "falled", falled_);
}
