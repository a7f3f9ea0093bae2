/*
 * Checks the converters that turn an amplitude or phase spectrum into that of the integral or
 * derivative, and the generator of sine samples. A conversion record goes to a factory, and the
 * converter it returns is run with Apply on plain arrays, often with source and destination the
 * same. Amplitude line i stands for f0 + i * df Hz and is divided or multiplied by the magnitude
 * of its angular frequency, once or twice by type; a phase gets a fixed shift in degrees. The
 * results are compared with values worked out by hand, the 0 Hz line among them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/fft/SpectrumProc.h"
#include "analysis/pulses/SineGenerator.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The result owns the converter, so in Ampl(...)->Apply(...) it lives until the end of that
// statement and no longer.
std::unique_ptr<Proc> Ampl(int type, double f0, double df) {
  AmplConversion record;
  record.type = type;
  record.f0 = f0;
  record.df = df;
  return std::unique_ptr<Proc>(CreateAmplProc(record));
}

}  // namespace

TEST(SpectrumProc, FactoryPicksTheConversion) {
  struct Case {
    int type;
    bool isNull;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{-1, false}, Case{-2, false},
                        Case{3, true}, Case{-3, true}}) {
    std::unique_ptr<Proc> proc = Ampl(c.type, 0.0, 1.0);
    // A type outside -2 .. 2, such as 3, must still give a usable object, so callers can run Apply
    // without a null check.
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(dynamic_cast<NullProc*>(proc.get()) != nullptr, c.isNull) << c.type;
  }
  EXPECT_NE(dynamic_cast<AmplIntegral1*>(Ampl(1, 0, 1).get()), nullptr);
  EXPECT_NE(dynamic_cast<AmplDeriv2*>(Ampl(-2, 0, 1).get()), nullptr);
}

TEST(SpectrumProc, IntegrationDividesByTheAngularFrequency) {
  const std::vector<double> src = {5.0, 2.0 * kPi, 4.0 * kPi};
  std::vector<double> dst(3, 0.0);
  Ampl(1, 0.0, 1.0)->Apply(src.data(), dst.data(), 3);
  // The 0 Hz line has no finite integral: it shows 0, not the unconverted value.
  EXPECT_EQ(dst[0], 0.0);
  EXPECT_DOUBLE_EQ(dst[1], 1.0);
  EXPECT_DOUBLE_EQ(dst[2], 1.0);
  EXPECT_EQ(src[1], 2.0 * kPi);  // the source is untouched

  std::vector<double> twice = {1.0, 4.0 * kPi * kPi, 16.0 * kPi * kPi};
  // Type 2 divides by the square: 4 pi^2 / (2 pi * 1)^2 = 1 at 1 Hz and 16 pi^2 / (2 pi * 2)^2 = 1
  // at 2 Hz.
  Ampl(2, 0.0, 1.0)->Apply(twice.data(), twice.data(), 3);
  EXPECT_EQ(twice[0], 0.0);
  EXPECT_DOUBLE_EQ(twice[1], 1.0);
  EXPECT_DOUBLE_EQ(twice[2], 1.0);

  // A two-sided spectrum from -319.4 Hz in 0.1 Hz lines: its 0 Hz line (index 3194, a
  // sum that misses 0 by a rounding step) is 0 too, and the lines beside it are divided.
  std::vector<double> sided(6389, 1.0);
  Ampl(1, -319.4, 0.1)->Apply(sided.data(), sided.data(), static_cast<int>(sided.size()));
  EXPECT_EQ(sided[3194], 0.0);
  EXPECT_NEAR(sided[3195], 1.0 / (2.0 * kPi * 0.1), 1e-9);
  EXPECT_NEAR(sided[3193], 1.0 / (2.0 * kPi * 0.1), 1e-9);
  EXPECT_NEAR(sided[0], 1.0 / (2.0 * kPi * 319.4), 1e-12);
}

TEST(SpectrumProc, DerivationMultipliesAndStartsAtTheFirstLine) {
  std::vector<double> values = {1.0, 1.0};
  Ampl(-2, 0.0, 1.0)->Apply(values.data(), values.data(), 2);
  EXPECT_EQ(values[0], 0.0);
  EXPECT_DOUBLE_EQ(values[1], 4.0 * kPi * kPi);

  // f0 = -1 Hz: the magnitude of the angular frequency counts.
  std::vector<double> shifted = {1.0, 1.0, 1.0};
  Ampl(-1, -1.0, 1.0)->Apply(shifted.data(), shifted.data(), 3);
  EXPECT_DOUBLE_EQ(shifted[0], 2.0 * kPi);
  EXPECT_EQ(shifted[1], 0.0);
  EXPECT_DOUBLE_EQ(shifted[2], 2.0 * kPi);
}

TEST(SpectrumProc, NullProcCopiesOrLeavesInPlace) {
  std::vector<double> values = {1.5, -2.0};
  Ampl(3, 0.0, 1.0)->Apply(values.data(), values.data(), 2);
  EXPECT_EQ(values, (std::vector<double>{1.5, -2.0}));
  std::vector<double> dst(2, 0.0);
  Ampl(0, 0.0, 1.0)->Apply(values.data(), dst.data(), 2);
  EXPECT_EQ(dst, values);
  Ampl(1, 0.0, 1.0)->Apply(values.data(), dst.data(), 0);  // nothing to convert
  // dst still holds the copy made by type 0, so the comparison below shows that neither an empty
  // count nor a null source writes to it.
  Ampl(1, 0.0, 1.0)->Apply(nullptr, dst.data(), 2);
  EXPECT_EQ(dst, values);
}

TEST(SpectrumProc, PhaseShiftsByARightAnglePerStep) {
  struct Case {
    int type;
    bool lead;
    double shift;
  };
  // The shift is 90 degrees times the type, negated without the lead sign. Types outside -2 .. 2
  // shift by 0 but still give a PhaseIntegral.
  for (const Case& c : {Case{2, true, 180}, Case{1, true, 90}, Case{-1, true, -90}, Case{-2, true, -180},
                        Case{2, false, -180}, Case{1, false, -90}, Case{-1, false, 90}, Case{-2, false, 180},
                        Case{5, true, 0}, Case{-9, false, 0}}) {
    PhaseConversion record;
    record.type = c.type;
    record.leadSign = c.lead ? 1 : 0;
    std::unique_ptr<Proc> proc(CreatePhaseProc(record));
    auto* phase = dynamic_cast<PhaseIntegral*>(proc.get());
    ASSERT_NE(phase, nullptr) << c.type;
    EXPECT_EQ(phase->GetShift(), c.shift) << c.type << " " << c.lead;
  }
  PhaseConversion record;
  record.type = 1;
  record.leadSign = 1;
  std::unique_ptr<Proc> proc(CreatePhaseProc(record));
  std::vector<double> phases = {170.0, -10.0};
  proc->Apply(phases.data(), phases.data(), 2);
  EXPECT_EQ(phases, (std::vector<double>{260.0, 80.0}));  // not wrapped
  record.type = 0;
  std::unique_ptr<Proc> none(CreatePhaseProc(record));
  EXPECT_NE(dynamic_cast<NullProc*>(none.get()), nullptr);
}

TEST(SineGenerator, SamplesStartAtTheStartPhase) {
  // 1000 Hz at 8000 samples per second is an eighth of a turn, pi / 4, per sample.
  SineGenerator sine(2.0, 0.0, 1000.0, 8000.0);
  const double expected[] = {0.0, 2.0 * std::sin(kPi / 4), 2.0, 2.0 * std::sin(3 * kPi / 4), 0.0};
  EXPECT_EQ(sine.NextSample(), 0.0);  // exactly 2 sin 0
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(sine.NextSample(), expected[i], 1e-12) << i;

  SineGenerator constant(3.0, 0.5, 0.0, 8000.0);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(constant.NextSample(), 3.0 * std::sin(0.5));

  SineGenerator noRate(1.0, 0.25, 50.0, 0.0);  // no usable rate: no NaN
  EXPECT_DOUBLE_EQ(noRate.NextSample(), std::sin(0.25));
}
