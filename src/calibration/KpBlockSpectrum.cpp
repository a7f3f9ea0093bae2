#include "calibration/KpBlockSpectrum.h"

#include <cmath>
#include <numeric>

int KpBlockSpectrum::LineCount(std::size_t samples) { return static_cast<int>(static_cast<double>(samples) / 2.56); }

bool KpBlockSpectrum::Compute(const std::vector<double>& block, std::vector<double>& lines) {
  lines.clear();
  const int n = static_cast<int>(block.size());
  const int count = LineCount(block.size());
  if (n < 3 || count < 1) return false;
  if (window_.GetCount() != static_cast<std::uint32_t>(n)) {
    if (!window_.InitHanning(n)) return false;
    const double* coefs = window_.GetCoefs();
    gain_ = std::accumulate(coefs, coefs + n, 0.0) / n;
  }
  windowed_.resize(block.size());
  window_.Apply(block.data(), windowed_.data(), n);
  packed_.resize(block.size() + 2);
  if (!fft_.Transform(windowed_.data(), packed_.data(), n)) return false;
  // The transform is divided by n: a sine of amplitude A gives |c| = A / 2 times the
  // window's mean, so its RMS is |c| * sqrt 2 / mean.
  lines.resize(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double magnitude = std::hypot(packed_[2 * static_cast<std::size_t>(k)], packed_[2 * static_cast<std::size_t>(k) + 1]);
    lines[static_cast<std::size_t>(k)] = (k == 0 ? magnitude : magnitude * std::sqrt(2.0)) / gain_;
  }
  return true;
}
