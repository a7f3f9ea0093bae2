/*
 * Checks the processors that reduce a spectrum to one number: overall, non-harmonic part,
 * unbalance, looseness, misalignment and bearing. A typical test binds a processor to an output
 * buffer, publishes a result in the source spectrum, calls UpdateProgress and reads the output.
 * The unbalance, looseness and misalignment tests also publish a second spectrum beforehand,
 * because the decision between the coupled lists A and B compares the two. The bearing tests work
 * on the spectrum's lines instead of its seven harmonic values, and the remaining ones check how
 * missing or unsuitable sources are refused.
 */
#include "engine/DataProcessorSpecEvaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "boards/Instrument.h"
#include "buffers/CoupledSpecs.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EvaluationTestHelpers.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::BufferTable;
using pm::test::Result;
using Spec = m7100::DataBufferSpec;

// overall, 1x, 2x, 3x, harmonics, higher harmonics, non-harmonic
using Harmonics = std::vector<double>;

// Spectrum 1 is the evaluated source and spectrum 2 its counterpart in the coupled lists; both
// live in the table, which each test gets anew.
class SpecEvaluation : public ::testing::Test {
 protected:
  SpecEvaluation() {
    source = table.AddSpectrum(1, 400, 400.0f);
    other = table.AddSpectrum(2, 400, 400.0f);
  }
  // Evaluates the source's result with the processor and returns the published value.
  double Run(DataProcessorSpecEvaluation& processor, MeasType type, const Harmonics& harmonics,
             const Result& r = Result()) {
    auto* out = static_cast<m7100::DataBufferStatic*>(table.AddEvaluation(type, 10 + type, 1));
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. After a failed bind Run therefore carries on, and the value it returns means
    // nothing.
    EXPECT_TRUE(pm::test::Bind(processor, out, table));
    pm::test::PublishSpectrum(*source, harmonics, {}, r);
    processor.UpdateProgress();
    last = out;
    return out->GetValue();
  }
  // Builds the two id lists against the same table, so the ids 1 and 2 used by the tests refer to
  // source and other.
  std::shared_ptr<SignalAnalysis::CoupledSpecs> Coupled(std::set<std::uint32_t> a, std::set<std::uint32_t> b) {
    CoupledSpecsSelection selection;
    selection.idsA = std::move(a);
    selection.idsB = std::move(b);
    return std::make_shared<SignalAnalysis::CoupledSpecs>(selection, table);
  }

  BufferTable table;
  Spec* source = nullptr;
  Spec* other = nullptr;
  m7100::DataBufferStatic* last = nullptr;
};

// A speed of 0 neither makes this value undefined nor sets a status bit, unlike in the next test.
// Time and the non-final state are taken over from the source.
TEST_F(SpecEvaluation, IsoMachTakesTheOverallAndCarriesTheSourceHeader) {
  DataProcessorIsoMach iso;
  Result r;
  r.speed = 0.0;  // no speed needed
  r.final = false;
  EXPECT_DOUBLE_EQ(Run(iso, kMeasIsoMach, {1.0, 0.5}, r), 1.0);
  EXPECT_EQ(FileTimeToU64(last->GetHeader().time), r.time);
  EXPECT_EQ(last->GetHeader().status, 0u);
  EXPECT_FALSE(last->IsFinal());
  EXPECT_EQ(iso.GetExtraResultSources(), std::set<std::uint32_t>{1});
  EXPECT_TRUE(iso.GetSpeedResultSources().empty());
}

// The source status is passed on in either case: 0x05 leaves the value defined, 0x40 does not.
// Zero speed adds its own status bit, whereas zero averages give an undefined value with status 0.
// The defined value is the last of the seven inputs, 0.3.
TEST_F(SpecEvaluation, UndefinedForZeroSpeedNoAveragesOrAStatusBeyondTheInputFaults) {
  const struct {
    double speed;
    std::uint32_t averages;
    std::uint32_t status;
    bool defined;
    std::uint32_t resultStatus;
  } cases[] = {
      {25.0, 1, 0, true, 0},          {0.0, 1, 0, false, kStatusNoSpeed},
      {25.0, 0, 0, false, 0},         {25.0, 1, 0x05, true, 0x05},
      {25.0, 1, 0x40, false, 0x40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.averages << " " << c.status);
    DataProcessorOther processor;
    Result r;
    r.speed = c.speed;
    r.averages = c.averages;
    r.status = c.status;
    const double value = Run(processor, kMeasOther, {1.0, 0.8, 0, 0, 0.9, 0.1, 0.3}, r);
    EXPECT_EQ(m7100::IsDefined(value), c.defined);
    if (c.defined) {
      EXPECT_DOUBLE_EQ(value, 0.3);
    }
    EXPECT_EQ(last->GetHeader().status, c.resultStatus);
    EXPECT_EQ(FileTimeToU64(last->GetHeader().time), r.time);
  }
}

