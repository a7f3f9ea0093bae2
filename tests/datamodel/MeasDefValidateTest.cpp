/*
 * Spoils settings of a default definition and checks which (kind, setting) pairs MeasDef::Validate
 * reports, in which order, and what correcting puts back. Make builds the definition, Report
 * validates without correcting and Correct with it, both against the fixture's limits. The two
 * helpers share one violation list and clear it first, so a test that looks at further fields of
 * an entry must do so before the next run. Reporting has to leave the definition as it was, which
 * is why tests can report first and correct the same object afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/MeasDefValidate.h"

namespace {

// A definition of type t holding that type's defaults (a wrapper with the given inner type).
MeasDef Make(MeasType t, MeasType inner = kMeasStat) {
  MeasDef d;
  d.type = t;
  d.innerType = inner;
  // A wrapper has no settings of its own type here: the settings loaded are those of the wrapped
  // measurement, and only the wrapper's own parameters go into innerParams below.
  d.LoadDefaultSettings(t == kMeasDensity || t == kMeasMinMax ? inner : t);
  if (t == kMeasDensity) d.innerParams.density = DensityParams{};
  if (t == kMeasMinMax) d.innerParams.minMax = MinMaxParams{};
  return d;
}

using Found = std::vector<std::pair<int, int>>;  // kind, setting

// Holds the limits and the violation list for one test. GoogleTest makes a new fixture object for
// each test, so entries never carry over from one test to another, only between calls within a
// test.
class MeasDefValidateTest : public ::testing::Test {
 protected:
  // Validates with a list and without correcting; the kinds and settings reported.
  Found Report(MeasDef& d, bool* result = nullptr) {
    list_.clear();
    const ValidationOptions options{&list_, false};
    const bool ok = d.Validate(&options, &limits_);
    if (result != nullptr) *result = ok;
    Found found;
    // Only kind and setting are kept, in the order reported. The second setting and the bound are
    // left out, so tests that care about them read list_ directly.
    for (const SettingViolation& v : list_) found.emplace_back(v.kind, v.setting);
    return found;
  }
  bool Correct(MeasDef& d) {
    list_.clear();
    const ValidationOptions options{&list_, true};
    const bool ok = d.Validate(&options, &limits_);
    // A corrected violation is not reported, so the list stays empty even where Validate still
    // answers false, as it does for a wrong inner type.
    EXPECT_TRUE(list_.empty());
    return ok;
  }

  const MeasDefLimits limits_;
  std::vector<SettingViolation> list_;
};

// NaN makes every ordered comparison false, so a range check written the wrong way round would let
// it pass; infinity exceeds any finite maximum.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST_F(MeasDefValidateTest, DefaultsOfEveryTypeAreValid) {
  for (MeasType t = kFirstMeasType; t <= kLastMeasType; ++t) {
    // The min/max wrapper gets a spectrum inside, the same inner type that correcting gives it;
    // Make's default, an overall value, is what correcting gives the density wrapper.
    MeasDef d = t == kMeasMinMax ? Make(t, kMeasSpectrum) : Make(t);
    bool ok = false;
    EXPECT_EQ(Report(d, &ok), Found{}) << "type " << t;
    EXPECT_TRUE(ok) << "type " << t;
  }
}

TEST_F(MeasDefValidateTest, ManualEntryIsValidUnchecked) {
  MeasDef d = Make(kMeasStat);
  d.source = kManualEntrySource;
  d.settings.stat.detection = 99;
  const MeasDef before = d;
  // With both pointers null the answer is still true, so the manual entry source has to be
  // recognised before options or limits are needed.
  EXPECT_TRUE(d.Validate(nullptr, nullptr));
  EXPECT_EQ(Report(d), Found{});
  EXPECT_EQ(d.settings.stat.detection, 99u);
  EXPECT_TRUE(d == before);
}

TEST_F(MeasDefValidateTest, MissingOptionsOrLimits) {
  MeasDef d = Make(kMeasStat);
  EXPECT_FALSE(d.Validate(nullptr, &limits_));
  const ValidationOptions options{&list_, false};
  EXPECT_FALSE(d.Validate(&options, nullptr));
  // The call without options had nowhere to report, so the one entry comes from the call without
  // limits. It names no setting, as no check was made.
  ASSERT_EQ(list_.size(), 1u);
  EXPECT_EQ(list_[0].kind, kViolationUnchecked);
  EXPECT_EQ(list_[0].setting, 0);
  EXPECT_EQ(list_[0].setting2, 0);
  EXPECT_EQ(list_[0].bound, nullptr);
}

TEST_F(MeasDefValidateTest, BandOrderOfAnOverallValue) {
  MeasDef d = Make(kMeasStat);
  d.settings.stat.lowFrequency = 2000.0f;
  d.settings.stat.highFrequency = 1000.0f;
  bool ok = true;
  // Kind 6 is the order of two settings: 11 is the low frequency and setting2, checked below, is
  // 15, the high one.
  EXPECT_EQ(Report(d, &ok), (Found{{6, 11}}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(list_[0].setting2, 15);
  EXPECT_EQ(d.settings.stat.lowFrequency, 2000.0f);

  EXPECT_TRUE(Correct(d));
  // Only the low frequency goes back to its default. That is enough, as 10 lies below the 1000
  // that was set.
  EXPECT_EQ(d.settings.stat.lowFrequency, 10.0f);
  EXPECT_EQ(d.settings.stat.highFrequency, 1000.0f);
}

TEST_F(MeasDefValidateTest, EveryCheckOfATypeRunsAndCorrectingRestoresTheDefaults) {
  MeasDef d = Make(kMeasStat);
  StatSettings& s = d.settings.stat;
  s.detection = 12;
  s.lowFrequency = kInf;
  s.highFrequency = kNaN;
  s.channel = 4;
  s.sampleCount = -1;
  s.unit = m7100::kUnitPascal;
  s.averages = 0;  // taken as it is
  // The same options serve both runs, first reporting and then, with just the correct flag
  // changed, correcting.
  const ValidationOptions fromG{&list_, false, 0, {&m7100::kUnitGAcc}, false};
  EXPECT_FALSE(d.Validate(&fromG, &limits_));
  Found found;
  for (const SettingViolation& v : list_) found.emplace_back(v.kind, v.setting);
  // Six spoiled fields give seven entries. The extra one is {6, 11}: infinity and NaN are each
  // wrong alone and also fail the band order check, so an earlier failure does not stop the later
  // checks.
  EXPECT_EQ(found, (Found{{1, 5}, {4, 11}, {1, 15}, {6, 11}, {1, 7}, {1, 21}, {1, 28}}));

  list_.clear();
  ValidationOptions correcting = fromG;
  correcting.correct = true;
  EXPECT_TRUE(d.Validate(&correcting, &limits_));
  EXPECT_TRUE(list_.empty());
  StatSettings expected = kDefaultSettings<StatSettings>;
  // Zero averages are neither reported nor corrected, so the expected settings are the defaults
  // with this one difference.
  expected.averages = 0;
  EXPECT_TRUE(s == expected);
  EXPECT_EQ(s.unit, m7100::kUnitMmPerS);
  EXPECT_EQ(Report(d), Found{});
}

TEST_F(MeasDefValidateTest, WrongInnerTypeOfAWrapper) {
  MeasDef d = Make(kMeasDensity, kMeasSpectrum);
  bool ok = true;
  EXPECT_EQ(Report(d, &ok), (Found{{1, 2}}));
  EXPECT_FALSE(ok);
  // Reporting must not touch the inner type, although the definition cannot be used as it stands.
  EXPECT_EQ(d.innerType, kMeasSpectrum);

  // Correcting makes it an overall value with its defaults, and still answers false.
  EXPECT_FALSE(Correct(d));
  EXPECT_EQ(d.innerType, kMeasStat);
  EXPECT_EQ(d.settings.stat.detection, kDefaultSettings<StatSettings>.detection);
  EXPECT_EQ(d.settings.stat.sampleCount, kDefaultSettings<StatSettings>.sampleCount);
  EXPECT_EQ(Report(d), Found{});

  // An inner type outside every table is reported once, as the inner type.
  MeasDef m = Make(kMeasMinMax, kMeasSpectrum);
  m.innerType = 99;
  EXPECT_EQ(Report(m), (Found{{1, 2}}));
  // A wrapper inside a wrapper is refused in the same way as an unknown number.
  m.innerType = kMeasMinMax;
  EXPECT_EQ(Report(m), (Found{{1, 2}}));
  EXPECT_FALSE(Correct(m));
  EXPECT_EQ(m.innerType, kMeasSpectrum);
}

TEST_F(MeasDefValidateTest, WrapperParameters) {
  MeasDef d = Make(kMeasDensity);
  d.innerParams.density.bandsPerInterval = 0;
  d.innerParams.density.duration = 0;
  d.innerParams.density.interval = 12345;  // not checked
  // Kind 5 stands for a value that is too small, kind 4 for one that is too large. Both zeros are
  // reported, the odd interval is not, and it also survives correcting.
  EXPECT_EQ(Report(d), (Found{{5, 61}, {5, 3}}));
  EXPECT_TRUE(Correct(d));
  EXPECT_EQ(d.innerParams.density.bandsPerInterval, 5u);
  EXPECT_EQ(d.innerParams.density.duration, 3600u);
  EXPECT_EQ(d.innerParams.density.interval, 12345u);

  MeasDef m = Make(kMeasMinMax, kMeasOrda);
  m.innerParams.minMax.duration = 3600001;
  // The duration has setting 3 in both wrappers: zero gave {5, 3} above, and too large a value
  // gives {4, 3} here.
  EXPECT_EQ(Report(m), (Found{{4, 3}}));
}

TEST_F(MeasDefValidateTest, UnknownTypeBecomesTheDefaultDefinition) {
  MeasDef d = Make(kMeasStat);
  d.type = 0;
  bool ok = true;
  EXPECT_EQ(Report(d, &ok), (Found{{1, 1}}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(d.type, 0u);
  d.type = 47;
  // The source is changed as well, because correcting an unknown type replaces the definition as a
  // whole and does not just mend the type.
  d.source = 7;
  EXPECT_TRUE(Correct(d));
  EXPECT_TRUE(d == MeasDef::Default());
}

TEST_F(MeasDefValidateTest, ZoomedSpectrumChecksCentreAndShortRangeOnly) {
  MeasDef d = Make(kMeasSpectrum);
  SpectrumSettings& s = d.settings.spectrum;
  s.zoom = 1;
  s.lowFrequency = 0.5f;         // not checked while zoomed
  s.zoomCenter = 100000.0f;      // above 90000
  s.highFrequency = 25600.0f;    // not a zoom range
  EXPECT_EQ(Report(d), (Found{{4, 19}, {1, 15}}));

  s.fullSpectrum = 1;  // a full spectrum is never zoomed
  // Now the low frequency of 0.5 counts and is too small, while the zoom centre is ignored and
  // 25600 is accepted as a range.
  EXPECT_EQ(Report(d), (Found{{5, 11}}));
}

TEST_F(MeasDefValidateTest, SpectrumWindowsAreJudgedByTheBlockOfTheLines) {
  MeasDef d = Make(kMeasSpectrum);
  SpectrumSettings& s = d.settings.spectrum;
  s.window.kind = m7100::WindowSetting::kExponential;
  s.window.length = 0.0f;
  s.secondWindow.kind = 9;  // checked only for a full spectrum
  EXPECT_EQ(Report(d), (Found{{2, 36}, {1, 34}}));
  s.fullSpectrum = 1;
  // The second window's kind 9 was there before but unreported; it adds {1, 37} only once the
  // spectrum is full.
  EXPECT_EQ(Report(d), (Found{{2, 36}, {1, 34}, {1, 37}}));
  // 1600 lines take 4096 samples; 1600 Hz are sampled at 4096 Hz: a block of 1 s.
  EXPECT_TRUE(Correct(d));
  // With a block of 1000 ms the corrected length is half of it and the shift a quarter.
  EXPECT_FLOAT_EQ(s.window.length, 500.0f);
  EXPECT_FLOAT_EQ(s.window.shift, 250.0f);
  EXPECT_EQ(s.secondWindow.kind, 0u);
}

TEST_F(MeasDefValidateTest, PhaseShiftChecksTheOrderItFollows) {
  MeasDef d = Make(kMeasPhaseShift);
  PhaseShiftSettings& s = d.settings.phaseShift;
  s.order = 99999.0f;
  s.fixedFrequency = 0.0;  // the order is used: it must be valid
  EXPECT_EQ(Report(d), (Found{{4, 31}}));
  s.fixedFrequency = 100000.0;
  // A fixed frequency that is itself too large does not excuse the order, so both are reported,
  // the frequency first.
  EXPECT_EQ(Report(d), (Found{{4, 47}, {4, 31}}));
  s.fixedFrequency = 50.0;  // a fixed frequency below the order: the order is not used
  EXPECT_EQ(Report(d), Found{});

  // Back to following the order: with 50 the bad order would be ignored and there would be nothing
  // to correct.
  s.fixedFrequency = 0.0;
  EXPECT_TRUE(Correct(d));
  EXPECT_EQ(s.order, 1.0f);
}

TEST_F(MeasDefValidateTest, FilteredOrbitMayUseOneInputTwice) {
  MeasDef forbit = Make(kMeasFilteredOrbit);
  forbit.settings.filteredOrbit.channel = 1;
  forbit.settings.filteredOrbit.secondChannel = 1;
  EXPECT_EQ(Report(forbit), Found{});
  forbit.settings.filteredOrbit.secondChannel = 4;
  EXPECT_EQ(Report(forbit), (Found{{1, 8}}));

  MeasDef orbit = Make(kMeasOrbit);
  orbit.settings.orbit.channel = 1;
  orbit.settings.orbit.secondChannel = 1;
  // Kind 7 means that one input is used twice; the plain orbit refuses what the filtered orbit
  // above accepts.
  EXPECT_EQ(Report(orbit), (Found{{7, 7}}));
}

TEST_F(MeasDefValidateTest, OrderSpectrumNeedsFourLinesPerOrder) {
  MeasDef d = Make(kMeasOrderSpectrum);
  d.settings.orderSpectrum.maxOrder = 200.0f;
  d.settings.orderSpectrum.lines = 400;
  d.settings.orderSpectrum.window.kind = m7100::WindowSetting::kTransient;
  // An order range of 200 needs 200 x 4 = 800 lines, but there are 400. The corrected range of 25
  // needs only 100, so the lines can stay.
  EXPECT_EQ(Report(d), (Found{{12, 30}, {1, 34}}));
  EXPECT_EQ(list_[0].setting2, 22);
  EXPECT_TRUE(Correct(d));
  EXPECT_EQ(d.settings.orderSpectrum.maxOrder, 25.0f);
  EXPECT_EQ(d.settings.orderSpectrum.window.kind, 0u);
}

TEST_F(MeasDefValidateTest, McsaCountsAndPhases) {
  MeasDef d = Make(kMeasMcsa);
  McsaSettings& s = d.settings.mcsa;
  s.polePairs = -1;  // stored as 65535
  s.rotorBars = 501;
  s.thirdChannel = 0;
  // The clash of inputs comes from the third channel, now 0; setting2 names the other setting
  // involved. It disappears once threePhase is off, while the two counts are checked either way.
  EXPECT_EQ(Report(d), (Found{{7, 7}, {4, 51}, {4, 52}}));
  EXPECT_EQ(list_[0].setting2, 9);
  s.threePhase = 0;  // the second and third phases are not used
  EXPECT_EQ(Report(d), (Found{{4, 51}, {4, 52}}));
  EXPECT_TRUE(Correct(d));
  EXPECT_EQ(s.polePairs, 1);
  EXPECT_EQ(s.rotorBars, 0);
}

TEST_F(MeasDefValidateTest, RecordChecksRateLengthAndTrigger) {
  MeasDef d = Make(kMeasRecord);
  RecordSettings& s = d.settings.record;
  s.recording.sampleRate = 1000;
  s.extra.lengthMinutes = 5.0f;
  s.extra.pretriggerMinutes = 6.0f;
  // The recording length is the upper limit for the pretrigger, and 6 minutes do not fit into 5.
  EXPECT_EQ(Report(d), (Found{{1, 104}, {4, 114}}));
  // Stopped by hand: no upper limit for the pretrigger.
  s.extra.lengthMinutes = 0.0f;
  EXPECT_EQ(Report(d), (Found{{1, 104}}));
  EXPECT_TRUE(Correct(d));
  EXPECT_EQ(s.recording.sampleRate, 65536);
}

TEST_F(MeasDefValidateTest, KovanMultipliersMustBePositive) {
  MeasDef d = Make(kMeasKovan);
  d.settings.kovan.velocityMultiplier = 0.0f;
  d.settings.kovan.accelerationMultiplier = kNaN;
  d.settings.kovan.velocityLowFrequency = 0.5f;
  // The low frequency is spoiled last but reported first: the order comes from the validator, not
  // from the assignments. Zero and NaN both get kind 8, so the check must ask whether a multiplier
  // is above 0.
  EXPECT_EQ(Report(d), (Found{{5, 56}, {8, 58}, {8, 59}}));
  EXPECT_TRUE(Correct(d));
  EXPECT_EQ(d.settings.kovan.accelerationMultiplier, 1.0f);
}

TEST_F(MeasDefValidateTest, ValidateUnitAlone) {
  MeasDef d = Make(kMeasSpeed);
  d.settings.speed.unit = m7100::kUnitMillivolt;
  EXPECT_FALSE(d.ValidateUnit(nullptr, &limits_));
  const ValidationOptions options{&list_, false};
  EXPECT_FALSE(d.ValidateUnit(&options, nullptr));
  // This test does not clear the list between calls, so the newest entry is read with back().
  EXPECT_EQ(list_.back().kind, kViolationUnchecked);
  EXPECT_FALSE(d.ValidateUnit(&options, &limits_));
  EXPECT_EQ(list_.back().setting, kMeasParamUnit);
  // Correcting works without a list, since a corrected unit leaves nothing to report.
  const ValidationOptions correcting{nullptr, true};
  EXPECT_TRUE(d.ValidateUnit(&correcting, &limits_));
  EXPECT_EQ(d.settings.speed.unit, m7100::kUnitRpm);

  MeasDef noUnit = Make(kMeasPhaseShift);
  // A phase shift has no unit to judge, so the answer is true even without options and limits.
  EXPECT_TRUE(noUnit.ValidateUnit(nullptr, nullptr));
}
