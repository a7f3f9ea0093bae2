#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/MeasTemplate.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/SettingStatusTexts.h"
#include "texts/TestLanguage.h"

namespace {

class SettingStatusTextsTest : public pm::test::GlobalOptionsTest {};

// One table row. The text is a callable, so the formatting runs inside ExpectAll and not while the
// table is built. Rows that capture by reference point at locals of the test, so a table must not
// outlive the test body that made it.
struct Case {
  const char* what;
  std::function<CString()> text;
  const wchar_t* expected;
};

// EXPECT_EQ does not stop at a failure, so the remaining rows still run. Every failure reports
// this same source line, which makes the row's name in the message the way to find it.
void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.text(), c.expected) << c.what;
}

TEST_F(SettingStatusTextsTest, EveryPointerMemberShowsAMissingSettingAsQuestionMarks) {
  // The casts give nullptr a type where a function may accept several: FormatCountOrOff is called
  // below with both BYTE and int32 pointers, and a bare nullptr could not choose between them.
  ExpectAll({
      {"yes/no", [] { return FormatYesNo(nullptr); }, L"???"},
      {"on/off", [] { return FormatOnOff(nullptr); }, L"???"},
      {"disabled flag", [] { return FormatDisabledFlag(nullptr); }, L"???"},
      {"use tacho", [] { return FormatUseTacho(nullptr); }, L"???"},
      {"count or off", [] { return FormatCountOrOff(static_cast<const BYTE*>(nullptr)); }, L"???"},
      {"count or undef", [] { return FormatCountOrUndef(static_cast<const std::int32_t*>(nullptr)); }, L"???"},
      {"uint or null", [] { return FormatUIntOrNull(static_cast<const std::uint32_t*>(nullptr)); }, L"???"},
      {"components", [] { return FormatComponentCount(nullptr); }, L"???"},
      {"components as plane", [] { return FormatComponentCountAsPlane1(nullptr); }, L"???"},
      {"runup time unit", [] { return FormatRunupTimeUnit(nullptr); }, L"???"},
      {"octave scale", [] { return FormatOctaveScale(nullptr); }, L"???"},
      {"detection type", [] { return FormatDetectionType(nullptr); }, L"???"},
      {"background", [] { return FormatBackgroundColor(nullptr, L"mine"); }, L"???"},
      {"interface look", [] { return FormatInterfaceLook(nullptr); }, L"???"},
      {"raceway", [] { return FormatRaceway(nullptr); }, L"???"},
      {"bearing source", [] { return FormatBearingSourceKind(nullptr); }, L"???"},
      {"subtype", [] { return FormatSubtypeName(nullptr); }, L"???"},
      {"text list", [] { return FormatTextList(nullptr); }, L"???"},
      {"indented list", [] { return FormatIndentedTextList(nullptr); }, L"???"},
  });
}

TEST_F(SettingStatusTextsTest, FlagsAndCounts) {
  const bool yes = true, no = false;
  const BYTE b0 = 0, b1 = 1, b2 = 2, b3 = 3;
  const std::int32_t i0 = 0, i1 = 1, i7 = 7, negative = -1;
  // Read as a signed 32-bit number, all bits set is -1, so the text is not 4294967295.
  const std::uint32_t allBits = 0xFFFFFFFF;
  ExpectAll({
      {"yes", [&] { return FormatYesNo(&yes); }, L"yes"},
      {"optional no", [&] { return FormatOptionalYesNo(&no); }, L"no"},
      {"on", [&] { return FormatOnOff(&yes); }, L"on"},
      {"off", [&] { return FormatOnOff(&no); }, L"off"},
      {"disabled clear", [&] { return FormatDisabledFlag(&no); }, L"no"},
      {"disabled set", [&] { return FormatDisabledFlag(&yes); }, L"???"},
      {"use tacho", [&] { return FormatUseTacho(&yes); }, L"yes"},
      {"count 1 is off", [&] { return FormatCountOrOff(&b1); }, L"off"},
      {"count 2", [&] { return FormatCountOrOff(&b2); }, L"2"},
      {"count 0 (int) is off", [&] { return FormatCountOrOff(&i0); }, L"off"},
      {"count 1 (int) is off", [&] { return FormatCountOrOff(&i1); }, L"off"},
      {"negative count", [&] { return FormatCountOrOff(&negative); }, L"???"},
      {"length 0", [&] { return FormatCountOrUndef(&i0); }, L"undef"},
      {"length 7", [&] { return FormatCountOrUndef(&i7); }, L"7"},
      {"as %d, the Windows way", [&] { return FormatUIntOrNull(&allBits); }, L"-1"},
      {"components 0 as plane 1", [&] { return FormatComponentCountAsPlane1(&b0); }, L"as plane 1"},
      {"components 2 as plane 1", [&] { return FormatComponentCountAsPlane1(&b2); }, L"not used"},
      {"components 3 as plane 1", [&] { return FormatComponentCountAsPlane1(&b3); }, L"3"},
      {"components 0", [&] { return FormatComponentCount(&b0); }, L"not used"},
      {"components 3", [&] { return FormatComponentCount(&b3); }, L"3"},
      {"planes 1", [] { return FormatPlaneCount(1); }, L"1"},
      {"planes 2", [] { return FormatPlaneCount(2); }, L"2"},
      {"planes 3", [] { return FormatPlaneCount(3); }, L"???"},
      {"item number", [] { return FormatItemNumber(-12); }, L"-12"},
  });
  // The print-into form replaces what the text held.
  CString out = L"old";
  // Of the two print-into forms, the one with the plainer name carries the "as plane 1" reading.
  FormatComponentCountTo(out, &b0);
  EXPECT_EQ(out, L"as plane 1");
  FormatComponentCountNotUsedTo(out, &b0);
  EXPECT_EQ(out, L"not used");
}

