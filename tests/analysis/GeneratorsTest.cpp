/*
 * Checks the numbers that generators produce: each test builds one from JSON or directly, prepares
 * it at a sample rate and compares the samples with a closed formula, a reference random engine,
 * statistical moments or a power spectrum. Further tests cover the nesting limit, members of the
 * wrong JSON type and non-finite parameters. Preparing comes before sampling because it supplies
 * the rate and the optional parent. The band tests also set the process-wide filter coefficient
 * folder and clear it when they end.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/fft/RealFft.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/generators/GeneratorCascade.h"
#include "analysis/generators/GeneratorNesting.h"
#include "analysis/generators/GeneratorNormalDist.h"
#include "analysis/generators/GeneratorSine.h"
#include "analysis/generators/GeneratorVariableSine.h"
#include "analysis/transforms/TransformLin3.h"
#include "analysis/GeneratorTestHelpers.h"
#include "analysis/FilterTestHelpers.h"
#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "core/text/TextConversion.h"
#include "core/values/ValueFunctions.h"

namespace {

using pm::test::Constant;
using pm::test::MakeGenerator;
using pm::test::Samples;
using pm::test::Tree;

constexpr double kPi = 3.141592653589793;

// Where sample k of a 7.3 Hz wave at 1000 Hz lies in its period, in 1/10000 turns.
int Turn(int k) { return 73 * k % 10000; }
// Whether the phase passes a full turn in the step after sample k.
bool Wraps(int k) { return 73 * (k + 1) / 10000 != 73 * k / 10000; }

// One table row: a tree, how to run it, and a function giving the exact value of sample k. The
// JSON is a std::string because some rows are put together from Constant() pieces.
struct KindCase {
  const char* name;
  std::string json;
  double rate;
  int count;
  std::function<double(int)> expected;  // sample k
};

TEST(GeneratorKinds, EdgeCasesOfEachKind) {
  // One integration divides a sine's amplitude by its angular frequency: 1 / (2 pi 100) is about
  // 0.00159.
  const double integrated = 1.0 / (2.0 * kPi * 100.0);
  // Factor by which the shock envelope falls per sample: with tau 0.01 s at 1000 Hz it is
  // exp(-0.1), about 0.905.
  const double decay = std::exp(-(1.0 / 0.01) * (1.0 / 1000.0));
  const KindCase cases[] = {
      {"sine 2/1000/90 starts at 2 and repeats every 32.768 samples",
       R"({"type": "sine", "ampl": 2, "freq": 1000, "phase": 90})", 32768.0, 100000,
       [](int k) { return 2.0 * std::sin(kPi / 2 + 2.0 * kPi * k / 32.768); }},
      {"sine integrated once at 100 Hz: 1 / (2 pi 100), phase -90",
       R"({"type": "sine", "ampl": 1, "freq": 100, "integrations": 1})", 1000.0, 200,
       [=](int k) { return integrated * std::sin(-kPi / 2 + 2.0 * kPi * 100.0 * k / 1000.0); }},
      {"sine with coef 3 and order -1 multiplies by the angular frequency",
       R"({"type": "sine", "ampl": 1, "freq": 10, "integrations": -1, "coef": 3})", 1000.0, 200,
       [](int k) { return 3.0 * 2.0 * kPi * 10.0 * std::sin(kPi / 2 + 2.0 * kPi * 10.0 * k / 1000.0); }},
      {"cosine phase -90 is 270", R"({"type": "cosine", "ampl": 1.5, "freq": 50, "phase": -90})", 1000.0, 300,
       [](int k) { return 1.5 * std::cos(1.5 * kPi + 2.0 * kPi * 50.0 * k / 1000.0); }},
      {"cosine phase 720 is 0", R"({"type": "cosine", "ampl": 1, "freq": 50, "phase": 720})", 1000.0, 300,
       [](int k) { return std::cos(2.0 * kPi * 50.0 * k / 1000.0); }},
      // 7.3 Hz at 1000 Hz: sample k lies at 73 k / 10000 turns, never on a quarter turn
      // before k = 2500, so no comparison in the test depends on rounding.
      {"square duty 25: the first quarter of each period high",
       R"({"type": "square", "ampl": 4, "freq": 7.3, "duty": 25})", 1000.0, 1000,
       [](int k) { return Turn(k) < 2500 ? 4.0 : 0.0; }},
      {"square defaults to duty 50", R"({"type": "square", "ampl": 1, "freq": 7.3})", 1000.0, 1000,
       [](int k) { return Turn(k) < 5000 ? 1.0 : 0.0; }},
      {"needle: the amplitude in one sample per period", R"({"type": "needle", "ampl": 7, "freq": 7.3})", 1000.0,
       1000, [](int k) { return Wraps(k) ? 7.0 : 0.0; }},
      {"pulse 90/90 jumps from low to high at 90 degrees",
       R"({"type": "pulse", "low": -1, "high": 2, "freq": 7.3, "rising": 90, "rised": 90,
           "falling": 270, "falled": 270})",
       1000.0, 1000, [](int k) { return Turn(k) >= 2500 && Turn(k) < 7500 ? 2.0 : -1.0; }},
      {"pulse with ramps", R"({"type": "pulse", "low": 0, "high": 1, "freq": 7.3, "rising": 0, "rised": 90,
           "falling": 180, "falled": 270})",
       1000.0, 1000, [](int k) {
         // Phase in radians. Sample 10 lies at 730 / 10000 turns, where the ramp from 0 to 90
         // degrees has reached 0.073 * 4 = 0.292.
         const double a = 2.0 * kPi * Turn(k) / 10000.0;
         if (a < kPi / 2) return a / (kPi / 2);
         if (a < kPi) return 1.0;
         // Falls from 1 at 180 degrees to 0 at 270. Sample 80 lies at 0.584 turns, so it is 1 -
         // 0.084 * 4 = 0.664.
         if (a < 1.5 * kPi) return 1.0 - (a - kPi) / (kPi / 2);
         return 0.0;
       }},
      {"shocks without inner frequency: the bare envelope",
       R"({"type": "shocks", "ampl": 3, "freq": 7.3, "tau": 0.01})", 1000.0, 1000, [=](int k) {
         // Samples since the latest shock. Sample 0 has no wrap behind it and gives 3 * 0.905,
         // about 2.71. The first wrap is at k = 136, since 73 * 137 = 10001, and there the
         // envelope is back at exactly 3.
         int since = k + 1;  // the shock of phase 0 lies one step before the first sample
         // Searches backwards and stops at the nearest wrap, because a new shock restarts the
         // envelope and is not added to the remainder of the old one.
         for (int j = k; j >= 0; --j)
           if (Wraps(j)) {
             since = k - j;
             break;
           }
         return 3.0 * std::pow(decay, since);
       }},
      {"steps 0/5 then 1/0 at 10 Hz: jump to 5, fall over 10 samples",
       R"({"type": "steps", "steps": [{"length": 0, "end value": 5}, {"length": 1, "end value": 0}]})", 10.0, 10,
       [](int k) { return 5.0 - 0.5 * k; }},
      {"steps whose lengths are all 0 give the last end value",
       R"({"type": "steps", "steps": [{"length": 0, "end value": 5}, {"length": 0, "end value": -2}]})", 10.0, 30,
       [](int) { return -2.0; }},
      {"steps: a negative length counts as 0",
       R"({"type": "steps", "steps": [{"length": -3, "end value": 5}, {"length": 1, "end value": 0}]})", 10.0, 10,
       [](int k) { return 5.0 - 0.5 * k; }},
      // The first child gives 100 samples; after that each switch sample and 100 more.
      {"cascade [1] uses 1 s for the missing second length",
       R"({"type": "cascade", "lengths": [1], "generators": [)" + Constant(1) + "," + Constant(2) + "]}", 100.0,
       500, [](int k) { return k < 100 || (k - 100) / 101 % 2 == 1 ? 1.0 : 2.0; }},
      {"cascade with more lengths than children wraps at the children",
       R"({"type": "cascade", "lengths": [1, 2], "generators": [)" + Constant(1) + "]}", 10.0, 50,
       [](int) { return 1.0; }},
      {"cascade without children", R"({"type": "cascade"})", 10.0, 20, [](int) { return 0.0; }},
      {"sum", R"({"type": "sum", "generators": [)" + Constant(1) + "," + Constant(2) + "]}", 10.0, 5,
       [](int) { return 3.0; }},
      {"mul", R"({"type": "mul", "generators": [)" + Constant(1.5) + "," + Constant(2) + "]}", 10.0, 5,
       [](int) { return 3.0; }},
      {"sum without children", R"({"type": "sum"})", 10.0, 5, [](int) { return 0.0; }},
      {"mul without children", R"({"type": "mul"})", 10.0, 5, [](int) { return 0.0; }},
      {"a type that differs in letter case is silence", R"({"type": "Sine", "ampl": 1, "freq": 10})", 100.0, 20,
       [](int) { return 0.0; }},
      {"a frequency written as text reads 0", R"({"type": "sine", "ampl": 2, "freq": "100", "phase": 30})",
       100.0, 20, [](int) { return 2.0 * std::sin(kPi / 6); }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const GeneratorPtr generator = MakeGenerator(c.json);
    const std::vector<double> samples = Samples(*generator, c.rate, c.count);
    // Stops after three bad samples, so that one broken kind does not flood the output with
    // thousands of failures.
    int wrong = 0;
    for (int k = 0; k < c.count && wrong < 3; ++k) {
      const double expected = c.expected(k);
      // The tolerance is 1e-9 absolute up to magnitude 1 and relative above it. The integration
      // order -1 case peaks near 188, which allows about 1.9e-7.
      if (std::abs(samples[k] - expected) > 1e-9 * std::max(1.0, std::abs(expected))) {
        ADD_FAILURE() << "sample " << k << ": " << samples[k] << " instead of " << expected;
        ++wrong;
      }
    }
  }
}

TEST(GeneratorKinds, StepsRepeatFromTheJumpAndCascadeKeepsItsPaddedLengths) {
  const GeneratorPtr steps =
      MakeGenerator(R"({"type": "steps", "steps": [{"length": 0, "end value": 5}, {"length": 1, "end value": 0}]})");
  const std::vector<double> samples = Samples(*steps, 10.0, 50);
  for (int k = 10; k < 50; k += 10) EXPECT_EQ(samples[k], 5.0) << k;  // jumps back to 5
  // Compares rounds for exact equality, beginning with the third against the second; the first
  // round is not part of this comparison.
  for (int k = 20; k < 50; ++k) EXPECT_EQ(samples[k], samples[k - 10]) << k;
  // The end value 0 never shows up: the last sample of a round is 0.5, and the next one is already
  // the jump to 5.
  for (const double x : samples) EXPECT_TRUE(x > 0.0 && x <= 5.0) << x;

  const GeneratorPtr cascade =
      MakeGenerator(R"({"type": "cascade", "lengths": [3], "generators": [{}, {}, {}]})");
  cascade->Prepare(10.0, nullptr);
  // The list [3] is filled up with 1 for each missing child when the cascade is prepared. The cast
  // is unchecked, so the JSON above must stay a cascade.
  EXPECT_EQ(static_cast<GeneratorCascade&>(*cascade).GetLengths(), (std::vector<std::int32_t>{3, 1, 1}));
}

// Every round of the list is the same ramp: a segment starts at the end value of the one
// before and moves by its increment from its first sample on, so no value is held twice.
TEST(GeneratorKinds, StepsRampAlikeInEveryRound) {
  struct Case {
    const char* json;
    double rate;
    // The expected samples of one full round; its size is also the period used for the comparison.
    std::vector<double> round;
  };
  // In the second row 0.5 s at 4 Hz is two samples: 0, 1 on the way to 2, then 2, 1 on the way to
  // 0. In the third, 0.75 s gives 0, 1, 2; the zero-length entry replaces the reached 3 by -3, and
  // two samples then climb by 1.5 each.
  const Case cases[] = {
      {R"({"type": "steps", "steps": [{"length": 0, "end value": 5}, {"length": 1, "end value": 0}]})", 10.0,
       {5.0, 4.5, 4.0, 3.5, 3.0, 2.5, 2.0, 1.5, 1.0, 0.5}},
      {R"({"type": "steps", "steps": [{"length": 0.5, "end value": 2}, {"length": 0.5, "end value": 0}]})", 4.0,
       {0.0, 1.0, 2.0, 1.0}},
      {R"({"type": "steps", "steps": [{"length": 0.75, "end value": 3}, {"length": 0, "end value": -3},
                                       {"length": 0.5, "end value": 0}]})",
       4.0, {0.0, 1.0, 2.0, -3.0, -1.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Five rounds, so that drift or a wrong restart would show. The temporary generator lives
    // until the end of this statement, which is long enough for the reference that Samples takes.
    const std::vector<double> samples = Samples(*MakeGenerator(c.json), c.rate, 5 * static_cast<int>(c.round.size()));
    for (std::size_t k = 0; k < samples.size(); ++k) EXPECT_DOUBLE_EQ(samples[k], c.round[k % c.round.size()]) << k;
  }
}

// An integrated child has to be scaled by the frequency of the wave it modulates, which it gets
// from the parent passed to Prepare, and not by its own.
TEST(GeneratorKinds, ModulatedChildrenIntegrateAtTheParentsFrequency) {
  GeneratorVariableSine parent;
  parent.LoadParams(Tree(R"({"ampl": 1, "freq": 50, "phase": 20})"));
  parent.Prepare(1000.0, nullptr);
  EXPECT_EQ(parent.GetFrequency(), 50.0);
  EXPECT_EQ(parent.GetPhase(), 20.0);

  GeneratorSine child(1.0, 5.0, 0.0, 1, 1.0);
  child.Prepare(1000.0, &parent);
  // The child's own frequency is 5 Hz, yet the divisor uses the parent's 50 Hz: about 0.00318. The
  // single integration also turns the phase by -90 degrees.
  EXPECT_NEAR(child.GetEffectiveAmpl(), 1.0 / (2.0 * kPi * 50.0), 1e-15);
  EXPECT_EQ(child.GetEffectivePhase(), -90.0);
  // Preparing again without a parent works the amplitude out anew from the 5 Hz, giving about
  // 0.0318; nothing of the earlier scaling remains.
  child.Prepare(1000.0, nullptr);
  EXPECT_NEAR(child.GetEffectiveAmpl(), 1.0 / (2.0 * kPi * 5.0), 1e-15);

  // Amplitude and frequency offsets of the children: ampl 1 + 0.5, freq 50 + 50.
  const GeneratorPtr modulated = MakeGenerator(
      R"({"type": "variable sine", "ampl": 1, "freq": 50, "ampl variability generator": )" + Constant(0.5) +
      R"(, "freq variability generator": )" + Constant(50) + "}");
  const std::vector<double> samples = Samples(*modulated, 1000.0, 40);
  // The offsets add to the base values and act from the first sample on: 100 Hz at 1000 Hz is ten
  // samples per period, so this spans four periods.
  for (int k = 0; k < 40; ++k) EXPECT_NEAR(samples[k], 1.5 * std::sin(2.0 * kPi * 100.0 * k / 1000.0), 1e-9) << k;
}

TEST(GeneratorKinds, IntegrationAtFrequency0IsSilent) {
  // Two integrations would divide by the squared angular frequency, here 0. The result has to be
  // exact zeros and not infinity or NaN.
  const GeneratorPtr sine = MakeGenerator(R"({"type": "sine", "ampl": 1, "freq": 0, "integrations": 2})");
  for (const double x : Samples(*sine, 1000.0, 10)) EXPECT_EQ(x, 0.0);
}

TEST(GeneratorKinds, LineThroughTwoPoints) {
  const TransformLin3 line(1.0, 2.0, 3.0, 6.0);
  EXPECT_EQ(line.GetSlope(), 2.0);
  EXPECT_EQ(line.GetOffset(), 0.0);
  EXPECT_EQ(line.Apply(10.0), 20.0);
  // The undefined marker passes through unchanged; scaling it would turn it into an
  // ordinary-looking value.
  EXPECT_EQ(line.Apply(m7100::UndefinedValue()), m7100::UndefinedValue());
  // Two points with the same x would divide by zero when the slope is formed. The line becomes
  // constant at the y of the first point, 2.
  const TransformLin3 flat(1.0, 2.0, 1.0, 6.0);  // x0 = x1: slope 0
  EXPECT_EQ(flat.Apply(100.0), 2.0);
}

TEST(GeneratorNoise, UniformFollowsTheCanonicalDrawOfTheFixedSeed) {
  const GeneratorPtr first = MakeGenerator(R"({"type": "uniform", "ampl": 3})");
  const GeneratorPtr second = MakeGenerator(R"({"type": "uniform", "ampl": 3})");
  const std::vector<double> a = Samples(*first, 1000.0, 10000);
  const std::vector<double> b = Samples(*second, 1000.0, 10000);
  // A reference engine with the standard's default seed, which the generator has to follow draw by
  // draw.
  std::mt19937 engine(5489u);
  for (int k = 0; k < 10000; ++k) {
    // Two 32-bit draws form one 64-bit number, the first being the low half. They are separate
    // statements because the order of two calls within one expression is not fixed.
    const double x1 = engine();
    const double x2 = engine();
    const double u = (x1 + x2 * 4294967296.0) / 18446744073709551616.0;
    // Maps u from the range 0 to 1 onto -3 to 3. Exact equality means that even a reordered
    // multiplication in the generator can fail here; ASSERT stops at the first mismatch.
    ASSERT_EQ(a[k], (-1.0 + 2.0 * u) * 3.0) << k;
  }
  // Uniform generators repeat the same sequence in each instance, whereas two normal ones must
  // differ, as the next test checks.
  EXPECT_EQ(a, b);
}

TEST(GeneratorNoise, NormalHasItsMomentsAndEachGeneratorItsOwnSequence) {
  const GeneratorPtr first = MakeGenerator(R"({"type": "normal", "ampl": 2.5})");
  const GeneratorPtr second = MakeGenerator(R"({"type": "normal", "ampl": 2.5})");
  const int n = 1000000;
  const std::vector<double> a = Samples(*first, 65536.0, n);
  EXPECT_NE(a, Samples(*second, 65536.0, n));
  double sum = 0.0;
  double squares = 0.0;
  for (const double x : a) {
    sum += x;
    squares += x * x;
  }
  const double mean = sum / n;
  const double deviation = std::sqrt(squares / n - mean * mean);
  // With a million samples the standard error of the mean is 2.5 / 1000 = 0.0025. The allowed
  // 0.025 is ten times that, so chance alone practically never fails the test.
  EXPECT_NEAR(mean, 0.0, 0.01 * 2.5);
  EXPECT_NEAR(deviation, 2.5, 0.01 * 2.5);
}

// Power per line, averaged over blocks of 4096 samples.
std::vector<double> PowerSpectrum(Generator& generator, double rate) {
  constexpr int kLength = 4096;
  constexpr int kBlocks = 128;
  generator.Prepare(rate, nullptr);
  for (int k = 0; k < 8192; ++k) generator.NextSample();  // the filters settle
  RealFft fft;
  fft.SetLength(kLength);
  // The transform yields kLength / 2 + 1 complex lines stored as pairs, which needs kLength + 2
  // doubles.
  std::vector<double> block(kLength), out(kLength + 2), power(kLength / 2 + 1, 0.0);
  for (int b = 0; b < kBlocks; ++b) {
    for (int k = 0; k < kLength; ++k) {
      // The Hann window limits leakage; without it, strong lines inside the band would spill into
      // the distant lines that should lie 40 dB lower.
      const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * k / kLength);
      block[k] = generator.NextSample() * hann;
    }
    EXPECT_TRUE(fft.Transform(block.data(), out.data(), kLength));
    for (int l = 0; l <= kLength / 2; ++l) power[l] += out[2 * l] * out[2 * l] + out[2 * l + 1] * out[2 * l + 1];
  }
  return power;
}

double MeanPower(const std::vector<double>& power, double rate, double from, double to) {
  // The 4096 must match kLength in PowerSpectrum, or frequencies are assigned to the wrong lines.
  const double lineWidth = rate / 4096.0;
  double sum = 0.0;
  int lines = 0;
  // Both ends are rounded down and included: 2500 to 3500 Hz at 16 Hz per line is 156 to 218, or
  // 63 lines. With from not above to, at least one line is counted, so the division has a nonzero
  // divisor.
  for (int l = static_cast<int>(from / lineWidth); l <= static_cast<int>(to / lineWidth); ++l, ++lines)
    sum += power[l];
  return sum / lines;
}

TEST(GeneratorNoise, BandLimitedNoiseIsFortyDecibelsDownAnOctaveOutside) {
  // Has to be set before the noise is prepared with its band limits, and applies to the whole
  // process until it is cleared at the end.
  SetFilterCoefFolder(pm::test::CommittedCoefFolder());
  const double rate = 65536.0;
  for (const char* kind : {"uniform", "normal"}) {
    SCOPED_TRACE(kind);
    const GeneratorPtr noise =
        MakeGenerator(std::string(R"({"type": ")") + kind + R"(", "ampl": 1, "fmin": 2000, "fmax": 4000})");
    const std::vector<double> power = PowerSpectrum(*noise, rate);
    const double inBand = MeanPower(power, rate, 2500.0, 3500.0);
    // An octave below 2000 Hz is 1000 Hz and an octave above 4000 Hz is 8000 Hz, so the two outer
    // ranges touch those points. The root turns the power ratio into an amplitude ratio for Db.
    EXPECT_GT(pm::test::Db(std::sqrt(inBand / MeanPower(power, rate, 900.0, 1000.0))), 40.0);
    EXPECT_GT(pm::test::Db(std::sqrt(inBand / MeanPower(power, rate, 8000.0, 8100.0))), 40.0);
  }
  SetFilterCoefFolder(std::wstring());
}

TEST(GeneratorNoise, MissingLimitsSwitchTheFiltersOff) {
  SetFilterCoefFolder(pm::test::CommittedCoefFolder());
  GeneratorNormalDist noise;
  noise.LoadParams(Tree(R"({"ampl": 1})"));
  noise.Prepare(65536.0, nullptr);
  EXPECT_FALSE(noise.GetBand().HasHighPass());
  EXPECT_FALSE(noise.GetBand().HasLowPass());
  // Reuses the same object, so this also shows that new limits take over from the old ones. The
  // flags are read after Prepare because only there is the rate known against which 70000 is
  // judged.
  noise.LoadParams(Tree(R"({"fmin": 10, "fmax": 70000})"));  // a low-pass above the rate is off
  noise.Prepare(65536.0, nullptr);
  EXPECT_TRUE(noise.GetBand().HasHighPass());
  EXPECT_FALSE(noise.GetBand().HasLowPass());
  SetFilterCoefFolder(std::wstring());
}

// The bottom counts as one level: depth 1 returns it unchanged, depth 3 wraps it in two sums. A
// sum with one child passes the value through, so the bottom's value arrives at the top if nothing
// was cut.
std::string NestedSums(int depth, const std::string& bottom) {
  std::string json = bottom;
  for (int level = 1; level < depth; ++level) json = R"({"type": "sum", "generators": [)" + json + "]}";
  return json;
}

TEST(GeneratorNesting, TreesDeeperThanTheLimitAreSilencedBelowIt) {
  pm::test::MainLogCapture log;
  const GeneratorPtr atLimit = MakeGenerator(NestedSums(GeneratorNesting::kMaxDepth, Constant(4)));
  EXPECT_EQ(Samples(*atLimit, 10.0, 3), (std::vector<double>{4.0, 4.0, 4.0}));
  EXPECT_TRUE(log.Lines().empty());

  // One level more pushes the constant itself past the limit. It is replaced by silence, and the
  // sums above it add up to 0.
  const GeneratorPtr beyond = MakeGenerator(NestedSums(GeneratorNesting::kMaxDepth + 1, Constant(4)));
  EXPECT_EQ(Samples(*beyond, 10.0, 3), (std::vector<double>{0.0, 0.0, 0.0}));
  // The capture also covers the tree at the limit, so exactly one line means that only the deeper
  // tree was reported. ASSERT protects the index access that follows.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "Generator: trees nest deeper than 64 levels; the deeper part is silent");
  // The depth has to be back at 0 even after a tree was cut off, or the next tree would start with
  // fewer levels available.
  EXPECT_EQ(GeneratorNesting::Current().depth, 0);

  // A thousand levels, built as a value (the parser has a depth limit of its own).
  Json::Value deep;
  deep["type"] = "nul";
  for (int level = 0; level < 1000; ++level) {
    Json::Value outer;
    outer["type"] = "sum";
    outer["generators"].append(std::move(deep));
    deep = std::move(outer);
  }
  const GeneratorPtr thousand = CreateGenerator(deep);
  EXPECT_EQ(Samples(*thousand, 10.0, 3), (std::vector<double>{0.0, 0.0, 0.0}));
  Json::Value saved;
  thousand->SaveParams(saved);
  int depth = 0;
  // Follows the first child down. The pointer is to const, so looking up "generators" in the last
  // node yields null without inserting it, and that ends the loop: 64 sums and one "nul" make 65.
  for (const Json::Value* node = &saved; node->isObject(); node = &(*node)["generators"][0]) ++depth;
  EXPECT_EQ(depth, GeneratorNesting::kMaxDepth + 1);  // the silenced level is saved as "nul"
}

TEST(GeneratorBadInput, WrongMemberTypesThrowTheGeneratorError) {
  pm::test::MainLogCapture log;
  // The member is the name the error must quote. For a bad element inside a list, such as the 3 in
  // "generators", that is the name of the list.
  const struct {
    const char* json;
    const char* member;
  } cases[] = {
      {R"({"type": "sum", "generators": 5})", "generators"},
      {R"({"type": "mul", "generators": [{"type": "nul"}, 3]})", "generators"},
      {R"({"type": "cascade", "lengths": {"a": 1}})", "lengths"},
      {R"({"type": "steps", "steps": [3]})", "steps"},
      {R"({"type": "steps", "steps": "none"})", "steps"},
      {R"({"type": "variable sine", "ampl variability generator": 7})", "ampl variability generator"},
      {R"({"type": "normal", "ampl variability generator": [1]})", "ampl variability generator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      MakeGenerator(c.json);
      ADD_FAILURE() << "no error";
    } catch (const utils::UtilsError& e) {
      EXPECT_EQ(e.GetText(), CString(L"Generator: member \"") + CString(Utf8ToText(c.member)) +
                                 L"\" has the wrong JSON type");
    }
  }
  // Here the root itself is not an object, so there is no member to name and only the type of the
  // exception is checked.
  EXPECT_THROW(CreateGenerator(Json::Value(3)), utils::UtilsError);
  EXPECT_THROW(CreateGenerator(Json::Value("sine")), utils::UtilsError);
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so sample counts
// and table positions must be bounded before such a conversion. No sample values are asserted;
// what matters is that each combination can be built, prepared and sampled to the end.
TEST(GeneratorBadInput, NonFiniteParametersAndRatesGiveNoUndefinedConversion) {
  const char* trees[] = {
      R"({"type": "sine", "ampl": 1, "freq": "Infinity"})",
      R"({"type": "sine", "ampl": "NaN", "freq": 10, "integrations": 2})",
      R"({"type": "cosine", "ampl": 1e308, "freq": 1e308, "phase": 1e308})",
      R"({"type": "needle", "ampl": 1, "freq": "NaN"})",
      R"({"type": "square", "ampl": 1, "freq": 1e300, "duty": "NaN"})",
      R"({"type": "pulse", "low": 0, "high": 1, "freq": "-Infinity", "rising": "NaN", "rised": 1e300})",
      R"({"type": "shocks", "ampl": 1, "freq": 1e300, "tau": 0, "inner freq": "NaN"})",
      R"({"type": "shocks", "ampl": 1, "freq": 0, "phase": 90, "inner freq": 1e300})",
      R"({"type": "variable sine", "ampl": 1, "freq": "NaN"})",
      R"({"type": "uniform", "ampl": 1, "fmin": "NaN", "fmax": 1e300})",
      R"({"type": "normal", "ampl": "Infinity", "fmin": 1e300, "fmax": "NaN"})",
      R"({"type": "steps", "steps": [{"length": 1e300, "end value": 1}, {"length": "NaN", "end value": 2}]})",
      R"({"type": "steps", "steps": [{"length": -1e300, "end value": 1}]})",
      R"({"type": "cascade", "lengths": [2147483647, -2147483648], "generators": [{}, {}]})",
  };
  // Four unusable rates and one ordinary one, so that the extreme parameters are also met with a
  // valid rate: 5 rates times 14 trees.
  for (const double rate : {0.0, -1000.0, std::nan(""), 1e300, 1000.0}) {
    for (const char* json : trees) {
      SCOPED_TRACE(testing::Message() << json << " at " << rate);
      const GeneratorPtr generator = MakeGenerator(json);
      const std::vector<double> samples = Samples(*generator, rate, 64);
      EXPECT_EQ(samples.size(), 64u);
    }
  }
}

}  // namespace
