/*
 * Shows a signal set in another unit by choosing, at preparation, between a link to the input and
 * converted values of its own. Preparing compares the two units and lets the derived class work
 * out its factor, order or mode; an identity leads to the link. An update first refreshes the
 * input channel and then converts it only if the output holds its own values. The display
 * transform also supplies characteristics that convert the input's figures with the same factor
 * and decibel rule as the values, so both must stay in step.
 */
#include "datamodel/signals/TransformUnit.h"

#include <cmath>

#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SpectrumOps.h"

namespace m7100 {

namespace {

// The same limit as in ToDecibelsArray, so that a single figure and an array element lose their
// level at the same point.
constexpr double kSmallestLevel = 1e-18;

bool IsForce(const Unit& unit) { return unit.GetQuantity() == QuantityForce; }

// The factor and integration order from one unit to another; identity when there is no
// conversion between them.
void SideConversion(const Unit& from, const Unit& to, double& factor, int& order) {
  // The offset is received and dropped: a response is a ratio, converted here by factor and order
  // alone.
  double offset = 0.0;
  if (!GetUnitConversion(from, to, factor, offset, order)) {
    factor = 1.0;
    order = 0;
  }
}

}  // namespace

// ---- TransformUnit

TransformUnit::TransformUnit(SignalSet& input) : input_(input), output_(input, this) { RegisterOutput(output_); }

void TransformUnit::DoPrepare() {
  input_.Prepare();
  const std::shared_ptr<const SignalUnit> source = input_.GetUnit();
  const std::shared_ptr<const SignalUnit> target = output_.GetUnit();
  if (!source->Equals(*target)) {
    SetTargetUnit(*source, *target);
    // Differing units can still need no conversion, or have none; the output then falls through to
    // the link like equal units.
    if (!IsIdentity()) {
      output_.DetachValues(CreateCharacteristics());
      return;
    }
  }
  output_.SetValuesLink(&input_);
  // Clears what an earlier preparation left, so that the integration order and swapped state
  // reported to others match the linked output.
  ResetFactor();
}

void TransformUnit::DoUpdate(int channel) {
  input_.Update(channel);
  // A linked output needs no more than the input's update; writing is only for values of its own.
  if (output_.HoldsOwnValues()) ApplyToChannel(channel);
}

// ---- TransformAmplViewUnit

bool TransformAmplViewUnit::IsIdentity() const { return factor_ == 1.0 && offset_ == 0.0 && order_ == 0; }

void TransformAmplViewUnit::ResetFactor() {
  factor_ = 1.0;
  offset_ = 0.0;
  order_ = 0;
}

void TransformAmplViewUnit::SetTargetUnit(const SignalUnit& source, const SignalUnit& target) {
  // Without a conversion between the units the identity is restored, which makes DoPrepare link
  // the output and show the input unchanged.
  if (!GetLinearUnitConversion(source.GetDenominatorUnit(), target.GetDenominatorUnit(), factor_, offset_)) {
    factor_ = 1.0;
    offset_ = 0.0;
  }
}

void TransformAmplViewUnit::ApplyToChannel(int channel) {
  std::vector<double>& output = output_.GetOwnValueVector(channel);
  ScaleOffsetArray(input_.GetValueVector(channel), factor_, offset_, output);
  if (order_ != 0) IntegrateSpectrumVector(output, *output_.GetAbscissa(), order_);
}

// ---- TransformFrfViewUnit

bool TransformFrfViewUnit::IsIdentity() const { return factor_ == 1.0 && order_ == 0 && !swapped_; }

void TransformFrfViewUnit::ResetFactor() {
  factor_ = 1.0;
  order_ = 0;
  swapped_ = false;
}

void TransformFrfViewUnit::SetTargetUnit(const SignalUnit& source, const SignalUnit& target) {
  const Unit a1 = source.GetNumeratorUnit();
  const Unit a2 = source.GetReferenceUnit();
  const Unit b1 = target.GetNumeratorUnit();
  const Unit b2 = target.GetReferenceUnit();
  // Swapped means that force is first in one unit and second in the other. Each source side is
  // then converted to the opposite target side, where its counterpart stands.
  swapped_ = (IsForce(a1) && IsForce(b2)) || (IsForce(a2) && IsForce(b1));
  double factor1 = 1.0;
  double factor2 = 1.0;
  int order1 = 0;
  int order2 = 0;
  SideConversion(a1, swapped_ ? b2 : b1, factor1, order1);
  SideConversion(a2, swapped_ ? b1 : b2, factor2, order2);
  // The second side multiplies and the first divides: factors 2 and 10 for the first and second
  // side give 5, and orders 1 and 2 give order 1.
  factor_ = factor2 / factor1;
  order_ = order2 - order1;
}

void TransformFrfViewUnit::ApplyToChannel(int channel) {
  std::vector<double>& output = output_.GetOwnValueVector(channel);
  ScaleArray(input_.GetValueVector(channel), factor_, output);
  if (order_ != 0) IntegrateSpectrumVector(output, *output_.GetAbscissa(), order_);
  // The reciprocal comes last because factor and order apply to the response before it is turned
  // over. With factor 0.5 and no integration, 4 becomes 2 and is shown as 0.5.
  if (swapped_) ReciprocalArray(output);
}

// ---- TransformAmplDisplayUnit

bool TransformAmplDisplayUnit::IsIdentity() const { return factor_ == 1.0 && !decibels_; }

void TransformAmplDisplayUnit::ResetFactor() {
  factor_ = 1.0;
  decibels_ = false;
}

void TransformAmplDisplayUnit::SetTargetUnit(const SignalUnit&, const SignalUnit& target) {
  const int detector = target.GetDetector();
  // Detector 0 means the target names none, so the stored amplitudes keep their size.
  factor_ = detector != 0 ? AmplitudeModeFactor(SignalUnitAmpl::kDetectorRms, detector) : 1.0;
  decibels_ = target.GetMode() == SignalUnit::kModeDecibels;
  // A reference that is no positive number would make every level infinite: levels
  // are then taken against 1.
  const double reference = target.GetScale();
  // Dividing the factor by the reference puts it inside the logarithm: with a detector factor of 1
  // and a reference of 0.001, the value 1 is scaled to 1000 and shown as 60 dB.
  if (decibels_ && reference > 0.0 && IsDefined(reference)) factor_ /= reference;
}

void TransformAmplDisplayUnit::ApplyToChannel(int channel) {
  // Every channel shows converted input figures, not only channel 0 (whose kind further
  // channels would otherwise copy as plain amplitude characteristics, which scan the
  // decibel values, missing levels included).
  const std::shared_ptr<SignalPacket>& packet = output_.GetOrCreatePacket(channel);
  const auto* figures = dynamic_cast<const SignalCharacteristicsAmplInDisplayUnit*>(packet->GetCharacteristics().get());
  // Figures already bound to this transform are kept across updates. Those bound to another would
  // convert with that one's factor, so they are replaced.
  if (!figures || &figures->GetTransform() != this) packet->SetCharacteristics(CreateCharacteristics());

  std::vector<double>& output = output_.GetOwnValueVector(channel);
  ScaleArray(input_.GetValueVector(channel), factor_, output);
  if (decibels_) ToDecibelsArray(output);
}

std::shared_ptr<SignalCharacteristics> TransformAmplDisplayUnit::CreateCharacteristics() {
  return std::make_shared<SignalCharacteristicsAmplInDisplayUnit>(*this);
}

// The counterpart of ApplyToChannel for a single figure. An undefined value is passed on before
// any scaling, and negative values survive only outside decibel mode.
double TransformAmplDisplayUnit::Apply(double value) const {
  if (IsUndefined(value)) return UndefinedValue();
  const double scaled = factor_ * value;
  if (!decibels_) return scaled;
  return scaled < kSmallestLevel ? UndefinedValue() : 20.0 * std::log10(scaled);
}

// ---- SignalCharacteristicsAmplInDisplayUnit

void TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit::Invalidate() {
  maxAbs_ = kNotComputed;
  peak_ = kNotComputed;
}

// The returned pointer is valid while the caller keeps holder, which shares ownership of the
// input's characteristics. Null means that there is no owning packet or that the input has no
// amplitude characteristics.
SignalCharacteristicsAmpl* TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit::Source(
    std::shared_ptr<SignalCharacteristics>& holder) const {
  const SignalPacket* packet = GetOwner();
  if (!packet) return nullptr;
  holder = transform_.input_.GetCharacteristics(packet->channel);
  return AsCharacteristicsAmpl(holder.get());
}

double TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit::GetMaxAbs() {
  if (maxAbs_ != kNotComputed) return maxAbs_;
  std::shared_ptr<SignalCharacteristics> holder;
  SignalCharacteristicsAmpl* source = Source(holder);
  if (!source) return UndefinedValue();
  const double value = transform_.Apply(source->GetMaxAbs());
  // Only a defined result is kept, so a figure the input could not yet give is asked for again at
  // the next call.
  if (IsDefined(value)) maxAbs_ = value;
  return value;
}

double TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit::GetPeak() {
  // The peak has its own cache, so asking for one figure does not compute the other here.
  if (peak_ != kNotComputed) return peak_;
  std::shared_ptr<SignalCharacteristics> holder;
  SignalCharacteristicsAmpl* source = Source(holder);
  if (!source) return UndefinedValue();
  const double value = transform_.Apply(source->GetPeak());
  if (IsDefined(value)) peak_ = value;
  return value;
}

}  // namespace m7100
