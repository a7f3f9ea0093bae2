/*
 * Checks the words that the enum formatters show for setting codes. Each test builds a table of
 * rows, and ExpectAll calls the lambda of each row and compares its text. Because the calls wait
 * until then, options set before ExpectAll count for the whole table. Most formatters take a
 * pointer to the setting, which P supplies from a plain value. The last test loads a small
 * translation to show which words follow the language and which stay fixed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "datamodel/measdef/OrderRange.h"
#include "datamodel/units/Unit.h"
#include "texts/EnumTexts.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/TestLanguage.h"

namespace {

class EnumTextsTest : public pm::test::GlobalOptionsTest {};

// The text is a function and not a finished string, so formatting happens inside ExpectAll. All
// rows fail on the same source line there, which is why each carries a name in what.
struct Case {
  const char* what;
  std::function<CString()> text;
  const wchar_t* expected;
};

void ExpectAll(const std::vector<Case>& cases) {
  // EXPECT_EQ does not stop the test, so one wrong row still lets the later rows run.
  for (const Case& c : cases) EXPECT_EQ(c.text(), c.expected) << c.what;
}

// A pointer to a value that lives as long as the test.
template <class T>
const T* P(T value) {
  // There is one static list for each T, and it lives until the program ends. The values sit
  // behind unique_ptr because the vector moves its elements when it grows; values stored directly
  // in it would change address and leave earlier pointers dangling. T follows the literal, so P(3)
  // is a const int* and P(3u) a const unsigned*. It must match the formatter's parameter, as
  // pointers to different number types do not convert; bytes need P<BYTE>.
  static std::vector<std::unique_ptr<T>> values;
  values.push_back(std::make_unique<T>(value));
  return values.back().get();
}

TEST_F(EnumTextsTest, NullPointersGiveQuestionMarks) {
  ExpectAll({
      {"spectrum display", [] { return FormatSpectrumDisplay(nullptr); }, L"???"},
      {"spectrum display 3", [] { return FormatSpectrumDisplay3(nullptr); }, L"???"},
      {"on/off 4", [] { return FormatOnOff4(nullptr); }, L"???"},
      {"auto/user", [] { return FormatAutoUser(nullptr); }, L"???"},
      {"scale mode", [] { return FormatScaleMode(nullptr); }, L"???"},
      {"machine group", [] { return FormatMachineGroup(nullptr); }, L"???"},
      {"octave bandwidth", [] { return FormatOctaveBandwidth(nullptr); }, L"???"},
      {"weighting", [] { return FormatFreqWeighting(nullptr); }, L"???"},
      {"analyser trigger", [] { return FormatAnalyzerTriggerMode(nullptr); }, L"???"},
      {"trig mode", [] { return FormatTrigMode(nullptr); }, L"???"},
      {"averaging for", [] { return FormatAveragingTypeFor(nullptr, false); }, L"???"},
      {"averaging sync", [] { return FormatAveragingTypeSync(nullptr, true); }, L"???"},
      {"window", [] { return FormatWindow(nullptr); }, L"???"},
      {"time axis unit", [] { return FormatTimeAxisUnit(nullptr); }, L"???"},
      {"orbit axes", [] { return FormatOrbitAxes(16, nullptr); }, L"???"},
      {"frf part A", [] { return FormatFrfPartA(1, nullptr); }, L"???"},
      {"frf part B", [] { return FormatFrfPartB(1, nullptr); }, L"???"},
      {"count or default", [] { return FormatCountOrDefault(nullptr); }, L"???"},
      {"count or undef", [] { return FormatCountOrUndef(static_cast<const std::uint16_t*>(nullptr)); }, L"???"},
      {"count or auto", [] { return FormatCountOrUndef2(nullptr); }, L"???"},
      {"harmonic range", [] { return FormatHarmonicRange(nullptr); }, L"???"},
      {"ISO class", [] { return FormatIsoMachineClass(nullptr); }, L"???"},
  });
}

// The same number means different things to neighbouring formatters, so their tables cannot be
// merged. Code 2 is "both" for FormatSpectrumDisplay3 but unknown to FormatSpectrumDisplay. Code 5
// is "asap all" for the run-up trigger and "manual sequential" for FormatTriggerMode. Code 3 is
// "median" for FormatAveragingTypeOf, "time synchro" for FormatAveragingTypeFor with true,
// "linear" for it with false, and unknown to FormatAveragingType.
TEST_F(EnumTextsTest, ChoiceSettings) {
  ExpectAll({
      {"both", [] { return FormatSpectrumDisplay3(P(2)); }, L"both"},
      {"display 2", [] { return FormatSpectrumDisplay(P(2)); }, L"???"},
      {"on", [] { return FormatOnOff2(P(true)); }, L"on"},
      {"auto", [] { return FormatAutoUser(P(false)); }, L"auto"},
      {"user", [] { return FormatAutoUser(P(true)); }, L"user"},
      {"max", [] { return FormatScaleMode(P(0)); }, L"max"},
      {"dB", [] { return FormatAxisScale(P(2)); }, L"dB"},
      {"flexible", [] { return FormatMachineSupport(P<BYTE>(1)); }, L"flexible"},
      {"group undef", [] { return FormatMachineGroup(P<BYTE>(0)); }, L"undef"},
      {"group 4", [] { return FormatMachineGroup(P<BYTE>(4)); }, L"4"},
      {"group 5", [] { return FormatMachineGroup(P<BYTE>(5)); }, L"???"},
      {"1/24", [] { return FormatOctaveBandwidth(P(3u)); }, L"1/24"},
      {"bandwidth 4", [] { return FormatOctaveBandwidth(P(4u)); }, L"???"},
      {"no weighting", [] { return FormatFreqWeighting(P(0)); }, L"none"},
      {"C", [] { return FormatFreqWeighting(P(3)); }, L"C"},
      {"weighting 5", [] { return FormatFreqWeighting(P(5)); }, L"???"},
      {"phase range", [] { return FormatPhaseRange(P(0u)); }, L"-180\u00B0;180\u00B0"},
      {"real time", [] { return FormatUpdateMode(P(1u)); }, L"real time"},
      {"ask", [] { return FormatResumeMode(P(3u)); }, L"ask"},
      {"amplitude trigger", [] { return FormatTriggerSource(P(2)); }, L"amplitude"},
      {"remove", [] { return FormatBalancerFlag(P(true)); }, L"remove (drill)"},
      {"add", [] { return FormatBalancerFlag(P(false)); }, L"add (mount)"},
      {"synchronized", [] { return FormatAnalyzerTriggerMode(P(6u)); }, L"synchronized"},
      {"time or speed", [] { return FormatAnalyzerTriggerMode(P(7u)); }, L"time or speed"},
      {"analyser 8", [] { return FormatAnalyzerTriggerMode(P(8u)); }, L"???"},
      {"asap all", [] { return FormatRunupTriggerMode(P(5u)); }, L"asap all"},
      {"run-up manual", [] { return FormatRunupTriggerMode(P(1u)); }, L"manual"},
      {"manual sequential", [] { return FormatTriggerMode(P(5u)); }, L"manual sequential"},
      {"tacho", [] { return FormatTriggerMode(P(4u)); }, L"tacho"},
      {"retrig", [] { return FormatTrigMode(P(1)); }, L"retrig"},
      {"trig 2", [] { return FormatTrigMode(P(2)); }, L"???"},
      {"start next", [] { return FormatNextRecordMode(P(1u)); }, L"start next"},
      {"exponential", [] { return FormatAveragingType(P(2)); }, L"exponential"},
      {"no synchro without the flag", [] { return FormatAveragingType(P(3)); }, L"???"},
      {"synchro", [] { return FormatAveragingTypeFor(P(3), true); }, L"time synchro"},
      {"spectrum code 3", [] { return FormatAveragingTypeFor(P(3), false); }, L"linear"},
      {"spectrum code 1", [] { return FormatAveragingTypeSync(P(1), false); }, L"peak hold"},
      {"spectrum code 7", [] { return FormatAveragingTypeFor(P(7), false); }, L"???"},
      {"negative code", [] { return FormatAveragingTypeFor(P(-1), false); }, L"???"},
      {"median", [] { return FormatAveragingTypeOf(P(3)); }, L"median"},
      {"maximum", [] { return FormatStatKind(P(1)); }, L"maximum"},
      {"harmonic", [] { return FormatCursorMode(P(1u)); }, L"harmonic"},
      {"periodic", [] { return FormatCursorKind(P(1)); }, L"periodic"},
      {"cursor kind 3", [] { return FormatCursorKind(P(3)); }, L"???"},
      {"flat top", [] { return FormatWindow(P(4u)); }, L"flat top"},
      {"degrees", [] { return FormatTimeAxisUnit(P(1)); }, L"degrees"},
      {"time axis 2", [] { return FormatTimeAxisUnit(P(2)); }, L"???"},
      {"both systems", [] { return FormatUnitSystem(P(2u)); }, L"both"},
      {"trend3D", [] { return FormatApsView(P(5)); }, L"trend3D_t"},
      {"orders", [] { return FormatOrbitKind(P(1)); }, L"orders"},
      {"center line", [] { return FormatOrbitAxes(16, P(0)); }, L"center line"},
      {"orbit", [] { return FormatOrbitAxes(3, P(0)); }, L"orbit"},
      {"XY", [] { return FormatOrbitAxes(16, P(2)); }, L"XY"},
      {"amplitudes", [] { return FormatFrfView(P(7)); }, L"amplitudes"},
      {"frf view 8", [] { return FormatFrfView(P(8)); }, L"???"},
      {"coherence", [] { return FormatFrfPartA(1, P<BYTE>(2)); }, L"coherence"},
      {"imag", [] { return FormatFrfPartA(1, P<BYTE>(1)); }, L"imag"},
      {"real", [] { return FormatFrfPartA(1, P<BYTE>(0)); }, L"real"},
      {"phase", [] { return FormatFrfPartA(0, P<BYTE>(1)); }, L"phase"},
      {"amplitude", [] { return FormatFrfPartA(3, P<BYTE>(0)); }, L"amplitude"},
      {"B", [] { return FormatFrfPartB(1, P<BYTE>(1)); }, L"B"},
      {"A", [] { return FormatFrfPartB(1, P<BYTE>(0)); }, L"A"},
      {"Y", [] { return FormatFrfPartB(0, P<BYTE>(1)); }, L"Y"},
      {"X", [] { return FormatFrfPartB(2, P<BYTE>(2)); }, L"X"},
      {"polar", [] { return FormatPhaseShiftView(P(1)); }, L"polar"},
      {"cascade", [] { return FormatSpecView(P(1u)); }, L"cascade"},
      {"spectrograph", [] { return FormatSpecView(P(2u)); }, L"spectrograph"},
      {"spec time", [] { return FormatSpecView3(P(1)); }, L"time"},
      {"trend", [] { return FormatValueOrTrend(P(1)); }, L"trend"},
      {"circular", [] { return FormatLinearCircular(P(1)); }, L"circular"},
      {"general", [] { return FormatMeasSubtype(0); }, L"GENERAL"},
      {"ISO 0-P", [] { return FormatMeasSubtype(6); }, L"ISO 0-P"},
      {"subtype 16", [] { return FormatMeasSubtype(16); }, L"???"},
  });
}

TEST_F(EnumTextsTest, NumbersWithASpecialWord) {
  // Only halfOrders is set, so the 1-10 in the expected text is the default range of OrderRange.
  OrderRange half;
  half.halfOrders = 1;
  OrderRange whole;
  whole.highestOrder = 25;
  ExpectAll({
      {"default -1", [] { return FormatCountOrDefault(P(-1)); }, L"???"},
      {"default 0", [] { return FormatCountOrDefault(P(0)); }, L"default"},
      {"default 5", [] { return FormatCountOrDefault(P(5)); }, L"5"},
      {"undef 0", [] { return FormatCountOrUndef(P<std::uint16_t>(0)); }, L"undef"},
      {"undef 65535", [] { return FormatCountOrUndef(P<std::uint16_t>(65535)); }, L"65535"},
      {"auto 0", [] { return FormatCountOrUndef2(P(0)); }, L"auto"},
      {"auto 12", [] { return FormatCountOrUndef2(P(12)); }, L"12"},
      {"positive 0", [] { return FormatPositiveOrUndef(0); }, L"undef"},
      {"positive -3", [] { return FormatPositiveOrUndef(-3); }, L"undef"},
      {"positive 3", [] { return FormatPositiveOrUndef(3); }, L"3"},
      {"half", [] { return FormatHalfOrInt(0); }, L"1/2"},
      {"two", [] { return FormatHalfOrInt(2); }, L"2"},
      {"half orders", [&] { return FormatHarmonicRange(&half); }, L"1/2, 1-10"},
      {"whole orders", [&] { return FormatHarmonicRange(&whole); }, L"1-25"},
  });
}

TEST_F(EnumTextsTest, IsoMachineClass) {
  // One byte holds both settings: the group in the low bits and the flexible foundation in bit 6.
  // 0x42 is 0x40 + 2 and reads Group2, Flexible. 0x83 has bit 7 set but bit 6 clear, so it reads
  // Group3, Rigid. Without a valid group the foundation does not matter, so 0x40 and 0x45 both
  // read "not used".
  ExpectAll({
      {"group 2 flexible", [] { return FormatIsoMachineClass(P<BYTE>(0x42)); }, L"Group2, Flexible"},
      {"group 1 rigid", [] { return FormatIsoMachineClass(P<BYTE>(0x01)); }, L"Group1, Rigid"},
      {"group 5 counts as none", [] { return FormatIsoMachineClass(P<BYTE>(0x05)); }, L"not used"},
      {"group 5 flexible", [] { return FormatIsoMachineClass(P<BYTE>(0x45)); }, L"not used"},
      {"no group", [] { return FormatIsoMachineClass(P<BYTE>(0x40)); }, L"not used"},
      {"bit 7 is no foundation", [] { return FormatIsoMachineClass(P<BYTE>(0x83)); }, L"Group3, Rigid"},
  });
}

TEST_F(EnumTextsTest, Labels) {
  // The speed change label takes its unit from this option, so it has to be set before the table
  // runs.
  Options().speedUnit = 14;  // RPM
  ExpectAll({
      {"ICP", [] { return FormatIcpLabel(); }, L"ICP"},
      {"foundation", [] { return FormatFoundationLabel(); }, L"Foundation"},
      {"group", [] { return FormatGroupLabel(); }, L"Group"},
      {"pulses", [] { return FormatPulsesLabel(); }, L"Pulses per Rotation"},
      {"pretrig", [] { return FormatPretrigLabel(); }, L"Pretrig[%]"},
      {"run-up trigger", [] { return FormatRunupTriggerLabel(); }, L"Runup Trigger Mode"},
      {"time change", [] { return FormatTimeChangeLabel(); }, L"Time Change[s]"},
      {"trigger channel", [] { return FormatAmplTrigChannelLabel(); }, L"Ampl Trig Channel"},
      {"trigger level", [] { return FormatTrigLevelLabel(); }, L"Trig Level [V]"},
      {"analyser trigger", [] { return FormatAnalyzerTriggerLabel(); }, L"Analyzer Trigger Mode"},
      {"trigger source", [] { return FormatTriggerSourceLabel(); }, L"Trigger Source"},
      {"unit column", [] { return FormatUnitColumnLabel(); }, L"Unit"},
      {"speed change", [] { return FormatSpeedChangeLabel(); }, L"Speed Change[RPM]"},
      {"line frequency", [] { return FormatLineFrequencyLabel(L"Hz"); }, L"Power/Line Frequency[Hz]"},
      {"level of a unit text", [] { return FormatAmplTrigLevelLabel(L"mV"); }, L"Ampl Trig Level [mV]"},
      {"level without unit text",
       [] { return FormatAmplTrigLevelLabel(static_cast<const wchar_t*>(nullptr)); }, L"Ampl Trig Level [-]"},
      {"level of a unit", [] { return FormatAmplTrigLevelLabel(P(m7100::Unit(8, m7100::kNoPrefix))); },
       L"Ampl Trig Level [g]"},
      {"level without unit",
       [] { return FormatAmplTrigLevelLabel(static_cast<const m7100::Unit*>(nullptr)); }, L"Ampl Trig Level [-]"},
      {"offset", [] { return FormatDcOffsetLabel(); }, L"Offset [mV]"},
      {"trigger summary", [] { return FormatGraphParam(P(0u), P(0u)); }, L"freerun, single"},
      {"summary of unknown codes", [] { return FormatGraphParam(P(9u), nullptr); }, L"???, ???"},
  });
  // FormatLineFrequencyLabel above was handed its unit as text, whereas the To form reads it from
  // this option.
  Options().frequencyUnit = 24;
  CString out;
  FormatLineFrequencyLabelTo(out);
  EXPECT_EQ(out, L"Power/Line Frequency[CPM]");
  // The table above saw mV from the same call, so this switch alone changes the unit.
  Options().dcInputInMa = true;
  EXPECT_EQ(FormatDcOffsetLabel(), L"Offset [mA]");
}

TEST_F(EnumTextsTest, LanguageSwitchTranslatesCatalogueWordsOnly) {
  pm::test::TestLanguage language;
  // The text has the form of a language file, with a section for each dialog and one key to a
  // line. Only the keys given here change, and %s marks where the label puts its unit.
  language.Load(L"[TrigDlg]\r\nTrigmodeSingle=jednorázově\r\nRunupSpeed=Změna otáček[%s]\r\n\r\n"
                L"[IsoSettingsDlg]\r\nGroup=Skupina\r\nFoundationFlexible=pružný\r\n\r\n"
                L"[MeasDlg]\r\nOctFrequencyWeightingNone=žádné\r\n");
  Options().speedUnit = 14;
  EXPECT_EQ(FormatAnalyzerTriggerMode(P(0u)), L"jednorázově");
  // Its key is absent from the loaded text, so the English word remains.
  EXPECT_EQ(FormatAnalyzerTriggerMode(P(6u)), L"synchronized");
  // Fractions and weighting letters are not taken from the catalogue, while the word for no
  // weighting is.
  EXPECT_EQ(FormatOctaveBandwidth(P(1u)), L"1/3");
  EXPECT_EQ(FormatFreqWeighting(P(0)), L"žádné");
  EXPECT_EQ(FormatFreqWeighting(P(1)), L"A");
  // The catalogue word is lower case and the formatter raises its first letter, here the non-ASCII
  // word pružný as well as the English flexible. The group number follows its word without a
  // space.
  EXPECT_EQ(FormatIsoMachineClass(P<BYTE>(0x42)), L"Skupina2, Pružný");
  EXPECT_EQ(FormatSpeedChangeLabel(), L"Změna otáček[RPM]");
}

}  // namespace
