/*
 * Estimates the frequency response from channel A, the input, to channel B, the output. AddBlock
 * windows and transforms a block of each and adds their power spectra and the cross spectrum
 * conj(A) x B to running sums. Compute derives amplitude, phase, complex parts and coherence from
 * the sums without changing them, so it can be called after any block. Init must have succeeded
 * before blocks count. The window settings stay with the caller and must outlive the use of
 * UpdateWindows, which reads them again.
 */
#include "analysis/spectra/FrfCalc.h"

#include <algorithm>
#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/fft/RealFft.h"
#include "analysis/fft/TimeWindow.h"
#include "platform/dsp/VectorLoops.h"
#include "platform/dsp/ipps.h"

namespace {

// The doubles lie as re, im, re, im, so v holds half as many complex lines as elements.
Ipp64fc* Complex(std::vector<double>& v) { return reinterpret_cast<Ipp64fc*>(v.data()); }

bool HasCoefficients(const m7100::WindowSetting* setting) {
  return setting != nullptr && setting->kind != m7100::WindowSetting::kRectangular;
}

}  // namespace

FrfCalc::FrfCalc() = default;
FrfCalc::~FrfCalc() = default;

void FrfCalc::FreeBuffers() {
  for (std::vector<double>* v : {&work_, &coefsA_, &coefsB_, &spectrumA_, &spectrumB_, &complexScratch_, &scratch_,
                                 &gaa_, &gbb_, &gabMagnitude_, &gab_}) {
    std::vector<double>().swap(*v);
  }
  // A block length of 0 makes AddBlock ignore its blocks, and a line count of 0 makes the result
  // methods write nothing; a failed Init leaves the object like this.
  blockLength_ = 0;
  lineCount_ = 0;
  blockCount_ = 0;
}

bool FrfCalc::Init(std::optional<std::uint32_t> targetCount, std::uint32_t blockLength, std::uint32_t lineCount,
                   const m7100::WindowSetting* windowA, const m7100::WindowSetting* windowB, double samplePeriod,
                   int indexOffset) {
  FreeBuffers();
  indexOffset_ = indexOffset;
  samplePeriod_ = samplePeriod;
  windowA_ = windowA;
  windowB_ = windowB;
  if (!targetCount || blockLength < 2) return false;
  settingA_ = windowA ? *windowA : m7100::WindowSetting{};
  settingB_ = windowB ? *windowB : m7100::WindowSetting{};
  blockLength_ = blockLength;
  // A real block of n samples has n / 2 + 1 distinct lines: with 2048 samples, a request for 2000
  // lines is held to 1025.
  lineCount_ = std::min(lineCount, blockLength / 2 + 1);
  const int n = static_cast<int>(blockLength);
  if (!transform_) transform_ = std::make_unique<RealFft>();
  transform_->SetLength(n);
  // Room for n / 2 + 1 complex lines: 1024 samples need 513 pairs, which is 1026 doubles.
  spectrumA_.assign(blockLength + 2, 0.0);
  spectrumB_.assign(blockLength + 2, 0.0);
  if (HasCoefficients(windowA)) {
    coefsA_.resize(blockLength);
    FillWindowCoefs(settingA_, coefsA_.data(), n, samplePeriod, indexOffset);
  }
  if (HasCoefficients(windowB)) {
    coefsB_.resize(blockLength);
    FillWindowCoefs(settingB_, coefsB_.data(), n, samplePeriod, indexOffset);
  }
  if (!coefsA_.empty() || !coefsB_.empty()) work_.resize(blockLength);
  complexScratch_.assign(2 * std::size_t{lineCount_}, 0.0);
  scratch_.assign(lineCount_, 0.0);
  gaa_.assign(lineCount_, 0.0);
  gbb_.assign(lineCount_, 0.0);
  gabMagnitude_.assign(lineCount_, 0.0);
  gab_.assign(2 * std::size_t{lineCount_}, 0.0);
  blockCount_ = 0;
  // A target of 0 acts as 1: each block then starts a new average.
  targetCount_ = *targetCount == 0 ? 1 : *targetCount;
  return true;
}

bool FrfCalc::RebuildIfChanged(const m7100::WindowSetting* watched, m7100::WindowSetting& copy,
                               std::vector<double>& coefs) {
  // Compares the caller's live setting with the copy from which the coefficients were made. Empty
  // coefficients mean that Init found no window to apply, and such a channel stays without one
  // until the next Init.
  if (coefs.empty() || watched == nullptr || *watched == copy) return false;
  copy = *watched;
  FillWindowCoefs(copy, coefs.data(), static_cast<int>(blockLength_), samplePeriod_, indexOffset_);
  return true;
}