TEST_F(SettingStatusTextsTest, EnumerationsAndTheirOutOfTableValues) {
  // The variables are typed to match each function's parameter, because a pointer to int does not
  // convert to a pointer to std::uint32_t or BYTE.
  const int v0 = 0, v1 = 1, v2 = 2, v3 = 3, v4 = 4, v6 = 6, v7 = 7, v9 = 9;
  // The octave scale is chosen by the number itself, not by a position in a list: 2 is the octave,
  // 10 the decade, and 3 is printed as it stands.
  const std::uint32_t u1 = 1, u2 = 2, u3 = 3, u7 = 7, u8 = 8, u10 = 10;
  const std::int32_t rising = 0;
  const BYTE race1 = 1, race0 = 0, race9 = 9, kind1 = 1, kind3 = 3;
  ExpectAll({
      {"rotor 6", [&] { return FormatRotorType(&v6); }, L"overhung rotor"},
      {"rotor 7", [&] { return FormatRotorType(&v7); }, L"???"},
      {"rotor 2", [&] { return FormatRotorType(&v2); }, L"intermediate rotor"},
      {"rotor 3", [&] { return FormatRotorType(&v3); }, L"2 outside rotors"},
      {"rotor 4", [&] { return FormatRotorType(&v4); }, L"undef"},
      {"octave 3", [&] { return FormatOctaveScale(&u3); }, L"3"},
      {"octave 2", [&] { return FormatOctaveScale(&u2); }, L"octave"},
      {"octave 10", [&] { return FormatOctaveScale(&u10); }, L"decade"},
      {"klox 1", [&] { return FormatKloxDetection(&u1); }, L"PEAK"},
      {"klox 2", [&] { return FormatKloxDetection(&u2); }, L"???"},
      {"norm 1", [] { return FormatNormName(1); }, L"L\u221E"},
      {"norm 1 spelt", [] { return FormatNormNameOf(1); }, L"Linf"},
      {"norm 5", [] { return FormatNormName(5); }, L"L?"},
      {"detection 1", [&] { return FormatDetectionType(&u1); }, L"True 0-P"},
      {"detection 7", [&] { return FormatDetectionType(&u7); }, L"Scaled P-P"},
      {"detection 8", [&] { return FormatDetectionType(&u8); }, L"???"},
      {"harmonic 3", [&] { return FormatHarmonicKind(&u3); }, L"PAS"},
      {"spectrum kind 4", [&] { return FormatSpectrumKind(&v4); }, L"energy spectral density"},
      {"trend abscissa 2", [&] { return FormatTrendAbscissa(&v2); }, L"regular"},
      {"draw order 1", [&] { return FormatDrawOrder(&v1); }, L"last in front"},
      {"runup unit 1", [&] { return FormatRunupTimeUnit(&v1); }, L"hours"},
      {"runup unit 3", [&] { return FormatRunupTimeUnit(&v3); }, L"???"},
      {"runup mode 1", [&] { return FormatRunupTimeMode(&v1); }, L"real time"},
      {"calibration quantity", [&] { return FormatCalibQuantity(&v1); }, L"frequency"},
      {"trig edge", [&] { return FormatTrigEdge(&rising); }, L"rising"},
      {"colour mode 1", [&] { return FormatColorMode(&v1); }, L"black and white"},
      {"background 2", [&] { return FormatBackgroundColor(&v2, L"my scheme"); }, L"my scheme"},
      {"background 1", [&] { return FormatBackgroundColor(&v1, L"my scheme"); }, L"white"},
      {"background 3", [&] { return FormatBackgroundColor(&v3, L"my scheme"); }, L"???"},
      {"cursor type 1", [&] { return FormatCursorType(&v1); }, L"maxs"},
      {"button text white", [] { return FormatButtonTextColor(0xFFFFFF); }, L"white"},
      {"button text black", [] { return FormatButtonTextColor(0); }, L"black"},
      {"button text red", [] { return FormatButtonTextColor(0xFF); }, L"???"},
      {"look 0", [&] { return FormatInterfaceLook(&v0); }, L"Old (KT9 I)"},
      {"look 1", [&] { return FormatInterfaceLook(&v1); }, L"Old (KT9 II)"},
      {"look 2", [&] { return FormatInterfaceLook(&v2); }, L"New (PX6)"},
      {"look 3", [&] { return FormatInterfaceLook(&v3); }, L"???"},
      {"left", [&] { return FormatLeftRight(&v1); }, L"left"},
      {"rotation 2", [&] { return FormatRotation(&v2); }, L"undef"},
      {"balancer mode 0", [&] { return FormatBalancerMode(&v0); }, L"online meter"},
      {"race 1", [&] { return FormatRaceway(&race1); }, L"outer"},
      {"race 0", [&] { return FormatRaceway(&race0); }, L"inner"},
      {"race 9", [&] { return FormatRaceway(&race9); }, L"inner"},
      {"bearing user", [&] { return FormatBearingSourceKind(&kind1); }, L"user"},
      {"bearing 3", [&] { return FormatBearingSourceKind(&kind3); }, L"???"},
      {"rotor 9", [&] { return FormatRotorType(&v9); }, L"???"},
  });
}

