// The motor-current buffer: its evaluation on the sub-buffers (range, resolution,
// channels, markers, reference levels, windows), its result block and stored records.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferOld.h"
#include "buffers/values/DataBufferMca.h"
#include "common/TempDir.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"

namespace {

using m7100::DataBuffer;
using m7100::DataBufferMca;

// Holds a motor-current item and its buffer. Pole pairs and rotor bars go into the definition
// before Make(); with the default of 0 bars no rotor-bar markers are expected.
struct McaFixture {
  explicit McaFixture(int polePairs = 2, int rotorBars = 0) {
    item.MakeMeasurement();
    item.id = 11;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasMcsa));
    def.settings.mcsa.polePairs = static_cast<std::int16_t>(polePairs);
    def.settings.mcsa.rotorBars = static_cast<std::int16_t>(rotorBars);
  }
  DataBufferMca& Make() {
    buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    EXPECT_NE(buffer, nullptr);
    // The fixture owns the buffer and, through it, the sub-buffers whose pointers the tests use,
    // so these must not outlive the fixture or a second Make().
    return dynamic_cast<DataBufferMca&>(*buffer);
  }
  ProjectItem item;
  std::unique_ptr<DataBuffer> buffer;
};

// What a marker should look like. width is compared with Marker::value and flag with
// Marker::style.
struct Expected {
  double position;
  int kind;
  double width;
  int flag;
};

void ExpectMarkers(const DataBuffer& buffer, int key, const std::vector<Expected>& expected) {
  const auto& lists = buffer.GetMarkerLists();
  const auto it = lists.find(key);
  // An absent list and an empty list both count as no markers, so callers can pass {} for either.
  if (expected.empty() && it == lists.end()) return;
  ASSERT_NE(it, lists.end()) << "key " << key;
  const std::vector<Marker>& markers = it->second.GetMarkers();
  // Stops the helper before the loop indexes a shorter list.
  ASSERT_EQ(markers.size(), expected.size()) << "key " << key;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(markers[i].position, expected[i].position, 1e-9);
    EXPECT_NEAR(markers[i].nominalPosition, expected[i].position, 1e-9);
    EXPECT_EQ(markers[i].kind, expected[i].kind);
    EXPECT_NEAR(markers[i].value, expected[i].width, 1e-12);
    EXPECT_EQ(markers[i].style, expected[i].flag);
  }
}

const SpectrumSettings& Spectrum(DataBuffer* buffer) { return buffer->GetMeasDef().settings.spectrum; }

TEST(DataBufferMca, FourPoleMotorPlacesLineAndSidebands) {
  McaFixture f(2);
  DataBufferMca& mca = f.Make();
  mca.Evaluate(50.0, 24.5);
  const m7100::McsaEvaluation& e = mca.GetEvaluation();
  EXPECT_FALSE(e.AnyFlag());
  // Synchronous speed is 50 / 2 = 25, the slip 25 - 24.5 = 0.5, and four poles times the slip give
  // 2 Hz.
  EXPECT_DOUBLE_EQ(e.polePassFrequency, 2.0);

  DataBuffer* main = mca.GetSpectrumBuffer();
  EXPECT_EQ(Spectrum(main).highFrequency, 100.0f);
  EXPECT_EQ(Spectrum(main).lines, 800);
  // Reset with its new definition.
  EXPECT_EQ(main->GetLiveHeader().valueCount, static_cast<std::uint32_t>(main->GetMeasDef().GetValueCount()));
  EXPECT_FALSE(main->HasData());

  // The sidebands lie one pole-pass frequency either side of the line: 50 - 2 and 50 + 2. The pair
  // below joins them by their index in the list, not by kind.
  ExpectMarkers(*main, 0, {{50.0, 1, 1.0, 1}, {48.0, 2, 1.0, 1}, {52.0, 3, 1.0, 1}});
  EXPECT_EQ(main->GetMarkerLists().at(0).GetPairs(), (std::vector<std::pair<int, int>>{{1, 2}}));
  // Five pole-pass frequencies to each side: 50 - 10 and 50 + 10.
  EXPECT_DOUBLE_EQ(e.mainWindowStart, 40.0);
  EXPECT_DOUBLE_EQ(e.mainWindowEnd, 60.0);
  // 0.125 Hz per line: 40 Hz is index 320, 60 Hz index 480.
  EXPECT_EQ(main->GetView().GetFirstShown(), 320);
  EXPECT_EQ(main->GetView().GetLastShown(), 480);

  const auto& levels = main->GetReferenceLevels();
  ASSERT_EQ(levels.size(), 1u);
  ASSERT_EQ(levels.at(0).size(), 2u);
  EXPECT_EQ(levels.at(0)[0].level, -50.0);
  EXPECT_EQ(levels.at(0)[0].kind, 1);
  EXPECT_EQ(levels.at(0)[1].level, -40.0);
  EXPECT_EQ(levels.at(0)[1].kind, 2);
}

