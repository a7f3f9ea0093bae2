/*
 * Checks the texts that describe one measurement setting, addressed by a numeric id: its label,
 * value, lower and upper bound, and the message for a broken rule. Make gives a definition with
 * the defaults of a type; a test changes a field or two and compares the text it gets through the
 * fixture's short wrappers. Labels and values follow the definition and the global options, while
 * bounds and messages also read limits_. The expected numbers rest on the default settings and
 * limits, so a change to either shows up here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SettingViolation.h"
#include "datamodel/units/Unit.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/SettingLabels.h"
#include "texts/TestLanguage.h"

namespace {

// A definition of type t holding that type's defaults (a wrapper with the given inner type).
MeasDef Make(MeasType t, MeasType inner = kMeasStat) {
  MeasDef d;
  d.type = t;
  d.innerType = inner;
  // For a wrapper the settings loaded are those of the inner type: Make(kMeasMinMax,
  // kMeasOrderSpectrum) holds an order spectrum's defaults. For other types inner is stored but
  // decides nothing here.
  d.LoadDefaultSettings(t == kMeasDensity || t == kMeasMinMax ? inner : t);
  // The wrapper's own parameters are assigned after the load, so they start value-initialised
  // whatever the load left in them.
  if (t == kMeasDensity) d.innerParams.density = DensityParams{};
  if (t == kMeasMinMax) d.innerParams.minMax = MinMaxParams{};
  return d;
}

class SettingLabelsTest : public pm::test::GlobalOptionsTest {
 protected:
  CString Label(int setting, const MeasDef& d) { return FormatMeasParamLabelOf(setting, d); }
  // alwaysPrint decides how a value that can mean none is shown: a lower band edge of 0 reads none
  // with false and 0 with true.
  CString Value(int setting, const MeasDef& d, bool alwaysPrint = true) {
    return FormatMeasParamValueOf(setting, d, alwaysPrint);
  }
  CString Min(int setting, const MeasDef& d) { return FormatMeasParamMinimumOf(setting, d, &limits_); }
  CString Max(int setting, const MeasDef& d) { return FormatMeasParamMaximumOf(setting, d, &limits_); }
  CString Message(SettingViolation v, const MeasDef& d) { return FormatSettingViolationOf(v, d, &limits_); }

  // GoogleTest builds a new fixture object for each test, so each starts with fresh limits. Being
  // const without an initialiser, the member compiles only while MeasDefLimits sets up its own
  // defaults.
  const MeasDefLimits limits_;
};

}  // namespace

// ---- Labels

TEST_F(SettingLabelsTest, ChannelLabelsFollowTheTypeAndTheFullFlag) {
  MeasDef spectrum = Make(kMeasSpectrum);
  EXPECT_EQ(Label(7, spectrum), L"Channel");
  EXPECT_EQ(Label(8, spectrum), L"B channel number");
  spectrum.settings.spectrum.fullSpectrum = 1;
  EXPECT_EQ(Label(7, spectrum), L"A channel number");
  EXPECT_EQ(Label(7, Make(kMeasOrbit)), L"A channel number");
  EXPECT_EQ(Label(7, Make(kMeasFrf)), L"Input");
  EXPECT_EQ(Label(8, Make(kMeasFrf)), L"Output");
  EXPECT_EQ(Label(7, Make(kMeasMcsa)), L"Phase 1");
  EXPECT_EQ(Label(9, Make(kMeasMcsa)), L"Phase 3");
  // The inner type decides for a wrapper.
  EXPECT_EQ(Label(7, Make(kMeasMinMax, kMeasOrderSpectrum)), L"Channel");

  // A third channel outside the three-phase measurement leaves the text as it was;
  // so does id 49.
  CString out = L"before";
  FormatMeasParamLabel(out, 9, Make(kMeasOrbit));
  EXPECT_EQ(out, L"before");
  FormatMeasParamLabel(out, 49, Make(kMeasOrbit));
  EXPECT_EQ(out, L"before");
  EXPECT_EQ(Label(9, Make(kMeasOrbit)), L"");
}

TEST_F(SettingLabelsTest, LabelsThatDependOnTheSettings) {
  MeasDef stat = Make(kMeasStat);
  EXPECT_EQ(Label(21, stat), L"Samples");
  stat.settings.stat.triggerControl = 1;
  EXPECT_EQ(Label(21, stat), L"Number of Triggers");

  MeasDef aps = Make(kMeasAps);
  EXPECT_EQ(Label(47, aps), L"Frequency");
  aps.settings.aps.fixedFrequency = 50.0;
  EXPECT_EQ(Label(47, aps), L"Frequency[Hz]");

  MeasDef density = Make(kMeasDensity);
  density.innerParams.density.interval = 10;
  EXPECT_EQ(Label(61, density), L"Bands per Decade");
  density.innerParams.density.interval = 2;
  EXPECT_EQ(Label(61, density), L"Bands per Octave");
  // 10 and 2 have names, decade and octave; 3 has none and gets the general wording, which also
  // serves a type that is not a density.
  density.innerParams.density.interval = 3;
  EXPECT_EQ(Label(61, density), L"Bands per Interval");
  EXPECT_EQ(Label(61, Make(kMeasStat)), L"Bands per Interval");
}

TEST_F(SettingLabelsTest, LabelsWithUnitsAndFixedForms) {
  const MeasDef stat = Make(kMeasStat);
  EXPECT_EQ(Label(3, stat), L"Duration [hh:mm]");
  EXPECT_EQ(Label(11, stat), L"Band fmin[Hz]");
  EXPECT_EQ(Label(15, stat), L"Band fmax[Hz]");
  // One id can carry different labels by type: 15 is the upper band edge of a stat but the range
  // of a spectrum.
  EXPECT_EQ(Label(15, Make(kMeasSpectrum)), L"Range[Hz]");
  EXPECT_EQ(Label(13, Make(kMeasEnvStat)), L"DEMOD fmin[Hz]");
  EXPECT_EQ(Label(16, Make(kMeasEnvTime)), L"DEMOD fmax[Hz]");
  EXPECT_EQ(Label(35, stat), L"Shift[ms]");
  EXPECT_EQ(Label(39, stat), L"Length[ms]");
  EXPECT_EQ(Label(53, stat), L"Line Frequency [Hz]");
  EXPECT_EQ(Label(56, stat), L"Vel fmin [Hz]");
  EXPECT_EQ(Label(26, stat), L"Avg");
  EXPECT_EQ(Label(0, stat), L"???");
  EXPECT_EQ(Label(50, stat), L"???");
  EXPECT_EQ(Label(63, stat), L"???");
  // The unit of id 54 comes from speedUnit, separately from the frequencyUnit that id 15 follows.
  Options().speedUnit = 24;  // CPM
  EXPECT_EQ(Label(54, stat), L"Speed Frequency [CPM]");
}

TEST_F(SettingLabelsTest, LabelsComeFromTheLoadedLanguage) {
  pm::test::TestLanguage language;
  // %s marks the place of the unit, which is filled in after the text is looked up. A translation
  // has to carry this mark to show the unit.
  language.Load(L"[MeasDlg]\r\nFmin=Bandes-fmin[%s]\r\n\r\n");
  EXPECT_EQ(Label(11, Make(kMeasStat)), L"Bandes-fmin[Hz]");
}

// ---- Values

TEST_F(SettingLabelsTest, ValuesOfTheSettings) {
  MeasDef stat = Make(kMeasStat);
  EXPECT_EQ(Value(26, stat), L"off");
  stat.settings.stat.averages = 4;
  EXPECT_EQ(Value(26, stat), L"4");
  stat.settings.stat.lowFrequency = 0.0f;
  EXPECT_EQ(Value(11, stat, false), L"none");
  EXPECT_EQ(Value(11, stat, true), L"0");
  EXPECT_EQ(Value(15, stat), L"1000");
  EXPECT_EQ(Value(40, stat), L"off");
  EXPECT_EQ(Value(21, stat), L"4096");
  // Settings the type does not have, and ids without a value.
  EXPECT_EQ(Value(22, stat), L"???");
  EXPECT_EQ(Value(3, stat), L"???");
  EXPECT_EQ(Value(61, stat), L"???");
  EXPECT_EQ(Value(100, stat), L"???");

  MeasDef orda = Make(kMeasOrda);
  EXPECT_EQ(Value(29, orda), L"1-10");
  // The half order goes in front of the range instead of widening it.
  orda.settings.orda.orderRange.halfOrders = 1;
  EXPECT_EQ(Value(29, orda), L"1/2, 1-10");

  MeasDef aps = Make(kMeasAps);
  aps.settings.aps.order = 2.5f;
  EXPECT_EQ(Value(31, aps), L"2.5");
  aps.settings.aps.fixedFrequency = 50.0;  // the order is not used
  EXPECT_EQ(Value(31, aps), L"???");

  MeasDef mcsa = Make(kMeasMcsa);
  // The setting holds pole pairs while the text counts poles, so 2 is shown as 4.
  mcsa.settings.mcsa.polePairs = 2;
  EXPECT_EQ(Value(51, mcsa), L"4");
  EXPECT_EQ(Value(52, mcsa), L"undef");
  mcsa.settings.mcsa.rotorBars = 28;
  EXPECT_EQ(Value(52, mcsa), L"28");
  EXPECT_EQ(Value(55, mcsa), L"yes");

  MeasDef kovan = Make(kMeasKovan);
  kovan.settings.kovan.velocityMultiplier = 1.5f;
  EXPECT_EQ(Value(58, kovan), L"1.5");
  EXPECT_EQ(Value(59, kovan), L"1");

  MeasDef spectrum = Make(kMeasSpectrum);
  spectrum.settings.spectrum.overlap = 50;
  EXPECT_EQ(Value(27, spectrum), L"50%");
  EXPECT_EQ(Value(18, spectrum), L"no");
  EXPECT_EQ(Value(28, spectrum), L"mm/s");
  EXPECT_EQ(Value(48, spectrum), L"no");

  MeasDef frf = Make(kMeasFrf);
  frf.settings.frf.estimator = 3;
  EXPECT_EQ(Value(33, frf), L"PAS");
  frf.settings.frf.estimator = 4;
  EXPECT_EQ(Value(33, frf), L"???");
}

TEST_F(SettingLabelsTest, ChannelNumbersCountTheBoardsBeforeThisOne) {
  MeasDef stat = Make(kMeasStat);
  stat.settings.stat.channel = 2;
  EXPECT_EQ(Value(7, stat), L"3");
  // The number shown is channel + 1 + moduleOffset times a channel count that depends on the type.
  // With channel 2 and offset 1, a stat gives 2 + 1 + 4 = 7, a binary 2 + 1 + 8 = 11 and a speed 2
  // + 1 + 1 = 4.
  Options().moduleOffset = 1;
  EXPECT_EQ(Value(7, stat), L"7");
  MeasDef binary = Make(kMeasBinary);
  binary.settings.binary.channel = 2;
  EXPECT_EQ(Value(7, binary), L"11");
  MeasDef speed = Make(kMeasSpeed);
  speed.settings.speed.channel = 2;
  EXPECT_EQ(Value(7, speed), L"4");
  EXPECT_EQ(Value(8, speed), L"???");
}

TEST_F(SettingLabelsTest, FrequencyValuesInTheConfiguredUnit) {
  // The settings and limits stay in Hz and are converted for display: the default 1000 Hz gives
  // 1000 * 60 = 60000, and the lower bound of 25 Hz gives 25 * 60 = 1500.
  Options().frequencyUnit = 24;  // CPM, 60 per Hz
  const MeasDef stat = Make(kMeasStat);
  EXPECT_EQ(Value(15, stat), L"60000");
  EXPECT_EQ(Label(15, stat), L"Band fmax[CPM]");
  EXPECT_EQ(Min(15, Make(kMeasTime)), L"1500");
}

// ---- Bounds

TEST_F(SettingLabelsTest, BoundsByTypeFromTheLimits) {
  const MeasDef time = Make(kMeasTime);
  const MeasDef spectrum = Make(kMeasSpectrum);
  EXPECT_EQ(Min(15, time), L"25");
  EXPECT_EQ(Max(15, time), L"90000");
  EXPECT_EQ(Min(15, spectrum), L"???");  // a spectrum's range comes from a list
  EXPECT_EQ(Min(11, spectrum), L"1");
  EXPECT_EQ(Max(11, spectrum), L"12800");
  EXPECT_EQ(Max(12, Make(kMeasKlox)), L"12800");
  EXPECT_EQ(Min(12, Make(kMeasKlox)), L"0");
  EXPECT_EQ(Min(13, Make(kMeasEnvSpectrum)), L"5");
  EXPECT_EQ(Min(17, Make(kMeasEnvSpectrum)), L"25");
  EXPECT_EQ(Max(17, Make(kMeasEnvSpectrum)), L"???");
  EXPECT_EQ(Max(27, spectrum), L"100%");
  EXPECT_EQ(Max(27, Make(kMeasEnvSpectrum)), L"???");
  EXPECT_EQ(Min(27, spectrum), L"???");
  EXPECT_EQ(Max(7, spectrum), L"4");
  EXPECT_EQ(Max(7, Make(kMeasBinary)), L"8");
  EXPECT_EQ(Max(7, Make(kMeasSpeed)), L"1");  // not limited: channel index 0
  EXPECT_EQ(Min(7, spectrum), L"???");
  EXPECT_EQ(Min(21, time), L"1");
  EXPECT_EQ(Max(21, time), L"16");
  EXPECT_EQ(Min(31, time), L"0");
  EXPECT_EQ(Max(31, time), L"6400");
  EXPECT_EQ(Min(32, time), L"4");
  EXPECT_EQ(Max(32, time), L"100000");
  EXPECT_EQ(Min(51, time), L"2");
  EXPECT_EQ(Max(51, time), L"200");
  // A bound is worded like the value it limits: the lowest rotor bar setting reads undef, as an
  // unset rotorBars does.
  EXPECT_EQ(Min(52, time), L"undef");
  EXPECT_EQ(Max(52, time), L"500");
  EXPECT_EQ(Min(36, time), L"0");
  EXPECT_EQ(Max(36, time), L"???");
  EXPECT_EQ(Min(61, time), L"1");
  EXPECT_EQ(Max(61, time), L"10000");
  EXPECT_EQ(Max(56, time), L"10");
  EXPECT_EQ(Max(53, time), L"1000");
  // 1600 lines at 1600 Hz: a block of one second.
  EXPECT_EQ(Max(35, spectrum), L"1000");
  EXPECT_EQ(Min(99, time), L"???");

  MeasDefLimits fewer;
  fewer.acChannelCount = 0;
  EXPECT_EQ(FormatMeasParamMaximumOf(7, spectrum, &fewer), L"0");
  EXPECT_EQ(FormatMeasParamMinimumOf(15, time, nullptr), L"???");
  EXPECT_EQ(FormatMeasParamMaximumOf(21, time, nullptr), L"???");
}

// ---- Violation messages

TEST_F(SettingLabelsTest, MessagesOfEachKind) {
  const MeasDef time = Make(kMeasTime);
  struct Case {
    SettingViolation violation;
    const wchar_t* expected;
  };
  // The first number is the kind of violation and picks the sentence; then come one or two setting
  // ids whose labels fill it. Kinds 3, 4 and 5 also read a bound of the setting: for id 15 of a
  // time measurement that is 90000 above and 25 below. Kind 12 turns its ids around: 35, given
  // first, supplies Shift at the end of the sentence.
  const Case cases[] = {
      {SettingViolation(1, 28), L"Unit: invalid value"},
      {SettingViolation(2, 31), L"Order: must be greater than 0"},
      {SettingViolation(3, 15), L"Band fmax[Hz]: must be less than 90000"},
      {SettingViolation(4, 15), L"Band fmax[Hz]: must be less or equal to 90000"},
      {SettingViolation(5, 15), L"Band fmax[Hz]: must be greater or equal to 25"},
      {SettingViolation(6, 11, 15), L"Band fmin[Hz] must be less than Band fmax[Hz]"},
      {SettingViolation(7, 7, 8), L""},
      {SettingViolation(8, 58), L"Vel Limits Multiplier: must be greater than 0"},
      {SettingViolation(9, 58), L"Vel Limits Multiplier: must be greater or equal to 0"},
      {SettingViolation(11, 11, 15), L"Band fmin[Hz]: must be greater or equal to Band fmax[Hz]"},
      {SettingViolation(12, 35, 36), L"Length[ms] must be greater or equal to 4 * Shift[ms]"},
      {SettingViolation(0), L""},
      {SettingViolation(13, 15), L""},
      {SettingViolation(1, 49), L""},  // no label, no message
  };
  for (const Case& c : cases)
    EXPECT_EQ(Message(c.violation, time), c.expected) << c.violation.kind << "/" << c.violation.setting;

  // Kinds without a message leave the text as it was.
  CString out = L"before";
  FormatSettingViolation(out, SettingViolation(7, 7, 8), time, &limits_);
  EXPECT_EQ(out, L"before");
}

TEST_F(SettingLabelsTest, ViolationListsBecomeOneTextEach) {
  const MeasDef time = Make(kMeasTime);
  const std::vector<SettingViolation> violations = {SettingViolation(5, 15), SettingViolation(7, 7, 8),
                                                    SettingViolation(1, 21)};
  std::vector<CString> texts = {L"kept"};
  // The texts are appended, so earlier entries stay. A violation without a message still adds an
  // empty text, which keeps texts and violations in step: violation i is at index i + 1 here,
  // after the one kept entry.
  FormatSettingViolations(texts, violations, time, &limits_);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], L"kept");
  EXPECT_EQ(texts[1], L"Band fmax[Hz]: must be greater or equal to 25");
  EXPECT_EQ(texts[2], L"");
  EXPECT_EQ(texts[3], L"Samples: invalid value");
}
