#include "analysis/filters/OctaveBank.h"

#include <algorithm>
#include <cmath>

#include "analysis/fft/IppIirState.h"
#include "analysis/filters/FilterTables.h"
#include "analysis/filters/OctaveBands.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr int kMaxOctaves = 20;

// Long enough for the narrowest band's impulse response to have died away entirely.
constexpr int kRingingSpan = 8192;
// The share of a band filter's impulse-response energy that may still be to come when levels start to count.
// A tone switched on differs from its steady output by about as much as that ringing: here about a hundredth
// of its amplitude, a tenth of a decibel at most.
constexpr double kRingingEnergy = 1e-4;

// How long a band-pass table rings after an impulse, in samples at its own rate.
int RingingLength(const double* taps) {
  std::vector<double> response(kRingingSpan, 0.0);
  response[0] = 1.0;
  IppIirState filter;
  filter.InitBiquad(taps, kOctaveBandTapCount / 6);
  filter.FilterInPlace(response.data(), kRingingSpan);
  double total = 0.0;
  for (double h : response) total += h * h;
  double rest = 0.0;
  int length = kRingingSpan;
  while (length > 0 && rest + response[length - 1] * response[length - 1] < kRingingEnergy * total) {
    --length;
    rest += response[length] * response[length];
  }
  return length;
}

}  // namespace

void OctaveBank::Free() {
  settlingFrames_ = 0;
  framesToSettle_ = 0;
  settled_ = false;
  frame_.clear();
  decimationFilters_.clear();
  octaveFilters_.clear();
  decimated_.clear();
  lowPassed_.clear();
  levels_.clear();
}

bool OctaveBank::Init(const double* input, int blockLength, const OctaveBandParams& params) {
  Free();
  input_ = input;
  blockLength_ = blockLength;
  params_ = params;
  fillPosition_ = 0;
  bandCount_ = params.bandsPerOctave * (params.octaves + 1);
  const int start = OctaveBandTableStart(params.bandsPerOctave);
  if (start < 0 || params.octaves < 0 || params.octaves > kMaxOctaves || blockLength <= 0) {
    bandCount_ = 0;
    return false;
  }
  const int span = 1 << params.octaves;
  frameLength_ = std::max(span, blockLength);
  if (frameLength_ % blockLength != 0 || frameLength_ % span != 0) {
    bandCount_ = 0;
    return false;
  }
  frame_.assign(static_cast<std::size_t>(frameLength_), 0.0);
  for (int s = 0; s < params.octaves; ++s) {
    decimationFilters_.push_back(std::make_unique<IppFirState>());
    decimationFilters_.back()->InitFirState(kDecimateBy2Taps, kDecimateBy2TapCount);
  }
  std::vector<const double*> positions;
  for (int k = 0; k < params.bandsPerOctave; ++k) positions.push_back(kOctaveBandTaps[start + k]);
  octaveFilters_.resize(static_cast<std::size_t>(params.octaves) + 1);
  for (BandFilterSet& filters : octaveFilters_)
    filters.Init(positions.data(), params.bandsPerOctave, kOctaveBandTapCount / 6);
  decimated_.assign(static_cast<std::size_t>(frameLength_), 0.0);
  lowPassed_.assign(static_cast<std::size_t>(frameLength_), 0.0);
  levels_.assign(static_cast<std::size_t>(bandCount_), 0.0);
  settlingFrames_ = static_cast<int>((SettlingSamples(params_) + frameLength_ - 1) / frameLength_);
  RestartSettling();
  return true;
}

long long OctaveBank::SettlingSamples(const OctaveBandParams& params) {
  const int start = OctaveBandTableStart(params.bandsPerOctave);
  if (start < 0 || params.octaves < 0 || params.octaves > kMaxOctaves) return 0;
  // The bands of one octave share one design scaled in frequency: the lowest rings longest.
  const int ringing = RingingLength(kOctaveBandTaps[start]);
  const long long span = 1LL << params.octaves;
  // Stage s runs at the input rate / 2^s and has filled its delay line after as many of its samples as it has
  // taps; the lowest octave's band filters run at the input rate / 2^octaves.
  return kDecimateBy2TapCount * (span - 1) + ringing * span;
}

void OctaveBank::RestartSettling() {
  framesToSettle_ = settlingFrames_ + (fillPosition_ != 0 ? 1 : 0);
  settled_ = false;
}

int OctaveBank::GetState() const {
  return (fillPosition_ != 0 ? kFrameFilling : 0) | (settled_ ? 0 : kSettling);
}

bool OctaveBank::IsSameSetup(const double* input, int blockLength, const OctaveBandParams& params) const {
  return input == input_ && blockLength == blockLength_ && params == params_;
}

void OctaveBank::Process() {
  if (frame_.empty() || !input_) return;
  ippsCopy_64f(input_, frame_.data() + fillPosition_, blockLength_);
  fillPosition_ += blockLength_;
  if (fillPosition_ < frameLength_) return;
  EvaluateFrame();
  fillPosition_ = 0;
  settled_ = framesToSettle_ == 0;
  if (!settled_) --framesToSettle_;
}

void OctaveBank::FilterBand(int band, const double* block, int length) {
  if (band < 0 || band >= bandCount_ || !block || length <= 0) return;
  const int n = params_.bandsPerOctave;
  const double sum = octaveFilters_[band / n].SumSquares(band % n, block, length);
  levels_[band] = std::sqrt(sum / length);
}

void OctaveBank::EvaluateOctave(int octave, const double* data, int length) {
  const int n = params_.bandsPerOctave;
  double* levels = levels_.data() + static_cast<std::size_t>(octave) * n;
  octaveFilters_[octave].SumSquares(data, length, levels);
  for (int k = 0; k < n; ++k) levels[k] = std::sqrt(levels[k] / length);
}

void OctaveBank::EvaluateFrame() {
  if (frame_.empty()) return;
  int octave = params_.octaves;
  const double* data = frame_.data();
  int length = frameLength_;
  EvaluateOctave(octave, data, length);
  for (int s = 0; s < params_.octaves; ++s) {
    decimationFilters_[s]->Filter(data, lowPassed_.data(), length);
    int phase = 0;
    ippsSampleDown_64f(lowPassed_.data(), length, decimated_.data(), &length, 2, &phase);
    data = decimated_.data();
    EvaluateOctave(--octave, data, length);
  }
}

void OctaveBank::CopyLevels(double* destination, int count) const {
  if (!destination || count != bandCount_ || levels_.empty()) return;
  std::copy(levels_.begin(), levels_.end(), destination);
}

int OctaveBank::GetDecimatedLength() const {
  int length = frameLength_;
  for (int s = 0; s < params_.octaves; ++s) length /= 2;
  return length;
}

float OctaveBank::GetRateFactor() const {
  int x = 1;
  long long r = params_.sampleRate;
  if (r <= 0) return 1.0f;
  while (r < 65536 && x < 10) {
    r *= 2;
    x *= 2;
  }
  return static_cast<float>(std::min(x, 10));
}