TEST_F(SpecEvaluation, UnbalanceNeedsItsDecisionAfterTheRatios) {
  // Overall 1.0, 1x 0.8, higher harmonics 0.1: 0.8 > 0.7 and 0.2 > 0.125.
  const Harmonics unbalanced{1.0, 0.8, 0.05, 0.05, 0.85, 0.1, 0.2};
  // Both ratios hold in each round, so only the decision differs: the 1x of 0.8 passes against
  // harmonics of 0.5 in spectrum 2 and yields 0.8, but against 0.9 the result is 0.
  for (const double otherHarmonics : {0.5, 0.9}) {
    pm::test::PublishSpectrum(*other, {1.0, 0.1, 0, 0, otherHarmonics, 0, 0});
    DataProcessorUnbal unbal;
    unbal.SetCoupledSpecs(Coupled({2}, {1}));
    const double expected = 0.8 >= otherHarmonics ? 0.8 : 0.0;
    EXPECT_DOUBLE_EQ(Run(unbal, kMeasUnbalance, unbalanced), expected) << otherHarmonics;
  }
  // Not in list B, or a ratio that fails: 0.
  DataProcessorUnbal notListed;
  notListed.SetCoupledSpecs(Coupled({1}, {2}));
  EXPECT_DOUBLE_EQ(Run(notListed, kMeasUnbalance, unbalanced), 0.0);
  DataProcessorUnbal weak;
  weak.SetCoupledSpecs(Coupled({2}, {1}));
  // Only the first ratio fails here: 0.6 / 1.0 is not above 0.7, while 0.05 / 0.6 = 0.083 is still
  // below 0.2.
  EXPECT_DOUBLE_EQ(Run(weak, kMeasUnbalance, {1.0, 0.6, 0, 0, 0.6, 0.05, 0}), 0.0);
  DataProcessorUnbal withoutSpecs;
  // Without coupled lists the result is a defined 0, not an undefined value.
  EXPECT_DOUBLE_EQ(Run(withoutSpecs, kMeasUnbalance, unbalanced), 0.0);
  EXPECT_TRUE(withoutSpecs.HasCoupledSpecs());
}

TEST_F(SpecEvaluation, LoosenessIsZeroWhenTheSecondHarmonicIsHigh) {
  pm::test::PublishSpectrum(*other, {1.0, 0.1, 0, 0, 0.1, 0, 0});
  DataProcessorLoos high;
  high.SetCoupledSpecs(Coupled({2}, {1}));
  // 1x 1.0, 2x 1.2: 1.2 > 1.1, so 0 whatever the decision.
  EXPECT_DOUBLE_EQ(Run(high, kMeasLooseness, {2.0, 1.0, 1.2, 0.1, 1.6, 1.2, 0.1}), 0.0);
  DataProcessorLoos loose;
  loose.SetCoupledSpecs(Coupled({2}, {1}));
  // The 2x of 0.6 stays below 1.1 times the 1x, so the harmonics value 1.3 is returned, not the
  // overall of 2.0.
  EXPECT_DOUBLE_EQ(Run(loose, kMeasLooseness, {2.0, 1.0, 0.6, 0.5, 1.3, 0.8, 0.1}), 1.3);
}

