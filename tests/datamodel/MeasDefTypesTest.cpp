/*
 * Checks changing a definition's type, writing single settings, and the yes/no questions asked
 * about a definition. SetType starts from the defaults of the new type and carries over the values
 * that the old type exposes, converting some of them, such as sample counts into spectrum lines.
 * Setters follow the same visibility rules and report whether they stored anything. Most tests run
 * a table of cases, each on a fresh definition, and refused calls are checked by comparing the
 * whole definition with an earlier copy.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datamodel/measdef/MeasDef.h"

namespace {

using m7100::Unit;

// A definition of type t holding that type's defaults (a wrapper with the given inner type).
MeasDef Make(MeasType t, MeasType inner = kMeasStat) {
  MeasDef d;
  d.type = t;
  d.innerType = inner;
  // The settings of a wrapper belong to its inner type, so the inner code chooses the defaults
  // here.
  d.LoadDefaultSettings(t == kMeasDensity || t == kMeasMinMax ? inner : t);
  // Wrapper parameters live outside the settings, so each wrapper kind gets its own member
  // initialised after the load.
  if (t == kMeasDensity) d.innerParams.density = DensityParams{};
  if (t == kMeasMinMax) d.innerParams.minMax = MinMaxParams{};
  return d;
}

// The first number selects the unit and the second its prefix. Unit{2, 5} further down shares the
// first number with kMicrometer, and so still counts as a displacement unit.
const Unit kMmPerS{5, 5};
const Unit kMicrometer{2, 6};
const Unit kInPerS{6, 4};
const Unit kMil{4, 4};
const Unit kG{8, 4};
const Unit kPa{20, 4};

}  // namespace

// ---- Type change

TEST(MeasDefSetType, StatIntoSpectrumCarriesChannelBandAveragesAndMakesLinesFromSamples) {
  MeasDef d = Make(kMeasStat);
  d.settings.stat.channel = 2;
  d.settings.stat.lowFrequency = 10.0f;
  d.settings.stat.highFrequency = 1000.0f;
  d.settings.stat.averages = 8;
  d.settings.stat.sampleCount = 2048;
  d.settings.stat.unit = kG;

  // Must succeed before settings.spectrum is read, since those fields describe the definition only
  // once its type is a spectrum.
  ASSERT_TRUE(d.SetType(kMeasSpectrum));

  EXPECT_EQ(d.type, kMeasSpectrum);
  const SpectrumSettings& s = d.settings.spectrum;
  EXPECT_EQ(s.channel, 2);
  EXPECT_EQ(s.lowFrequency, 10.0f);
  EXPECT_EQ(s.highFrequency, 1000.0f);
  EXPECT_EQ(s.averages, 8u);
  // Lines are the sample count divided by 2.56: 2048 / 2.56 = 800.
  EXPECT_EQ(s.lines, 800);
  // A stat has neither a window nor a zoom centre, so these two values come from the spectrum side
  // and not from the old settings.
  EXPECT_EQ(s.window.kind, m7100::WindowSetting::kHanning);
  EXPECT_EQ(s.zoomCenter, 6400.0f);
  EXPECT_EQ(s.unit, kG);
  EXPECT_EQ(s.secondChannel, 1);  // the stat had no second channel: default
  EXPECT_EQ(s.overlap, 0);
}

// The table pairs block sizes with line counts at a ratio of 2.56, from 64 samples and 25 lines up
// to 8388608 samples and 3276800 lines in the cases below. The two directions treat values beyond
// the table differently.
TEST(MeasDefSetType, LinesAndSampleCountConvertThroughTheBlockTable) {
  struct Case {
    const char* name;
    std::int32_t sampleCount;  // of a stat changed into a spectrum
    std::int32_t lines;        // expected
  };
  // A count between two entries takes the next larger one: 3000 lies between 2048 and 4096, so it
  // gives 1600 lines. Counts above the last entry are held at 3276800 lines, while zero and
  // negative counts are not converted at all.
  const Case toLines[] = {
      {"4096 samples", 4096, 1600},
      {"2048 samples", 2048, 800},
      {"an odd count rounds up", 3000, 1600},
      {"the last table entry", 8388608, 3276800},
      {"beyond the table", 8388609, 3276800},
      {"no count: the default lines stay", 0, 1600},
      {"a negative count: the default lines stay", -5, 1600},
  };
  for (const Case& c : toLines) {
    MeasDef d = Make(kMeasStat);
    d.settings.stat.sampleCount = c.sampleCount;
    d.SetType(kMeasSpectrum);
    EXPECT_EQ(d.settings.spectrum.lines, c.lines) << c.name;
  }

  struct Back {
    const char* name;
    std::int32_t lines;        // of a spectrum changed into a time waveform
    std::int32_t sampleCount;  // expected
  };
  // Going back multiplies: 3200 * 2.56 = 8192. Unlike the other direction, a line count above the
  // last entry is not held at the maximum but ignored, leaving the default 4096.
  const Back toCount[] = {
      {"3200 lines", 3200, 8192},
      {"1600 lines", 1600, 4096},
      {"25 lines", 25, 64},
      {"beyond the table: the default count stays", 3276801, 4096},
      {"no lines: the default count stays", 0, 4096},
  };
  for (const Back& c : toCount) {
    MeasDef d = Make(kMeasSpectrum);
    d.settings.spectrum.lines = c.lines;
    d.SetType(kMeasTime);
    EXPECT_EQ(d.settings.time.sampleCount, c.sampleCount) << c.name;
  }
}

TEST(MeasDefSetType, AveragingConvertsBetweenSpectrumCodesAndCommonModes) {
  // Used in both directions: the spectrum code is the input of the first table and the expected
  // result of the second.
  struct Case {
    std::uint32_t spectrumCode;
    std::uint32_t mode;  // the order analysis made from that spectrum
  };
  // The mapping is not one to one. Code 3 falls back to mode 0, the same as code 0, and code 7
  // becomes mode 3.
  const Case fromSpectrum[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 3}};
  for (const Case& c : fromSpectrum) {
    MeasDef d = Make(kMeasSpectrum);
    d.settings.spectrum.spectrumAveraging = c.spectrumCode;
    d.SetType(kMeasOrda);
    EXPECT_EQ(d.settings.orda.averagingType, c.mode) << "code " << c.spectrumCode;
  }

  // Mode 3 and the out-of-range mode 9 both give code 4. A round trip can therefore change the
  // code: 7 becomes mode 3, which comes back as 4.
  const Case toSpectrum[] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}, {4, 9}};
  for (const Case& c : toSpectrum) {
    MeasDef d = Make(kMeasOrda);
    d.settings.orda.averagingType = c.mode;
    d.SetType(kMeasSpectrum);
    EXPECT_EQ(d.settings.spectrum.spectrumAveraging, c.spectrumCode) << "mode " << c.mode;
  }

  // Between two types with a common mode it is taken as it is.
  MeasDef orda = Make(kMeasOrda);
  orda.settings.orda.averagingType = 3;
  orda.SetType(kMeasEnvSpectrum);
  EXPECT_EQ(orda.settings.envSpectrum.averagingType, 3u);
}

// A density does not accept a spectrum as its inner type, so SetType first turns the spectrum into
// a stat, with the usual carrying and conversion, and then wraps that.
TEST(MeasDefSetType, SpectrumIntoDensityMakesAStatInnerMeasurement) {
  MeasDef d = Make(kMeasSpectrum);
  d.settings.spectrum.channel = 3;
  d.settings.spectrum.lowFrequency = 2.0f;
  d.settings.spectrum.highFrequency = 3200.0f;
  // Converted to samples for the inner stat: 1600 * 2.56 = 4096.
  d.settings.spectrum.lines = 1600;

  ASSERT_TRUE(d.SetType(kMeasDensity));

  EXPECT_EQ(d.type, kMeasDensity);
  EXPECT_EQ(d.innerType, kMeasStat);
  EXPECT_EQ(d.settings.stat.channel, 3);
  EXPECT_EQ(d.settings.stat.lowFrequency, 2.0f);
  EXPECT_EQ(d.settings.stat.highFrequency, 3200.0f);
  EXPECT_EQ(d.settings.stat.sampleCount, 4096);  // from the 1600 lines
  // A plain spectrum has no duration or interval to hand over, so all three density parameters
  // take their defaults.
  EXPECT_EQ(d.innerParams.density.duration, 3600u);
  EXPECT_EQ(d.innerParams.density.interval, 2u);
  EXPECT_EQ(d.innerParams.density.bandsPerInterval, 5u);
}

TEST(MeasDefSetType, AnAllowedInnerTypeKeepsItsSettingsInTheWrapper) {
  MeasDef stat = Make(kMeasStat);
  stat.settings.stat.detection = 3;
  // Not a block size from the table, so finding 1234 unchanged shows that the settings were kept
  // whole and not passed through the line conversion.
  stat.settings.stat.sampleCount = 1234;
  ASSERT_TRUE(stat.SetType(kMeasDensity));
  EXPECT_EQ(stat.innerType, kMeasStat);
  EXPECT_EQ(stat.settings.stat.detection, 3u);
  EXPECT_EQ(stat.settings.stat.sampleCount, 1234);

  // Order analysis is an accepted inner type of a min/max, so its settings survive as well; only
  // the wrapper parameters are new.
  MeasDef orda = Make(kMeasOrda);
  orda.settings.orda.revolutions = 16;
  ASSERT_TRUE(orda.SetType(kMeasMinMax));
  EXPECT_EQ(orda.innerType, kMeasOrda);
  EXPECT_EQ(orda.settings.orda.revolutions, 16u);
  EXPECT_EQ(orda.innerParams.minMax.duration, 3600u);
}

// The reverse of the density case: a min/max does not accept a stat, so the stat becomes a
// spectrum first, and its 8192 samples become 8192 / 2.56 = 3200 lines.
TEST(MeasDefSetType, StatIntoMinMaxMakesASpectrumInnerMeasurement) {
  MeasDef d = Make(kMeasStat);
  d.settings.stat.channel = 1;
  d.settings.stat.sampleCount = 8192;
  ASSERT_TRUE(d.SetType(kMeasMinMax));
  EXPECT_EQ(d.innerType, kMeasSpectrum);
  EXPECT_EQ(d.settings.spectrum.channel, 1);
  EXPECT_EQ(d.settings.spectrum.lines, 3200);
  EXPECT_EQ(d.innerParams.minMax.duration, 3600u);
}

TEST(MeasDefSetType, WrapperToWrapperKeepsTheDuration) {
  MeasDef d = Make(kMeasMinMax, kMeasSpectrum);
  // Differs from the default 3600, so the value found later can only have been carried. A min/max
  // has no interval or bands, and the density therefore takes defaults for those two.
  d.innerParams.minMax.duration = 7200;
  d.settings.spectrum.channel = 2;
  ASSERT_TRUE(d.SetType(kMeasDensity));
  EXPECT_EQ(d.innerType, kMeasStat);  // the spectrum is no density inner type
  EXPECT_EQ(d.settings.stat.channel, 2);
  EXPECT_EQ(d.innerParams.density.duration, 7200u);
  EXPECT_EQ(d.innerParams.density.interval, 2u);
  EXPECT_EQ(d.innerParams.density.bandsPerInterval, 5u);
}

TEST(MeasDefSetType, ChangingTheInnerTypeOfAWrapper) {
  MeasDef d = Make(kMeasMinMax, kMeasSpectrum);
  d.innerParams.minMax.duration = 600;
  d.settings.spectrum.channel = 2;
  // With false as the third argument the call changes the inner type and leaves the wrapper in
  // place. The channel goes through the normal carrying between inner types, and the duration is
  // not touched.
  ASSERT_TRUE(d.SetType(kMeasOrda, {}, false));
  EXPECT_EQ(d.type, kMeasMinMax);
  EXPECT_EQ(d.innerType, kMeasOrda);
  EXPECT_EQ(d.settings.orda.channel, 2);
  EXPECT_EQ(d.innerParams.minMax.duration, 600u);

  // A wrapper never wraps a wrapper; unknown codes are refused.
  const MeasDef before = d;
  EXPECT_FALSE(d.SetType(kMeasDensity, {}, false));
  // Valid codes run from 1 to 46, so 0 and 47 lie just outside on either side. After the three
  // refusals the definition must still equal the copy taken before them.
  EXPECT_FALSE(d.SetType(0));
  EXPECT_FALSE(d.SetType(47));
  EXPECT_EQ(d, before);
}

// Asking for the current type succeeds but must not reload defaults, or the edited lines, window
// and zoom centre would be lost.
TEST(MeasDefSetType, TheSameTypeChangesNothing) {
  MeasDef d = Make(kMeasSpectrum);
  d.settings.spectrum.lines = 400;
  d.settings.spectrum.window.kind = m7100::WindowSetting::kFlatTop;
  d.settings.spectrum.zoomCenter = 123.0f;
  const MeasDef before = d;
  EXPECT_TRUE(d.SetType(kMeasSpectrum));
  EXPECT_EQ(d, before);

  MeasDef wrapped = Make(kMeasDensity, kMeasSpeed);
  wrapped.settings.speed.averages = 9;
  const MeasDef wrappedBefore = wrapped;
  // For a wrapper the comparison is made with the inner type when the third argument is false, so
  // naming the inner type it already has is also a no-op.
  EXPECT_TRUE(wrapped.SetType(kMeasSpeed, {}, false));
  EXPECT_EQ(wrapped, wrappedBefore);
}

// The unit is chosen in steps: the system's default displacement unit if the list has it, then
// another displacement unit from the list, then the first entry, and the plain default when the
// list is empty.
TEST(MeasDefSetType, OrbitTakesTheDisplacementUnitFromTheAvailableUnits) {
  struct Case {
    const char* name;
    std::vector<Unit> units;
    int system;
    Unit expected;
  };
  const Case cases[] = {
      {"default available", {kMmPerS, kMicrometer, kG}, m7100::SystemMetric, kMicrometer},
      {"imperial default", {kInPerS, kMil}, m7100::SystemImperial, kMil},
      {"other displacement unit", {kG, Unit{2, 5}}, m7100::SystemMetric, Unit{2, 5}},
      {"no displacement unit: the first", {kG, kMmPerS}, m7100::SystemMetric, kG},
      {"no list: the default", {}, m7100::SystemMetric, kMicrometer},
  };
  for (const Case& c : cases) {
    MeasDef d = Make(kMeasSpectrum);
    // The velocity unit must not be carried over. In the first case it even heads the list of
    // available units, and the micrometer is still chosen.
    d.settings.spectrum.unit = kMmPerS;
    d.SetType(kMeasOrbit, c.units, true, c.system);
    EXPECT_EQ(d.settings.orbit.unit, c.expected) << c.name;
  }
}

TEST(MeasDefSetType, FlagsDecideWhichSettingsExistToBeCarried) {
  // The second channel of a spectrum exists only for a full spectrum.
  MeasDef full = Make(kMeasSpectrum);
  // Turning the flag on makes the second channel visible, so the 3 is carried into the new type.
  full.settings.spectrum.fullSpectrum = 1;
  full.settings.spectrum.secondChannel = 3;
  full.SetType(kMeasSpectrum2);
  EXPECT_EQ(full.settings.spectrum2.secondChannel, 3);

  MeasDef single = Make(kMeasSpectrum);
  // The same 3 is stored, but with the flag off the getter hides it, and the new type keeps its
  // default of 1.
  single.settings.spectrum.secondChannel = 3;
  single.SetType(kMeasSpectrum2);
  EXPECT_EQ(single.settings.spectrum2.secondChannel, 1);

  // The order of a phase shift exists only while its fixed frequency is 0.
  MeasDef fixed = Make(kMeasPhaseShift);
  // A non-zero fixed frequency hides the order. The 50.0 itself is carried, while the stored order
  // of 2 is dropped and the new definition has its default of 1.
  fixed.settings.phaseShift.fixedFrequency = 50.0;
  fixed.settings.phaseShift.order = 2.0f;
  fixed.SetType(kMeasAps);
  EXPECT_EQ(fixed.settings.aps.fixedFrequency, 50.0);
  EXPECT_EQ(fixed.settings.aps.order, 1.0f);

  MeasDef tracked = Make(kMeasPhaseShift);
  // The fixed frequency is still 0 here, so the order can be read and travels along with the
  // revolutions.
  tracked.settings.phaseShift.order = 2.0f;
  tracked.settings.phaseShift.revolutions = 32;
  tracked.SetType(kMeasAps);
  EXPECT_EQ(tracked.settings.aps.order, 2.0f);
  EXPECT_EQ(tracked.settings.aps.revolutions, 32u);

  // A zoomed spectrum has no low frequency to give.
  MeasDef zoomed = Make(kMeasSpectrum);
  zoomed.settings.spectrum.zoom = 1;
  // Hidden by the zoom flag, so the stat ends up with its own default of 10 and not 77.
  zoomed.settings.spectrum.lowFrequency = 77.0f;
  zoomed.SetType(kMeasStat);
  EXPECT_EQ(zoomed.settings.stat.lowFrequency, 10.0f);
}

TEST(MeasDefSetType, CarriesOnlyWhatTheTableNames) {
  // Time waveform into stat: the sampling frequency and trigger control are carried.
  MeasDef time = Make(kMeasTime);
  // None of the three values set here goes through a conversion: each must arrive in the stat
  // exactly as written.
  time.settings.time.samplingFrequency = 8192.0f;
  time.settings.time.triggerControl = 1;
  time.settings.time.averages = 5;
  time.SetType(kMeasStat);
  EXPECT_EQ(time.settings.stat.samplingFrequency, 8192.0f);
  EXPECT_EQ(time.settings.stat.triggerControl, 1);
  EXPECT_EQ(time.settings.stat.averages, 5u);

  // Speed keeps only averages and option word: its channel and unit are defaults.
  MeasDef stat = Make(kMeasStat);
  stat.settings.stat.channel = 3;
  stat.settings.stat.averages = 6;
  // The option word is stored in the field averagingType, so the 2 must reappear in the field of
  // that name in the speed settings.
  stat.settings.stat.averagingType = 2;
  stat.SetType(kMeasSpeed);
  EXPECT_EQ(stat.settings.speed.channel, 0);
  EXPECT_EQ(stat.settings.speed.averages, 6u);
  EXPECT_EQ(stat.settings.speed.averagingType, 2u);
  EXPECT_EQ(stat.settings.speed.unit, Unit(14, 4));

  // Envelope settings travel between the envelope types.
  MeasDef env = Make(kMeasEnvStat);
  env.settings.envStat.envelopeLowFrequency = 5000.0f;
  env.settings.envStat.envelopeHighFrequency = 40000.0f;
  env.SetType(kMeasEnvTime);
  EXPECT_EQ(env.settings.envTime.envelopeLowFrequency, 5000.0f);
  EXPECT_EQ(env.settings.envTime.envelopeHighFrequency, 40000.0f);

  // Evaluations keep their defaults.
  MeasDef eval = Make(kMeasSeverity1);
  // A source reference is not carried even though both types have one, so the new evaluation
  // starts at kNoMeasId and has to be linked again.
  eval.settings.severity.sourceId = 12;
  eval.SetType(kMeasBear);
  EXPECT_EQ(eval.settings.sourceRef.sourceId, kNoMeasId);
}

// ---- Setters

TEST(MeasDefSetters, StoreOnlyWhereTheEffectiveTypeHasTheSetting) {
  // The lambdas below capture these by reference and pass their addresses, so they must stay alive
  // until the loop has run.
  const float centre = 1000.0f;
  const double level = 4.5;
  const std::uint32_t code = 3;
  const std::uint8_t flag = 1;
  const std::uint32_t duration = 60;
  // The stored flag serves twice: it is the expected return value, and when false it also demands
  // that the definition stays unchanged.
  struct Case {
    const char* name;
    MeasDef def;
    std::function<bool(MeasDef&)> set;
    bool stored;
  };
  const Case cases[] = {
      {"zoom centre of a time waveform", Make(kMeasTime), [&](MeasDef& d) { return d.SetZoomCenterFrequency(&centre); },
       false},
      {"zoom centre of a density around a spectrum", Make(kMeasDensity, kMeasSpectrum),
       [&](MeasDef& d) { return d.SetZoomCenterFrequency(&centre); }, true},
      {"parameter 1 of severity 1", Make(kMeasSeverity1), [&](MeasDef& d) { return d.SetWarningLevel(&level); },
       true},
      {"parameter 1 of severity 2", Make(kMeasSeverity2), [&](MeasDef& d) { return d.SetWarningLevel(&level); },
       false},
      {"source id of severity 2", Make(kMeasSeverity2), [&](MeasDef& d) { return d.SetSourceId(&code); }, true},
      {"detection of a stat", Make(kMeasStat), [&](MeasDef& d) { return d.SetDetectionType(&code); }, true},
      {"no value", Make(kMeasStat), [&](MeasDef& d) { return d.SetDetectionType(nullptr); }, false},
      {"zoom flag of a full spectrum",
       [] {
         MeasDef d = Make(kMeasSpectrum);
         // A full spectrum hides the zoom flag, so the setter finds no field to write.
         d.settings.spectrum.fullSpectrum = 1;
         return d;
       }(),
       [&](MeasDef& d) { return d.SetZoomFlag(&flag); }, false},
      {"second window of a single spectrum", Make(kMeasSpectrum),
       [&](MeasDef& d) { return d.SetSecondWindow(d.GetWindowPtrConst()); }, false},
      {"duration of a min/max", Make(kMeasMinMax, kMeasSpectrum),
       [&](MeasDef& d) { return d.SetDensityDuration(&duration); }, true},
      {"interval base of a min/max", Make(kMeasMinMax, kMeasSpectrum),
       [&](MeasDef& d) { return d.SetDensityInterval(&duration); }, false},
      {"duration of a stat", Make(kMeasStat), [&](MeasDef& d) { return d.SetDensityDuration(&duration); }, false},
      {"unit from a list for ir temperature", Make(kMeasIrTemperature),
       [&](MeasDef& d) { return d.SetUnitFromList({}, m7100::SystemMetric); }, false},
  };
  for (const Case& c : cases) {
    // Works on a copy, so c.def remains as the reference for the comparison after a refused call.
    MeasDef d = c.def;
    EXPECT_EQ(c.set(d), c.stored) << c.name;
    if (!c.stored) {
      EXPECT_EQ(d, c.def) << c.name << ": changed";
    }
  }
}

// Setters check only that the setting exists, not that the value makes sense. Negative lines or
// zero bands go in as given, so range checks are up to the caller, and code that reads these
// fields must cope with such values.
TEST(MeasDefSetters, StoreValuesWithoutRangeChecks) {
  MeasDef d = Make(kMeasSpectrum);
  const std::int32_t lines = -7;
  const float centre = 1e9f;
  ASSERT_TRUE(d.SetLines(&lines));
  ASSERT_TRUE(d.SetZoomCenterFrequency(&centre));
  EXPECT_EQ(d.settings.spectrum.lines, -7);
  EXPECT_EQ(d.settings.spectrum.zoomCenter, 1e9f);

  MeasDef density = Make(kMeasDensity, kMeasStat);
  const std::uint32_t bands = 0;
  ASSERT_TRUE(density.SetDensityBandsPerInterval(&bands));
  EXPECT_EQ(density.innerParams.density.bandsPerInterval, 0u);
}

TEST(MeasDefSetters, ManualStatHasNoDetection) {
  MeasDef d = Make(kMeasStat);
  d.source = kManualEntrySource;
  // The code stays in the field while the source marks a manual entry, but neither the setter nor
  // IsDimensionlessDetection sees it. Setting the source back to 0 makes the same 3 visible again,
  // and it then counts as dimensionless.
  d.settings.stat.detection = 3;
  const std::uint32_t rms = 0;
  EXPECT_FALSE(d.SetDetectionType(&rms));
  EXPECT_EQ(d.settings.stat.detection, 3u);
  EXPECT_FALSE(d.IsDimensionlessDetection());
  d.source = 0;
  EXPECT_TRUE(d.IsDimensionlessDetection());
}

TEST(MeasDefSetters, DefaultUnitOfEachKindOfType) {
  struct Case {
    MeasType type;
    int system;
    Unit expected;
  };
  // Displacement types and velocity types follow the unit system, with SystemBoth treated as
  // metric for the spectrum. Envelope types give g and sound levels give the pressure unit in both
  // the metric and the imperial rows.
  const Case cases[] = {
      {kMeasOrbit, m7100::SystemMetric, kMicrometer}, {kMeasCenterLine, m7100::SystemImperial, kMil},
      {kMeasSmax, m7100::SystemMetric, kMicrometer},  {kMeasComplexSmax, m7100::SystemMetric, kMicrometer},
      {kMeasEnvStat, m7100::SystemImperial, kG},      {kMeasEnvTime, m7100::SystemMetric, kG},
      {kMeasSoundLevel, m7100::SystemMetric, kPa},    {kMeasEqSoundLevel, m7100::SystemImperial, kPa},
      {kMeasStat, m7100::SystemMetric, kMmPerS},      {kMeasSpectrum, m7100::SystemImperial, kInPerS},
      {kMeasSpectrum, m7100::SystemBoth, kMmPerS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasTypeDefaultUnit(c.type, {}, c.system), c.expected) << "type " << c.type;
    MeasDef d = Make(c.type);
    // The setter with an empty list must agree with the free function, so that both routes lead to
    // the same default unit.
    ASSERT_TRUE(d.SetUnitFromList({}, c.system));
    EXPECT_EQ(*d.GetUnitConst(), c.expected) << "type " << c.type;
  }
  // Speed is checked apart from the table because it has a default of its own and follows none of
  // the groups above.
  EXPECT_EQ(MeasTypeDefaultUnit(kMeasSpeed, {}, m7100::SystemMetric), m7100::DefaultDefinitionSpeedUnit());
}

// ---- Type tests

TEST(MeasDefTypeTests, StandardSeverityAndIsoVelocityAreSeparateTests) {
  struct Case {
    const char* name;
    Unit unit;
    std::uint32_t detection;
    float low;
    float high;
    bool severity;
    bool velocity;
  };
  // For velocity units the high limit must be 1000 and the detection 0, 6 or 7. A low limit of 10
  // passes both tests, while 2 passes severity only. Acceleration passes severity alone, from 500
  // up to 16000 or 20000; starting at 400 fails.
  const Case cases[] = {
      {"mm/s RMS 10-1000", kMmPerS, 0, 10.0f, 1000.0f, true, true},
      {"mm/s RMS 2-1000", kMmPerS, 0, 2.0f, 1000.0f, true, false},
      {"mm/s RMS 10-2000", kMmPerS, 0, 10.0f, 2000.0f, false, false},
      {"ips scaled 0-P 10-1000", kInPerS, 6, 10.0f, 1000.0f, true, true},
      {"mm/s scaled P-P 10-1000", kMmPerS, 7, 10.0f, 1000.0f, true, true},
      {"mm/s true 0-P", kMmPerS, 1, 10.0f, 1000.0f, false, false},
      {"g RMS 500-16000", kG, 0, 500.0f, 16000.0f, true, false},
      {"g RMS 500-20000", kG, 0, 500.0f, 20000.0f, true, false},
      {"g RMS 400-16000", kG, 0, 400.0f, 16000.0f, false, false},
      {"um RMS 10-1000", kMicrometer, 0, 10.0f, 1000.0f, false, false},
  };
  for (const Case& c : cases) {
    MeasDef d = Make(kMeasStat);
    d.settings.stat.unit = c.unit;
    d.settings.stat.detection = c.detection;
    d.settings.stat.lowFrequency = c.low;
    d.settings.stat.highFrequency = c.high;
    EXPECT_EQ(d.IsIsoSeverityStat(), c.severity) << c.name;
    EXPECT_EQ(d.IsIsoVelocityStat(), c.velocity) << c.name;
    // Both go by the own type: the same stat inside a density passes neither.
    MeasDef wrapped = d;
    // Only the type codes change and the stat settings stay as they were, so a row that passed
    // above can fail here only because of its own type.
    wrapped.type = kMeasDensity;
    wrapped.innerType = kMeasStat;
    EXPECT_FALSE(wrapped.IsIsoSeverityStat()) << c.name;
    EXPECT_FALSE(wrapped.IsIsoVelocityStat()) << c.name;
  }
}

TEST(MeasDefTypeTests, BandTests) {
  // Low frequency and zoom are set together because a zoomed spectrum hides its low frequency,
  // which changes both answers.
  auto spectrum = [](float low, std::uint8_t zoom) {
    MeasDef d = Make(kMeasSpectrum);
    d.settings.spectrum.lowFrequency = low;
    d.settings.spectrum.zoom = zoom;
    return d;
  };
  auto with = [](MeasType t, const std::function<void(MeasDef&)>& edit) {
    MeasDef d = Make(t);
    edit(d);
    return d;
  };
  // The two answers are independent, not opposites: a spectrum with a low limit of 0 is both unset
  // and valid, and speed is neither.
  struct Case {
    const char* name;
    MeasDef def;
    bool bandUnset;
    bool validLow;
  };
  // For a spectrum, 0 means unset but valid and -1 is invalid; once zoomed, the stored low value
  // no longer matters. Klox and envelope types are judged by their filter or envelope frequency
  // instead, where 0 is unset and also invalid.
  const Case cases[] = {
      {"spectrum low 0", spectrum(0.0f, 0), true, true},
      {"spectrum low 10", spectrum(10.0f, 0), false, true},
      {"spectrum low -1", spectrum(-1.0f, 0), false, false},
      {"zoomed spectrum low -1", spectrum(-1.0f, 1), false, true},
      {"zoomed spectrum low 0", spectrum(0.0f, 1), false, true},
      {"stat low -1", with(kMeasStat, [](MeasDef& d) { d.settings.stat.lowFrequency = -1.0f; }), false, false},
      {"orbit low 0", Make(kMeasOrbit), true, true},
      {"klox filter 0", with(kMeasKlox, [](MeasDef& d) { d.settings.klox.filterFrequency = 0.0f; }), true, false},
      {"envelope low 0",
       with(kMeasEnvSpectrum, [](MeasDef& d) { d.settings.envSpectrum.envelopeLowFrequency = 0.0f; }), true, false},
      {"kovan frequency A -1",
       with(kMeasKovan, [](MeasDef& d) { d.settings.kovan.velocityLowFrequency = -1.0f; }), false, false},
      {"kovan frequency A 10", Make(kMeasKovan), false, true},
      {"orders", Make(kMeasOrda), true, true},
      {"bearing evaluation", Make(kMeasBear), true, false},
      {"speed", Make(kMeasSpeed), false, false},
      {"octave", Make(kMeasOctave), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.def.IsBandUnset(), c.bandUnset) << c.name;
    EXPECT_EQ(c.def.HasValidLowFrequency(), c.validLow) << c.name;
  }

  MeasDef stat = Make(kMeasStat);
  EXPECT_FALSE(stat.IsHighFrequencyUnset());
  EXPECT_TRUE(stat.HasNonZeroHighFrequency());
  // Zero is the mark for "not set", so this one change flips both answers for a stat.
  stat.settings.stat.highFrequency = 0.0f;
  EXPECT_TRUE(stat.IsHighFrequencyUnset());
  EXPECT_FALSE(stat.HasNonZeroHighFrequency());
  EXPECT_TRUE(Make(kMeasTime).IsHighFrequencyUnset());  // only a stat can be set
  EXPECT_FALSE(Make(kMeasSpeed).HasNonZeroHighFrequency());
}

TEST(MeasDefTypeTests, TrackingAndFixedFrequencyTests) {
  // The fixed frequency decides whether this type follows the speed (0) or measures at a set
  // frequency (above 0).
  auto aps = [](double fixed) {
    MeasDef d = Make(kMeasAps);
    d.settings.aps.fixedFrequency = fixed;
    return d;
  };
  struct Case {
    const char* name;
    MeasDef def;
    bool fixed;
    bool zeroFixed;
    bool zeroTracking;
    bool zeroOrder;
  };
  // The value -1 shows that the tests are "above 0" and "equal to 0": it passes neither. A
  // filtered orbit has no fixed frequency setting, so it fails the zero-fixed test but still
  // counts as tracking. Speed passes only the order test, the widest of the three zero tests.
  const Case cases[] = {
      {"aps following the speed", aps(0.0), false, true, true, true},
      {"aps at 50 Hz", aps(50.0), true, false, false, false},
      {"aps at -1 Hz", aps(-1.0), false, false, false, false},
      {"phase shift following the speed", Make(kMeasPhaseShift), false, true, true, true},
      {"filtered orbit", Make(kMeasFilteredOrbit), false, false, true, true},
      {"orders", Make(kMeasOrda), false, false, true, true},
      {"order spectrum", Make(kMeasOrderSpectrum), false, false, true, true},
      {"speed", Make(kMeasSpeed), false, false, false, true},
      {"spectrum", Make(kMeasSpectrum), false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.def.HasFixedFrequency(), c.fixed) << c.name;
    EXPECT_EQ(c.def.HasZeroFixedFrequency(), c.zeroFixed) << c.name;
    EXPECT_EQ(c.def.HasZeroTrackingFrequency(), c.zeroTracking) << c.name;
    EXPECT_EQ(c.def.HasZeroOrderFrequency(), c.zeroOrder) << c.name;
  }
}

TEST(MeasDefTypeTests, SpectrumFlagsAndChannels) {
  MeasDef single = Make(kMeasSpectrum);
  MeasDef full = single;
  full.settings.spectrum.fullSpectrum = 1;
  // Both flags are on so that the precedence shows: GetZoomFlag must report false although the
  // stored zoom is 1.
  full.settings.spectrum.zoom = 1;
  MeasDef zoomed = single;
  zoomed.settings.spectrum.zoom = 1;

  EXPECT_FALSE(single.IsFullSpectrum());
  EXPECT_FALSE(single.HasSecondChannel());
  EXPECT_FALSE(single.GetZoomFlag());
  EXPECT_TRUE(full.IsFullSpectrum());
  EXPECT_TRUE(full.HasSecondChannel());
  EXPECT_FALSE(full.GetZoomFlag());  // a full spectrum is never zoomed
  EXPECT_TRUE(zoomed.GetZoomFlag());

  MeasDef orderFull = Make(kMeasOrderSpectrum);
  orderFull.settings.orderSpectrum.fullSpectrum = 1;
  EXPECT_TRUE(orderFull.IsFullSpectrum());
  EXPECT_TRUE(orderFull.HasSecondChannel());

  for (MeasType t : {kMeasOrbit, kMeasCenterLine, kMeasSmax, kMeasFilteredOrbit, kMeasComplexSmax})
    EXPECT_TRUE(Make(t).HasSecondChannel()) << t;
  // HasSecondChannel is narrower than having a second channel field. The spectrum2 settings do
  // store one, as the type-change tests show, yet the answer here is false.
  for (MeasType t : {kMeasStat, kMeasSpectrum2, kMeasKlox2, kMeasFrf, kMeasPhaseShift})
    EXPECT_FALSE(Make(t).HasSecondChannel()) << t;
}

TEST(MeasDefTypeTests, WeightingTriggerAndOverlap) {
  MeasDef octave = Make(kMeasOctave);
  EXPECT_TRUE(octave.IsOctaveWeighted());
  // Band range 3 alone switches the weighting off for an octave; the two sound level types are
  // weighted without such a condition.
  octave.settings.octave.bandRange = 3;
  EXPECT_FALSE(octave.IsOctaveWeighted());
  EXPECT_TRUE(Make(kMeasSoundLevel).IsOctaveWeighted());
  EXPECT_TRUE(Make(kMeasEqSoundLevel).IsOctaveWeighted());
  EXPECT_FALSE(Make(kMeasSpectrum).IsOctaveWeighted());

  MeasDef stat = Make(kMeasStat);
  EXPECT_FALSE(stat.IsTriggerControlled());
  // Being trigger controlled and being able to use a trigger are different questions: the stat now
  // passes the first and still fails the second.
  stat.settings.stat.triggerControl = 1;
  EXPECT_TRUE(stat.IsTriggerControlled());
  EXPECT_FALSE(stat.CanUseTrigger());
  EXPECT_TRUE(Make(kMeasTime).CanUseTrigger());

  MeasDef sync = Make(kMeasSpectrum);
  // Averaging code 3 makes a spectrum triggerable and at the same time rules out overlap.
  sync.settings.spectrum.spectrumAveraging = 3;
  EXPECT_TRUE(sync.CanUseTrigger());
  EXPECT_FALSE(sync.IsOverlapApplicable(0));
  MeasDef plain = Make(kMeasSpectrum);
  // The argument is checked against a range as well: 2 is accepted, while 3 and -1 are refused
  // even for a spectrum that allows overlap.
  EXPECT_TRUE(plain.IsOverlapApplicable(2));
  EXPECT_FALSE(plain.IsOverlapApplicable(3));
  EXPECT_FALSE(plain.IsOverlapApplicable(-1));
}

TEST(MeasDefTypeTests, TypeGroups) {
  struct Case {
    MeasType type;
    bool value;
    bool scalar;
    bool direct;
    bool acSignal;
  };
  // Scalar types are a subset of the value types in these rows. Direct input and AC signal are not
  // opposites: ultrasound is both, infrared temperature is neither.
  const Case cases[] = {
      {kMeasStat, true, true, false, true},           {kMeasSpeed, true, true, true, false},
      {kMeasAps, true, false, false, true},           {kMeasCenterLine, true, false, true, false},
      {kMeasPhaseShift, true, false, false, true},    {kMeasIrTemperature, true, false, false, false},
      {kMeasUltrasound, true, false, true, true},     {kMeasComplexSmax, true, false, false, true},
      {kMeasMedSpectrum, false, false, false, true},  {kMeasBear, true, false, false, true},
      {kMeasSpectrum, false, false, false, true},     {kMeasBinary, false, false, true, false},
      {kMeasDc, true, true, true, false},
  };
  for (const Case& c : cases) {
    const MeasDef d = Make(c.type);
    EXPECT_EQ(d.IsValueType(), c.value) << c.type;
    EXPECT_EQ(d.IsScalarValueType(), c.scalar) << c.type;
    EXPECT_EQ(d.IsDirectInputType(), c.direct) << c.type;
    EXPECT_EQ(d.IsAcSignal(), c.acSignal) << c.type;
  }
  // The value groups go by the own type, the others by the effective type.
  const MeasDef density = Make(kMeasDensity, kMeasSpeed);
  // The wrapper's own code is no value type, although the speed inside it would be one. IsSpeed
  // and IsDirectInputType see through to that speed.
  EXPECT_FALSE(density.IsValueType());
  EXPECT_TRUE(density.IsSpeed());
  EXPECT_TRUE(density.IsDirectInputType());
}

TEST(MeasDefTypeTests, McsaAutoValuesAndWrapperInnerTypes) {
  MeasDef mcsa = Make(kMeasMcsa);
  EXPECT_TRUE(mcsa.IsMcsaSupplyFrequencyAuto());
  EXPECT_TRUE(mcsa.IsMcsaSpeedAuto());
  // Each automatic setting is judged by its own field: 50 ends the automatic supply frequency,
  // while a speed of 0 still counts as automatic.
  mcsa.settings.mcsa.lineFrequency = 50.0f;
  mcsa.settings.mcsa.speedFrequency = 0.0f;
  EXPECT_FALSE(mcsa.IsMcsaSupplyFrequencyAuto());
  EXPECT_TRUE(mcsa.IsMcsaSpeedAuto());
  EXPECT_FALSE(Make(kMeasStat).IsMcsaSupplyFrequencyAuto());

  const MeasDef density = Make(kMeasDensity);
  const MeasDef minMax = Make(kMeasMinMax, kMeasSpectrum);
  // For a wrapper, the call answers whether it accepts the given inner type. The two lists do not
  // overlap, which is why SetType has to convert a stat for a min/max and a spectrum for a
  // density.
  for (MeasType t : {1u, 6u, 12u, 15u, 17u, 20u, 21u, 26u}) {
    EXPECT_TRUE(density.GetSeverityDefaultsArg(t)) << t;
    EXPECT_FALSE(minMax.GetSeverityDefaultsArg(t)) << t;
  }
  for (MeasType t : {4u, 9u, 13u, 29u}) {
    EXPECT_FALSE(density.GetSeverityDefaultsArg(t)) << t;
    EXPECT_TRUE(minMax.GetSeverityDefaultsArg(t)) << t;
  }
  // A definition that is no wrapper accepts no inner type, not even its own type.
  EXPECT_FALSE(Make(kMeasStat).GetSeverityDefaultsArg(kMeasStat));
}
