#include "analysis/spectra/FrfCalc.h"

#include <algorithm>
#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/fft/RealFft.h"
#include "analysis/fft/TimeWindow.h"
#include "platform/dsp/ipps.h"

namespace {

Ipp64fc* Complex(std::vector<double>& v) { return reinterpret_cast<Ipp64fc*>(v.data()); }
const Ipp64fc* Complex(const std::vector<double>& v) { return reinterpret_cast<const Ipp64fc*>(v.data()); }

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
  lineCount_ = std::min(lineCount, blockLength / 2 + 1);
  const int n = static_cast<int>(blockLength);
  if (!transform_) transform_ = std::make_unique<RealFft>();
  transform_->SetLength(n);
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
  targetCount_ = *targetCount == 0 ? 1 : *targetCount;
  return true;
}

bool FrfCalc::RebuildIfChanged(const m7100::WindowSetting* watched, m7100::WindowSetting& copy,
                               std::vector<double>& coefs) {
  if (coefs.empty() || watched == nullptr || *watched == copy) return false;
  copy = *watched;
  FillWindowCoefs(copy, coefs.data(), static_cast<int>(blockLength_), samplePeriod_, indexOffset_);
  return true;
}

void FrfCalc::UpdateWindows() {
  const bool changedA = RebuildIfChanged(windowA_, settingA_, coefsA_);
  const bool changedB = RebuildIfChanged(windowB_, settingB_, coefsB_);
  if (changedA || changedB) blockCount_ = 0;
}

void FrfCalc::Transform(const double* block, const std::vector<double>& coefs, std::vector<double>& spectrum) {
  const int n = static_cast<int>(blockLength_);
  if (!coefs.empty()) {
    ippsMul_64f(block, coefs.data(), work_.data(), n);
    block = work_.data();
  }
  transform_->Transform(block, spectrum.data(), n);
  // The DC line carries the offsets of the sensors, not the response.
  spectrum[0] = 0.0;
  spectrum[1] = 0.0;
}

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
  ippsMagnitude_64fc(Complex(gab_), gabMagnitude_.data(), lines);
}

void FrfCalc::AddBlock(const double* blockA, const double* blockB) {
  if (blockLength_ == 0 || !blockA || !blockB) return;
  if (++blockCount_ > targetCount_) blockCount_ = 1;
  Transform(blockA, coefsA_, spectrumA_);
  Transform(blockB, coefsB_, spectrumB_);
  Accumulate(Complex(spectrumA_), Complex(spectrumB_), blockCount_ == 1);
}

void FrfCalc::AmplitudeSpectrum(const std::vector<double>& g, double* out) const {
  if (!out) return;
  const double n = blockCount_;
  for (std::uint32_t i = 0; i < lineCount_; ++i) out[i] = blockCount_ == 0 ? 0.0 : std::sqrt(g[i] / n) * scale_;
}

void FrfCalc::GetInputSpectrum(double* out) const { AmplitudeSpectrum(gaa_, out); }
void FrfCalc::GetOutputSpectrum(double* out) const { AmplitudeSpectrum(gbb_, out); }

std::uint32_t FrfCalc::Compute(Result kind, double* re, double* im, double* coherence, double* amplitude,
                               double* phase) const {
  if (!re || !im || !coherence || !amplitude || !phase) return blockCount_;
  const double n = blockCount_ == 0 ? 1.0 : blockCount_;
  const Ipp64fc* gab = Complex(gab_);
  PhasesDegrees(gab_.data(), phase, static_cast<int>(lineCount_));
  for (std::uint32_t i = 0; i < lineCount_; ++i) {
    const double gaa = gaa_[i];
    const double gbb = gbb_[i];
    const double g = gabMagnitude_[i];
    if (gaa == 0.0 || gbb == 0.0 || g == 0.0) {
      coherence[i] = 0.0;
      phase[i] = 0.0;
      amplitude[i] = kind == Result::kCross ? std::sqrt(gbb / n) * scale_ : 0.0;
      re[i] = amplitude[i];
      im[i] = 0.0;
      continue;
    }
    coherence[i] = (g / gaa) / (gbb / g);
    double value = 0.0;
    switch (kind) {
      case Result::kH1:
        value = g / gaa;
        break;
      case Result::kH2:
        value = gbb / g;
        break;
      case Result::kHv:
        value = std::sqrt(gbb / gaa);
        break;
      case Result::kCross:
        value = std::sqrt(gbb / n) * scale_;
        break;
    }
    amplitude[i] = value;
    // cos and sin of the cross spectrum's phase are its parts over its magnitude.
    const double perMagnitude = value / g;
    re[i] = gab[i].re * perMagnitude;
    im[i] = gab[i].im * perMagnitude;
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

std::uint32_t FrfCalc::ComputeCross(double* re, double* im, double* coherence, double* amplitude, double* phase) const {
  return Compute(Result::kCross, re, im, coherence, amplitude, phase);
}
