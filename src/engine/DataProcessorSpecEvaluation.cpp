/*
 * Reduces the current result of one source spectrum to a single value and publishes it with the
 * source's header. AttachOutputBuffer has to come first, because ResolveSources reads the source
 * id from the output's definition; without both, Evaluate does nothing. Evaluate leaves the rule
 * itself to GetSourceValue. The rules of the diagnostic types compare ratios of RMS results held
 * by the source with the limits from Globals, while the bearing condition works on the spectrum
 * lines themselves.
 */
#include "engine/DataProcessorSpecEvaluation.h"

#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "buffers/CoupledSpecs.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"
#include "platform/dsp/ipps.h"
#include "settings/InstrumentGlobals.h"

namespace {

using Spec = m7100::DataBufferSpec;

double Result(const Spec& source, Spec::HarmonicResult which) { return source.GetHarmonicResult(which); }

}  // namespace

// The defaults are a static object, so the returned reference stays valid after the call in either
// case.
const InstrumentGlobals& DataProcessorSpecEvaluation::Globals() const {
  static const InstrumentGlobals defaults;
  return context_.globals != nullptr ? *context_.globals : defaults;
}

bool DataProcessorSpecEvaluation::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&,
                                                     std::vector<CString>&, std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferStatic*>(buffer);
  return output_ != nullptr;
}

bool DataProcessorSpecEvaluation::ResolveSources(m7100::IDataBufferById* buffers) {
  if (output_ == nullptr) {
    return false;
  }
  const std::uint32_t* id = output_->GetMeasDef().GetSourceIdPtrConst();
  source_ = id != nullptr ? dynamic_cast<m7100::DataBufferSpec*>(AddSource(*id, buffers)) : nullptr;
  return source_ != nullptr;
}

// Empty until ResolveSources has found the spectrum, so it has to be asked after that.
std::set<std::uint32_t> DataProcessorSpecEvaluation::GetExtraResultSources() const {
  if (source_ != nullptr && NeedsExtraResults()) {
    return {source_->GetItem().id};
  }
  return {};
}

std::set<std::uint32_t> DataProcessorSpecEvaluation::GetSpeedResultSources() const {
  if (source_ != nullptr && NeedsSpeed()) {
    return {source_->GetItem().id};
  }
  return {};
}

void DataProcessorSpecEvaluation::ComputeOverall() {
  if (output_ != nullptr) {
    SetOnlineValue(output_, output_->GetValue());
  }
}

void DataProcessorSpecEvaluation::Evaluate() {
  if (output_ == nullptr || source_ == nullptr) {
    return;
  }
  TakeSourceHeader(*source_);
  // The bit is set before IsResultMeasured and PublishValue are called, so both come after the
  // status is complete.
  if (NeedsSpeed() && header_.speed == 0.0) {
    header_.status |= kStatusNoSpeed;
  }
  const double value = IsResultMeasured() ? GetSourceValue(*source_) : m7100::UndefinedValue();
  // The value is final exactly when the source spectrum is.
  PublishValue(*output_, value, source_->IsFinal());
}

bool DataProcessorSpecEvaluationWithCoupledSpecs::InListB() const {
  return specs_ != nullptr && source_ != nullptr && specs_->HasId(source_->GetItem().id);
}

bool DataProcessorSpecEvaluationWithCoupledSpecs::InListA() const {
  return specs_ != nullptr && source_ != nullptr && specs_->HasSecondaryId(source_->GetItem().id);
}

// With a limit of 0.5, higher harmonics of 1 against a 1x of 4 give 0.25 and count as low. A 1x of
// 0 gives infinity or NaN, for which the comparison fails, so the harmonics then count as not low.
bool DataProcessorSpecEvaluationWithCoupledSpecs::AreHarmonicsLow(const Spec& source) const {
  return Globals().unbalanceMaxHarmToSpeed > Result(source, Spec::kHigherHarmonicsRms) / Result(source, Spec::kRms1x);
}

