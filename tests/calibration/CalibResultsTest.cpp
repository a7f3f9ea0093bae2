// Calibration results: the statistics over their vectors, the text the link returns them
// in, and the stamps that tell a reader whether something changed.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "calibration/CalibStatistics.h"
#include "calibration/KpResults.h"
#include "calibration/KpThread.h"
#include "platform/base/Clock.h"

namespace {

// Calibration results are covered from the numbers to their transport: hand-worked statistics, the
// text form of the vectors, copying and clearing of records, and the stamps by which a reader
// notices a change. Stamp 0 belongs to a fresh record, so NextStamp must not return it.
TEST(CalibResults, StatisticsOfHandWorkedCases) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    double got;
    double expected;
  };
  // An even count takes the mean of the two middle values, (2+3)/2 = 2.5. Empty input gives 0, and
  // so does a percentage of 0, where a division would fail. Deviations are distances from the
  // given centre: |-4-2| = 6. Rms(3,4) is the root of 25/2. IntegrationFactor(n, f) equals
  // (2*pi*f)^-n, so 10 Hz and n = 2 give 1/(20*pi)^2, and negative n differentiates.
  const Case cases[] = {
      {"Median(3,1,2)", Median({3, 1, 2}), 2.0},
      {"Median(4,1,3,2)", Median({4, 1, 3, 2}), 2.5},
      {"Median()", Median({}), 0.0},
      {"Median(7)", Median({7}), 7.0},
      {"MaxAbsDeviation(2; 1,2,5)", MaxAbsDeviation(2, {1, 2, 5}), 3.0},
      {"MaxAbsDeviation(2; -4,3)", MaxAbsDeviation(2, {-4, 3}), 6.0},
      {"MaxAbsDeviation(2; )", MaxAbsDeviation(2, {}), 0.0},
      {"PercentOf(2, 3)", PercentOf(2, 3), 150.0},
      {"PercentOf(-4, 1)", PercentOf(-4, 1), 25.0},
      {"PercentOf(0, 3)", PercentOf(0, 3), 0.0},
      {"Rms(3,4)", Rms({3, 4}), 3.5355339059327378},
      {"Rms(-2,2)", Rms({-2, 2}), 2.0},
      {"Rms()", Rms({}), 0.0},
      {"IntegrationFactor(1, 1/2pi)", IntegrationFactor(1, 1 / (2 * pi)), 1.0},
      {"IntegrationFactor(-2, 1/2pi)", IntegrationFactor(-2, 1 / (2 * pi)), 1.0},
      {"IntegrationFactor(1, 10)", IntegrationFactor(1, 10), 1 / (20 * pi)},
      {"IntegrationFactor(-1, 10)", IntegrationFactor(-1, 10), 20 * pi},
      {"IntegrationFactor(2, 10)", IntegrationFactor(2, 10), 1 / (400 * pi * pi)},
      {"IntegrationFactor(0, 10)", IntegrationFactor(0, 10), 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-10 * std::max(1.0, std::fabs(c.expected))) << c.what;
}

TEST(CalibResults, TheLinkTextHoldsCountsAndValuesEachFollowedByABlank) {
  KpResults results;
  results.amplitudes = {9.81, 9.8, 9.82};
  results.frequencies = {50, 50, 50};
  // The view samples are filled to show that they do not appear in the text, which holds
  // amplitudes and then frequencies.
  results.viewSamples = {1, 2, 3};
  EXPECT_EQ(KpThread::FormatResults(results), "3 9.81 9.8 9.82 3 50 50 50 ");
  EXPECT_EQ(KpThread::FormatResults(KpResults()), "0 0 ");
  results.amplitudes = {1234567.89, 0.000012345678, -3};
  results.frequencies = {};
  // Values carry six significant digits. An empty vector still writes its count 0, so a reader can
  // tell where the next one starts.
  EXPECT_EQ(KpThread::FormatResults(results), "3 1.23457e+06 1.23457e-05 -3 0 ");
  std::ostringstream out;
  WriteDoubleVectorText(out, {0.5});
  EXPECT_EQ(out.str(), "1 0.5 ");
}

TEST(CalibResults, CopiesAreDeepAndClearEmptiesEveryVector) {
  KpResults a;
  a.stamp = 4;
  a.amplitudes = {1};
  a.frequencies = {2};
  a.viewSamples = {3};
  a.spectrum = {4};
  a.orders = {5};
  KpResults b = a;
  a.amplitudes[0] = 9;
  EXPECT_EQ(b.amplitudes[0], 1.0);
  b.Clear();
  // Clear empties the data but leaves the stamp, so a cleared record keeps its version.
  EXPECT_EQ(b.stamp, 4u);
  EXPECT_TRUE(b.amplitudes.empty() && b.frequencies.empty() && b.viewSamples.empty() && b.spectrum.empty() &&
              b.orders.empty());
  const KpEngineShared shared(1);
  EXPECT_TRUE(shared.pending);
  ASSERT_EQ(shared.results.size(), 1u);
  EXPECT_EQ(shared.results[0].stamp, 0u);
  EXPECT_EQ(shared.config.stamp, 0u);
}

TEST(CalibResults, StampsFollowTheTickCountButTwoVersionsInOneTickDiffer) {
  // The second argument is the tick count in milliseconds that NextStamp sees while the scope
  // lives.
  pm::ManualClock clock(pm::ManualClock::kDefaultStart, 5000);
  pm::ClockScope scope(clock);
  const std::uint32_t first = NextStamp(0);
  EXPECT_EQ(first, 5000u);
  const std::uint32_t second = NextStamp(first);
  EXPECT_EQ(second, 5001u) << "the clock did not move: the previous stamp + 1";
  EXPECT_EQ(NextStamp(second), 5002u) << "never back to a stamp of this tick";
  clock.AdvanceMs(100);
  // The tick count has passed the previous stamp 5001, so it is used directly again.
  EXPECT_EQ(NextStamp(second), 5100u);
  clock.SetSteadyMs(0x100000000ull);  // the tick count wraps to 0: never the stamp of a fresh record
  EXPECT_NE(NextStamp(0), 0u);
  // Adding 1 to the largest 32-bit stamp also wraps to 0, so this path has to avoid 0 as well as
  // the one that takes the tick count.
  EXPECT_NE(NextStamp(0xFFFFFFFFu), 0u);
}

}  // namespace
