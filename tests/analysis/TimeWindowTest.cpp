/*
 * Checks the coefficients a TimeWindow builds and how it applies them, the same shapes filled from
 * a millisecond setting by FillWindowCoefs, and the power-of-two helpers. The tests build a window
 * with one of its Init calls, copy the coefficients out with Coefs and compare them with worked
 * values or with sums over the whole window. The settings tests go through Setting and let
 * FillWindowCoefs write into an array of the test's own. Window tables are shared across the
 * process, so one test counts how many get made and depends on lengths that are its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "analysis/fft/PowerOfTwo.h"
#include "analysis/fft/TimeWindow.h"
#include "analysis/fft/WindowShapes.h"
#include "datamodel/measdef/WindowSetting.h"

namespace {

// The 0.0 start value makes accumulate add in double; an int 0 would truncate each partial sum.
double Mean(const std::vector<double>& w) { return std::accumulate(w.begin(), w.end(), 0.0) / w.size(); }

// Equivalent noise bandwidth in lines: N * sum(w^2) / (sum w)^2.
double NoiseBandwidth(const std::vector<double>& w) {
  // A common factor on w cancels out, so the result depends on the shape alone: {0, 2, 0} gives 3
  // * 4 / 2^2 = 3, and equal coefficients give 1.
  double sum = 0.0;
  double squares = 0.0;
  for (double x : w) {
    sum += x;
    squares += x * x;
  }
  return w.size() * squares / (sum * sum);
}

// Returns a copy, because a later Init on the same window may write over the array GetCoefs points
// to.
std::vector<double> Coefs(const TimeWindow& window) {
  return std::vector<double>(window.GetCoefs(), window.GetCoefs() + window.GetCount());
}

// Shift and length are in milliseconds, while the sample interval given to FillWindowCoefs is in
// seconds.
m7100::WindowSetting Setting(std::uint32_t kind, float shiftMs, float lengthMs) {
  m7100::WindowSetting setting;
  setting.kind = kind;
  setting.shift = shiftMs;
  setting.length = lengthMs;
  return setting;
}

}  // namespace

TEST(TimeWindow, HanningHasMeanOneAndNoiseBandwidthOneAndAHalf) {
  TimeWindow window;
  ASSERT_TRUE(window.InitHanning(4096));
  const std::vector<double> w = Coefs(window);
  ASSERT_EQ(w.size(), 4096u);
  // Both end points are zero, so the coefficients sum to n - 1 and the mean is 4095/4096, about
  // 0.99976; the tolerance has to leave room for that.
  EXPECT_NEAR(Mean(w), 1.0, 1e-3);
  EXPECT_NEAR(NoiseBandwidth(w), 1.5, 1e-3);
  EXPECT_NEAR(w.front(), 0.0, 1e-15);
  EXPECT_NEAR(w.back(), 0.0, 1e-12);
}

TEST(TimeWindow, FlatTopHasMeanOneNoiseBandwidthAndPeak) {
  TimeWindow window;
  ASSERT_TRUE(window.InitFlatTop(4097));
  const std::vector<double> w = Coefs(window);
  EXPECT_NEAR(Mean(w), 1.0, 1e-3);
  EXPECT_NEAR(NoiseBandwidth(w), 3.769, 5e-3);
  // An odd count has a middle sample, here (4097 - 1) / 2 = 2048, where the cosine terms all add
  // up.
  EXPECT_NEAR(w[2048], 1.0 + 1.93 + 1.29 + 0.388 + 0.0322, 1e-12);  // 4.6402 at the centre
}

TEST(TimeWindow, TransientGateCoversStartToStartPlusLength) {
  TimeWindow window;
  ASSERT_TRUE(window.InitGate(32, 10, 5));
  const std::vector<double> w = Coefs(window);
  // The end index is included: start 10 and length 5 give six ones, at 10 to 15.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(w[i], (i >= 10 && i <= 15) ? 1.0 : 0.0) << i;
}

TEST(TimeWindow, ExponentialWithNegativeStartAndUnderflow) {
  TimeWindow window;
  ASSERT_TRUE(window.InitExponential(4, -2, 0.5));
  // Sample i holds factor^(i - start), so with start -2 the first value is already 0.5^2 = 0.25.
  EXPECT_EQ(Coefs(window), (std::vector<double>{0.25, 0.125, 0.0625, 0.03125}));

  ASSERT_TRUE(window.InitExponential(6, 2, 1e-200));
  // 1e-200 * 1e-200 underflows to 0: the tail keeps the last positive value.
  EXPECT_EQ(Coefs(window), (std::vector<double>{0.0, 0.0, 1.0, 1e-200, 1e-200, 1e-200}));
}

TEST(TimeWindow, RectangularAndMismatchedLengthsPassBlocksUnchanged) {
  const std::vector<double> block = {1.0, -2.0, 3.0, 4.0};
  std::vector<double> out(4, 0.0);
  TimeWindow window;
  window.InitNone();
  window.Apply(block.data(), out.data(), 4);
  EXPECT_EQ(out, block);

  ASSERT_TRUE(window.InitHanning(8));
  std::vector<double> inPlace = block;
  window.ApplyInPlace(inPlace.data(), 4);
  EXPECT_EQ(inPlace, block);
  // Cleared first, since out still equals block from the earlier Apply and would match even if
  // nothing were written.
  std::fill(out.begin(), out.end(), 0.0);
  window.Apply(block.data(), out.data(), 4);
  EXPECT_EQ(out, block);
}

TEST(TimeWindow, ApplyMultipliesByTheCoefficients) {
  TimeWindow window;
  ASSERT_TRUE(window.InitHanning(3));  // 0, 2, 0
  const std::vector<double> block = {5.0, 3.0, 7.0};
  std::vector<double> out(3, -1.0);
  window.Apply(block.data(), out.data(), 3);
  EXPECT_NEAR(out[0], 0.0, 1e-15);
  EXPECT_NEAR(out[1], 6.0, 1e-15);
  EXPECT_NEAR(out[2], 0.0, 1e-14);
  // In place must give exactly the values of the two-array form, with no tolerance.
  std::vector<double> inPlace = block;
  window.ApplyInPlace(inPlace.data(), 3);
  EXPECT_EQ(inPlace, out);
}

TEST(TimeWindow, TooShortBlocksGiveARectangularWindow) {
  TimeWindow window;
  for (int n : {1, 0, -5}) {
    // A valid window is set up before each failing call, so a count of 0 shows that the failure
    // dropped the old coefficients.
    ASSERT_TRUE(window.InitHanning(16));
    EXPECT_FALSE(window.InitHanning(n)) << n;
    EXPECT_EQ(window.GetCount(), 0u);
    ASSERT_TRUE(window.InitHanning(16));
    EXPECT_FALSE(window.InitFlatTop(n)) << n;
    EXPECT_EQ(window.GetCount(), 0u);
  }
  EXPECT_FALSE(window.InitGate(0, 0, 3));
  EXPECT_EQ(window.GetCount(), 0u);
  const double one = 3.0;
  double out = 0.0;
  // With no coefficients left, Apply still copies the block through.
  window.Apply(&one, &out, 1);
  EXPECT_EQ(out, 3.0);
}

TEST(TimeWindow, ShorterWindowReusesTheArray) {
  TimeWindow window;
  ASSERT_TRUE(window.InitHanning(64));
  const double* first = window.GetCoefs();
  ASSERT_TRUE(window.InitFlatTop(32));
  // Equal pointers show that 32 coefficients went into the array made for 64.
  EXPECT_EQ(window.GetCoefs(), first);
  EXPECT_EQ(window.GetCount(), 32u);
}

// A measurement sets its windows up again each time it starts: the shapes of a kind and length are computed once
// in the process and every later window of them, from the builders or from the settings, takes the same values
// bit for bit, whatever other kinds and lengths come between. Lengths no other test here uses.
TEST(TimeWindow, ShapesAreComputedOncePerKindAndLengthAndSharedBitForBit) {
  struct Case {
    std::uint32_t kind;
    int n;
  };
  // Length 5001 appears with two kinds and hanning with two lengths, so a table looked up by only
  // one of the two would give wrong values. Flat top at 2 is the shortest length that succeeds.
  const Case cases[] = {{m7100::WindowSetting::kHanning, 5001}, {m7100::WindowSetting::kFlatTop, 5001},
                        {m7100::WindowSetting::kHanning, 4999}, {m7100::WindowSetting::kFlatTop, 2}};
  // The counter runs for the whole process, so only its increase says anything about this test.
  const int before = TimeWindow::SharedTablesMade();
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " kind " << c.kind << " n " << c.n);
      std::vector<double> expected(static_cast<std::size_t>(c.n));
      if (c.kind == m7100::WindowSetting::kFlatTop) {
        WindowShapes::FlatTop(expected.data(), c.n);
      } else {
        WindowShapes::Hanning(expected.data(), c.n);
      }
      TimeWindow window;
      ASSERT_TRUE(c.kind == m7100::WindowSetting::kFlatTop ? window.InitFlatTop(c.n) : window.InitHanning(c.n));
      const std::vector<double> built = Coefs(window);
      // The -1.0 fill makes a coefficient that was not written show up in the comparison.
      std::vector<double> filled(static_cast<std::size_t>(c.n), -1.0);
      ASSERT_TRUE(FillWindowCoefs(Setting(c.kind, 0.0f, 0.0f), filled.data(), c.n, 1e-4, 0));
      for (const std::vector<double>* got : {&built, static_cast<const std::vector<double>*>(&filled)}) {
        ASSERT_EQ(got->size(), expected.size());
        // Comparing bytes also tells 0.0 from -0.0, which == would not.
        EXPECT_EQ(std::memcmp(got->data(), expected.data(), expected.size() * sizeof(double)), 0);
      }
    }
    // Four cases make four tables in round 0, although each is asked for by both InitX and
    // FillWindowCoefs; rounds 1 and 2 must add none.
    EXPECT_EQ(TimeWindow::SharedTablesMade() - before, 4);
  }
}

TEST(FillWindowCoefs, SettingsInMillisecondsBecomeSampleIndices) {
  std::vector<double> out(32, -1.0);
  // 1 ms per sample: shift 10 ms with a pretrigger offset of -3 starts at 7, 5 ms long.
  ASSERT_TRUE(FillWindowCoefs(Setting(m7100::WindowSetting::kTransient, 10.0f, 5.0f), out.data(), 32, 0.001, -3));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(out[i], (i >= 7 && i <= 12) ? 1.0 : 0.0) << i;

  // Length 0 counts as one sample: the factor is 0.05.
  ASSERT_TRUE(FillWindowCoefs(Setting(m7100::WindowSetting::kExponential, 0.0f, 0.0f), out.data(), 3, 0.001, 0));
  EXPECT_EQ(out[0], 1.0);
  EXPECT_NEAR(out[1], 0.05, 1e-15);
  // Each sample multiplies by the factor again: 0.05 * 0.05 = 0.0025.
  EXPECT_NEAR(out[2], 0.0025, 1e-15);

  ASSERT_TRUE(FillWindowCoefs(Setting(m7100::WindowSetting::kRectangular, 0.0f, 0.0f), out.data(), 32, 0.001, 0));
  for (double x : out) EXPECT_EQ(x, 1.0);

  // Unknown kinds are hanning.
  ASSERT_TRUE(FillWindowCoefs(Setting(99, 0.0f, 0.0f), out.data(), 3, 0.001, 0));
  EXPECT_NEAR(out[1], 2.0, 1e-15);
}

TEST(FillWindowCoefs, BadLengthsFailWithoutWritingOutside) {
  std::vector<double> out = {-1.0, -1.0};
  EXPECT_FALSE(FillWindowCoefs(Setting(m7100::WindowSetting::kHanning, 0, 0), out.data(), 1, 0.001, 0));
  // A length of 1 returns false but still writes a rectangular 1.0 within the count; the second
  // element stays untouched.
  EXPECT_EQ(out, (std::vector<double>{1.0, -1.0}));
  EXPECT_FALSE(FillWindowCoefs(Setting(m7100::WindowSetting::kFlatTop, 0, 0), out.data(), 0, 0.001, 0));
  EXPECT_FALSE(FillWindowCoefs(Setting(m7100::WindowSetting::kFlatTop, 0, 0), nullptr, 4, 0.001, 0));
  EXPECT_EQ(out, (std::vector<double>{1.0, -1.0}));
}

TEST(PowerOfTwo, Helpers) {
  // Exponents of zero and below give 1.
  EXPECT_EQ(PowerOfTwo(0), 1);
  EXPECT_EQ(PowerOfTwo(-3), 1);
  EXPECT_EQ(PowerOfTwo(10), 1024);
  struct Case {
    long long a;
    int ceil;
    int floor;
  };
  // Zero has no logarithm, so the ceiling gives 0 and the floor -1. Next to a power of two the
  // pair splits: 1024 gives 10 and 10, 1025 gives 11 and 10. Results stop at 32, as 2^40 shows.
  for (const Case& c : {Case{0, 0, -1}, Case{1, 0, 0}, Case{2, 1, 1}, Case{3, 2, 1}, Case{1000, 10, 9},
                        Case{1024, 10, 10}, Case{1025, 11, 10}, Case{1LL << 40, 32, 32}}) {
    EXPECT_EQ(CeilLog2(c.a), c.ceil) << c.a;
    EXPECT_EQ(FloorLog2(c.a), c.floor) << c.a;
  }
}