TEST_F(SettingStatusTextsTest, SubtypeNamesAndSources) {
  MeasTemplate own;
  own.name = "Pump A";
  EXPECT_EQ(FormatSubtypeName(&own), L"Pump A");
  own.name = "\xC4\x8C" "erpadlo";  // UTF-8 of a Czech word
  EXPECT_EQ(FormatSubtypeName(&own), L"\u010Cerpadlo");
  MeasTemplate kind;
  // With no name of its own, the template is shown by its subtype; 15 still has a text and 16 does
  // not.
  kind.SetSubtype(3);
  EXPECT_EQ(FormatSubtypeName(&kind), L"BEARING RMS");
  kind.SetSubtype(15);
  EXPECT_EQ(FormatSubtypeName(&kind), L"OVERALL SPECTRUM");
  kind.SetSubtype(16);
  EXPECT_EQ(FormatSubtypeName(&kind), L"???");

  // The divisor is 4 doubled once per step of the index: 8 gives 4 * 256 = 1024 and 0 gives 4. The
  // flag chooses between the words speed and frequency.
  EXPECT_EQ(FormatSpeedOrFreqSource(8, true), L"speed / 1024");
  EXPECT_EQ(FormatSpeedOrFreqSource(0, false), L"frequency / 4");
  EXPECT_EQ(FormatTrigEdgeLabel(), L"Trig Edge");
}

TEST_F(SettingStatusTextsTest, TextLists) {
  const std::vector<CString> none;
  const std::vector<CString> two = {L"first", L"second"};
  EXPECT_EQ(FormatTextList(&two), L"first\nsecond");
  EXPECT_EQ(FormatTextList(&none), L"");
  // Here each entry ends with a line break, the last one too, whereas the plain list puts breaks
  // only between entries.
  EXPECT_EQ(FormatIndentedTextList(&two), L"\tfirst\n\tsecond\n");
  EXPECT_EQ(FormatIndentedTextList(&none), L"");
}