TEST(DataBufferMca, TooSmallASlipSuppressesOnlyTheSidebands) {
  McaFixture f(1, 28);
  DataBufferMca& mca = f.Make();
  // One pole pair gives a synchronous speed of 50, so the slip is 0.01 and the pole-pass frequency
  // 0.02 Hz, too close to the line to separate sidebands from it.
  mca.Evaluate(50.0, 49.99);
  EXPECT_TRUE(mca.GetEvaluation().speedTooHigh);
  ExpectMarkers(*mca.GetSpectrumBuffer(), 0, {{50.0, 1, 1.0, 1}});
  // The rotor-bar markers need only a speed.
  EXPECT_EQ(mca.GetPhaseSpectrumBuffer(0)->GetMarkerLists().at(1).GetMarkers().size(), 5u);
}

TEST(DataBufferMca, InvalidLineFrequencyLeavesEveryListEmpty) {
  // One value below and one above the accepted range of line frequencies.
  for (double line : {0.5, 1200.0}) {
    SCOPED_TRACE(line);
    McaFixture f(2, 28);
    DataBufferMca& mca = f.Make();
    // A valid evaluation first fills the lists and sets 800 lines, so the checks below show that
    // the second one clears and resets them rather than finding them untouched.
    mca.Evaluate(50.0, 24.5);  // markers of an earlier evaluation go
    mca.Evaluate(line, 24.5);
    DataBuffer* main = mca.GetSpectrumBuffer();
    EXPECT_EQ(Spectrum(main).highFrequency, 100.0f);
    EXPECT_EQ(Spectrum(main).lines, 100);
    ExpectMarkers(*main, 0, {});
    for (int i = 0; i < 3; ++i) {
      ExpectMarkers(*mca.GetPhaseSpectrumBuffer(i), 1, {});
      ExpectMarkers(*mca.GetPhaseSpectrumBuffer(i), 2, {});
    }
    const m7100::McsaEvaluation& e = mca.GetEvaluation();
    EXPECT_EQ(e.mainWindowStart, 0.0);
    // Without a usable line frequency the windows open to the full range of their spectrum, 100 Hz
    // for the main one and 12800 Hz for the phase spectra.
    EXPECT_EQ(e.mainWindowEnd, 100.0);
    EXPECT_EQ(e.harmonicWindowEnd, 12800.0);
    EXPECT_EQ(e.rotorBarWindowStart, 0.0);
    EXPECT_EQ(e.rotorBarWindowEnd, 12800.0);
  }
}

