/*
 * Computes derived signal sets on demand: amplitude and phase from real and imaginary parts, the
 * reverse, an exchangeable pair, and phase as displayed. Prepare and Update guard the virtual
 * DoPrepare and DoUpdate with flags, and SignalSet::Update calls them in that order. Each DoUpdate
 * first updates its input sets, so a request at the end of a chain pulls the computation through
 * it. Invalidations travel the other way and clear the flags.
 */
#include "datamodel/signals/SignalTransform.h"

#include <cmath>

#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SpectrumOps.h"
#include "datamodel/signals/TransformUnit.h"

namespace m7100 {

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// The phase shift that integrating (k > 0) or differentiating (k < 0) a response k times
// brings, in the sense the convention chooses; 0 beyond two steps.
double PhaseShiftForOrder(int k, bool convention) {
  if (k < -2 || k > 2) return 0.0;
  // Order 1 gives -90 degrees and order -2 gives 180; with the convention set they become 90 and
  // -180.
  const double shift = -90.0 * k;
  return convention ? -shift : shift;
}

}  // namespace

// ---- SignalTransform

void SignalTransform::Prepare() {
  if (prepared_) return;
  DoPrepare();
  prepared_ = true;
}

void SignalTransform::Update(int channel) {
  if (IsDone(channel)) return;
  DoUpdate(channel);
  // Marked only after the computation, so a channel whose DoUpdate throws is tried again.
  MarkDone(channel);
}

void SignalTransform::SetOutputUnit(std::shared_ptr<const SignalUnit> unit) { GetOutput().SetUnit(std::move(unit)); }

// ---- TransformAmplPhase

TransformAmplPhase::TransformAmplPhase(SignalSet& real, SignalSet& imaginary)
    : real_(real), imaginary_(imaginary), amplitude_(real, imaginary, this), phase_(real, imaginary, this) {
  // Both outputs start linked to the real part. Amplitude keeps its unit and abscissa links, phase
  // gets degrees of its own and keeps only the abscissa link, and both then hold their own values.
  RegisterOutput(amplitude_);
  RegisterOutput(phase_);
  amplitude_.SetName(L"A");
  phase_.SetName(L"P");
  phase_.SetUnit(DegreeSignalUnit());
  amplitude_.DetachValues(std::make_shared<SignalCharacteristicsAmpl>());
  phase_.DetachValues(std::make_shared<SignalCharacteristicsCommon>());
}

void TransformAmplPhase::DoPrepare() {
  real_.Prepare();
  imaginary_.Prepare();
}

void TransformAmplPhase::DoUpdate(int channel) {
  // Update must run before the vector is fetched, because setting up the input can change which
  // set holds its values.
  const std::vector<double>& re = real_.Update(channel).GetValueVector(channel);
  const std::vector<double>& im = imaginary_.Update(channel).GetValueVector(channel);
  MagnitudeArray(re, im, amplitude_.GetOwnValueVector(channel));
  PhaseDegreesArray(re, im, phase_.GetOwnValueVector(channel));
}

// ---- TransformRealImag

TransformRealImag::TransformRealImag(SignalSet& amplitude, SignalSet& phase)
    : amplitude_(amplitude), phase_(phase), real_(amplitude, phase, this), imaginary_(amplitude, phase, this) {
  // Amplitude is the first base, so both parts read their unit from it and not from the phase.
  RegisterOutput(real_);
  RegisterOutput(imaginary_);
  real_.SetName(L"Re");
  imaginary_.SetName(L"Im");
  real_.DetachValues(std::make_shared<SignalCharacteristicsCommon>());
  imaginary_.DetachValues(std::make_shared<SignalCharacteristicsCommon>());
}

void TransformRealImag::DoPrepare() {
  amplitude_.Prepare();
  phase_.Prepare();
}

void TransformRealImag::DoUpdate(int channel) {
  const std::vector<double>& amplitude = amplitude_.Update(channel).GetValueVector(channel);
  const std::vector<double>& degrees = phase_.Update(channel).GetValueVector(channel);
  // The phase arrives in degrees, 90 becoming about 1.5708. The radians_ buffer is overwritten for
  // each channel.
  ScaleArray(degrees, kDegToRad, radians_);
  PolarToCartArrays(amplitude, radians_, real_.GetOwnValueVector(channel), imaginary_.GetOwnValueVector(channel));
}

