/*
 * Computes the cepstrum of a running average, block by block. Init sizes the buffers and prepares
 * window and transform; each Compute then leaves a complete complex result, which GetMagnitude
 * reads. A block length of 0 is the idle state, in which Compute and GetMagnitude do nothing. Both
 * transforms share the same work and result buffers.
 */
#include "analysis/spectra/CepstrumCalc.h"

#include <algorithm>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/fft/PowerOfTwo.h"
#include "analysis/fft/TimeWindow.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/measdef/WindowSetting.h"
#include "platform/dsp/ipps.h"

void CepstrumCalc::ResetTransform() {
  if (length_ == 0) return;
  length_ = 0;
  transform_.Release();
  // Swapping with an empty vector gives the memory back, which clear would not.
  for (std::vector<double>* v : {&workRe_, &workIm_, &resultRe_, &resultIm_, &window_}) std::vector<double>().swap(*v);
}

void CepstrumCalc::Reset() {
  ResetTransform();
  averager_.Init(0, 1, BlockAverager::kLinear, false);
}

void CepstrumCalc::Init(std::optional<int> lineCount, const m7100::WindowSetting* window, double samplePeriod,
                        int indexOffset, double scale, std::uint32_t averageCount) {
  Reset();
  samplePeriod_ = samplePeriod;
  indexOffset_ = indexOffset;
  scale_ = scale;
  int range = 0;
  int size = 0;
  if (!lineCount || *lineCount <= 0 || !RoundUpFmax(*lineCount, range, size)) return;
  length_ = static_cast<std::uint32_t>(size);
  transform_.Init(FloorLog2(size));
  for (std::vector<double>* v : {&workRe_, &workIm_, &resultRe_, &resultIm_}) v->assign(length_, 0.0);
  if (window && window->kind != m7100::WindowSetting::kRectangular) {
    window_.resize(length_);
    FillWindowCoefs(*window, window_.data(), size, samplePeriod, indexOffset);
    // The scale is folded into the coefficients, so Compute must not apply it again when there is
    // a window.
    ippsMulC_64f_I(scale, window_.data(), size);
  }
  averager_.Init(length_, averageCount, BlockAverager::kLinear, false);
}

void CepstrumCalc::Compute(const double* block) {
  if (length_ == 0 || !block) return;
  const int n = static_cast<int>(length_);
  if (window_.size() == length_) {
    ippsMul_64f(block, window_.data(), workRe_.data(), n);
  } else if (scale_ == 1.0) {
    ippsCopy_64f(block, workRe_.data(), n);
  } else {
    ippsMulC_64f(block, scale_, workRe_.data(), n);
  }
  // The zeros that Init puts in workIm_ are the imaginary input of both transforms.
  transform_.Forward(workRe_.data(), workIm_.data(), resultRe_.data(), resultIm_.data());
  ippsMagnitude_64f(resultRe_.data(), resultIm_.data(), workRe_.data(), n);
  averager_.AddRms(workRe_.data());
  // Without the floor, a line of magnitude 0 would become minus infinity, and the inverse
  // transform would spread it over the whole result.
  Log10WithFloor(workRe_.data(), n);
  transform_.Inverse(workRe_.data(), workIm_.data(), resultRe_.data(), resultIm_.data());
  // The zero-quefrency term is the mean log level; it would dwarf every periodicity.
  resultRe_[0] = resultRe_[1];
  resultIm_[0] = resultIm_[1];
}

// Elements of out beyond the block length are left untouched.
void CepstrumCalc::GetMagnitude(double* out, int n) const {
  const int count = std::min(n, static_cast<int>(length_));
  if (!out || count <= 0) return;
  ippsMagnitude_64f(resultRe_.data(), resultIm_.data(), out, count);
}