// The arguments are the run and the number of trial runs. Run 0 is the initial one, runs up to the
// trial count are trials, and later ones are corrections numbered run - trials: (4, 3) gives 1 and
// (3, 1) gives 2. A trial is numbered only when there are several.
TEST_F(SettingStatusTextsTest, BalancingRunNames) {
  // Correction weights count from the last trial run, one run earlier than correction runs: the
  // number is run - trials + 1, so (3, 3) gives 1 and (5, 3) gives 3. Run 2 of 3 trials comes too
  // early and has no weight name.
  ExpectAll({
      {"initial", [] { return FormatRunName(0, 3); }, L"Initial Run"},
      {"single trial", [] { return FormatRunName(1, 1); }, L"Trial Run"},
      {"second of three trials", [] { return FormatRunName(2, 3); }, L"Trial Run 2"},
      {"first correction", [] { return FormatRunName(4, 3); }, L"Correction Run 1"},
      {"correction after one trial", [] { return FormatRunName(3, 1); }, L"Correction Run 2"},
      {"negative run", [] { return FormatRunName(-1, 3); }, L"???"},
      {"first weight", [] { return FormatCorrectionWeightName(3, 3); }, L"Correction Weight 1"},
      {"third weight", [] { return FormatCorrectionWeightName(5, 3); }, L"Correction Weight 3"},
      {"before the last trial", [] { return FormatCorrectionWeightName(2, 3); }, L"???"},
  });
}

TEST_F(SettingStatusTextsTest, BalancingMessagesNameTheirPointOrPlane) {
  // The flag says whether the place is named, and with false the index has no effect. The index
  // counts from 0 and is shown as a letter for points, 1 being B, and as a number for planes, 1
  // being Plane 2.
  ExpectAll({
      {"point B", [] { return FormatAmplitudeError(true, 1); }, L"Point B: Amplitude error"},
      {"no point", [] { return FormatAmplitudeError(false, 1); }, L"Amplitude error"},
      {"speed change", [] { return FormatSpeedChangeError(true, 0); }, L"Point A: Unacceptable speed change"},
      {"dynamic factor", [] { return FormatDynamicFactorError(false, 0); }, L"Dynamic factor error"},
      {"speed", [] { return FormatSpeedError(false, 0); }, L"Speed error"},
      {"undefined", [] { return FormatUndefinedValues(false, 0); }, L"Undefined values"},
      {"phase", [] { return FormatPhaseUnstable(true, 2); }, L"Point C: The phase is unstable or undefined."},
      {"plane 1", [] { return FormatTrialLowEffect(true, 0); }, L"Plane 1: The effect of trial weight is low."},
      {"no plane", [] { return FormatTrialNotDefined(false, 1); }, L"Trial weight is not defined"},
      {"plane 2", [] { return FormatTrialNotDefined(true, 1); }, L"Plane 2: Trial weight is not defined"},
  });
}

TEST_F(SettingStatusTextsTest, BalancerErrorsComeInTheirOwnOrder) {
  EXPECT_EQ(CollectBalancerErrors(0x12), (std::vector<CString>{L"Unacceptable speed change", L"Speed error"}));
  EXPECT_TRUE(CollectBalancerErrors(0).empty());
  // This is the order of the function, not of the bits: the low-effect text belongs to 0x8, the
  // fourth bit, yet comes eighth.
  const std::vector<CString> all = {L"Undefined values",
                                    L"Unacceptable speed change",
                                    L"Speed error",
                                    L"Trial weight is not defined",
                                    L"Dynamic factor error",
                                    L"The phase is unstable or undefined.",
                                    L"Amplitude error",
                                    L"The effect of trial weight is low.",
                                    L"Unknown Error"};
  // The eight low bits and the top bit are set, nine bits for nine texts. 0x100 is not among them,
  // so the message about the influence coefficients is absent. The literal is too large for a
  // signed 32-bit integer, hence the cast.
  EXPECT_EQ(CollectBalancerErrors(static_cast<std::int32_t>(0x800000FF)), all);
  EXPECT_EQ(CollectBalancerErrors(0x100 | 0x8),
            (std::vector<CString>{L"The effect of trial weight is low.",
                                  L"The influence coefficients do not separate the planes: no correction masses."}));
  // Bits without a text of their own add nothing.
  EXPECT_EQ(CollectBalancerErrors(0x200 | 0x8), (std::vector<CString>{L"The effect of trial weight is low."}));
}

