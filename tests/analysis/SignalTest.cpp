#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/signal/ProcNoiseLevel.h"
#include "analysis/signal/Signal.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/TrendView.h"

namespace {

using SignalAnalysis::Signal;

const double kNone = m7100::UndefinedValue();

// Values on an abscissa of `step` per line from `start`, all of them valid.
struct Spectrum {
  Spectrum(std::vector<double> v, double step = 1.0, double start = 0.0, double normalisation = 1.0)
      : values(std::move(v)) {
    view.Reset(static_cast<int>(values.size()), step, start);
    signal = std::make_unique<Signal>(values.data(), &view, normalisation);
  }
  std::vector<double> values;
  TrendView view;
  std::unique_ptr<Signal> signal;
};

// The text of the std::out_of_range or std::runtime_error a call throws, "" when none.
template <typename F>
std::string Thrown(F call) {
  try {
    call();
  } catch (const std::out_of_range& e) {
    return std::string("range: ") + e.what();
  } catch (const std::runtime_error& e) {
    return std::string("runtime: ") + e.what();
  }
  return "";
}

const std::string kZero = "range: Signal: zero length";
const std::string kLess = "range: Signal: index is less than min";
const std::string kGreater = "range: Signal: index is greater than max";
const std::string kLowerUpper = "range: Signal: lower index is greater than upper";

}  // namespace

TEST(Signal, RangeChecksClampAndThrowWithTheirTexts) {
  Spectrum s(std::vector<double>(101, 1.0));  // valid range 0..100
  Spectrum empty({});
  struct Case {
    const Signal* signal;
    int first, last;
    std::string thrown;
    int clampedFirst, clampedLast;
  };
  for (const Case& c : {Case{s.signal.get(), -5, 3, "", 0, 3}, Case{s.signal.get(), 150, 200, kGreater, 100, 100},
                        Case{s.signal.get(), 10, 5, kLowerUpper, 5, 5}, Case{s.signal.get(), -20, -10, kLess, 0, 0},
                        Case{s.signal.get(), 0, 100, "", 0, 100}, Case{empty.signal.get(), 0, 3, kZero, 0, -1}}) {
    int first = c.first;
    int last = c.last;
    EXPECT_EQ(Thrown([&] { c.signal->ClampIndexRange(first, last); }), c.thrown) << c.first << " " << c.last;
    EXPECT_EQ(first, c.clampedFirst) << c.first << " " << c.last;
    EXPECT_EQ(last, c.clampedLast) << c.first << " " << c.last;
  }
  struct One {
    int i;
    std::string thrown;
    int clamped;
  };
  for (const One& c : {One{-1, kLess, 0}, One{101, kGreater, 100}, One{50, "", 50}}) {
    int i = c.i;
    EXPECT_EQ(Thrown([&] { s.signal->ClampIndex(i); }), c.thrown);
    EXPECT_EQ(i, c.clamped);
  }
  int i = 3;
  EXPECT_EQ(Thrown([&] { empty.signal->ClampIndex(i); }), kZero);
  for (auto call : {+[](const Signal& x) { x.ValueAt(1.0); }, +[](const Signal& x) { x.MaxValue(); },
                    +[](const Signal& x) { x.TotalEnergy(); }, +[](const Signal& x) { x.PeakAbscissaAtIndex(0); }}) {
    EXPECT_EQ(Thrown([&] { call(*empty.signal); }), kZero);
  }
}

TEST(Signal, AbscissasRoundHalvesAwayFromZeroAndNeverConvertUndefined) {
  std::vector<double> v(10);
  for (int i = 0; i < 10; ++i) v[i] = i;
  Spectrum s(v, 0.5, 1.0);
  EXPECT_EQ(s.signal->ValueAt(1.0), 0.0);
  EXPECT_EQ(s.signal->ValueAt(2.25), 3.0);  // index 2.5 rounds up
  EXPECT_EQ(s.signal->ValueAt(2.2), 2.0);
  EXPECT_EQ(Thrown([&] { s.signal->ValueAt(0.75); }), kLess);  // index -0.5 rounds to -1
  EXPECT_EQ(Thrown([&] { s.signal->ValueAt(6.0); }), kGreater);
  EXPECT_EQ(Thrown([&] { s.signal->ValueAt(NAN); }), kLess);
  EXPECT_EQ(Thrown([&] { s.signal->ValueAt(1e300); }), kGreater);
  EXPECT_EQ(Thrown([&] { s.signal->EnergyInRange(NAN, 3.0); }), "");  // the NaN end is clamped to the minimum
  EXPECT_DOUBLE_EQ(s.signal->AbscissaOf(4), 3.0);

  Spectrum flat(v, 0.0, 1.0);                                    // a step of 0
  EXPECT_EQ(Thrown([&] { flat.signal->ValueAt(1.0); }), kLess);  // 0 / 0
  EXPECT_EQ(Thrown([&] { flat.signal->ValueAt(2.0); }), kGreater);
  EXPECT_EQ(Thrown([&] { flat.signal->ValueAt(0.0); }), kLess);
}

