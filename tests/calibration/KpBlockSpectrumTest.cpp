// The spectrum shown beside a calibration block: line count and spacing over the block
// lengths a configuration may give, RMS line values of tones across the band up to its top
// edge, the mean at line 0, the energy of a tone between two lines, and blocks too short.

#include "calibration/KpBlockSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<double> Tone(int n, double rate, double frequency, double rms, double mean = 0.0) {
  std::vector<double> block(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) block[static_cast<std::size_t>(i)] = mean + rms * std::sqrt(2.0) * std::sin(2 * M_PI * frequency * i / rate);
  return block;
}

// Tones on a line: that line holds the tone's RMS value; tones near the band's top edge
// included, for power-of-two lengths (the FFT) and others (the DFT).
TEST(KpBlockSpectrumTest, ATonesLineHoldsItsRms) {
  const struct {
    int n;
    double rate;
    double frequency;
    double rms;
  } cases[] = {
      {32768, 32768.0, 50.0, 9.81},      {32768, 32768.0, 12799.0, 0.5},  {32768, 32768.0, 1.0, 100.0},
      {4096, 65536.0, 25584.0, 1163.26}, {10000, 10000.0, 3905.0, 2.0},   {1000, 2560.0, 995.84, 1e-3},
  };
  KpBlockSpectrum spectrum;
  for (const auto& c : cases) {
    std::vector<double> lines;
    ASSERT_TRUE(spectrum.Compute(Tone(c.n, c.rate, c.frequency, c.rms), lines)) << c.n;
    ASSERT_EQ(static_cast<int>(lines.size()), static_cast<int>(c.n / 2.56)) << c.n;
    const double df = c.rate / c.n;
    const auto line = static_cast<std::size_t>(std::lround(c.frequency / df));
    ASSERT_LT(line, lines.size()) << c.frequency;
    EXPECT_NEAR(lines[line], c.rms, 1e-4 * c.rms) << c.n << " " << c.frequency;
    // The Hanning window spreads a line over its two neighbours only (nearly: the window is
    // the symmetric one).
    const auto peak = std::max_element(lines.begin(), lines.end()) - lines.begin();
    EXPECT_EQ(static_cast<std::size_t>(peak), line) << c.frequency;
    if (line + 3 < lines.size()) {
      EXPECT_LT(lines[line + 3], 1e-4 * c.rms) << c.frequency;
    }
  }
}

// The mean of the block is line 0; a tone between two lines keeps its energy: the lines
// around it, summed in squares and divided by the window's noise bandwidth (1.5 lines),
// give the tone's RMS value.
TEST(KpBlockSpectrumTest, MeanAndToneBetweenLines) {
  KpBlockSpectrum spectrum;
  std::vector<double> lines;
  ASSERT_TRUE(spectrum.Compute(Tone(32768, 32768.0, 159.2, 9.81, 2.5), lines));
  EXPECT_NEAR(lines[0], 2.5, 1e-6);
  double energy = 0.0;
  for (std::size_t k = 150; k <= 170; ++k) energy += lines[k] * lines[k];
  EXPECT_NEAR(std::sqrt(energy / 1.5), 9.81, 0.01);
  // The highest line is below the tone's RMS by at most the window's scalloping (1.42 dB).
  EXPECT_GT(lines[159], 9.81 * std::pow(10.0, -1.43 / 20.0));
  EXPECT_LT(lines[159], 9.81);
}

TEST(KpBlockSpectrumTest, BlocksTooShortGiveNoLines) {
  KpBlockSpectrum spectrum;
  std::vector<double> lines{1.0};
  for (std::size_t n : {0u, 1u, 2u}) {
    EXPECT_FALSE(spectrum.Compute(std::vector<double>(n, 1.0), lines)) << n;
    EXPECT_TRUE(lines.empty()) << n;
  }
  // A length changed between blocks takes a window of the new length.
  ASSERT_TRUE(spectrum.Compute(Tone(1024, 1024.0, 100.0, 1.0), lines));
  ASSERT_TRUE(spectrum.Compute(Tone(2048, 1024.0, 100.0, 3.0), lines));
  EXPECT_EQ(lines.size(), 800u);
  EXPECT_NEAR(lines[200], 3.0, 1e-3);
}

}  // namespace
