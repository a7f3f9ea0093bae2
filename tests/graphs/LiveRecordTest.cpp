// The recording graphs: the elapsed time against the planned length and the trigger
// notice of the recording graph; the live input preview with its speed box, DC values,
// overload lists, AC waveforms with their ranges and alarm notices, and inputs beyond the
// recorded four.

#include <cfloat>
#include <cmath>
#include <chrono>
#include <limits>
#include <thread>

#include "DemoEngineRig.h"
#include "LiveScene.h"
#include "boards/Instrument.h"
#include "buffers/values/DataBufferRecord.h"
#include "common/TempDir.h"
#include "core/text/NiceNumbers.h"
#include "engine/DataProcessorRecord.h"
#include "graphs/live/CGraphRecActual.h"
#include "graphs/live/CGraphRecord.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/window/GraphFactory.h"
#include "texts/ValueFormatters.h"

namespace {

using pm::test::LiveScene;

// Times count in units of 100 ns, ten million to the second, so 65 * kSecond has to read
// "00:01:05".
constexpr std::int64_t kSecond = 10'000'000;

// The graphs take the returned buffer as a raw pointer. Declare it before them in a test, so that
// it is destroyed after them.
std::unique_ptr<m7100::DataBufferRecord> MakeRecord() {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 25;
  item.node.measurement.definition.SetType(kMeasRecord);
  auto buffer = std::make_unique<m7100::DataBufferRecord>();
  buffer->AttachItem(item, nullptr);
  return buffer;
}

// Publishes what the record writer would after a block.
void Publish(m7100::DataBufferRecord& buffer) {
  // The values are written beforehand under a lock of the caller's own, which the caller has
  // released by now. This takes the lock a second time just to mark them as new.
  buffer.Lock();
  buffer.MarkNewData();
  buffer.Unlock();
}

// A step of 0.2 rad gives a period of about 31 samples, so the 800 samples used below hold some 25
// periods and come very close to both +amplitude and -amplitude.
std::vector<double> Sine(int n, double amplitude) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = amplitude * std::sin(i * 0.2);
  return v;
}

// Entries changes the board counts of the one global Instrument. The fixture therefore copies it
// before each test and puts the copy back afterwards, or the next test would start with this one's
// inputs.
class LiveRecord : public LiveScene {
 protected:
  void SetUp() override {
    LiveScene::SetUp();
    saved_ = std::make_unique<Instrument>(GetInstrument());
  }
  void TearDown() override {
    GetInstrument() = *saved_;
    LiveScene::TearDown();
  }
  // An instrument of the given board entries (4 AC inputs each) with one physical board
  // (4 DC inputs).
  static void Entries(int total) {
    GetInstrument().InitCnt(1, total);
    GetInstrument().InitChannelsCnt(4, 4);
  }
  // Works like Shot of the scene but takes a plain CWnd. The scheme number in the file name keeps
  // the second scheme from overwriting the picture of the first.
  void ShotOf(CWnd& wnd, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "other-live-graphs";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(wnd, (dir / (name + "-scheme" + std::to_string(GetParam()) + ".png")).wstring()));
  }
  // Pixels of the colour inside the rectangle.
  int CountColour(CWnd& wnd, const RECT& r, COLORREF colour) {
    // One capture serves the whole count. Right and bottom are exclusive as usual for a RECT, and
    // a pixel counts only when its colour matches exactly.
    const pm::Surface shot = ui.Capture(wnd);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += shot.ColorAt(x, y) == colour ? 1 : 0;
    }
    return n;
  }

 private:
  std::unique_ptr<Instrument> saved_;
};