TEST(DataBufferMca, HarmonicAndRotorBarMarkersOnEachPhaseSpectrum) {
  McaFixture f(2, 28);
  DataBufferMca& mca = f.Make();
  mca.Evaluate(50.0, 24.5);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    DataBuffer* phase = mca.GetPhaseSpectrumBuffer(i);
    ASSERT_NE(phase, nullptr);
    // B = 28 * 24.5 = 686.
    ExpectMarkers(*phase, 1,
                  {{686.0, 6, 1.0, 1}, {536.0, 4, 1.0, 1}, {836.0, 8, 1.0, 1}, {636.0, 5, 1.0, 1}, {736.0, 7, 1.0, 1}});
    EXPECT_EQ(phase->GetMarkerLists().at(1).GetPairs(), (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}}));
    // 12800 Hz in 25600 lines: 0.5 Hz wide harmonic markers.
    std::vector<Expected> harmonics;
    // Harmonics 1 to 15 of the line frequency, with kind and style 0.
    for (int j = 1; j <= 15; ++j) harmonics.push_back({50.0 * j, 0, 0.5, 0});
    ExpectMarkers(*phase, 2, harmonics);
    const auto& texts = phase->GetMarkerLists().at(2).GetMarkers();
    EXPECT_EQ(texts[0].text, L"1*fL");
    EXPECT_EQ(texts[2].text, L"3*fL");
    EXPECT_EQ(texts[14].text, L"15*fL");
  }
  // Four line frequencies either side of B: 686 - 200 and 686 + 200. The harmonic window ends at
  // the last marker, 15 * 50 = 750.
  EXPECT_DOUBLE_EQ(mca.GetEvaluation().rotorBarWindowStart, 486.0);
  EXPECT_DOUBLE_EQ(mca.GetEvaluation().rotorBarWindowEnd, 886.0);
  EXPECT_DOUBLE_EQ(mca.GetEvaluation().harmonicWindowEnd, 750.0);
  // There are three phases. An index past the end or below zero gives null instead of reading
  // outside the sub-buffers.
  EXPECT_EQ(mca.GetPhaseSpectrumBuffer(3), nullptr);
  EXPECT_EQ(mca.GetPhaseShiftBuffer(-1), nullptr);
}

TEST(DataBufferMca, NoRotorBarMarkersWithoutBarsOrSpeed) {
  struct Case {
    int bars;
    double speed;
  };
  // The bar frequency is bars times speed, so either factor being 0 leaves nothing to mark. The
  // harmonics need neither and stay complete.
  for (const Case& c : {Case{0, 24.5}, Case{28, 0.0}}) {
    McaFixture f(2, c.bars);
    DataBufferMca& mca = f.Make();
    mca.Evaluate(50.0, c.speed);
    ExpectMarkers(*mca.GetPhaseSpectrumBuffer(1), 1, {});
    EXPECT_EQ(mca.GetPhaseSpectrumBuffer(1)->GetMarkerLists().at(2).GetMarkers().size(), 15u);
  }
}

TEST(DataBufferMca, ChannelsGoToTheSubBuffers) {
  McaFixture f;
  McsaSettings& s = f.item.node.measurement.definition.settings.mcsa;
  s.channel = 3;
  s.secondChannel = 5;
  s.thirdChannel = 6;
  DataBufferMca& mca = f.Make();
  mca.Evaluate(50.0, 24.5);
  EXPECT_EQ(Spectrum(mca.GetSpectrumBuffer()).channel, 3);
  // Each phase spectrum measures one channel. The phase-shift buffers take each channel with the
  // next one in the ring: 3 with 5, 5 with 6, and 6 with 3.
  const int channels[3] = {3, 5, 6};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Spectrum(mca.GetPhaseSpectrumBuffer(i)).channel, channels[i]);
    const PhaseShiftSettings& shift = mca.GetPhaseShiftBuffer(i)->GetMeasDef().settings.phaseShift;
    EXPECT_EQ(shift.channel, channels[i]);
    EXPECT_EQ(shift.secondChannel, channels[(i + 1) % 3]);
    EXPECT_EQ(shift.revolutions, 16u);
  }
  // The evaluated speed is handed down to the sub-buffers as an override.
  EXPECT_TRUE(mca.GetSpectrumBuffer()->HasSpeedOverride());
  EXPECT_TRUE(mca.GetPhaseShiftBuffer(2)->HasSpeedOverride());
}