TEST(Signal, MaximaQuantilesAndEnergies) {
  Spectrum s({5, 1, 7, 3, 8, 2, 6, 4, 9, 0}, 1.0, 0.0, 2.0);
  EXPECT_EQ(s.signal->MaxValue(), 9.0);
  EXPECT_EQ(s.signal->MaxInRange(1.0, 7.0), 8.0);
  EXPECT_EQ(s.signal->MaxInIndexRange(-3, 3), 7.0);
  // Lines 0..7 sorted: 1 2 3 4 5 6 7 8; rank min(7, 8 * 3 / 4) = 6.
  EXPECT_EQ(s.signal->QuantileInRange(3, 4, 0.0, 7.0), 7.0);
  EXPECT_EQ(s.signal->QuantileInIndexRange(1, 1, 0, 7), 8.0);
  EXPECT_EQ(s.values, (std::vector<double>{5, 1, 7, 3, 8, 2, 6, 4, 9, 0}));  // not reordered
  EXPECT_DOUBLE_EQ(s.signal->EnergyInIndexRange(0, 2), (25.0 + 1.0 + 49.0) / 2.0);
  EXPECT_DOUBLE_EQ(s.signal->EnergyAround(3.0, 1), (49.0 + 9.0 + 64.0) / 2.0);
  EXPECT_DOUBLE_EQ(s.signal->EnergyInBand({3.0, 1.0}), s.signal->EnergyAround(3.0, 1));
  EXPECT_DOUBLE_EQ(s.signal->EnergyInWindow(3.0, 1.0), s.signal->EnergyAround(3.0, 1));
  EXPECT_DOUBLE_EQ(s.signal->TotalEnergy(), 285.0 / 2.0);
  EXPECT_DOUBLE_EQ(s.signal->Rms(), std::sqrt(285.0 / 2.0));
  EXPECT_EQ(Thrown([&] { s.signal->EnergyAround(3.0, 2000000000); }), "");  // held within the int range
}

TEST(Signal, HarmonicEnergies) {
  std::vector<double> v(80, 0.0);
  v[10] = 1.0;
  v[20] = 2.0;
  v[30] = 3.0;
  v[31] = 1.0;
  Spectrum s(v);
  // Harmonics with one line on each side up to 7x at line 70 (8x at 80 is beyond the
  // maximum 79); only 1x to 3x hold energy.
  EXPECT_DOUBLE_EQ(s.signal->HarmonicSeriesEnergy(10.0, 1), 1.0 + 4.0 + 10.0);
  EXPECT_DOUBLE_EQ(s.signal->HarmonicSeriesEnergy(10.0, 0), 1.0 + 4.0 + 9.0);
  EXPECT_EQ(s.signal->HarmonicSeriesEnergy(0.0, 1), 0.0);
  EXPECT_EQ(s.signal->HarmonicSeriesEnergy(79.0, 1), 0.0);
  double total = 0, first = 0, second = 0, higher = 0;
  s.signal->HarmonicProfile(10.0, total, first, second, higher);
  EXPECT_EQ(total, 15.0);
  EXPECT_EQ(first, 1.0);
  EXPECT_EQ(second, 4.0);
  EXPECT_EQ(Thrown([&] { s.signal->HarmonicProfile(10.0, total, first, second, higher); }), "");
  EXPECT_EQ(higher, 10.0);
  EXPECT_EQ(Thrown([&] { s.signal->HarmonicProfile(12.0, total, first, second, higher); }), kGreater);  // 7x at 84
  // sqrt(4 + 10) / sqrt(1); the 9th harmonic is out of range and ends the sum.
  EXPECT_DOUBLE_EQ(s.signal->HarmonicRatio(10.0, 9), std::sqrt(14.0));
  EXPECT_EQ(s.signal->HarmonicRatio(10.0, 1), 0.0);
  EXPECT_EQ(s.signal->HarmonicRatio(5.0, 3), kNone);  // nothing at 1x
  EXPECT_EQ(Thrown([&] { s.signal->HarmonicRatio(90.0, 3); }), kGreater);
}