void FrfCalc::UpdateWindows() {
  // Both results are stored before they are combined; calling the two inside one || would skip
  // channel B whenever A had changed.
  const bool changedA = RebuildIfChanged(windowA_, settingA_, coefsA_);
  const bool changedB = RebuildIfChanged(windowB_, settingB_, coefsB_);
  // With the count at 0 the next block becomes number 1 and overwrites the sums, so blocks
  // weighted by different windows are not mixed.
  if (changedA || changedB) blockCount_ = 0;
}

void FrfCalc::Transform(const double* block, const std::vector<double>& coefs, std::vector<double>& spectrum) {
  const int n = static_cast<int>(blockLength_);
  if (!coefs.empty()) {
    // The product goes to work_ because the caller's block is const. Both channels share work_, so
    // one must be transformed before the other is windowed.
    ippsMul_64f(block, coefs.data(), work_.data(), n);
    block = work_.data();
  }
  transform_->Transform(block, spectrum.data(), n);
  // The DC line carries the offsets of the sensors, not the response.
  spectrum[0] = 0.0;
  spectrum[1] = 0.0;
}

// Conjugates a in place, so spectrumA_ is no longer the plain spectrum afterwards; AddBlock
// refills it for every block. With a = 1 + i and b = 2i the product conj(a) x b is 2 + 2i, at 45
// degrees: the phase of b (90) less that of a (45).
void FrfCalc::Accumulate(Ipp64fc* a, const Ipp64fc* b, bool first) {
  const int lines = static_cast<int>(lineCount_);
  if (first) {
    ippsPowerSpectr_64fc(b, gbb_.data(), lines);
    ippsPowerSpectr_64fc(a, gaa_.data(), lines);
    ippsConj_64fc_I(a, lines);
    ippsMul_64fc(a, b, Complex(gab_), lines);
  } else {
    ippsPowerSpectr_64fc(b, scratch_.data(), lines);
    ippsAdd_64f_I(scratch_.data(), gbb_.data(), lines);
    ippsPowerSpectr_64fc(a, scratch_.data(), lines);
    ippsAdd_64f_I(scratch_.data(), gaa_.data(), lines);
    ippsConj_64fc_I(a, lines);
    ippsMul_64fc(a, b, Complex(complexScratch_), lines);
    ippsAdd_64fc_I(Complex(complexScratch_), Complex(gab_), lines);
  }
  // Taken from the summed cross spectrum, not summed block by block: contributions of 1 and -1
  // cancel to 0. This cancelling is what lowers the coherence of unrelated signals.
  ippsMagnitude_64fc(Complex(gab_), gabMagnitude_.data(), lines);
}

void FrfCalc::AddBlock(const double* blockA, const double* blockB) {
  if (blockLength_ == 0 || !blockA || !blockB) return;
  // The average starts over instead of sliding: with a target of 4, the fifth block is number 1
  // and replaces the sums.
  if (++blockCount_ > targetCount_) blockCount_ = 1;
  Transform(blockA, coefsA_, spectrumA_);
  Transform(blockB, coefsB_, spectrumB_);
  Accumulate(Complex(spectrumA_), Complex(spectrumB_), blockCount_ == 1);
}

void FrfCalc::AmplitudeSpectrum(const std::vector<double>& g, double* out) const {
  if (!out) return;
  const double n = blockCount_;
  // The sums hold squares, so this is an RMS average over the blocks: squares of 1 and 49 give
  // sqrt(50 / 2) = 5, times scale_. Before the first block the result is 0 instead of 0 / 0.
  for (std::uint32_t i = 0; i < lineCount_; ++i) out[i] = blockCount_ == 0 ? 0.0 : std::sqrt(g[i] / n) * scale_;
}

void FrfCalc::GetInputSpectrum(double* out) const { AmplitudeSpectrum(gaa_, out); }
void FrfCalc::GetOutputSpectrum(double* out) const { AmplitudeSpectrum(gbb_, out); }

// Each result is a whole-array pass that runs its lanes side by side (see VectorLoops.h);
// lines where Gaa, Gbb or |Gab| is 0 divide by 0 there and are set afterwards.
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "tree-vectorize")

