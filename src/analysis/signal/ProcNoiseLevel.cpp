/*
 * Takes a quantile of the band from the signal, relates it to the signal's maximum in decibels and
 * fills the caller's list. Exceptions from the signal end here as level 0.
 */
#include "analysis/signal/ProcNoiseLevel.h"

#include <cmath>
#include <exception>

#include "analysis/signal/Signal.h"
#include "core/values/ValueFunctions.h"

namespace SignalAnalysis {

void ProcNoiseLevel::Run() {
  if (levels_) levels_->clear();
  if (!signal_) {
    level_ = 0.0;
    return;
  }
  try {
    level_ = signal_->QuantileInRange(3, 4, bandLow_, bandHigh_);
    // A level of 0.01 under a maximum of 1 gives -40 dB.
    const double decibels = 20.0 * std::log10(level_ / signal_->MaxValue());
    if (!levels_) return;
    // A level of 0 gives minus infinity here; the stored level still keeps the linear quantile.
    if (!std::isfinite(decibels)) {
      const double none = m7100::UndefinedValue();
      levels_->insert(levels_->end(), {{none, 0}, {none, 1}, {none, 2}});
      return;
    }
    levels_->insert(levels_->end(), {{decibels, 0}, {decibels + offset1_, 1}, {decibels + offset2_, 2}});
  } catch (const std::exception&) {
    level_ = 0.0;
  }
}

}  // namespace SignalAnalysis