bool DataProcessorSpecEvaluationWithCoupledSpecs::IsSecondOrThirdHigh(const Spec& source) const {
  const double coefficient = Globals().misalignParallelMinSpeed2ToSpeed;
  const double first = Result(source, Spec::kRms1x);
  return Result(source, Spec::kRms2x) / first > coefficient || Result(source, Spec::kRms3x) / first > coefficient;
}

double DataProcessorIsoMach::GetSourceValue(Spec& source) { return Result(source, Spec::kOverallRms); }

double DataProcessorOther::GetSourceValue(Spec& source) { return Result(source, Spec::kNonHarmonicRms); }

bool DataProcessorUnbal::IsSpeedLineDominant(const Spec& source) const {
  return Result(source, Spec::kRms1x) / Result(source, Spec::kOverallRms) > Globals().unbalanceMinSpeedToIso;
}

double DataProcessorUnbal::GetSourceValue(Spec& source) {
  // InListB comes first because it also checks specs_ for null; the later call through specs_
  // relies on that.
  if (InListB() && IsSpeedLineDominant(source) && AreHarmonicsLow(source) && specs_->IsUnbalance()) {
    return Result(source, Spec::kRms1x);
  }
  return 0.0;
}

double DataProcessorLoos::GetSourceValue(Spec& source) {
  // AreHarmonicsLow has to fail here and hold for unbalance, so the same results and limits cannot
  // give a nonzero value for both.
  if (InListB() && !AreHarmonicsLow(source) && !IsSecondOrThirdHigh(source) && specs_->IsLooseness()) {
    return Result(source, Spec::kHarmonicsRms);
  }
  return 0.0;
}

bool DataProcessorMisal::AreHarmonicsDominant(const Spec& source) const {
  return Result(source, Spec::kHarmonicsRms) / Result(source, Spec::kOverallRms) >
         Globals().misalignMinSpeedHarmToIso;
}

double DataProcessorMisal::GetSourceValue(Spec& source) {
  const double harmonics = Result(source, Spec::kHarmonicsRms);
  // List A is tried first, so a source in both lists is judged by the share of its harmonics and
  // the coupled verdict, and 2x and 3x are not looked at.
  if (InListA()) {
    return AreHarmonicsDominant(source) && specs_->IsMisalignment() ? harmonics : 0.0;
  }
  if (InListB()) {
    return IsSecondOrThirdHigh(source) ? harmonics : 0.0;
  }
  return 0.0;
}

int DataProcessorBear::HalfMaskLines(double halfWidthHz, double lineSpacing) {
  // Written as a negation so that a NaN spacing also gives 0.
  if (!(lineSpacing > 0.0) || !std::isfinite(halfWidthHz / lineSpacing)) {
    return 0;
  }
  const double half = std::round(halfWidthHz / lineSpacing);
  // The cap keeps the cast, and the mask length 2 * half + 1 formed from it, within int. For
  // example 5 Hz over 2 Hz is 2.5 lines and gives 3.
  return half > 1.0e8 ? 100000000 : half < 0.0 ? 0 : static_cast<int>(half);
}

double DataProcessorBear::GetSourceValue(Spec& source) {
  const MeasDef& def = source.GetMeasDef();
  const int half = HalfMaskLines(Globals().bearingMedianMaskHalfHz, def.GetAbscissaStep());
  const int lines = static_cast<int>(source.GetSpectrumValueCount());
  // A band of no more than the two half masks has no line to sum.
  if (lines <= 2 * half) {
    return m7100::UndefinedValue();
  }
  const double* data = source.GetArrayA();
  // The median needs an odd mask centred on the line: a half of 3 gives a mask of 7. work_ is a
  // member so that its memory is reused from one evaluation to the next.
  if (def.type != kMeasMedSpectrum) {
    work_.resize(static_cast<std::size_t>(lines), 0.0);
    if (ippsFilterMedian_64f(data, work_.data(), lines, 2 * half + 1) < ippStsNoErr) {
      return m7100::UndefinedValue();
    }
    data = work_.data();
  }
  const double sum = SumOfSquares(data + half, lines - 2 * half);
  return std::sqrt(sum / def.GetWindowBandwidthFactor());
}