TEST_P(LiveRecord, RecordingGraphShowsTheElapsedTimeAloneOrAgainstThePlannedLength) {
  // The factory knows the live graphs only after this call. The makers are cleared right after the
  // one creation, so the registration does not reach into other tests.
  RegisterLiveGraphMakers();
  std::unique_ptr<CGraph> made = GraphFactory::Create(kMeasRecord, 0, false);
  GraphFactory::ClearMakers();
  ASSERT_NE(dynamic_cast<CGraphRecord*>(made.get()), nullptr);
  EXPECT_EQ(made->GetHeightClass(), 0);

  // A length of 0 leaves out the " / " part, and a negative recorded time is shown as zero: -5 s
  // reads "00:00:00". The waiting flag must come back from the graph unchanged.
  struct Case {
    std::int64_t recorded;
    std::int64_t length;
    bool waiting;
    const wchar_t* text;
  } cases[] = {
      {65 * kSecond, 0, false, L"00:01:05"},
      {65 * kSecond, 600 * kSecond, false, L"00:01:05 / 00:10:00"},
      {0, 600 * kSecond, true, L"00:00:00 / 00:10:00"},
      {-5 * kSecond, 0, false, L"00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    auto buffer = MakeRecord();
    CGraphRecord graph;
    PlaceGraph(graph, buffer.get());
    // The planned length reaches the buffer when the writer starts, after the graph was made.
    buffer->Lock();
    m7100::DataBufferRecord::Recording& state = buffer->GetRecording();
    state.recorded = c.recorded;
    state.lengthLimit = c.length;
    state.waitingForTrigger = c.waiting;
    buffer->Unlock();
    Publish(*buffer);
    // Publishing marks the buffer, and this call then brings the graph's text up to date. The
    // graph was placed while the recording state still had its defaults, so the expected text
    // proves that the state is read again.
    graph.RefreshDisplay(true, false);
    ui.RunUntilIdle();
    EXPECT_EQ(graph.GetTimeText(), CString(c.text));
    EXPECT_EQ(graph.ShowsTriggerWait(), c.waiting);
    if (c.waiting) Shot(graph, "record-waiting");
    graph.DestroyWindow();
  }
}

TEST_P(LiveRecord, PreviewShowsSpeedDcValuesOverloadListsAndEachInputsWaveform) {
  Entries(1);  // 4 AC inputs, 4 DC inputs
  auto buffer = MakeRecord();
  const m7100::Unit volt{12, m7100::kNoPrefix};
  buffer->Lock();
  buffer->GetTachoEntry() = {true, 25.0};
  auto& dc = *buffer;
  dc.GetDcEntry(0) = {true, 0, 2.0, 1.0, volt, 5.0, 0, 0};  // (5 - 1) / 2 = 2
  // Inputs 1 and 2 have both trailing flags set. Their quotient 3 / 1 would be a good value, yet
  // they show "-", and the notice counts them from one: "overload 2,3".
  dc.GetDcEntry(1) = {true, 1, 1.0, 0.0, volt, 3.0, 1, 1};
  dc.GetDcEntry(2) = {true, 2, 1.0, 0.0, volt, 3.0, 1, 1};
  dc.GetDcEntry(3) = {true, 3, 0.0, 0.0, volt, 3.0, 0, 0};  // no sensitivity
  // Fills one AC entry and relies on the lock taken above. Minimum and maximum are the nominal
  // amplitude, not the extremes of the samples, so the title can be predicted from the amplitude
  // alone.
  auto ac = [&](int k, double amplitude, BYTE icp, BYTE overload) {
    m7100::DataBufferRecord::AcEntry& e = buffer->GetAcEntry(k);
    e.enabled = true;
    e.unit = volt;
    e.samples = Sine(800, amplitude);
    e.minimum = -amplitude;
    e.maximum = amplitude;
    e.icpError = icp;
    e.overload = overload;
  };
  // Input 0 is good, input 1 has both alarms and input 2 only the overload. The fourth entry is
  // left untouched, which is why its pane reads "off" and its title has no range.
  ac(0, 0.8, 0, 0);
  ac(1, 30.0, 1, 1);
  ac(2, 2.0, 0, 1);
  buffer->GetRecording().streamStatus = 1;
  buffer->Unlock();
  Publish(*buffer);

  // The preview is created after the data was published, so its first paint already shows the
  // values and no Redraw is needed.
  CGraphRecActual preview(buffer.get(), &host, CRect(0, 0, pm::test::kCanvasWidth, pm::test::kCanvasHeight), 3);
  ui.RunUntilIdle();
  ShotOf(preview, "record-inputs");
  ASSERT_EQ(preview.GetAcPaneCount(), 4);
  ASSERT_EQ(preview.GetDcColumnCount(), 4);

  // The expected text comes from the program's own formatter and the global precision, so the test
  // does not depend on a fixed number of decimals.
  EXPECT_EQ(preview.GetSpeedLabels().Labels()[0].text, FormatSpeedNumber(25.0, GetInstrumentGlobals().precisionParams, true));
  EXPECT_TRUE(preview.ShowsHighSpeed());
  EXPECT_EQ(preview.GetDcLabels(0).Labels()[0].text, CString(L"DC1"));
  EXPECT_EQ(preview.GetDcLabels(0).Labels()[1].text, FormatValueDefault(2.0));
  EXPECT_EQ(preview.GetDcLabels(1).Labels()[1].text, CString(L"-"));
  EXPECT_EQ(preview.GetDcLabels(3).Labels()[1].text, CString(L"-"));
  EXPECT_EQ(preview.GetDcNotice(), CString(L"overload 2,3"));

  double lo = -0.8, hi = 0.8;
  // Widens lo and hi in place. Both are used again further down to work out where the crest of the
  // wave has to lie.
  WidenToNiceRange(lo, hi);
  EXPECT_EQ(preview.GetAcTitle(0).Left(5), CString(L"AC1 ("));
  EXPECT_NE(preview.GetAcTitle(0).Find(FormatValueDefault(hi)), -1);
  EXPECT_EQ(preview.GetAcNotice(0), CString());
  EXPECT_EQ(preview.GetAcNotice(1), CString(L"ICP error"));  // ICP wins over overload
  EXPECT_EQ(preview.GetAcNotice(2), CString(L"overload"));
  EXPECT_EQ(preview.GetAcCentreText(3), CString(L"off"));
  EXPECT_EQ(preview.GetAcTitle(3), CString(L"AC4"));

  // Each waveform lies in its own pane: pixels of input k's colour inside pane k's plot,
  // reaching at most the widened range.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const RECT plot = preview.GetAcPane(k).GetPlotRect();
    const RECT inside{plot.left + 1, plot.top + 1, plot.right, plot.bottom};
    EXPECT_GT(CountColour(preview, inside, CGraphRecActual::InputColours(k).colour), 100);
  }
  // The 0.8 sine in a range widened beyond 0.8 leaves a band free at top and bottom.
  const RECT plot0 = preview.GetAcPane(0).GetPlotRect();
  // The share (hi - 0.8) / (hi - lo) of the plot height stays free above the crest, less two
  // pixels for rounding and the width of the line. With a range of -1 to 1 and a plot 200 px high
  // that is 200 * 0.2 / 2 - 2 = 18 rows.
  const int margin = static_cast<int>((plot0.bottom - plot0.top) * (hi - 0.8) / (hi - lo)) - 2;
  // Without a positive margin the rectangle below would be empty, and its count of 0 would prove
  // nothing.
  ASSERT_GT(margin, 0);
  EXPECT_EQ(CountColour(preview, RECT{plot0.left + 1, plot0.top + 1, plot0.right, plot0.top + margin},
                        CGraphRecActual::InputColours(0).colour),
            0);
  // The five rows just under the free band must contain the crest. Together with the check above
  // this pins the height of the wave to a few pixels.
  EXPECT_GT(CountColour(preview, RECT{plot0.left + 1, plot0.top + margin + 1, plot0.right, plot0.top + margin + 6},
                        CGraphRecActual::InputColours(0).colour),
            0);
}

