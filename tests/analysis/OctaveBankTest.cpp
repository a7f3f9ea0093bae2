// Fractional-octave levels, band centres, weightings and the overall level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FilterTestHelpers.h"
#include "analysis/filters/FirChain.h"
#include "analysis/filters/OctaveBands.h"
#include "analysis/filters/OctaveBank.h"

using pm::test::Db;

namespace {

std::vector<double> Centres(int rate, int n, int count) {
  std::vector<double> centres(static_cast<std::size_t>(count));
  EXPECT_TRUE(FillOctaveBandCentres(rate, n, centres.data(), count));
  return centres;
}

}  // namespace

TEST(OctaveBands, CentresInBankOrder) {
  EXPECT_EQ(Centres(32768, 1, 3), (std::vector<double>{2000, 4000, 8000}));
  EXPECT_EQ(Centres(65536, 1, 2), (std::vector<double>{8000, 16000}));
  EXPECT_EQ(Centres(196608, 1, 1), (std::vector<double>{16000}));
  const std::vector<double> third = Centres(65536, 3, 6);
  EXPECT_EQ(std::vector<double>(third.end() - 3, third.end()), (std::vector<double>{12699.2, 16000, 20158.7}));
  EXPECT_EQ(third[0], 12699.2 / 2);
  const std::vector<double> twelfth = Centres(65536, 12, 12);
  EXPECT_EQ(twelfth.front(), 11645.2);
  EXPECT_EQ(twelfth.back(), 21983.3);
  EXPECT_EQ(Centres(65536, 24, 24).back(), 22303.0);

  double untouched[5] = {7, 7, 7, 7, 7};
  EXPECT_FALSE(FillOctaveBandCentres(65536, 5, untouched, 5));  // 5 bands per octave
  EXPECT_FALSE(FillOctaveBandCentres(65536, 3, untouched, 4));  // no whole number of octaves
  EXPECT_EQ(untouched[0], 7);
}

TEST(OctaveBands, WeightingsAtTheirReferencePoints) {
  struct Case {
    int type;
    double f;
    double db;
  };
  for (const Case& c : {Case{1, 125, -16.1}, Case{1, 1000, 0.0}, Case{1, 8000, -1.1}, Case{3, 8000, -3.0},
                        Case{3, 1000, 0.0}, Case{2, 1000, 0.0}, Case{0, 125, 0.0}, Case{5, 125, 0.0}})
    EXPECT_NEAR(Db(WeightingGain(c.type, c.f)), c.db, 0.1) << c.type << " at " << c.f;

  const std::vector<double> centres = Centres(65536, 3, 30);
  std::vector<double> gains(30);
  ASSERT_TRUE(FillBandWeighting(1, 65536, 3, gains.data(), 30));
  const auto at125 = std::find(centres.begin(), centres.end(), 125.0) - centres.begin();
  ASSERT_LT(at125, 30);
  EXPECT_NEAR(Db(gains[at125]), -16.1, 0.1);
  ASSERT_TRUE(FillBandWeighting(5, 65536, 3, gains.data(), 30));
  EXPECT_EQ(std::count(gains.begin(), gains.end(), 1.0), 30);
}

TEST(OctaveBands, SumOfSquares) {
  const double levels[] = {3, 4};
  const double weights[] = {2, 0};
  double plain = 0, weighted = 1;
  SumSquaresWeighted(levels, nullptr, 2, plain, weighted);
  EXPECT_EQ(plain, 5.0);
  EXPECT_EQ(weighted, 0.0);
  SumSquaresWeighted(levels, weights, 2, plain, weighted);
  EXPECT_EQ(weighted, 6.0);
}

TEST(OctaveBank, ASineAtABandCentreReadsItsRms) {
  const int block = 4096;
  OctaveBank bank;
  std::vector<double> input(block);
  ASSERT_TRUE(bank.Init(input.data(), block, {6, 3, 65536}));
  ASSERT_EQ(bank.GetBandCount(), 21);
  const std::vector<double> centres = Centres(65536, 3, 21);
  for (double f : {16000.0, 1000.0, 315.0, 2519.8}) {
    const auto band = std::min_element(centres.begin(), centres.end(),
                                       [f](double a, double b) { return std::abs(a - f) < std::abs(b - f); }) -
                      centres.begin();
    ASSERT_TRUE(bank.Init(input.data(), block, {6, 3, 65536}));
    pm::test::SineSource sine{2.0, centres[band], 65536.0};
    for (int frame = 0; frame < 6; ++frame) {
      sine.Fill(input.data(), block);
      bank.Process();
      EXPECT_EQ(bank.GetFillPosition(), 0);
    }
    std::vector<double> levels(21);
    bank.CopyLevels(levels.data(), 21);
    EXPECT_NEAR(Db(levels[band] / (2.0 / std::sqrt(2.0))), 0.0, 0.2) << centres[band];
    if (band > 0) {
      EXPECT_LT(levels[band - 1], levels[band] / 10) << centres[band];
    }
    if (band < 20) {
      EXPECT_LT(levels[band + 1], levels[band] / 10) << centres[band];
    }
  }
}