TEST(DataBufferMca, ResultUnitsLargestValueAndClear) {
  McaFixture f;
  DataBufferMca& mca = f.Make();
  // Entries 4 to 6 share one unit and 7 to 9 another; the neighbours 3 and 10 show that the ranges
  // end there.
  EXPECT_EQ(mca.GetUnit(4), (m7100::Unit{23, m7100::kNoPrefix}));
  EXPECT_EQ(mca.GetUnit(6), (m7100::Unit{23, m7100::kNoPrefix}));
  EXPECT_EQ(mca.GetUnit(7), (m7100::Unit{31, m7100::kNoPrefix}));
  EXPECT_EQ(mca.GetUnit(9), (m7100::Unit{31, m7100::kNoPrefix}));
  EXPECT_EQ(mca.GetUnit(3), m7100::Unit());
  EXPECT_EQ(mca.GetUnit(10), m7100::Unit());

  auto& r = mca.GetResults();
  r[7] = -3.0f;
  r[8] = -1.0f;
  r[9] = -2.0f;
  // The search starts from 0, so three negative values give 0 and not -1.
  EXPECT_EQ(mca.GetLargestValue7To9(), 0.0);
  r[8] = 12.5f;
  EXPECT_EQ(mca.GetLargestValue7To9(), 12.5);
  // Phases without a value (one measured phase of a single-phase record) are left out; with
  // none measured there is no largest value.
  r[7] = 0.25f;
  // FLT_MAX marks an entry without a value. Compared like a number it would win as the largest.
  r[8] = FLT_MAX;
  r[9] = FLT_MAX;
  EXPECT_EQ(mca.GetLargestValue7To9(), 0.25);
  r[7] = FLT_MAX;
  EXPECT_TRUE(m7100::IsUndefined(mca.GetLargestValue7To9()));
  // Clearing writes 0, not the mark for a missing value.
  mca.ClearValues();
  for (float v : r) EXPECT_EQ(v, 0.0f);
}

TEST(DataBufferMca, OldRecordIsTheResultBlock) {
  McaFixture f;
  DataBufferMca& mca = f.Make();
  // The floats are stored in order with the low byte first: entry 0 has its high byte at 3, and
  // entry 13, the last of 14, begins at 13 * 4 = 52 and has its high byte at 55.
  mca.GetResults()[0] = 1.0f;   // bytes 00 00 80 3F
  mca.GetResults()[13] = -2.0f;  // bytes 00 00 00 C0
  auto old = m7100::DataBufferOld::Create(kMeasMcsa, kMeasStat);
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(mca.ExportToOld(*old));
  ASSERT_EQ(old->GetDataSize(), 56u);
  EXPECT_EQ(old->GetByte(3), 0x3F);
  EXPECT_EQ(old->GetByte(2), 0x80);
  EXPECT_EQ(old->GetByte(55), 0xC0);
  McaFixture g;
  DataBufferMca& back = g.Make();
  ASSERT_TRUE(back.ImportFromOld(*old));
  EXPECT_EQ(back.GetResults(), mca.GetResults());
  auto other = m7100::DataBufferOld::Create(kMeasStat, kMeasStat);
  // A record of another measurement type is refused.
  EXPECT_FALSE(mca.ImportFromOld(*other));
}

// A record is evaluated again when it is read, with the record's line frequency and
// speed and the pole pairs of the record's definition.
void WriteRecord(McaFixture& f, const pm::test::TempDir& dir, float line, double speed) {
  DataBufferMca& writer = f.Make();
  // A recognisable result, to show on reading that the stored block comes back besides the
  // evaluation.
  writer.GetResults()[5] = 7.25f;
  ASSERT_TRUE(writer.OpenOutputFile(dir.wpath()));
  MeasHeader header = writer.GetLiveHeader();
  header.itemId = f.item.id;
  header.time.dwLowDateTime = 5000;
  // Line frequency and speed travel in the record's header, from which the reader evaluates again.
  header.lineFrequency = line;
  header.speed = speed;
  ASSERT_TRUE(writer.NewData(header, true, false));
  ASSERT_TRUE(writer.CloseOutputFile());
}

TEST(DataBufferMca, ReadingARecordEvaluatesIt) {
  pm::test::TempDir dir;
  McaFixture f(2);
  WriteRecord(f, dir, 50.0f, 24.5);
  McaFixture g(2);
  DataBufferMca& reader = g.Make();
  ASSERT_TRUE(reader.OpenFile(dir.wpath(), L""));
  // Selecting the record is enough: the test makes no call to Evaluate(), yet the evaluation and
  // the markers are there.
  ASSERT_TRUE(reader.SelectRecord(0));
  EXPECT_EQ(reader.GetResults()[5], 7.25f);
  EXPECT_EQ(reader.GetEvaluation().lineFrequency, 50.0);
  ExpectMarkers(*reader.GetSpectrumBuffer(), 0, {{50.0, 1, 1.0, 1}, {48.0, 2, 1.0, 1}, {52.0, 3, 1.0, 1}});
}

