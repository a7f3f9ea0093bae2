/*
 * Rates an overall value as a percentage of a reference level. AttachOutputBuffer must come before
 * ResolveSources, which reads the source's id from the output's definition. Evaluate takes over
 * the source's header, lets PrepareEvaluation adapt the levels, has ComputeValue form the
 * percentage and publishes it. Severity1 reads the levels in the output's definition, while
 * Severity2 rewrites those in its private copy.
 */
#include "engine/DataProcessorStatEvaluation.h"

#include <cmath>

#include "buffers/values/DataBufferStatic.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessorSpecEvaluation.h"
#include "online/OnlineInterface.h"

bool DataProcessorStatEvaluation::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&,
                                                     std::vector<CString>&, std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferStatic*>(buffer);
  if (output_ == nullptr) {
    return false;
  }
  OnOutputAttached(*output_);
  return true;
}

bool DataProcessorStatEvaluation::ResolveSources(m7100::IDataBufferById* buffers) {
  if (output_ == nullptr) {
    return false;
  }
  const std::uint32_t* id = output_->GetMeasDef().GetSourceIdPtrConst();
  source_ = id != nullptr ? dynamic_cast<m7100::DataBufferStatic*>(AddSource(*id, buffers)) : nullptr;
  return source_ != nullptr;
}

void DataProcessorStatEvaluation::ComputeOverall() {
  if (output_ != nullptr) {
    SetOnlineValue(output_, output_->GetValue());
  }
}

void DataProcessorStatEvaluation::Evaluate() {
  if (output_ == nullptr || source_ == nullptr) {
    return;
  }
  TakeSourceHeader(*source_);
  // The header has to be in place by now, as Severity2 tests header_.speed and adds a status bit.
  // The levels must be set before ComputeValue divides by ref100.
  PrepareEvaluation(*source_);
  const double value = IsResultMeasured() ? ComputeValue(*source_) : m7100::UndefinedValue();
  PublishValue(*output_, value, source_->IsFinal());
}

double DataProcessorStatEvaluation::Percent(double value, const SeveritySettings& levels) {
  if (levels.ref100 == 0.0 || !m7100::IsDefined(value) || std::isnan(value)) {
    return m7100::UndefinedValue();
  }
  const double percent = value * 100.0 / levels.ref100;
  // A large value or a tiny ref100 can overflow the quotient; infinity becomes the undefined
  // value.
  return std::isfinite(percent) ? percent : m7100::UndefinedValue();
}

double DataProcessorSeverity1::ComputeValue(m7100::DataBufferStatic& source) {
  return Percent(source.GetValue(), output_->GetMeasDef().settings.severity);
}

const SeveritySettings* DataProcessorSeverity1::GetEvaluationParams() const {
  return output_ != nullptr ? &output_->GetMeasDef().settings.severity : nullptr;
}

DataProcessorVariableSeverity::DataProcessorVariableSeverity() = default;

DataProcessorVariableSeverity::~DataProcessorVariableSeverity() = default;

void DataProcessorVariableSeverity::OnOutputAttached(m7100::DataBuffer& buffer) {
  def_ = std::make_unique<MeasDef>(buffer.GetMeasDef());
  // levels_ points into def_, so a new copy needs the pointer set again.
  levels_ = &def_->settings.severity;
}

const SeveritySettings* DataProcessorVariableSeverity::GetEvaluationParams() const { return levels_; }

double DataProcessorSeverity2::SpeedFactor(double speed) {
  // The three pieces join without a jump, as 10 x 0.022 is 0.22 and 50 x 0.022 is 1.1.
  if (speed < 10.0) {
    return 0.22;
  }
  return speed < 50.0 ? speed * 0.022 : 1.1;
}

void DataProcessorSeverity2::PrepareEvaluation(m7100::DataBufferStatic& source) {
  if (levels_ == nullptr) {
    return;
  }
  const double k = SpeedFactor(source.GetHeader().speed);
  // levelFactor itself stays unchanged, so the scaling does not build up over results. With
  // levelFactor 4 and speed 25, k is 0.55, warning 2.2, and danger and ref100 4.4; a source value
  // of 2.2 then reads 50 per cent.
  levels_->warning = levels_->levelFactor * k;
  levels_->danger = 2.0 * levels_->warning;
  levels_->ref100 = levels_->danger;
  if (onlineCell_ != nullptr) {
    onlineCell_->updateParam(*def_);
  }
  // The value is still computed, with the factor 0.22 for a source speed of 0; the status bit
  // marks it.
  if (header_.speed == 0.0) {
    header_.status |= kStatusNoSpeed;
  }
}

double DataProcessorSeverity2::ComputeValue(m7100::DataBufferStatic& source) {
  return levels_ != nullptr ? Percent(source.GetValue(), *levels_) : m7100::UndefinedValue();
}