TEST_P(LiveRecord, PreviewWithoutDataOrWithBadValuesDrawsNoValueAndNeverFails) {
  Entries(1);
  auto buffer = MakeRecord();
  {
    // Nothing has been published yet, so every pane reads "No Data". That differs from "off",
    // which appears later for inputs without usable data.
    CGraphRecActual preview(buffer.get(), &host, CRect(0, 0, 640, 400), 3);
    ui.RunUntilIdle();
    EXPECT_EQ(preview.GetSpeedCentreText(), CString(L"No Data"));
    for (int k = 0; k < preview.GetAcPaneCount(); ++k) EXPECT_EQ(preview.GetAcCentreText(k), CString(L"No Data"));
    ShotOf(preview, "record-nodata");
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  buffer->Lock();
  // The entry is enabled but its speed is not a number, and that is enough for "off" instead of a
  // value.
  buffer->GetTachoEntry() = {true, nan};
  buffer->GetDcEntry(0) = {true, 0, nan, 0.0, m7100::Unit{}, 1.0, 0, 0};
  // DBL_MAX is finite, yet it counts as no value: with sensitivity 1 and offset 0 the column still
  // shows "-".
  buffer->GetDcEntry(1) = {true, 1, 1.0, 0.0, m7100::Unit{}, DBL_MAX, 0, 0};
  for (int k = 0; k < 4; ++k) {
    m7100::DataBufferRecord::AcEntry& e = buffer->GetAcEntry(k);
    e.enabled = true;
    e.samples = {nan, inf, -inf, DBL_MAX, FLT_MAX, 1.0, nan};
    // Input 0 gets NaN to infinity, input 1 -infinity to DBL_MAX, inputs 2 and 3 -infinity to
    // infinity. No input has a range with two finite ends to build an axis from.
    e.minimum = k == 0 ? nan : -inf;
    e.maximum = k == 1 ? DBL_MAX : inf;
  }
  // This input stays enabled with no samples at all, and its pane has to read "off".
  buffer->GetAcEntry(3).samples.clear();
  buffer->Unlock();
  Publish(*buffer);
  Entries(2);  // 8 AC inputs, of which the recording keeps four
  // The texts must be the same at every size, even in an empty or one-pixel window where none of
  // them has room.
  for (const CRect& r : {CRect(0, 0, 640, 400), CRect(0, 0, 1, 1), CRect(0, 0, 0, 0), CRect(0, 0, 30, 12)}) {
    CGraphRecActual preview(buffer.get(), &host, r, 3);
    ui.RunUntilIdle();
    preview.Redraw();
    ui.RunUntilIdle();
    EXPECT_EQ(preview.GetSpeedCentreText(), CString(L"off"));
    EXPECT_EQ(preview.GetDcLabels(0).Labels()[1].text, CString(L"-"));
    EXPECT_EQ(preview.GetDcLabels(1).Labels()[1].text, CString(L"-"));
    EXPECT_EQ(preview.GetAcCentreText(3), CString(L"off"));
    ASSERT_EQ(preview.GetAcPaneCount(), 8);
    for (int k = 4; k < 8; ++k) EXPECT_EQ(preview.GetAcCentreText(k), CString(L"off"));
  }
}

TEST_P(LiveRecord, RecordingOfTheDemonstrationBoardShowsItsTimeSpeedDcAndWaveforms) {
  Entries(1);
  pm::test::TempDir records;
  // The folder object is declared before the rig and the buffer, so it outlives both while they
  // may still use the folder.
  SetCurrentRecordsFolder(records.wpath());
  pm::test::DemoEngineRig rig;
  auto buffer = rig.Recording(25, 1.0f);
  auto* record = dynamic_cast<m7100::DataBufferRecord*>(buffer.get());
  ASSERT_NE(record, nullptr);
  CGraphRecord graph;
  PlaceGraph(graph, buffer.get());
  CGraphRecActual preview(record, &host, CRect(0, 0, pm::test::kCanvasWidth, pm::test::kCanvasHeight), 3);
  ui.RunUntilIdle();
  // The first callback refreshes both windows during the measurement. The second one sleeps for
  // real and moves the interface clock by the same time, so that timers of the windows keep step
  // with the measuring.
  rig.Measure(
      {buffer.get()},
      [&] {
        graph.RefreshDisplay(false, false);
        preview.Redraw();
        ui.RunUntilIdle();
      },
      [&](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ui.AdvanceClock(static_cast<std::uint64_t>(ms));
      });
  SetCurrentRecordsFolder(L"");
  Shot(graph, "record-measured-time");
  graph.DestroyWindow();  // the preview lies under it
  preview.Redraw();
  ShotOf(preview, "record-measured");

  // A second planned and (at least) a second recorded, no trigger to wait for.
  const m7100::DataBufferRecord::Recording& state = record->GetRecording();
  EXPECT_EQ(state.lengthLimit, kSecond);
  EXPECT_GE(state.recorded, kSecond);
  // Only the planned part is compared, " / 00:00:01" being 3 + 8 = 11 characters. The elapsed part
  // before it may vary from run to run.
  EXPECT_EQ(graph.GetTimeText().Right(11), CString(L" / 00:00:01"));
  EXPECT_FALSE(graph.ShowsTriggerWait());
  // The tacho gives a speed; DC input 0 carries a value.
  EXPECT_GT(record->GetTachoEntry().speed, 0.0);
  EXPECT_EQ(preview.GetSpeedCentreText(), CString());
  EXPECT_EQ(preview.GetSpeedLabels().Labels()[0].text,
            FormatSpeedNumber(record->GetTachoEntry().speed, GetInstrumentGlobals().precisionParams, true));
  EXPECT_NE(preview.GetDcLabels(0).Labels()[1].text, CString(L"off"));
  EXPECT_NE(preview.GetDcLabels(0).Labels()[1].text, CString(L"-"));
  EXPECT_EQ(preview.GetDcLabels(1).Labels()[1].text, CString(L"off"));
  // Input 1 carries the tone, input 2 is silent, 3 and 4 are not recorded.
  const RECT plot = preview.GetAcPane(0).GetPlotRect();
  EXPECT_GT(CountColour(preview, RECT{plot.left + 1, plot.top + 1, plot.right, plot.bottom},
                        CGraphRecActual::InputColours(0).colour),
            100);
  EXPECT_EQ(preview.GetAcCentreText(0), CString());
  EXPECT_EQ(preview.GetAcCentreText(1), CString());
  // The silent input: a symmetric range and its line across the middle of the pane.
  EXPECT_NE(preview.GetAcTitle(1).Find(L"(" + FormatValueDefault(-1.0) + L";" + FormatValueDefault(1.0) + L")"), -1);
  const RECT silent = preview.GetAcPane(1).GetPlotRect();
  const int middle = (silent.top + silent.bottom) / 2;
  // Three rows around the middle are searched, and more than half the plot width must have the
  // input's colour, which a few stray pixels could not reach.
  EXPECT_GT(CountColour(preview, RECT{silent.left + 1, middle - 1, silent.right, middle + 2},
                        CGraphRecActual::InputColours(1).colour),
            (silent.right - silent.left) / 2);
  EXPECT_EQ(preview.GetAcCentreText(2), CString(L"off"));
  EXPECT_EQ(preview.GetAcCentreText(3), CString(L"off"));
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveRecord, ::testing::Values(0, 1));

}  // namespace