namespace {

// coherence = |Gab|^2 / (Gaa Gbb), as (|Gab| / Gaa) / (Gbb / |Gab|) so that no square
// overflows.
PM_VECTOR_CLONES void Coherences(const double* gaa, const double* gbb, const double* g, double* out, int n) {
  // With Gaa = 2, Gbb = 8 and |Gab| = 2 this is (2 / 2) / (8 / 2) = 0.25, the same as 4 / 16.
  for (int i = 0; i < n; ++i) out[i] = (g[i] / gaa[i]) / (gbb[i] / g[i]);
}

PM_VECTOR_CLONES void Quotients(const double* numerators, const double* denominators, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = numerators[i] / denominators[i];
}

PM_VECTOR_CLONES void RootsOfQuotients(const double* numerators, const double* denominators, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = std::sqrt(numerators[i] / denominators[i]);
}

PM_VECTOR_CLONES void ScaledRoots(const double* values, double divisor, double factor, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = std::sqrt(values[i] / divisor) * factor;
}

// The amplitude with the phase of z: amplitude * z / |z|.
PM_VECTOR_CLONES void WithPhaseOf(const double* z, const double* magnitude, const double* amplitude, double* re,
                                  double* im, int n) {
  for (int i = 0; i < n; ++i) {
    // For z = 3 + 4i, so |z| = 5, an amplitude of 10 gives the factor 2 and the result 6 + 8i.
    const double perMagnitude = amplitude[i] / magnitude[i];
    re[i] = z[2 * i] * perMagnitude;
    im[i] = z[2 * i + 1] * perMagnitude;
  }
}

}  // namespace

#pragma GCC pop_options

std::uint32_t FrfCalc::Compute(Result kind, double* re, double* im, double* coherence, double* amplitude,
                               double* phase) const {
  // All five arrays are required; if one is missing, none is written.
  if (!re || !im || !coherence || !amplitude || !phase) return blockCount_;
  const int lines = static_cast<int>(lineCount_);
  // Needed only by the cross result, since the block count cancels in the ratios. The 1 avoids 0 /
  // 0 before the first block.
  const double n = blockCount_ == 0 ? 1.0 : blockCount_;
  const double* gaa = gaa_.data();
  const double* gbb = gbb_.data();
  const double* g = gabMagnitude_.data();
  // With Gaa = 2, Gbb = 8 and |Gab| = 2, H1 is 1, H2 is 4 and Hv is 2, their geometric mean. H1 is
  // the usual choice for noise on the output and H2 for noise on the input; they agree when the
  // coherence is 1.
  switch (kind) {
    case Result::kH1:
      Quotients(g, gaa, amplitude, lines);
      break;
    case Result::kH2:
      Quotients(gbb, g, amplitude, lines);
      break;
    case Result::kHv:
      RootsOfQuotients(gbb, gaa, amplitude, lines);
      break;
    case Result::kCross:
      ScaledRoots(gbb, n, scale_, amplitude, lines);
      break;
  }
  Coherences(gaa, gbb, g, coherence, lines);
  WithPhaseOf(gab_.data(), g, amplitude, re, im, lines);
  PhasesDegrees(gab_.data(), phase, lines);
  for (int i = 0; i < lines; ++i) {
    if (gaa[i] != 0.0 && gbb[i] != 0.0 && g[i] != 0.0) continue;
    // No response on this line; the phase-assigned spectrum keeps its amplitude at phase 0.
    coherence[i] = 0.0;
    phase[i] = 0.0;
    if (kind != Result::kCross) amplitude[i] = 0.0;
    re[i] = amplitude[i];
    im[i] = 0.0;
  }
  return blockCount_;
}

std::uint32_t FrfCalc::ComputeH1(double* re, double* im, double* coherence, double* amplitude, double* phase) const {
  return Compute(Result::kH1, re, im, coherence, amplitude, phase);
}

std::uint32_t FrfCalc::ComputeH2(double* re, double* im, double* coherence, double* amplitude, double* phase) const {
  return Compute(Result::kH2, re, im, coherence, amplitude, phase);
}

std::uint32_t FrfCalc::ComputeHv(double* re, double* im, double* coherence, double* amplitude, double* phase) const {
  return Compute(Result::kHv, re, im, coherence, amplitude, phase);
}

// The amplitude is that of channel B, times scale_, with its phase relative to A; the other three
// give ratios of B to A, which leave scale_ out.
std::uint32_t FrfCalc::ComputeCross(double* re, double* im, double* coherence, double* amplitude, double* phase) const {
  return Compute(Result::kCross, re, im, coherence, amplitude, phase);
}