TEST_F(SettingStatusTextsTest, SpeedAndRunStatus) {
  // Being constexpr, these can be used in the lambdas below without a capture.
  constexpr DWORD kLow = 0x80, kHigh = 0x100, kIcp = 0x8, kOverload = 0x10;
  // One text is chosen by rank when several bits are set: low speed first, then high speed, ICP
  // and overload. In FormatSpeedStatus low speed wins with an empty text, so it hides the rest;
  // FormatRunStatus names it, as "No speed" at 0.0 and "Low speed" at 12.5. Bit 0x2 reads overload
  // as 0x10 does.
  ExpectAll({
      {"low speed hides overload", [] { return FormatSpeedStatus(kLow | kOverload); }, L""},
      {"high speed first", [] { return FormatSpeedStatus(kHigh | kIcp | kOverload); }, L"High speed"},
      {"ICP before overload", [] { return FormatSpeedStatus(kIcp | 0x1); }, L"ICP error"},
      {"overload", [] { return FormatSpeedStatus(0x2); }, L"overload"},
      {"valid", [] { return FormatSpeedStatus(0); }, L""},
      {"other bits", [] { return FormatSpeedStatus(0x200); }, L""},
      {"run without speed", [] { return FormatRunStatus(kLow | kOverload, 0.0); }, L"No speed"},
      {"run at low speed", [] { return FormatRunStatus(kLow, 12.5); }, L"Low speed"},
      {"run overload", [] { return FormatRunStatus(kOverload, 12.5); }, L"overload"},
  });
}

TEST_F(SettingStatusTextsTest, MeasurementAndBufferErrors) {
  ExpectAll({
      {"setup", [] { return FormatMeasErrorText(4); }, L"Setup Error"},
      {"init 17", [] { return FormatMeasErrorText(17); }, L"Device Initialisation (1)"},
      {"init 0", [] { return FormatMeasErrorText(0); }, L"Device Initialisation (2)"},
      {"init 16", [] { return FormatMeasErrorText(16); }, L"Device Initialisation (2)"},
      {"18 has no row", [] { return FormatMeasErrorText(18); }, L"???"},
      {"memory", [] { return FormatMeasErrorText(19); }, L"Memory Error"},
      {"unknown", [] { return FormatMeasErrorText(20); }, L"Unknown Error"},
      {"negative", [] { return FormatMeasErrorText(-1); }, L"???"},
      {"buffer 0", [] { return FormatBufferErrorText(0); }, L"No Error"},
      {"buffer 8", [] { return FormatBufferErrorText(8); }, L"More than one channel used or improper frequency ranges"},
      {"buffer 10", [] { return FormatBufferErrorText(10); }, L"Unknown Error"},
      {"buffer 25", [] { return FormatBufferErrorText(25); }, L"Unknown Error"},
      {"buffer -1", [] { return FormatBufferErrorText(-1); }, L"???"},
  });
}

TEST_F(SettingStatusTextsTest, LanguageSwitchShowsAtTheNextCallAndFixedWordsStay) {
  const bool on = true;
  const std::uint32_t rms = 0;
  // Checked before a language is loaded, so that the (P) further down can only come from the
  // translated word.
  EXPECT_EQ(FormatNoticesMark(true), L"(N)");
  EXPECT_EQ(FormatNoticesMark(false), L"");
  pm::test::TestLanguage language;
  language.Load(L"[Common]\r\nOn=zapnuto\r\nSpeed=Otáčky\r\n\r\n"
                L"[MenuProject]\r\nNotices=Poznámky\r\n\r\n"
                L"[MeasDlg]\r\nDetectRMS=efektivní\r\n\r\n"
                L"[Balancer]\r\nTrialRunx=Zkušební běh\r\n");
  EXPECT_EQ(FormatOnOff(&on), L"zapnuto");
  // The mark is the first letter of the word for notices, so Poznámky turns N into P.
  EXPECT_EQ(FormatNoticesMark(true), L"(P)");
  // The file has the word with a capital; inside this text it is written small.
  EXPECT_EQ(FormatSpeedOrFreqSource(1, true), L"otáčky / 8");
  EXPECT_EQ(FormatDetectionType(&rms), L"efektivní");
  EXPECT_EQ(FormatRunName(2, 2), L"Zkušební běh 2");
  const std::uint32_t peak = 1;
  // These words stay as they are although the file is still loaded.
  EXPECT_EQ(FormatKloxDetection(&peak), L"PEAK");
  EXPECT_EQ(FormatNormNameOf(1), L"Linf");
}

}  // namespace