TEST_F(SpecEvaluation, MisalignmentByListAAndListB) {
  pm::test::PublishSpectrum(*other, {1.0, 0.5, 0, 0, 0.4, 0, 0});
  // List A: harmonics over overall above 0.5 and the decision (list B's harmonics 0.4 at most A's).
  DataProcessorMisal inA;
  inA.SetCoupledSpecs(Coupled({1}, {2}));
  EXPECT_DOUBLE_EQ(Run(inA, kMeasMisalignment, {1.0, 0.5, 0.3, 0.2, 0.6, 0.36, 0.1}), 0.6);
  DataProcessorMisal inAWeak;
  inAWeak.SetCoupledSpecs(Coupled({1}, {2}));
  // Isolates the ratio: the decision would hold with 0.4 against 0.4, but 0.4 / 1.0 is not above
  // 0.5.
  EXPECT_DOUBLE_EQ(Run(inAWeak, kMeasMisalignment, {1.0, 0.3, 0.1, 0.1, 0.4, 0.14, 0.1}), 0.0);
  DataProcessorMisal inAUndecided;
  inAUndecided.SetCoupledSpecs(Coupled({1}, {2}));
  EXPECT_DOUBLE_EQ(Run(inAUndecided, kMeasMisalignment, {1.0, 0.3, 0.1, 0.1, 0.35, 0.1, 0.1}), 0.0);
  // List B: 2x or 3x above 1.1 times 1x.
  DataProcessorMisal inB;
  inB.SetCoupledSpecs(Coupled({2}, {1}));
  // One of the two lines is enough: the limit is 1.1 * 0.5 = 0.55, which 3x passes with 0.6 and 2x
  // misses with 0.2. Harmonics over overall is only 0.45, so the list A rule would have given 0.
  EXPECT_DOUBLE_EQ(Run(inB, kMeasMisalignment, {2.0, 0.5, 0.2, 0.6, 0.9, 0.63, 0.1}), 0.9);
  DataProcessorMisal inBLow;
  inBLow.SetCoupledSpecs(Coupled({2}, {1}));
  // Both 2x and 3x are 0.5 and stay under the limit of 0.55.
  EXPECT_DOUBLE_EQ(Run(inBLow, kMeasMisalignment, {2.0, 0.5, 0.5, 0.5, 0.9, 0.7, 0.1}), 0.0);
}

// Id 5 exists but is not a spectrum, and id 99 is not in the table. Attaching the output succeeds
// for both; the failure comes when the sources are resolved.
TEST_F(SpecEvaluation, SourceMustBeASpectrumOfAKnownId) {
  table.Add(kMeasStat, 5);
  for (const std::uint32_t id : {5u, 99u}) {
    DataProcessorIsoMach iso;
    auto* out = table.AddEvaluation(kMeasIsoMach, 30, id);
    std::uint32_t status = 0;
    std::vector<CString> errors;
    iso.BindOutput(out, 1, 0.0);
    ASSERT_TRUE(iso.AttachOutputBuffer(out, status, errors, nullptr));
    EXPECT_FALSE(iso.ResolveSources(&table)) << id;
  }
}

// The median of each shortened centred window, by sorting.
std::vector<double> Floor(const std::vector<double>& x, int half) {
  std::vector<double> y(x.size());
  const int n = static_cast<int>(x.size());
  for (int i = 0; i < n; ++i) {
    // The window runs from i - half to i + half and is cut at the ends of the data, so it always
    // holds x[i] itself. With 5 values and half = 1, the first window has two values and yields
    // their mean, the third has three and yields the middle one.
    std::vector<double> w(x.begin() + std::max(0, i - half), x.begin() + std::min(n, i + half + 1));
    std::sort(w.begin(), w.end());
    const std::size_t k = w.size();
    y[i] = k % 2 ? w[k / 2] : 0.5 * (w[k / 2 - 1] + w[k / 2]);
  }
  return y;
}

TEST_F(SpecEvaluation, BearingSumsTheMedianFloorInsideTheHalfMasks) {
  // 1 Hz spacing: half mask 500 lines; 1601 lines.
  Spec* spectrum = table.AddSpectrum(3, 1600, 1600.0f);
  const int lines = static_cast<int>(spectrum->GetSpectrumValueCount());
  ASSERT_EQ(lines, 1601);
  std::vector<double> amplitudes(static_cast<std::size_t>(lines));
  // A low, uneven base of 0.01 to 0.07 with a spike of 3.0 on every 50th line. The median
  // suppresses the spikes, so a sum taken without it would be far off.
  for (int i = 0; i < lines; ++i) amplitudes[i] = 0.01 * (1 + (i * 37) % 7) + (i % 50 == 0 ? 3.0 : 0.0);
  const std::vector<double> floor = Floor(amplitudes, 500);
  double sum = 0.0;
  for (int i = 500; i < lines - 500; ++i) sum += floor[i] * floor[i];
  const double window = spectrum->GetMeasDef().GetWindowBandwidthFactor();

  DataProcessorBear bear;
  auto* out = static_cast<m7100::DataBufferStatic*>(table.AddEvaluation(kMeasBear, 40, 3));
  ASSERT_TRUE(pm::test::Bind(bear, out, table));
  pm::test::PublishSpectrum(*spectrum, {}, amplitudes);
  bear.UpdateProgress();
  EXPECT_NEAR(out->GetValue(), std::sqrt(sum / window), 1e-12);

  // A median spectrum as source (spacing 1 by its type) is summed as it stands.
  auto* median = static_cast<Spec*>(table.AddEvaluation(kMeasMedSpectrum, 4, 3));
  ASSERT_TRUE(median->Allocate(lines));
  DataProcessorBear onMedian;
  auto* out2 = static_cast<m7100::DataBufferStatic*>(table.AddEvaluation(kMeasBear, 41, 4));
  ASSERT_TRUE(pm::test::Bind(onMedian, out2, table));
  pm::test::PublishSpectrum(*median, {}, amplitudes);
  onMedian.UpdateProgress();
  double raw = 0.0;
  // The spikes now count: 13 of them lie in the range and add more than 117 to the sum, so
  // filtering the source a second time would be noticed.
  for (int i = 500; i < lines - 500; ++i) raw += amplitudes[i] * amplitudes[i];
  EXPECT_NEAR(out2->GetValue(), std::sqrt(raw / median->GetMeasDef().GetWindowBandwidthFactor()), 1e-12);
}

