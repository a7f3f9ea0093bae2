#include <gtest/gtest.h>

#include <cstdint>

#include "datamodel/signals/SignalUnit.h"
#include "datamodel/units/Unit.h"
#include "settings/SpecSettings.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/TestLanguage.h"
#include "texts/UnitTexts.h"
#include "texts/UnitTypeTexts.h"
#include "core/fs/UtilsError.h"
#include "datamodel/units/UnitConverter.h"

namespace {

using m7100::Unit;

// The first number picks the quantity and base unit, the second the prefix: 5 puts milli before
// the base and 6 micro, so {2, 5} reads "mm" and {2, 6} reads "µm".
constexpr Unit kMmPerS{5, 5};
constexpr Unit kMPerS{5, m7100::kNoPrefix};
constexpr Unit kMillimeter{2, 5};
constexpr Unit kMicrometer{2, 6};
constexpr Unit kRpm{14, m7100::kNoPrefix};
constexpr Unit kG{8, m7100::kNoPrefix};
constexpr Unit kNewton{21, m7100::kNoPrefix};
constexpr Unit kSquareMeter{79, m7100::kNoPrefix};
constexpr Unit kCubicMeter{55, m7100::kNoPrefix};

class UnitTextsTest : public pm::test::GlobalOptionsTest {};

// Starts from an undefined unit and gives it a free-text name, so the formatted text depends on
// that name rather than on a table entry.
Unit UserUnit(const wchar_t* name) {
  Unit unit;
  unit.SetUserName(name);
  return unit;
}

TEST_F(UnitTextsTest, ShortNamesOfUnits) {
  EXPECT_EQ(FormatUnit(&kMmPerS), L"mm/s");
  EXPECT_EQ(FormatUnit(&kMicrometer), L"\u00B5m");
  const Unit undefined;
  EXPECT_EQ(FormatUnit(&undefined), L"-");
  // An empty user name counts as no name and reads like the undefined unit.
  const Unit emptyUser = UserUnit(L"");
  EXPECT_EQ(FormatUnit(&emptyUser), L"-");
  // A name that starts with a digit gets a space in front, so that it can't run into the number
  // printed before it: 5 followed by "3 axis" would otherwise read "53 axis".
  const Unit digitUser = UserUnit(L"3 axis");
  EXPECT_EQ(FormatUnit(&digitUser), L" 3 axis");
  EXPECT_EQ(FormatUnit(nullptr), L"???");

  EXPECT_EQ(FormatUnitOrSameAsMeas(&undefined), L"same as meas");
  EXPECT_EQ(FormatUnitOrSameAsMeas(&kRpm), L"RPM");
  EXPECT_EQ(FormatUnitOrSameAsMeas(nullptr), L"???");

  EXPECT_EQ(FormatLabelWithUnit(L"Range", &kMillimeter), L"Range [mm]");
  EXPECT_EQ(FormatLabelWithUnit(L"Range", nullptr), L"Range [-]");
  // The ratio text adds the decibel reference of the unit, 1e-06 for mm/s. Without a unit there is
  // no reference either, and the text is empty.
  EXPECT_EQ(FormatUnitRatio(&kMmPerS), L"mm/s / 1e-06");
  EXPECT_EQ(FormatUnitRatio(nullptr), L"");
}

TEST_F(UnitTextsTest, LongNamesAndLabels) {
  EXPECT_EQ(FormatUnitLongName(&kMillimeter), L"milimeter");
  EXPECT_EQ(FormatUnitLongName(&kMicrometer), L"micrometer");
  EXPECT_EQ(FormatUnitLongName(&kMPerS), L"meter per second");
  const Unit undefined;
  EXPECT_EQ(FormatUnitLongName(&undefined), L"");
  const Unit user = UserUnit(L"blades");
  EXPECT_EQ(FormatUnitLongName(&user), L"blades");
  // The unit code and the prefix are checked separately: code 113 fails with no prefix at all, and
  // prefix 13 fails on the otherwise good length unit.
  const Unit beyondTable{113, m7100::kNoPrefix};
  EXPECT_EQ(FormatUnitLongName(&beyondTable), L"???");
  const Unit badPrefix{2, 13};
  EXPECT_EQ(FormatUnitLongName(&badPrefix), L"???");
  EXPECT_EQ(FormatUnitLongName(nullptr), L"???");

  // Long and short name differ: both; equal: one.
  EXPECT_EQ(FormatUnitLabel(&kMillimeter), L"milimeter [mm]");
  EXPECT_EQ(FormatUnitLabel(&kRpm), L"RPM");

  // These codes are looked up without a prefix. Zero and 113 both fall outside the named entries
  // and are answered like a null pointer.
  const std::int32_t cpm = 24, hz = 13, none = 0, beyond = 113;
  EXPECT_EQ(FormatLanguageName(&cpm), L"CPM");
  EXPECT_EQ(FormatLanguageName(&hz), L"Hz");
  EXPECT_EQ(FormatLanguageName(&none), L"???");
  EXPECT_EQ(FormatLanguageName(&beyond), L"???");
  EXPECT_EQ(FormatLanguageName(nullptr), L"???");
}

TEST_F(UnitTextsTest, TranslatedLongNamesShowSuperscriptPowers) {
  pm::test::TestLanguage language;
  // The long name of a prefixed unit is joined from two translations, "mili-" and "metr", while
  // square and cubic meter have entries of their own whose ^2 and ^3 become superscript
  // characters.
  language.Load(L"[Common]\r\nmeter=metr\r\nmili=mili-\r\nsquare meter=metr^2\r\ncubic meter=metr^3\r\n"
                L"Velocity=Rychlost\r\n");
  EXPECT_EQ(FormatUnitLongName(&kSquareMeter), L"metr\u00B2");
  EXPECT_EQ(FormatUnitLongName(&kCubicMeter), L"metr\u00B3");
  EXPECT_EQ(FormatUnitLongName(&kMillimeter), L"mili-metr");
  // Only the long half of the label follows the language here; the symbol in brackets stays "mm".
  EXPECT_EQ(FormatUnitLabel(&kMillimeter), L"mili-metr [mm]");
  EXPECT_EQ(FormatQuantityName(3), L"Rychlost");
  // Fixed texts stay.
  EXPECT_EQ(FormatQuantityName(0), L"-");
}

// The units converter's type names, and the unit converter's refusal from the catalogue.
TEST_F(UnitTextsTest, UnitTypeNamesAndTheConvertersTranslatedRefusal) {
  const std::pair<m7100::UnitQuantity, const wchar_t*> names[] = {
      {m7100::QuantityUndefined, L"-"}, {m7100::QuantityUser, L"-"},           {m7100::QuantityLength, L"Displacement / Length"},
      {m7100::QuantityVelocity, L"Velocity"}, {m7100::QuantityRatio, L""},     {m7100::QuantityUnbalance, L"Unbalance"},
      {m7100::QuantityOrdersPerTime, L"???"}};
  for (const auto& [type, name] : names) EXPECT_EQ(FormatUnitTypeName(type), name) << type;
  pm::test::TestLanguage language;
  language.Load(L"[Messages]\r\nErrConvertingUnits=Chyba prevodu jednotek\r\n");
  // The converter's texts are shared by the whole process. Clearing them first proves that the
  // translated message comes from the install call, and the old set is kept so that it can be put
  // back at the end.
  const UnitConverterTexts previous = SetUnitConverterTexts(UnitConverterTexts{});
  InstallUnitConverterTexts();
  try {
    // Volt and m/s measure different quantities, so the constructor itself throws. The failure
    // line after it is reached only if the pair was accepted.
    UnitConverter converter(m7100::kUnitVolt, m7100::kUnitMPerS, false);
    ADD_FAILURE() << "no error";
  } catch (const utils::UtilsError& e) {
    EXPECT_EQ(e.GetText(), L"Chyba prevodu jednotek: V, m/s");
  }
  // Micrometer and mil are both lengths, so this converter is built, and its source text has to
  // agree with the general unit formatter.
  UnitConverter shown(m7100::kUnitMicrometer, m7100::kUnitMil, false);
  EXPECT_EQ(shown.GetSourceUnitText(), FormatUnit(&m7100::kUnitMicrometer));
  SetUnitConverterTexts(previous);
}

TEST_F(UnitTextsTest, AxisCaptionsOfSignalUnits) {
  // The second argument is the detection code: 3 adds "RMS", 1 adds "0-P", and 0 leaves the
  // detection out.
  const m7100::SignalUnitAmpl rms(kMmPerS, 3);
  EXPECT_EQ(FormatAxisUnit(&rms), L"mm/s RMS");
  // Decibel around the unit, its detection and the reference in three digits.
  const m7100::SignalUnitAmpl decibel(kMPerS, 1, m7100::SignalUnit::kModeDecibels, 1e-9);
  EXPECT_EQ(FormatAxisUnit(&decibel), L"dB (m/s 0-P / 1e-09)");
  // Three significant digits turn 0.000123456 into 123e-06, with an exponent that is a multiple of
  // three.
  const m7100::SignalUnitAmpl decibelNoDetector(kG, 0, m7100::SignalUnit::kModeDecibels, 0.000123456);
  EXPECT_EQ(FormatAxisUnit(&decibelNoDetector), L"dB (g / 123e-06)");
  // A response: reference over numerator; in decibels its levels are those of the ratio.
  const m7100::SignalUnitFrf response(kG, kNewton, m7100::SignalUnit::kModeDecibels);
  EXPECT_EQ(FormatAxisUnit(&response), L"dB (N / g)");
  const m7100::SignalUnitFrf linearResponse(kG, kNewton);
  EXPECT_EQ(FormatAxisUnit(&linearResponse), L"N / g");
  const m7100::SignalUnitCommon plain(kRpm);
  EXPECT_EQ(FormatAxisUnit(&plain), L"RPM");
  EXPECT_EQ(FormatAxisUnit(nullptr), L"???");
}

TEST_F(UnitTextsTest, ValueUnitTexts) {
  const int pp = 2, zero = 0, bad = 9, decibelMode = 2;
  // Code 0 means "use the default", so with the default set to 1 the zero code below reads "0-P",
  // whereas a null code adds no detection at all.
  GetSpecSettings().detect = 1;
  EXPECT_EQ(FormatValueUnit(&kMmPerS, &pp, nullptr, false, false, false, nullptr), L"mm/s P-P");
  EXPECT_EQ(FormatValueUnit(&kMmPerS, &zero, nullptr, false, false, false, nullptr), L"mm/s 0-P");
  EXPECT_EQ(FormatValueUnit(&kMmPerS, nullptr, nullptr, false, false, false, nullptr), L"mm/s");
  // A custom text replaces the unit but not the detection that follows it.
  EXPECT_EQ(FormatValueUnit(&kMmPerS, &pp, nullptr, false, false, false, L"custom"), L"custom P-P");
  EXPECT_EQ(FormatValueUnit(&kMmPerS, &pp, nullptr, true, true, true, nullptr), L"");
  EXPECT_EQ(FormatValueUnit(nullptr, &pp, nullptr, false, false, false, nullptr), L"");
  // The decibel form with a reference drops the detection, even though P-P was passed in. With no
  // unit to take a reference from, it shrinks to a bare "dB".
  EXPECT_EQ(FormatValueUnit(&kMmPerS, &pp, nullptr, false, true, true, nullptr), L"dB (mm/s / 1e-06)");
  EXPECT_EQ(FormatValueUnit(&kMmPerS, &pp, &decibelMode, false, false, false, nullptr), L"dB");
  EXPECT_EQ(FormatValueUnit(nullptr, nullptr, nullptr, false, true, true, nullptr), L"dB");
  // An invalid code takes the default detection, and RMS when that is invalid too.
  GetSpecSettings().detect = 0;
  EXPECT_EQ(FormatValueUnit(&kMmPerS, &bad, nullptr, false, false, false, nullptr), L"mm/s RMS");

  // A custom text replaces both the unit and the detection here, but a missing unit wins over the
  // custom text and empties the result.
  const std::uint32_t trueZeroPeak = 1;
  EXPECT_EQ(FormatGlissLabel(&kG, &trueZeroPeak, nullptr), L"g True 0-P");
  EXPECT_EQ(FormatGlissLabel(&kG, nullptr, L"gE"), L"gE");
  EXPECT_EQ(FormatGlissLabel(nullptr, &trueZeroPeak, L"gE"), L"");
}

TEST_F(UnitTextsTest, DetectionTexts) {
  const int zero = 0, two = 2, four = 4;
  // The default decides what code 0 means; codes 1 to 3 name a detection by themselves, and 4 has
  // no name.
  GetSpecSettings().detect = 3;
  EXPECT_EQ(FormatDetection(&zero), L"RMS");
  EXPECT_EQ(FormatDetection(&two), L"P-P");
  EXPECT_EQ(FormatDetection(&four), L"???");
  EXPECT_EQ(FormatDetection(nullptr), L"???");
  EXPECT_EQ(FormatDetectionV(1), L"0-P");
  GetSpecSettings().detect = 0;
  EXPECT_EQ(FormatDetectionV(0), L"???");
  GetSpecSettings().detect = 5;
  EXPECT_EQ(FormatDetectionV(0), L"???");

  // A valid code passes through untouched. Otherwise the default is tried, and 3 (RMS) is the last
  // resort, so the result can always be named: 2 gives 2, 0 with default 5 gives 3, and -4 with
  // default 1 gives 1.
  EXPECT_EQ(PickValidMode(2), 2);
  EXPECT_EQ(PickValidMode(0), 3);  // the default 5 is no detection either
  GetSpecSettings().detect = 1;
  EXPECT_EQ(PickValidMode(-4), 1);
}

TEST_F(UnitTextsTest, QuantityNames) {
  EXPECT_EQ(FormatQuantityName(1), L"-");
  EXPECT_EQ(FormatQuantityName(2), L"Displacement / Length");
  EXPECT_EQ(FormatQuantityName(7), L"Speed");
  // Code 15 has an empty name while 21 has none, though 22 after it is named again, so a simple
  // upper limit on the code would not be enough.
  EXPECT_EQ(FormatQuantityName(15), L"");
  EXPECT_EQ(FormatQuantityName(18), L"Volumetric Flow");
  EXPECT_EQ(FormatQuantityName(21), L"???");
  EXPECT_EQ(FormatQuantityName(22), L"Unbalance");
  EXPECT_EQ(FormatQuantityName(23), L"???");
  EXPECT_EQ(FormatQuantityName(-1), L"???");
  EXPECT_EQ(FormatQuantityName(kSquareMeter.GetQuantity()), L"Area");
}

}  // namespace