TEST(Signal, HarmonicRmsFindsThePeakWindows) {
  std::vector<double> v(100, 0.0);
  const auto peak = [&](int line, double left, double middle, double right) {
    v[line - 1] = left;
    v[line] = middle;
    v[line + 1] = right;
  };
  peak(10, 0.5, 1.0, 0.5);  // 1x: interpolated exactly at 10, energy 1.5
  peak(20, 0.5, 2.0, 0.5);  // 2x: at 19.6 within 20 +- 2, energy 4.5
  peak(30, 1.0, 2.0, 1.0);  // 3x: at 30, energy 6
  peak(40, 0.5, 1.0, 0.5);  // 4x: within 40 +- 4, energy 1.5
  v[70] = 3.0;              // no harmonic: only in the total
  Spectrum s(v, 1.0, 0.0, 0.5);
  double out[7] = {};
  s.signal->GetHarmonicRms(10.0, out, 4, 3);
  const double total = (1.5 + 4.5 + 6.0 + 1.5 + 9.0) / 0.5;
  const double higher = (4.5 + 6.0 + 1.5) / 0.5;
  const double harmonics = higher + 1.5 / 0.5;
  const double expected[7] = {std::sqrt(total),
                              std::sqrt(3.0),
                              std::sqrt(9.0),
                              std::sqrt(12.0),
                              std::sqrt(harmonics),
                              std::sqrt(higher),
                              std::sqrt(total - harmonics)};
  for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(out[k], expected[k]) << k;
  // Up to the 3rd order only, the 4th is not counted.
  s.signal->GetHarmonicRms(10.0, out, 3, 3);
  EXPECT_DOUBLE_EQ(out[5], std::sqrt((4.5 + 6.0) / 0.5));
}

TEST(Signal, HarmonicRmsRestIsNotNegativeWhenWindowsOverlap) {
  // At a speed of 2 the windows around 2x (2..6) and 3x (3..9) find the same peak, so the
  // harmonics count it twice and exceed the total.
  std::vector<double> v(100, 0.0);
  v[4] = 0.5;
  v[5] = 1.0;
  v[6] = 0.5;
  Spectrum s(v);
  double out[7] = {};
  s.signal->GetHarmonicRms(2.0, out, 3, 3);
  EXPECT_DOUBLE_EQ(out[0], std::sqrt(1.5));
  EXPECT_DOUBLE_EQ(out[4], std::sqrt(3.0));
  EXPECT_EQ(out[6], 0.0);
}

TEST(Signal, InterpolatedPeaks) {
  Spectrum s({1, 2, 6, 4, 3, 2, 1, 5, 3}, 0.5, 10.0);
  // Line 2 (6) with the higher neighbour 4 on the right: 2 + (8 - 6) / 10 = 2.2.
  EXPECT_DOUBLE_EQ(s.signal->PeakAbscissaInIndexRange(0, 5), 10.0 + 2.2 * 0.5);
  EXPECT_DOUBLE_EQ(s.signal->PeakAbscissaInRange(10.0, 12.5), 10.0 + 2.2 * 0.5);
  EXPECT_DOUBLE_EQ(s.signal->FindPeakNear(11.0, 1.0), 10.0 + 2.2 * 0.5);
  EXPECT_DOUBLE_EQ(s.signal->FindPeakAround({11.0, 1.0}), 10.0 + 2.2 * 0.5);
  // Lines 3..6 fall from 4: the largest is the first, and its left neighbour is higher.
  EXPECT_EQ(Thrown([&] { s.signal->PeakAbscissaInIndexRange(3, 6); }), "runtime: not a peak");
  EXPECT_EQ(Thrown([&] { s.signal->PeakAbscissaAtIndex(9); }), kGreater);
  // At the minimum index there is no left neighbour to fall from.
  EXPECT_DOUBLE_EQ(s.signal->PeakAbscissaAtIndex(0), 10.0 + (0 + (4.0 - 1.0) / 3.0) * 0.5);
  EXPECT_TRUE(s.signal->IsNotFallingAt(0));
  EXPECT_TRUE(s.signal->IsNotFallingAt(2));
  EXPECT_FALSE(s.signal->IsNotFallingAt(3));
  EXPECT_FALSE(s.signal->IsNotFallingAt(-1));
  EXPECT_FALSE(s.signal->IsNotFallingAt(9));
}

