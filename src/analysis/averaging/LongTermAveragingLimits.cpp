/*
 * Expresses a coefficient and a warning limit as percentages of the same reference value; the
 * settings are read through the kept pointer at each call, so later changes to them show.
 */
#include "analysis/averaging/LongTermAveragingLimits.h"

#include <cmath>

#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"

namespace SignalAnalysis {

namespace {

double Percent(double x, double hundred) {
  // A zero reference gives infinity or NaN here, which the finite test turns into the no-value
  // marker; 3 of 12 gives 25.
  const double percent = x * 100.0 / hundred;
  return std::isfinite(percent) ? percent : m7100::UndefinedValue();
}

}  // namespace

LongTermAveragingLimits::LongTermAveragingLimits(const SeveritySettings* source, double coefficient)
    : source_(source), coefficient_(coefficient) {}

double LongTermAveragingLimits::GetValuePercent() const {
  if (!source_) return coefficient_;
  return Percent(coefficient_, source_->ref100);
}

double LongTermAveragingLimits::GetLimitPercent() const {
  if (!source_) return 0.0;
  return Percent(source_->warning, source_->ref100);
}

}  // namespace SignalAnalysis
