/*
 * Pins the one-line description of a measurement definition, which strings together the type's
 * name, channels, band, sample rate and count as far as the type has them. OfType and Wrapping
 * build definitions with default settings, the tests change single fields, and Describe returns
 * the text for comparison. The frequency unit and board offset come from the global options, so
 * they must be set before Describe is called. Two wrapper types put their own name before the
 * description of an inner type, and the result is cut after 49 characters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "datamodel/measdef/MeasDef.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/MeasDescription.h"
#include "texts/TestLanguage.h"

namespace {

// ASCII texts compared as narrow strings, so that a failure shows them.
std::string Narrow(const CString& text) {
  std::string s;
  // A character outside ASCII becomes #, so it shows up as a mismatch instead of turning into some
  // other letter.
  for (wchar_t c : text.str()) s += c < 128 ? static_cast<char>(c) : '#';
  return s;
}

class MeasDescriptionTest : public pm::test::GlobalOptionsTest {
 protected:
  // A definition of the type with the default settings of its record.
  static MeasDef OfType(MeasType type) {
    // The type is stored first and the settings record is then filled for the same type; the two
    // must agree, as the description reads the record by type.
    MeasDef def;
    def.type = type;
    def.LoadDefaultSettings(type);
    return def;
  }
  // A wrapper has no settings of its own here: the defaults loaded are those of the inner type,
  // which the text after the dash describes.
  static MeasDef Wrapping(MeasType wrapper, MeasType inner) {
    MeasDef def;
    def.type = wrapper;
    def.innerType = inner;
    def.LoadDefaultSettings(inner);
    return def;
  }
  // With true the definition is described by its type; with false, as in one check below, by its
  // innerType.
  static std::string Describe(const MeasDef& def) { return Narrow(FormatMeasDescriptionOf(def, true)); }
};

// The default definition of every type, in Hz, board offset 0. Sample rates follow the
// band table: 2.56 x the first band of 12.5 x 2^k Hz at least the upper frequency.
TEST_F(MeasDescriptionTest, EveryTypeByItsRow) {
  // The row number is the type's code. 34 and 35 have no row, and the wrappers, which need an
  // inner type, are checked after the loop. As an example of the rate, an upper frequency of 1000
  // Hz leads to the 1600 Hz band and so to FS:4096Hz.
  const struct {
    MeasType type;
    const char* text;
  } rows[] = {
      {1, "RMS ch:1 B:10-1000Hz FS:4096Hz NS:4096"},
      {2, "time ch:1 B:10-1000Hz FS:4096Hz NS:4096"},
      {3, "orbit ch:1;2 B:0-1000Hz FS:4096Hz NS:4096"},
      {4, "spectrum ch:1 R:10-1600Hz L:1600"},
      {5, "spectrum ch:1;2 R:10-6400Hz L:1600"},
      {6, "speed"},
      {7, "KLOX RMS ch:1 FS:1024Hz NS:4096"},
      {8, "klox ch:1;2 FS:1024Hz NS:4096"},
      {9, "orders ch:1 1-10"},
      {10, "1x amp+phase ch:1"},
      {11, "frf ch:1->2 R:800Hz L:800"},
      {12, "g-demod RMS ch:1 B:500-25600Hz NS:4096"},
      {13, "g-demod spectrum ch:1 R:1600Hz L:1600"},
      {14, "g-demod time ch:1 B:500-25600Hz NS:4096"},
      {15, "dc ch:1"},
      {16, "center line ch:1;2"},
      {17, "Smax ch:1;2 B:0-1000Hz FS:4096Hz NS:4096"},
      {18, "binary input ch:1"},
      {19, "oct 1/1 R:16-16000Hz ch:1"},
      {20, "L ch:1"},
      {21, "Leq ch:1"},
      {22, "cepstrum ch:1 R:10-1600Hz L:1600"},
      {23, "kovan ch:1"},
      {24, "1x phase shift ch:1;2"},
      {25, "record"},
      {26, "ir temperature"},
      {27, "ultrasound"},
      {28, "filtered orbit ch:1;2 1-10"},
      {29, "order spectrum ch:1 L:400"},
      {30, "IR camera"},
      {31, "image"},
      {32, "mcsa ch:1;2;3"},
      {33, "complex Smax ch:1;2 B:0-1000Hz FS:4096Hz NS:4096"},
      {36, "severity1 from id 7"},
      {37, "long term avg from id 7"},
      {38, "iso mach from id 7"},
      {39, "unbalance from id 7"},
      {40, "looseness from id 7"},
      {41, "misalignment from id 7"},
      {42, "other from id 7"},
      {43, "med spec from id 7"},
      {44, "bear from id 7"},
      {45, "severity2 from id 7"},
      {46, "severity3 from id 7"},
  };
  for (const auto& row : rows) {
    MeasDef def = OfType(row.type);
    // The pointer is null for types without a source measurement, so only those that have one get
    // the 7 seen in "from id 7".
    if (std::uint32_t* source = def.GetSourceIdPtr()) *source = 7;
    const CString text = FormatMeasDescriptionOf(def, true);
    EXPECT_EQ(Narrow(text), row.text) << row.type;
    EXPECT_LE(text.GetLength(), kMaxDescriptionLength) << row.type;
    // The print-into form gives the same and replaces what the text held.
    CString out = L"old";
    FormatMeasDescription(out, def, true);
    EXPECT_EQ(out, text) << row.type;
  }
  EXPECT_EQ(Describe(Wrapping(kMeasDensity, kMeasStat)), "density - RMS ch:1 B:10-1000Hz FS:4096Hz NS:4096");
  EXPECT_EQ(Describe(Wrapping(kMeasMinMax, kMeasSpectrum)), "min/max - spectrum ch:1 R:10-1600Hz L:1600");
}

TEST_F(MeasDescriptionTest, UnknownTypesAndNestedWrappers) {
  MeasDef def;
  // 0 and 47 lie just outside the codes 1 to 46.
  def.type = 0;
  EXPECT_EQ(Describe(def), "???");
  def.type = 47;
  EXPECT_EQ(Describe(def), "???");
  // A wrapper around a wrapper describes the inner one as unknown instead of recursing.
  EXPECT_EQ(Describe(Wrapping(kMeasDensity, kMeasMinMax)), "density - ???");
  EXPECT_EQ(Describe(Wrapping(kMeasMinMax, kMeasMinMax)), "min/max - ???");
  // The inner type of a plain definition names the wrapped settings (none here).
  MeasDef time = OfType(kMeasTime);
  time.innerType = kMeasDensity;
  EXPECT_EQ(Narrow(FormatMeasDescriptionOf(time, false)), "???");
}

TEST_F(MeasDescriptionTest, ManualEntryReadsManualEntryWhateverItsType) {
  // The source is looked at before the type, so neither the type's name nor a channel remains in
  // the text.
  for (const MeasType type : {kMeasStat, kMeasSpeed, kMeasDc, kMeasEnvStat, kMeasSeverity1}) {
    MeasDef def = OfType(type);
    def.source = kManualEntrySource;
    EXPECT_EQ(Describe(def), "Manual Entry") << type;
  }
  pm::test::TestLanguage language;
  language.Load(L"[MeasDlg]\r\nManualEntry=Ruční zadání\r\n");
  // No type is set, and the translated words still appear.
  MeasDef def;
  def.source = kManualEntrySource;
  EXPECT_EQ(FormatMeasDescriptionOf(def, true), L"Ruční zadání");
}

TEST_F(MeasDescriptionTest, DensityCutsItsInnerDescriptionAndTheWhole) {
  // Exactly 49 characters around the default time measurement.
  const MeasDef density = Wrapping(kMeasDensity, kMeasTime);
  // The prefix "density - " takes 10 characters and the inner description 39, so the text just
  // fits without a cut.
  EXPECT_EQ(Describe(density), "density - time ch:1 B:10-1000Hz FS:4096Hz NS:4096");
  EXPECT_EQ(FormatMeasDescriptionOf(density, true).GetLength(), 49);

  MeasDef longTime = OfType(kMeasTime);
  // These values are chosen for length. In CPM 12.5 Hz reads 750 and 25600 Hz reads 1536000; 25600
  // Hz is itself a band, so the rate is 65536 Hz, or 3932160 CPM.
  longTime.settings.time.lowFrequency = 12.5f;
  longTime.settings.time.highFrequency = 25600.0f;
  longTime.settings.time.triggerControl = 1;
  longTime.settings.time.sampleCount = 1048576;
  Options().frequencyUnit = 24;  // CPM
  // 51 characters in full: cut after 49.
  EXPECT_EQ(Describe(longTime), "time ch:1 B:750-1536000CPM FS:3932160CPM R:104857");
  MeasDef longDensity = longTime;
  longDensity.type = kMeasDensity;
  longDensity.innerType = kMeasTime;
  // The prefix counts towards the 49 characters, so the cut now falls inside the unit of the rate.
  // "min/max - " is equally long and is cut at the same place.
  EXPECT_EQ(Describe(longDensity), "density - time ch:1 B:750-1536000CPM FS:3932160CP");
  MeasDef longMinMax = longDensity;
  longMinMax.type = kMeasMinMax;
  EXPECT_EQ(Describe(longMinMax), "min/max - time ch:1 B:750-1536000CPM FS:3932160CP");
}

TEST_F(MeasDescriptionTest, NoTypeEverGoesBeyond49Characters) {
  // The options and fields below take values that print as long as possible, so that a type whose
  // text could outgrow the limit is found here.
  Options().frequencyUnit = 24;
  Options().moduleOffset = 255;
  for (MeasType type = kFirstMeasType; type <= kLastMeasType; ++type) {
    MeasDef def = OfType(type);
    // Each getter returns null when the type lacks that field, so one loop serves all types.
    if (float* high = def.GetHighFrequencyPtr()) *high = 123456.789f;
    if (float* low = def.GetLowFrequencyPtr()) *low = 98765.4321f;
    // This is the smallest int, written as a subtraction because 2147483648 does not fit an int.
    // With its sign it prints 11 characters, one more than the largest int.
    if (std::int32_t* count = def.GetSampleCountPtr()) *count = -2147483647 - 1;
    if (std::int32_t* lines = def.GetLinesPtr()) *lines = -2147483647 - 1;
    if (std::uint32_t* source = def.GetSourceIdPtr()) *source = 0x7FFFFFFF;
    if (std::uint8_t* channel = def.GetChannelPtr()) *channel = 255;
    if (std::uint8_t* channel = def.GetSecondChannelPtr()) *channel = 255;
    EXPECT_LE(FormatMeasDescriptionOf(def, true).GetLength(), kMaxDescriptionLength) << type;
  }
}

TEST_F(MeasDescriptionTest, Spectra) {
  MeasDef spectrum = OfType(kMeasSpectrum);
  spectrum.settings.spectrum.zoom = 1;
  spectrum.settings.spectrum.zoomCenter = 6400.0f;
  // The zoom band: 1600 lines over 1600 Hz around 6400 Hz.
  EXPECT_EQ(Describe(spectrum), "spectrum ch:1 R:5600-7200Hz L:1600");
  // A full spectrum lists both channels and its own band, zoom flag or not.
  spectrum.settings.spectrum.fullSpectrum = 1;
  EXPECT_EQ(Describe(spectrum), "full spectrum ch:1;2 R:10-1600Hz L:1600");

  MeasDef orderSpectrum = OfType(kMeasOrderSpectrum);
  orderSpectrum.settings.orderSpectrum.fullSpectrum = 1;
  // Channels are stored from 0 and shown from 1, so 3 reads as channel 4.
  orderSpectrum.settings.orderSpectrum.secondChannel = 3;
  EXPECT_EQ(Describe(orderSpectrum), "order full spectrum ch:1;4 L:400");
}

TEST_F(MeasDescriptionTest, OrdersAndFixedFrequencies) {
  MeasDef aps = OfType(kMeasAps);
  aps.settings.aps.order = 2.0f;
  EXPECT_EQ(Describe(aps), "2x amp+phase ch:1");
  aps.settings.aps.order = 0.5f;
  EXPECT_EQ(Describe(aps), "0.5x amp+phase ch:1");
  // A fixed frequency replaces the order: the 0.5 set above is still stored, but its "0.5x"
  // disappears and "f:50Hz" is added at the end.
  aps.settings.aps.fixedFrequency = 50.0;
  EXPECT_EQ(Describe(aps), "amp+phase ch:1 f:50Hz");
  Options().frequencyUnit = 24;
  EXPECT_EQ(Describe(aps), "amp+phase ch:1 f:3000CPM");

  MeasDef phaseShift = OfType(kMeasPhaseShift);
  phaseShift.settings.phaseShift.order = 1.5f;
  EXPECT_EQ(Describe(phaseShift), "1.5x phase shift ch:1;2");

  MeasDef orders = OfType(kMeasOrda);
  // Half orders add "1/2, " in front of the range and leave its upper end alone.
  orders.settings.orda.orderRange.halfOrders = 1;
  orders.settings.orda.orderRange.highestOrder = 20;
  EXPECT_EQ(Describe(orders), "orders ch:1 1/2, 1-20");
}

TEST_F(MeasDescriptionTest, CountsTriggersAndDetectors) {
  MeasDef stat = OfType(kMeasStat);
  // With trigger control on, the count is labelled R: instead of NS:, though it is the same
  // sampleCount field.
  stat.settings.stat.triggerControl = 1;
  stat.settings.stat.sampleCount = 16;
  stat.settings.stat.detection = 2;
  EXPECT_EQ(Describe(stat), "True P-P ch:1 B:10-1000Hz FS:4096Hz R:16");
  // An unknown detection code spoils only the name; the channel, band and count still follow.
  stat.settings.stat.detection = 8;
  stat.settings.stat.triggerControl = 0;
  EXPECT_EQ(Describe(stat), "??? ch:1 B:10-1000Hz FS:4096Hz NS:16");

  MeasDef smax = OfType(kMeasSmax);
  smax.settings.smax.triggerControl = 1;
  EXPECT_EQ(Describe(smax), "Smax ch:1;2 B:0-1000Hz FS:4096Hz R:4096");

  // g-demod overall and time know no trigger count.
  MeasDef envStat = OfType(kMeasEnvStat);
  envStat.settings.envStat.detection = 6;
  EXPECT_EQ(Describe(envStat), "g-demod Scaled 0-P ch:1 B:500-25600Hz NS:4096");

  MeasDef klox = OfType(kMeasKlox);
  klox.settings.klox.detector = 1;
  EXPECT_EQ(Describe(klox), "KLOX PEAK ch:1 FS:1024Hz NS:4096");
  klox.settings.klox.detector = 2;
  EXPECT_EQ(Describe(klox), "KLOX ??? ch:1 FS:1024Hz NS:4096");
}

TEST_F(MeasDescriptionTest, BoardOffsetShiftsChannels) {
  // One step of the offset moves analogue channels by 4 and binary inputs by 8. Stored channel 0
  // becomes 0 + 4 + 1 = 5, or 9 for a binary input, and the orbit's stored 3 becomes 8.
  Options().moduleOffset = 1;
  EXPECT_EQ(Describe(OfType(kMeasDc)), "dc ch:5");
  EXPECT_EQ(Describe(OfType(kMeasBinary)), "binary input ch:9");
  MeasDef orbit = OfType(kMeasOrbit);
  orbit.settings.orbit.secondChannel = 3;
  EXPECT_EQ(Describe(orbit), "orbit ch:5;8 B:0-1000Hz FS:4096Hz NS:4096");
}

TEST_F(MeasDescriptionTest, OctavesAndMcsa) {
  MeasDef octave = OfType(kMeasOctave);
  octave.settings.octave.bandFraction = 3;
  octave.settings.octave.bandRange = 8;
  EXPECT_EQ(Describe(octave), "oct 1/24 R:1-63Hz ch:1");
  octave.settings.octave.bandFraction = 4;
  octave.settings.octave.bandRange = 9;
  EXPECT_EQ(Describe(octave), "oct ??? R:???Hz ch:1");

  MeasDef mcsa = OfType(kMeasMcsa);
  // Without three phases only the first channel is listed, where the default shows 1;2;3.
  mcsa.settings.mcsa.threePhase = 0;
  EXPECT_EQ(Describe(mcsa), "mcsa ch:1");
}

TEST_F(MeasDescriptionTest, FrequenciesWithoutAValue) {
  MeasDef time = OfType(kMeasTime);
  time.settings.time.highFrequency = std::numeric_limits<float>::quiet_NaN();
  // No band and no rate can be made of it: "-" for the frequency, "none" for the rate.
  EXPECT_EQ(Describe(time), "time ch:1 B:10--Hz FS:noneHz NS:4096");
}

TEST_F(MeasDescriptionTest, OctaveBandRanges) {
  // The checks below point at entries of this list, so keys[2] is range 5 and keys[4] is the
  // unknown range 9.
  const std::uint32_t keys[] = {0, 1, 5, 8, 9};
  EXPECT_EQ(Narrow(FormatFreqBandRangeOf(&keys[0])), "16-16000");
  EXPECT_EQ(Narrow(FormatFreqBandRangeOf(&keys[2])), "1-500");
  EXPECT_EQ(Narrow(FormatFreqBandRangeOf(&keys[3])), "1-63");
  EXPECT_EQ(Narrow(FormatFreqBandRangeOf(&keys[4])), "???");
  EXPECT_EQ(Narrow(FormatFreqBandRangeOf(nullptr)), "???");
  Options().frequencyUnit = 24;
  // The limits are converted like any frequency: 60-60000 CPM is range 1, which spans 1 to 1000
  // Hz.
  EXPECT_EQ(Narrow(FormatFreqBandRangeOf(&keys[1])), "60-60000");
}

}  // namespace