TEST(Signal, DipsBetweenTwoLines) {
  Spectrum s({8, 8, 3, 8, 8, 8});
  EXPECT_TRUE(s.signal->HasDipBetweenIndices(0, 4, 2.0));   // 8 / 3 > 2
  EXPECT_FALSE(s.signal->HasDipBetweenIndices(0, 4, 3.0));  // 8 / 3 < 3
  EXPECT_TRUE(s.signal->HasDipBetweenIndices(4, 0, 2.0));   // walking down
  EXPECT_FALSE(s.signal->HasDipBetweenIndices(0, 2, 2.0));  // the last line is not tested
  EXPECT_TRUE(s.signal->HasDipBetweenIndices(0, 1, 0.5));   // the first line is
  EXPECT_FALSE(s.signal->HasDipBetweenIndices(3, 3, 0.5));
  EXPECT_FALSE(s.signal->HasDipBetweenIndices(10, 20, 2.0));  // range error
  EXPECT_TRUE(s.signal->HasDipBetween(0.0, 4.0, 2.0));
}

TEST(Signal, MirrorPeakPairsMoveTheWeakerPeak) {
  std::vector<double> v(120, 1.0);
  v[98] = 5.0;
  v[103] = 4.0;
  Spectrum s(v);
  Signal::PeakEntry a{98.0, 95.0};
  Signal::PeakEntry b{103.0, 105.0};
  s.signal->MirrorPeakPair(b, a);  // either order: the smaller nominal is the lower
  EXPECT_EQ(a.position, 98.0);
  EXPECT_EQ(b.position, 102.0);

  v[103] = 6.0;
  Signal::PeakEntry c{98.0, 95.0};
  Signal::PeakEntry d{103.0, 105.0};
  Spectrum stronger(v);
  stronger.signal->MirrorPeakPair(c, d);
  EXPECT_EQ(c.position, 97.0);
  EXPECT_EQ(d.position, 103.0);

  Signal::PeakList list;
  list.entries = {{98.0, 95.0}, {103.0, 105.0}, {500.0, 105.0}};
  list.pairs = {{0, 1}, {0, 7}, {2, 0}};  // the second is skipped, the third out of range
  s.signal->MirrorPeakPairs(list);
  EXPECT_EQ(list.entries[0].position, 98.0);
  EXPECT_EQ(list.entries[1].position, 102.0);
  EXPECT_EQ(list.entries[2].position, 500.0);
}

TEST(ProcNoiseLevel, LevelIsTheThirdQuartileInDecibelsBelowTheMaximum) {
  Spectrum s({10, 0, 1, 2, 3, 4, 0, 0});
  std::vector<SignalAnalysis::NoiseLevelEntry> levels = {{99.0, 7}};
  SignalAnalysis::ProcNoiseLevel proc(s.signal.get(), &levels, 15.0, 30.0, 2.0, 5.0);
  for (int run = 0; run < 2; ++run) {
    proc.Run();
    EXPECT_EQ(proc.GetLevel(), 4.0);
    ASSERT_EQ(levels.size(), 3u);
    const double d = 20.0 * std::log10(0.4);
    EXPECT_DOUBLE_EQ(levels[0].value, d);
    EXPECT_DOUBLE_EQ(levels[1].value, d + 15.0);
    EXPECT_DOUBLE_EQ(levels[2].value, d + 30.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(levels[k].index, k);
  }
  SignalAnalysis::ProcNoiseLevel withoutList(s.signal.get(), nullptr, 15.0, 30.0, 2.0, 5.0);
  withoutList.Run();
  EXPECT_EQ(withoutList.GetLevel(), 4.0);
}

TEST(ProcNoiseLevel, BandOutsideTheSpectrumGivesLevelZeroAndNoEntries) {
  Spectrum s({10, 0, 1, 2, 3, 4, 0, 0});
  std::vector<SignalAnalysis::NoiseLevelEntry> levels = {{99.0, 7}};
  SignalAnalysis::ProcNoiseLevel proc(s.signal.get(), &levels, 15.0, 30.0, 200.0, 300.0);
  proc.Run();
  EXPECT_EQ(proc.GetLevel(), 0.0);
  EXPECT_TRUE(levels.empty());
}

TEST(ProcNoiseLevel, LevelWithoutFiniteDecibelsGivesNoValueEntries) {
  struct Case {
    std::vector<double> values;
    double level;
  };
  // A floor of 0 below a maximum, and a spectrum that is 0 everywhere.
  for (const Case& c : {Case{{10, 0, 0, 0, 0, 0}, 0.0}, Case{{0, 0, 0, 0, 0, 0}, 0.0}}) {
    Spectrum s(c.values);
    std::vector<SignalAnalysis::NoiseLevelEntry> levels;
    SignalAnalysis::ProcNoiseLevel proc(s.signal.get(), &levels, 15.0, 30.0, 1.0, 4.0);
    proc.Run();
    EXPECT_EQ(proc.GetLevel(), c.level);
    ASSERT_EQ(levels.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(levels[k].value, kNone);
      EXPECT_EQ(levels[k].index, k);
    }
  }
}