TEST(DataBufferMca, ZeroPolePairsFromAStoredRecordCountAsAnInvalidLineFrequency) {
  pm::test::TempDir dir;
  // With zero pole pairs the synchronous speed would be 50 / 0. A stored definition can contain
  // that, so the evaluation has to catch it.
  McaFixture f(0, 28);
  WriteRecord(f, dir, 50.0f, 24.5);
  McaFixture g(2, 28);  // the item now says 2; the record's definition says 0
  DataBufferMca& reader = g.Make();
  ASSERT_TRUE(reader.OpenFile(dir.wpath(), L""));
  ASSERT_TRUE(reader.SelectRecord(0));
  const m7100::McsaEvaluation& e = reader.GetEvaluation();
  // The case is reported through the line-frequency flag although 50 Hz itself is fine. The speeds
  // must stay finite, or infinities would run on into markers and windows.
  EXPECT_TRUE(e.lineFrequencyInvalid);
  EXPECT_TRUE(std::isfinite(e.synchronousSpeed));
  EXPECT_TRUE(std::isfinite(e.polePassFrequency));
  EXPECT_EQ(Spectrum(reader.GetSpectrumBuffer()).highFrequency, 100.0f);
  EXPECT_EQ(Spectrum(reader.GetSpectrumBuffer()).lines, 100);
  ExpectMarkers(*reader.GetSpectrumBuffer(), 0, {});
  ExpectMarkers(*reader.GetPhaseSpectrumBuffer(0), 1, {});
  ExpectMarkers(*reader.GetPhaseSpectrumBuffer(0), 2, {});
}

// The main window around the line frequency, on the main spectrum's view.
struct WindowCase {
  double speed;
  double windowStart;  // Hz; NaN: the whole spectrum
  double windowEnd;
};

TEST(DataBufferMca, MainWindowStaysAroundTheLineFrequencyForAnySpeed) {
  const double all = std::nan("");
  const std::vector<WindowCase> cases = {
      // Four poles, 50 Hz: synchronous speed 25. At 26 the pole-pass frequency is -4:
      // the window is 50 -+ 20, not 70 down to 30. Range 100 with 100 lines: 1 Hz a line.
      {26.0, 30.0, 70.0},
      // At or just above synchronous speed, or a slip too small to resolve, five pole-pass
      // frequencies are less than a line: the window keeps five lines either side of 50 Hz
      // instead of a plot of one line.
      {25.0, 45.0, 55.0},
      {25.01, 45.0, 55.0},
      {24.9999, 45.0, 55.0},
      // A damaged record's speed: far outside every index, the whole spectrum is shown.
      {-1e12, all, all},
      {-1e300, all, all},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.speed);
    McaFixture f(2);
    DataBufferMca& mca = f.Make();
    mca.Evaluate(50.0, c.speed);
    const m7100::McsaEvaluation& e = mca.GetEvaluation();
    ASSERT_FALSE(e.lineFrequencyInvalid);
    // Whatever the speed, the window has to enclose the line frequency; a negative slip must not
    // swap its ends.
    EXPECT_LT(e.mainWindowStart, 50.0);
    EXPECT_GT(e.mainWindowEnd, 50.0);
    DataBuffer* main = mca.GetSpectrumBuffer();
    ASSERT_EQ(Spectrum(main).highFrequency, 100.0f);
    ASSERT_EQ(Spectrum(main).lines, 100);
    const TrendView& view = main->GetView();
    if (std::isnan(c.windowStart)) {
      // The evaluated window is far too large for a line index here, so the view shows everything.
      // The last index must be above 0, or an empty view would pass as well.
      EXPECT_EQ(view.GetFirstShown(), view.GetFirstAvailable());
      EXPECT_EQ(view.GetLastShown(), view.GetLastAvailable());
      EXPECT_GT(view.GetLastAvailable(), 0);
    } else {
      EXPECT_DOUBLE_EQ(e.mainWindowStart, c.windowStart);
      EXPECT_DOUBLE_EQ(e.mainWindowEnd, c.windowEnd);
      // At 1 Hz a line the rounded frequency is also the line index.
      EXPECT_EQ(view.GetFirstShown(), std::lround(c.windowStart));
      EXPECT_EQ(view.GetLastShown(), std::lround(c.windowEnd));
    }
    // The readout stands in the window.
    EXPECT_GE(view.GetCursor(), view.GetFirstShown());
    EXPECT_LE(view.GetCursor(), view.GetLastShown());
  }
}

}  // namespace