TEST_F(SpecEvaluation, BearingOfABandNoWiderThanTheMasksIsUndefined) {
  // 1000 lines at 1 Hz: 1001 values, 1000 of them inside the two half masks... one left; 800 lines: none.
  for (const int lines : {800, 1000}) {
    Spec* spectrum = table.AddSpectrum(static_cast<std::uint32_t>(100 + lines), lines, static_cast<float>(lines));
    DataProcessorBear bear;
    auto* out = static_cast<m7100::DataBufferStatic*>(
        table.AddEvaluation(kMeasBear, static_cast<std::uint32_t>(200 + lines), static_cast<std::uint32_t>(100 + lines)));
    ASSERT_TRUE(pm::test::Bind(bear, out, table));
    pm::test::PublishSpectrum(*spectrum, {}, std::vector<double>(static_cast<std::size_t>(lines + 1), 1.0));
    bear.UpdateProgress();
    EXPECT_EQ(m7100::IsDefined(out->GetValue()), lines == 1000) << lines;
  }
}

// 500 / 200 = 2.5 becomes 3, where rounding to even would give 2. A zero or negative spacing gives
// no mask at all, and a tiny one is capped at 100000000, since the quotient would not fit an int.
TEST(BearMask, HalfMaskRoundsHalvesAwayFromZero) {
  const struct {
    double hz, spacing;
    int half;
  } cases[] = {{500.0, 0.5, 1000}, {500.0, 200.0, 3}, {500.0, 1.0, 500}, {500.0, 0.0, 0}, {500.0, -1.0, 0},
               {500.0, 1e-300, 100000000}};
  for (const auto& c : cases) EXPECT_EQ(DataProcessorBear::HalfMaskLines(c.hz, c.spacing), c.half) << c.spacing;
}

}  // namespace

namespace {

// Through the common set-up with an instrument of one board: the source must be a spectrum on the same board.
TEST(SpecEvaluationSetup, MissingOrWronglyTypedSourcesFailWithInvalidDependencies) {
  Instrument instrument;
  instrument.InitCnt(1, 1);
  InstrumentGlobals globals;
  MeasDefLimits limits;
  g_TextsMessages.BindTexts();
  const ProcessorSetupContext context{&instrument, &globals, &limits};
  BufferTable table;
  table.AddSpectrum(1, 400, 400.0f);
  table.Add(kMeasStat, 2);
  const struct {
    std::uint32_t source;
    bool ok;
  } cases[] = {{1, true}, {2, false}, {99, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto* out = table.AddEvaluation(kMeasIsoMach, 10, c.source);
    DataProcessorIsoMach iso;
    // Starts at a value that neither outcome produces, so a Setup that leaves the status untouched
    // fails the check for 0 or 2.
    std::uint32_t status = 77;
    std::vector<CString> errors;
    const bool ok = iso.Setup(context, out, &table, status, errors, nullptr, nullptr);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(status, c.ok ? 0u : 2u);
    if (!c.ok) {
      ASSERT_FALSE(errors.empty());
      EXPECT_NE(std::wstring(errors.back().GetString()).find(L"invalid dependencies"), std::wstring::npos);
    } else {
      // Errors reported by a successful Setup fail the test too, each with its own text.
      for (const CString& e : errors) ADD_FAILURE() << pm::WideToUtf8(e.GetString());
    }
  }
}

}  // namespace