// ---- TransformSwapSignals

TransformSwapSignals::TransformSwapSignals(SignalSet& first, SignalSet& second, TransformUnit& selector)
    : first_(first),
      second_(second),
      selector_(selector),
      firstOutput_(first, second, this),
      secondOutput_(second, first, this) {
  RegisterOutput(firstOutput_);
  RegisterOutput(secondOutput_);
  // A change in the selector has to reach the outputs, since DoPrepare must then choose the links
  // again.
  selector.GetOutput().AddDependents(&firstOutput_, &secondOutput_);
}

void TransformSwapSignals::DoPrepare() {
  first_.Prepare();
  second_.Prepare();
  selector_.GetOutput().Prepare();  // the selector's swapped flag is set up there
  const bool swapped = selector_.IsSwapped();
  // Exchanging moves links, not values: when swapped, the first output reads the second input. The
  // prepared flag is still unset here, so the InvalidateAll calls caused by relinking stop at this
  // producer.
  firstOutput_.LinkTo(swapped ? &second_ : &first_);
  secondOutput_.LinkTo(swapped ? &first_ : &second_);
}

void TransformSwapSignals::DoUpdate(int channel) {
  // Both inputs are updated whichever output was asked for, because one done flag per channel
  // covers both. Nothing is written, as the outputs read through their links.
  first_.Update(channel);
  second_.Update(channel);
}

// ---- TransformPhaseViewUnit

TransformPhaseViewUnit::TransformPhaseViewUnit(SignalSet& phase, TransformUnit& amplitude)
    : phase_(phase), amplitude_(amplitude), output_(phase, this) {
  RegisterOutput(output_);
  amplitude.GetOutput().AddDependent(&output_);
}

void TransformPhaseViewUnit::SetRange360(bool range360) {
  if (range360 == range360_) return;
  range360_ = range360;
  // Invalidating values alone would not do: DoPrepare has to decide again between a plain link and
  // converted values.
  output_.InvalidateAll();
}

void TransformPhaseViewUnit::SetPhaseConvention(bool convention) {
  if (convention == convention_) return;
  convention_ = convention;
  output_.InvalidateAll();
}

void TransformPhaseViewUnit::DoPrepare() {
  phase_.Prepare();
  amplitude_.GetOutput().Prepare();  // its order and swapped flag are set up there
  const int order = amplitude_.GetIntegrationOrder();
  const bool swapped = amplitude_.IsSwapped();
  negate_ = swapped;
  // The convention needs no test of its own, as it only changes the sign of a shift that is 0 at
  // order 0.
  if (order != 0 || swapped || range360_) {
    // Null keeps the kind of the input's channel 0. Name, unit and abscissa are still read from
    // the phase set.
    output_.DetachValues(nullptr);
    shift_ = PhaseShiftForOrder(order, convention_);
  } else {
    output_.LinkTo(&phase_);
    shift_ = 0.0;
  }
}

void TransformPhaseViewUnit::DoUpdate(int channel) {
  const std::vector<double>& input = phase_.Update(channel).GetValueVector(channel);
  // When linked, readers see the input's array directly, so updating the input was all the work.
  if (!output_.HoldsOwnValues()) return;
  std::vector<double>& output = output_.GetOwnValueVector(channel);
  output.resize(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) output[i] = ToView(input[i]);
}

double TransformPhaseViewUnit::ToView(double phase) const {
  // A missing phase stays missing (negating the marker would make it a number).
  if (IsUndefined(phase)) return UndefinedValue();
  // The shift is applied before the sign change. With shift 90, a phase of 170 gives 260, shown as
  // -100, or as 260 in the 360 range; negated it is -260, shown as 100 in either range.
  double value = phase + shift_;
  if (negate_) value = -value;
  // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction by 360
  // is enough. Outside the 360 range the result lies above -180 and up to 180, with -180 itself
  // becoming 180.
  double wrapped = std::fmod(value, 360.0);
  if (range360_) {
    if (wrapped < 0.0) wrapped += 360.0;
    if (wrapped >= 360.0) wrapped = 0.0;  // a tiny negative remainder rounds up to 360
  } else if (wrapped > 180.0) {
    wrapped -= 360.0;
  } else if (wrapped <= -180.0) {
    wrapped += 360.0;
  }
  return wrapped;
}

}  // namespace m7100