TEST(OctaveBank, FramesBlocksAndRates) {
  std::vector<double> input(1024, 1.0);
  OctaveBank bank;
  // Frame 2^10 = 1024 from blocks of 256: levels after every fourth block.
  ASSERT_TRUE(bank.Init(input.data(), 256, {10, 1, 32768}));
  EXPECT_EQ(bank.GetDecimatedLength(), 1);
  EXPECT_EQ(bank.GetRateFactor(), 2.0f);
  for (int i = 1; i <= 4; ++i) {
    bank.Process();
    EXPECT_EQ(bank.GetFillPosition(), i == 4 ? 0 : 256 * i);
  }
  // No stage: the top octave only, one frame per block; a block longer than 2^octaves is the frame.
  ASSERT_TRUE(bank.Init(input.data(), 1024, {0, 3, 65536}));
  EXPECT_EQ(bank.GetBandCount(), 3);
  bank.Process();
  EXPECT_EQ(bank.GetFillPosition(), 0);
  ASSERT_TRUE(bank.Init(input.data(), 1024, {4, 1, 65536}));
  EXPECT_EQ(bank.GetDecimatedLength(), 64);
  EXPECT_TRUE(bank.IsSameSetup(input.data(), 1024, {4, 1, 65536}));
  EXPECT_FALSE(bank.IsSameSetup(input.data(), 1024, {4, 3, 65536}));

  for (auto [rate, factor] : {std::pair{196608, 1.0f}, std::pair{65536, 1.0f}, std::pair{16384, 4.0f},
                              std::pair{8192, 8.0f}, std::pair{4096, 10.0f}, std::pair{0, 1.0f}}) {
    ASSERT_TRUE(bank.Init(input.data(), 1024, {2, 1, rate}));
    EXPECT_EQ(bank.GetRateFactor(), factor) << rate;
  }

  double untouched[4] = {7, 7, 7, 7};
  bank.CopyLevels(untouched, 4);  // the bank has 3 bands
  EXPECT_EQ(untouched[0], 7);

  EXPECT_FALSE(bank.Init(input.data(), 1024, {4, 5, 65536}));  // 5 bands per octave
  EXPECT_EQ(bank.GetBandCount(), 0);
  EXPECT_FALSE(bank.Init(input.data(), 768, {10, 3, 65536}));  // 768 does not divide a frame of 1024
  EXPECT_FALSE(bank.Init(input.data(), 1000, {4, 3, 65536}));  // a frame of 1000 halves to odd lengths
  bank.Process();  // an empty bank does nothing
}

// The state word is 0 only right after a frame that began once the filters had settled; input that becomes steady
// only now starts the settling again, the frame being filled (it holds earlier input) not counting either.
TEST(OctaveBank, TheStateWordWaitsForTheFiltersToSettle) {
  std::vector<double> input(256, 1.0);
  OctaveBank bank;
  ASSERT_TRUE(bank.Init(input.data(), 256, {10, 3, 65536}));  // four blocks to a frame
  const int settling = bank.GetSettlingFrames();
  ASSERT_GT(settling, 0);
  // Blocks until the state word is 0; checks that it tells a filling frame meanwhile.
  auto blocksUntilLevels = [&bank] {
    for (int block = 1; block <= 100000; ++block) {
      bank.Process();
      if (bank.GetState() == 0) return block;
      EXPECT_EQ((bank.GetState() & OctaveBank::kFrameFilling) != 0, bank.GetFillPosition() != 0) << block;
    }
    return -1;
  };
  EXPECT_EQ(bank.GetState(), OctaveBank::kSettling);  // nothing evaluated yet
  EXPECT_EQ(blocksUntilLevels(), 4 * (settling + 1));
  for (int block = 1; block <= 4; ++block) bank.Process();
  EXPECT_EQ(bank.GetState(), 0);  // settled, every frame counts

  bank.RestartSettling();  // at a frame boundary
  EXPECT_EQ(blocksUntilLevels(), 4 * (settling + 1));
  bank.Process();
  bank.RestartSettling();  // a quarter into a frame
  EXPECT_EQ(blocksUntilLevels(), 3 + 4 * (settling + 1));
}

TEST(FirChain, PassesDcAndRemovesHighFrequencies) {
  FirChain chain(2);
  std::vector<double> block(2048);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 2048; ++i) block[i] = 1.0 + (i % 2 ? 0.5 : -0.5);
    chain.FilterAll(block.data(), 2048);
  }
  for (int i = 1024; i < 2048; ++i) EXPECT_NEAR(block[i], 1.0, 1e-6) << i;
}
