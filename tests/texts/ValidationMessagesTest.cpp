/*
 * Checks how broken limits in measurement definitions and recording setups become sentences for
 * the user. Validation takes the settings, appends one text per violation to the caller's list and
 * leaves the settings as they were; correction is a separate call that changes them. The later
 * tests take the sentences apart, from setting labels, values and bounds down to the plain "must
 * be" builders. The order of texts is part of what is checked, since whole lists are compared.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "datamodel/units/Unit.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/MeasNames.h"
#include "texts/RecSettingTexts.h"
#include "texts/ValidationMessages.h"

namespace {

using ValidationMessagesTest = pm::test::GlobalOptionsTest;

// Gives a definition that passes validation as it stands, so each test can break just the settings
// it is about. The type is set on its own as well as passed to the defaults.
MeasDef MakeTime() {
  MeasDef d;
  d.type = kMeasTime;
  d.LoadDefaultSettings(kMeasTime);
  return d;
}

}  // namespace

// ---- Definitions

TEST_F(ValidationMessagesTest, InvalidDefinitionGivesOneTextPerViolationAndStaysUnchanged) {
  MeasDef d = MakeTime();
  d.settings.time.highFrequency = 20.0f;      // below 25 Hz
  d.settings.time.lowFrequency = 30.0f;       // and so above the high frequency
  d.settings.time.channel = 9;                // no such input
  d.settings.time.unit = m7100::kUnitPascal;  // allowed: no input units are given
  // The copy is compared after validation to show that bad values are reported and not quietly
  // corrected.
  const MeasDef before = d;
  const MeasDefLimits limits;
  // The list starts with an entry to show that validation appends and doesn't clear. The caller
  // has to empty it between runs.
  std::vector<CString> texts = {L"earlier"};
  EXPECT_FALSE(ValidateMeasDef(d, &limits, texts));
  EXPECT_TRUE(d == before);
  // Setting the high frequency to 20 causes two texts: 20 is below the limit of 25, and the low
  // frequency of 30 is no longer below it.
  const std::vector<CString> expected = {
      L"earlier",
      L"Band fmax[Hz]: must be greater or equal to 25",
      L"Band fmin[Hz] must be less than Band fmax[Hz]",
      L"Channel: invalid value",
  };
  EXPECT_EQ(texts, expected);
}

TEST_F(ValidationMessagesTest, ValidDefinitionAndMissingLimits) {
  MeasDef d = MakeTime();
  const MeasDefLimits limits;
  std::vector<CString> texts;
  EXPECT_TRUE(ValidateMeasDef(d, &limits, texts));
  EXPECT_TRUE(texts.empty());
  // Without limits nothing can be checked: invalid, with the one (empty) text of the
  // unchecked entry.
  EXPECT_FALSE(ValidateMeasDef(d, nullptr, texts));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], L"");
}

TEST_F(ValidationMessagesTest, UnknownTypeIsReportedWithoutBeingReplaced) {
  MeasDef d = MakeTime();
  // With an unknown type there are no rules to apply to the other settings, so the type is the one
  // thing reported. It also has to keep its value of 0 instead of falling back to a known type.
  d.type = 0;
  const MeasDefLimits limits;
  std::vector<CString> texts;
  EXPECT_FALSE(ValidateMeasDef(d, &limits, texts));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], L"Type: invalid value");
  EXPECT_EQ(d.type, 0u);
}

// ---- Recordings

TEST_F(ValidationMessagesTest, RecordingSettingsAndRateBecomeTexts) {
  // Three settings are broken together: a pretrigger of 6 minutes exceeds the 5-minute record,
  // amplitude triggering has a level of 0, and 1000 is not an accepted sampling rate.
  AcqExtraParams settings;
  settings.lengthMinutes = 5.0f;
  settings.pretriggerMinutes = 6.0f;
  settings.triggerMode = 2;
  settings.triggerLevel = 0.0f;
  ChannelSetup setup;
  setup.sampleRate = 1000;
  const AcqExtraParams settingsBefore = settings;
  std::vector<CString> texts;
  EXPECT_FALSE(ValidateRecordingSetup(settings, setup, texts, true));
  const std::vector<CString> expected = {
      L"Pretrig[minutes]: must be less or equal to 5",
      L"Ampl Trig Level: invalid value",
      L"Sampling Frequency[Hz]: invalid value",
  };
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(settings == settingsBefore);
  EXPECT_EQ(setup.sampleRate, 1000);

  // The trigger level is still 0 but draws no text, because mode 0 runs free and doesn't use it.
  // The pretrigger of 0 isn't compared with the negative length either, so one fault gives one
  // text.
  settings.lengthMinutes = -1.0f;
  settings.pretriggerMinutes = 0.0f;
  settings.triggerMode = 0;
  setup.sampleRate = 65536;
  texts.clear();
  EXPECT_FALSE(ValidateRecordingSetup(settings, setup, texts, false));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], L"Time[minutes]: must be greater or equal to 0");
}

TEST_F(ValidationMessagesTest, AllChannelsOffIsReportedOnlyWhenAsked) {
  const AcqExtraParams settings;
  ChannelSetup setup;
  // Switching off this one input is enough to leave nothing on, which shows that it is the only
  // channel enabled by default.
  setup.acOn[0] = 0;
  std::vector<CString> texts = {L"earlier"};
  EXPECT_FALSE(ValidateRecordingSetup(settings, setup, texts, true));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts.back(), L"All Channels Off");

  texts.clear();
  // The last argument turns the channel check on, so the same setup passes when it is false.
  EXPECT_TRUE(ValidateRecordingSetup(settings, setup, texts, false));
  EXPECT_TRUE(texts.empty());
  // The tacho counts as a channel: with it on, the setup passes although the AC input is still
  // off.
  setup.tachoOn = 1;
  EXPECT_TRUE(ValidateRecordingSetup(settings, setup, texts, true));
}

TEST_F(ValidationMessagesTest, CorrectingARecordingPutsEverythingRight) {
  AcqExtraParams settings;
  settings.lengthMinutes = -3.0f;
  settings.triggerMode = 7;
  // NaN compares false with both bounds, so an ordinary range check would let it through.
  // Correction has to catch it separately and sets it to 0.
  settings.pretriggerMinutes = std::numeric_limits<float>::quiet_NaN();
  ChannelSetup setup;
  setup.sampleRate = 44100;
  CorrectRecordingSetup(settings, setup);
  EXPECT_EQ(settings.lengthMinutes, 0.0f);
  EXPECT_EQ(settings.triggerMode, 0);
  EXPECT_EQ(settings.pretriggerMinutes, 0.0f);
  // An unsupported rate becomes 65536, which is also what a new setup holds.
  EXPECT_EQ(setup.sampleRate, 65536);
  std::vector<CString> texts;
  // Closes the loop between the two calls: whatever correction produces must pass validation,
  // including the channel check.
  EXPECT_TRUE(ValidateRecordingSetup(settings, setup, texts, true));
}

TEST_F(ValidationMessagesTest, RecordingLabelsValuesAndBounds) {
  // Codes 105 and 7 stand for numbers without a label, one between known codes and one far below
  // them.
  const struct {
    int setting;
    const wchar_t* label;
  } labels[] = {
      {104, L"Sampling Frequency[Hz]"}, {106, L"AC"}, {107, L"DC"}, {108, L"TRIG"}, {110, L"Time[minutes]"},
      {111, L"Start of Rec"}, {112, L"Ampl Trig Level"}, {113, L"Ampl Trig Channel"}, {114, L"Pretrig[minutes]"},
      {105, L"???"}, {7, L"???"},
  };
  for (const auto& c : labels) EXPECT_EQ(FormatRecParamLabel(c.setting), c.label) << c.setting;

  AcqExtraParams settings;
  // A length of 0 has no end time and is shown in words, which is why new settings don't print
  // "0".
  EXPECT_EQ(FormatRecParamValueOf(settings, 110), L"manually stopped");
  settings.lengthMinutes = 2.5f;
  EXPECT_EQ(FormatRecParamValueOf(settings, 110), L"2.5");
  EXPECT_EQ(FormatRecParamValueOf(settings, 111), L"freerun");
  settings.triggerMode = 2;
  EXPECT_EQ(FormatRecParamValueOf(settings, 111), L"amplitude");
  settings.triggerMode = 3;
  EXPECT_EQ(FormatRecParamValueOf(settings, 111), L"???");
  // Channels are stored from 0 and shown from 1, so 1 reads "2". A module offset of 1 moves the
  // number on by four inputs: 1 + 4 + 1 = 6.
  settings.triggerChannel = 1;
  EXPECT_EQ(FormatRecParamValueOf(settings, 113), L"2");
  Options().moduleOffset = 1;
  EXPECT_EQ(FormatRecParamValueOf(settings, 113), L"6");
  // The sampling rate belongs to the channel setup, so each of the two value formatters refuses
  // the other's codes.
  EXPECT_EQ(FormatRecParamValueOf(settings, 104), L"???");

  ChannelSetup setup;
  EXPECT_EQ(FormatRecFrequencyParamOf(setup, 104), L"65536");
  EXPECT_EQ(FormatRecFrequencyParamOf(setup, 110), L"???");

  EXPECT_EQ(FormatRecParamMinimumOf(110), L"manually stopped");
  EXPECT_EQ(FormatRecParamMinimumOf(114), L"0");
  EXPECT_EQ(FormatRecParamMinimumOf(112), L"???");
  // The upper bound of the pretrigger is the record length, which the caller passes in. A length
  // of 0 is shown in words here too, and without a length there is no bound to show.
  const float stopped = 0.0f;
  const float minutes = 5.0f;
  EXPECT_EQ(FormatRecParamMaximumOf(114, &stopped), L"manually stopped");
  EXPECT_EQ(FormatRecParamMaximumOf(114, &minutes), L"5");
  EXPECT_EQ(FormatRecParamMaximumOf(114, nullptr), L"???");
  EXPECT_EQ(FormatRecParamMaximumOf(110, &minutes), L"???");
}

TEST_F(ValidationMessagesTest, RecordingViolationMessages) {
  const AcqExtraParams settings;
  const float stopped = 0.0f;
  // Kinds 2, 4 and 5 look up the bound of the setting, while 8 and 9 print a fixed 0. That matters
  // for the record length, whose minimum would read "manually stopped" instead of a number. Kinds
  // 6 and 11 name the second setting, and 7 and 12 give no text.
  const struct {
    int kind;
    int setting;
    int setting2;
    const wchar_t* expected;
  } cases[] = {
      {1, 111, 0, L"Start of Rec: invalid value"},
      {10, 112, 0, L"Ampl Trig Level: invalid value"},
      {4, 114, 0, L"Pretrig[minutes]: must be less or equal to manually stopped"},
      {5, 114, 0, L"Pretrig[minutes]: must be greater or equal to 0"},
      {6, 114, 110, L"Pretrig[minutes]: must be less than Time[minutes]"},
      {11, 110, 114, L"Time[minutes]: must be greater or equal to Pretrig[minutes]"},
      {8, 112, 0, L"Ampl Trig Level: must be greater than 0"},
      {9, 110, 0, L"Time[minutes]: must be greater or equal to 0"},
      {2, 112, 0, L"Ampl Trig Level: must be greater than ???"},  // the level has no minimum
      {7, 110, 0, L""},
      {12, 110, 114, L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatRecSettingViolationOf(settings, c.kind, c.setting, c.setting2, &stopped), c.expected)
        << c.kind << "/" << c.setting;
  // For the sampling rate only kind 1 of these two gives the sentence, although kind 10 does so
  // for the trigger level above.
  EXPECT_EQ(FormatRecInvalidValueOf(1, 104), L"Sampling Frequency[Hz]: invalid value");
  EXPECT_EQ(FormatRecInvalidValueOf(10, 104), L"");
}

// ---- Sentences

TEST_F(ValidationMessagesTest, BoundSentencesNeedANameAndABound) {
  // The middle argument, the entered value, never appears in the sentence, so it may be null or
  // empty. A missing name or bound leaves nothing sensible to say and gives an empty text.
  EXPECT_EQ(FormatMustBeLessThan(L"Fmax", L"30000", L"25600"), L"Fmax: must be less than 25600");
  EXPECT_EQ(FormatMustBeLessThan(L"Fmax", L"30000", L""), L"");
  EXPECT_EQ(FormatMustBeLessThan(L"Fmax", L"30000", nullptr), L"");
  EXPECT_EQ(FormatMustBeGreaterThan(nullptr, L"1", L"2"), L"");
  EXPECT_EQ(FormatMustBeGreaterOrEqual(L"Lines", nullptr, L"25"), L"Lines: must be greater or equal to 25");
  EXPECT_EQ(FormatMustBeLessOrEqual(L"Lines", L"", L"25"), L"Lines: must be less or equal to 25");
  EXPECT_EQ(FormatMustBeGreaterThan(L"Order", L"-1", L"0"), L"Order: must be greater than 0");
  EXPECT_EQ(FormatInvalidValue(L"Unit", nullptr), L"Unit: invalid value");
  EXPECT_EQ(FormatInvalidValue(L"", L"x"), L"");
  EXPECT_EQ(FormatInvalidValue(nullptr, L"x"), L"");
}

TEST_F(ValidationMessagesTest, UnitAndSensorSentences) {
  const std::uint32_t spectrum = kMeasSpectrum;
  // The name is fetched instead of spelled out, so the sentences below don't depend on its
  // wording. The check that it isn't empty keeps them from passing with the name missing.
  const CString name = FormatMeasTypeNameOf(&spectrum);
  ASSERT_FALSE(name.IsEmpty());
  EXPECT_EQ(FormatNotAvailable(kMeasSpectrum, &m7100::kUnitMillivolt), name + L" in mV is not available");
  // The channel is counted from 0 and shown from 1, so 1 becomes "ch2".
  EXPECT_EQ(FormatNotAvailableFor(kMeasSpectrum, &m7100::kUnitMmPerS, &m7100::kUnitPascal, 1),
            name + L" in mm/s is not available for sensor unit (Pa-ch2)");
  EXPECT_EQ(FormatNotAvailable(99, nullptr), L"??? in ??? is not available");

  // Angles lose their fraction toward zero and are not rounded: 45.9 gives 45 and -45.9 gives -45.
  EXPECT_EQ(FormatSensorPositions(45.9f, -45.9f),
            L"Positions of sensors A = 45\u00B0 and B = -45\u00B0 do not enable orbit graph.");
  // Converting NaN or a float beyond the int range is undefined in C++, so such angles need fixed
  // results first: 0 for NaN and the largest int for 1e30.
  EXPECT_EQ(FormatSensorPositions(std::numeric_limits<float>::quiet_NaN(), 1e30f),
            L"Positions of sensors A = 0\u00B0 and B = 2147483647\u00B0 do not enable orbit graph.");
}
