/*
 * Pins the labels for sensors, measurement channels, frequency response formats, phase direction,
 * sensor axes and boards. Many of the formatters take pointers into settings, and a null pointer
 * usually ends as question marks, a dash or an empty text depending on the label. Channel and
 * board numbers are stored from zero and shifted by moduleOffset before they are shown. Options
 * and board counts set in a test stay in force for its later assertions, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/sensors/Sensors.h"
#include "datamodel/units/Unit.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/SensorTexts.h"
#include "texts/TestLanguage.h"

namespace {

using m7100::Unit;
using m7100::kNoPrefix;

class SensorTextsTest : public pm::test::GlobalOptionsTest {
 protected:
  // A definition of the type with the default settings of its record.
  static MeasDef OfType(MeasType type) {
    MeasDef def;
    def.type = type;
    // The record is filled for the given type, so a test can change single fields of it and rely
    // on the rest being defaults.
    def.LoadDefaultSettings(type);
    return def;
  }
};

TEST_F(SensorTextsTest, SensitivitiesOfAcAndDcSensors) {
  // Three digits are enough for 10.2 and -30.5 below to appear unrounded.
  Options().precisionParams = 3;
  AcSensor ac;  // 100 mV/g, ICP on, no position
  EXPECT_EQ(FormatSensorSensitivity(&ac), L"100 mV / g, ICP on");
  ac.icp = 0;
  ac.sensitivity = 10.2f;
  ac.position = 45.0f;
  EXPECT_EQ(FormatSensorSensitivity(&ac), L"10.2 mV / g, ICP off, 45\u00B0");
  // An impossible angle drops the whole position part, unlike FormatPosition, which prints
  // "undef".
  ac.position = 400.0f;  // not an angle
  EXPECT_EQ(FormatSensorSensitivity(&ac), L"10.2 mV / g, ICP off");
  EXPECT_EQ(FormatSensorSensitivity(nullptr), L"???");

  DcSensor dc;  // 1 mV/mV, offset 0
  // The offset is printed even when it is zero, while a missing position is left out.
  EXPECT_EQ(FormatSensorSensitivityDc(&dc), L"1 mV / mV, 0 mV");
  dc.sensitivity = 8.0f;
  dc.offset = -1.5f;
  dc.position = -30.5f;
  dc.unit = Unit(2, 6);
  EXPECT_EQ(FormatSensorSensitivityDc(&dc), L"8 mV / \u00B5m, -1.5 mV, -30.5\u00B0");
  EXPECT_EQ(FormatSensorSensitivityDc(nullptr), L"???");
}

TEST_F(SensorTextsTest, SensitivityAndOtherLabels) {
  const Unit mmPerS(5, 5);
  EXPECT_EQ(FormatSensitivityLabel(L"g"), L"Sensitivity [mV / g]");
  EXPECT_EQ(FormatSensitivityLabel(L""), L"Sensitivity [mV / ]");
  // The cast picks an overload, since a bare nullptr fits both the text and the Unit version. A
  // null unit shows a dash, but an empty text stays empty between the slash and the bracket.
  EXPECT_EQ(FormatSensitivityLabel(static_cast<const wchar_t*>(nullptr)), L"Sensitivity [mV / -]");
  EXPECT_EQ(FormatSensitivityLabel(&mmPerS), L"Sensitivity [mV / mm/s]");
  EXPECT_EQ(FormatSensitivityLabel(static_cast<const Unit*>(nullptr)), L"Sensitivity [mV / -]");
  EXPECT_EQ(FormatDcSensitivityLabel(L"bar"), L"Sensitivity [mV / bar]");
  // Switches the DC label from mV to mA.
  Options().dcInputInMa = true;
  EXPECT_EQ(FormatDcSensitivityLabel(L"bar"), L"Sensitivity [mA / bar]");
  EXPECT_EQ(FormatDcSensitivityLabel(static_cast<const Unit*>(nullptr)), L"Sensitivity [mA / -]");
  EXPECT_EQ(FormatPositionLabel(), L"Position [\u00B0]");
  EXPECT_EQ(FormatDcGapChannelLabel(), L"DC gap channel");

  pm::test::TestLanguage language;
  language.Load(L"[SensorDlg]\r\nSensitivity=Citlivost\r\n");
  // dcInputInMa is still on here, yet this label keeps mV: the option affects the DC label alone.
  EXPECT_EQ(FormatSensitivityLabel(static_cast<const Unit*>(nullptr)), L"Citlivost [mV / -]");
}

TEST_F(SensorTextsTest, ChannelsOfADefinition) {
  MeasDef orbit = OfType(kMeasOrbit);
  orbit.settings.orbit.channel = 0;
  orbit.settings.orbit.secondChannel = 1;
  // The second argument is the minimum width and the third the separator, so stored channels 0 and
  // 1 become "01/02".
  EXPECT_EQ(FormatMeasDefChannels(orbit, 2, L"/"), L"01/02");
  Options().moduleOffset = 1;
  // One module offset moves these channels by four: 0 + 4 + 1 is 5, and the second follows as 6.
  EXPECT_EQ(FormatMeasDefChannels(orbit, 1, L";"), L"5;6");
  EXPECT_EQ(FormatMeasDefChannels(OfType(kMeasSpeed), 1, L";"), L"2");
  EXPECT_EQ(FormatMeasDefChannels(OfType(kMeasBinary), 1, L";"), L"9");

  MeasDef manual;
  // A manually entered value has no input channel, so the text is empty.
  manual.source = kManualEntrySource;
  EXPECT_EQ(FormatMeasDefChannels(manual, 1, L";"), L"");
  // A density definition numbers the channel of its inner type.
  MeasDef density = OfType(kMeasDensity);
  density.innerType = kMeasSpeed;
  // Loads the speed defaults while the type stays density, so the expected 2 matches the plain
  // speed definition above.
  density.LoadDefaultSettings(kMeasSpeed);
  EXPECT_EQ(FormatMeasDefChannels(density, 1, L";"), L"2");
}

TEST_F(SensorTextsTest, ChannelLabelsOfADefinition) {
  // The second label is given even for types whose first label is a plain "Channel". Setting the
  // full spectrum flag changes the first label to the A channel, because two channels are then
  // involved.
  const struct {
    MeasType type;
    bool full;
    const wchar_t* first;
    const wchar_t* second;
  } cases[] = {
      {kMeasTime, false, L"Channel", L"B channel number"},
      {kMeasOrbit, false, L"A channel number", L"B channel number"},
      {kMeasKlox2, false, L"A channel number", L"B channel number"},
      {kMeasSpectrum, false, L"Channel", L"B channel number"},
      {kMeasSpectrum, true, L"A channel number", L"B channel number"},
      {kMeasOrderSpectrum, true, L"A channel number", L"B channel number"},
      {kMeasFrf, false, L"Input", L"Output"},
      {kMeasMcsa, false, L"Phase 1", L"Phase 2"},
  };
  for (const auto& c : cases) {
    MeasDef def = OfType(c.type);
    if (c.full) {
      const std::uint8_t full = 1;
      // ASSERT stops the test if the flag is refused; the label checks would otherwise run on a
      // definition that is not a full spectrum.
      ASSERT_TRUE(def.SetFullSpectrumFlag(&full));
    }
    EXPECT_EQ(FormatFirstChannelLabel(def), c.first) << c.type;
    EXPECT_EQ(FormatSecondChannelLabel(def), c.second) << c.type;
  }
  // A type without a third channel leaves the output untouched, so a caller must not expect it to
  // be cleared.
  CString third = L"kept";
  FormatThirdChannelLabelTo(third, OfType(kMeasTime));
  EXPECT_EQ(third, L"kept");
  FormatThirdChannelLabelTo(third, OfType(kMeasMcsa));
  EXPECT_EQ(third, L"Phase 3");
}

TEST_F(SensorTextsTest, FrfFormats) {
  // Slot 0 holds the force unit, and slots 1 to 3 hold acceleration, velocity and displacement.
  // Code 1 prints slot 1 over slot 0, code 3 prints slot 3 over slot 0, and code 4 inverts the
  // first ratio to N / g.
  FrfUnitSource source;
  source.units[0] = Unit(21, kNoPrefix);  // N
  source.units[1] = Unit(8, kNoPrefix);   // g
  source.units[2] = Unit(5, 5);           // mm/s
  source.units[3] = Unit(2, 6);           // µm
  const int codes[] = {0, 1, 3, 4, 7, -1};
  EXPECT_EQ(FormatFrfFormat(&codes[0], &source), L"default");
  EXPECT_EQ(FormatFrfFormat(&codes[1], &source), L"accelerance [g / N]");
  EXPECT_EQ(FormatFrfFormat(&codes[2], &source), L"compliance [\u00B5m / N]");
  EXPECT_EQ(FormatFrfFormat(&codes[3], &source), L"dynamic mass [N / g]");
  // Without units the name stands alone, with no empty brackets.
  EXPECT_EQ(FormatFrfFormat(&codes[1], nullptr), L"accelerance");
  EXPECT_EQ(FormatFrfFormat(&codes[4], &source), L"???");
  EXPECT_EQ(FormatFrfFormat(&codes[5], &source), L"???");
  EXPECT_EQ(FormatFrfFormat(nullptr, &source), L"???");
}

TEST_F(SensorTextsTest, PhaseDirection) {
  const bool against = true, with = false;
  EXPECT_EQ(FormatPhaseDirection(&against), L"against rotation (\u00B0\u1D2C\u1D3F)");
  EXPECT_EQ(FormatPhaseDirection(&with), L"with rotation (\u00B0\u1D42\u1D3F)");
  EXPECT_EQ(FormatPhaseDirection(nullptr), L"???");
  EXPECT_EQ(FormatPhaseSenseMark(true), L"\u1D2C\u1D3F");
  EXPECT_EQ(FormatPhaseSenseShort(true), L"\u00B0ar");
  EXPECT_EQ(FormatPhaseSenseShort(false), L"\u00B0wr");
}

TEST_F(SensorTextsTest, SensorAxisNames) {
  // Axes 3 to 5 become X, Y and Z. The word "triax" is added unless the name already contains it,
  // in any letter case.
  EXPECT_EQ(FormatSensorAxisName("Shaft", 4), L"Shaft triax Y");
  EXPECT_EQ(FormatSensorAxisName("Triax-1", 5), L"Triax-1 Z");
  EXPECT_EQ(FormatSensorAxisName("my TRIAX", 3), L"my TRIAX X");
  EXPECT_EQ(FormatSensorAxisName("Pump", 1), L"Pump A");
  EXPECT_EQ(FormatSensorAxisName("Pump", 2), L"Pump B");
  // Axis numbers outside 1 to 5 add nothing to the name.
  EXPECT_EQ(FormatSensorAxisName("Pump", 0), L"Pump");
  EXPECT_EQ(FormatSensorAxisName("Pump", 6), L"Pump");
  // The name arrives as UTF-8: the two bytes C5 BE become the single character U+017E.
  EXPECT_EQ(FormatSensorAxisName("Lo\xC5\xBEisko", 3), L"Lo\u017Eisko triax X");
  EXPECT_EQ(FormatSensorAxisName("", 4), L"");
  EXPECT_EQ(FormatSensorAxisName(nullptr, 4), L"");
  // An empty name gets no axis suffix in either form; the full form replaces it with "undef".
  EXPECT_EQ(FormatSensorAxisNameFull("", 4), L"undef");
  EXPECT_EQ(FormatSensorAxisNameFull("Shaft", 4), L"Shaft triax Y");
}

TEST_F(SensorTextsTest, BoardsAndTachoInputs) {
  const int board0 = 0, board1 = 1, board25 = 25;
  EXPECT_EQ(FormatBoardLetter(&board1), L"B");
  EXPECT_EQ(FormatBoardLetter(nullptr), L"???");
  // The first argument is the board count and the second the base count. With more than one in the
  // count that applies, boards get letters; otherwise they get numbers from 1.
  SetBoards(2, 2);
  EXPECT_EQ(FormatBoardName(1), L"Tacho / External B");
  SetBoards(1, 1);
  EXPECT_EQ(FormatBoardName(1), L"Tacho / External 2");
  // Without the multiplexer the base count applies, with it the board count.
  SetBoards(2, 1);
  Options().dcAndTachoMultiplexed = false;
  EXPECT_EQ(FormatBoardName(0), L"Tacho / External 1");
  Options().dcAndTachoMultiplexed = true;
  EXPECT_EQ(FormatBoardName(0), L"Tacho / External A");

  Options().moduleOffset = 1;
  EXPECT_EQ(FormatBoardLetter(&board0), L"B");
  // Board 25 plus the offset of one is 26, past the letter Z.
  EXPECT_EQ(FormatBoardLetter(&board25), L"???");
  EXPECT_EQ(FormatBoardName(0), L"Tacho / External B");
  EXPECT_EQ(FormatBoardName(25), L"???");

  const BYTE channel = 2;
  Options().moduleOffset = 0;
  EXPECT_EQ(FormatChannelNoOffset(&channel, 2), L"03");
  Options().moduleOffset = 1;
  // Stored channel 2 shows as 3, and the module offset adds one more, giving 4.
  EXPECT_EQ(FormatChannelNoOffset(&channel, 1), L"4");
  EXPECT_EQ(FormatChannelNoOffset(nullptr, 1), L"???");
}

}  // namespace
