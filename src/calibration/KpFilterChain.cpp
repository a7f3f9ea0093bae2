/*
 * Builds and applies the optional filter stages and the fade-in that precedes them. Prepare
 * compares the new settings with those of its last call, drops the stages they affect and creates
 * the ones now missing; Apply then runs whatever exists. An absent stage is a null pointer.
 */
#include "calibration/KpFilterChain.h"

#include <cmath>
#include <numbers>

#include "analysis/fft/IppFirState.h"
#include "analysis/filters/IirFilter.h"
#include "analysis/filters/RateBiquad.h"
#include "analysis/pulses/PeakEnvelope.h"
#include "calibration/KpFirTaps.h"

void FadeInWindow::Reset(std::int32_t n) {
  k_ = 0;
  n_ = n;
  m_ = 2 * static_cast<std::int64_t>(n);
}

// k_ carries on across blocks, so the fade may span several, and once it reaches n_ samples pass
// unchanged. For n = 4 the divisor is 7: the first factor is 0 and the fourth 0.5 * (1 - cos(6 *
// pi / 7)), about 0.95. With n = 0 the loop never runs.
void FadeInWindow::Apply(double* samples, int count) {
  for (int i = 0; k_ < n_ && i < count; ++i, ++k_)
    samples[i] *= 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * k_ / static_cast<double>(m_ - 1)));
}

// Defined here, where the stage classes are complete: unique_ptr needs that to delete them, and
// the header only declares them.
KpFilterChain::KpFilterChain() = default;
KpFilterChain::~KpFilterChain() = default;

void KpFilterChain::Prepare(const KpFilters& filters, int integrationOrder, int rate, double constant1,
                            double constant2) {
  // A new rate discards every stage, since their state belongs to samples taken at the old one.
  if (rate != rate_) {
    dc_.reset();
    fir_.reset();
    highPass_.reset();
    lowPass_.reset();
    envelope_.reset();
  } else {
    if (filters.useDcCanceler != settings_.useDcCanceler) dc_.reset();
    if (filters.useFir != settings_.useFir) fir_.reset();
    if (filters.hp != settings_.hp || integrationOrder != order_ || constant1 != constant1_ || constant2 != constant2_)
      highPass_.reset();
    if (filters.lp != settings_.lp) lowPass_.reset();
    if (filters.useEnvelope != settings_.useEnvelope) envelope_.reset();
  }
  if (filters.useDcCanceler && !dc_) {
    dc_ = std::make_unique<RateBiquad>();
    dc_->InitForRate(rate);
  }
  if (filters.useFir && !fir_) {
    fir_ = std::make_unique<IppFirState>();
    fir_->InitFirState(KpFirTaps.data(), kKpFirTapCount);
  }
  // Integration needs a high-pass to hang on, so a positive order without a corner gets 1 Hz. An
  // order of 0 or below with hp 0 builds no stage.
  const double corner = filters.hp > 0.0 ? filters.hp : (integrationOrder > 0 ? 1.0 : 0.0);
  if (corner > 0.0 && !highPass_) {
    const int integration = integrationOrder == 1 || integrationOrder == 2 ? integrationOrder : 0;
    highPass_ = std::make_unique<IirFilter>();
    highPass_->InitHighPass(rate, static_cast<float>(corner), integration, constant1, constant2);
  }
  corner_ = highPass_ ? corner : 0.0;
  if (filters.lp > 0.0 && !lowPass_) {
    lowPass_ = std::make_unique<IirFilter>();
    lowPass_->InitLowPass(rate, static_cast<float>(filters.lp));
  }
  if (filters.useEnvelope && !envelope_) {
    envelope_ = std::make_unique<PeakEnvelope>();
    envelope_->Init(rate);
  }
  // Stored last, as the comparisons above need the values of the previous call.
  settings_ = filters;
  order_ = integrationOrder;
  rate_ = rate;
  constant1_ = constant1;
  constant2_ = constant2;
}

void KpFilterChain::Apply(double* samples, int count) {
  if (count <= 0) return;
  if (dc_) dc_->FilterRange(samples, samples + count);
  if (fir_) fir_->FirFilterInPlace(samples, count);
  if (highPass_) highPass_->FilterInPlace(samples, count);
  if (lowPass_) lowPass_->FilterInPlace(samples, count);
  if (envelope_) envelope_->ProcessInPlace(samples, count);
}
