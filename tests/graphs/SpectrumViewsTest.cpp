// The spectrum views of stored records: the traces picked from a data file of 100 records,
// re-sorting by speed without reading again, the depth order, the spectrograph's depth keys and
// axis drag, the fall-back to the spectrum views, and records or settings that are bad.

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "SpectrumScene.h"
#include "common/TempDir.h"
#include "core/text/NiceNumbers.h"
#include "core/values/FileTimes.h"
#include "files/DataFileIndex.h"
#include "graphs/spectrum/CGraphSpectrumViews.h"

namespace pm::test {
namespace {

// Writes 100 synthetic spectra, one second apart, into a data file in a temporary folder, reads
// them back through a second buffer and checks what a graph makes of them. The fixture does the
// writing, opens the reader and sets the program-wide record browse range before each test body
// runs. Tests then put the view, depth kind and order into the buffer's settings and let the graph
// build or rebuild from there. Line position, height, time and speed all follow from the record
// number k, so expected values are computed rather than stored.
constexpr std::int64_t kT0 = 0x01D9000000001000LL;
// FILETIME ticks are 100 ns, so ten million make a second and record k lies at kT0 + k * kSecond.
constexpr std::int64_t kSecond = 10000000;
constexpr int kRecords = 100;

// Record k: a peak on line 20 + k % 50 of height 1 + k / 100, its speed a shuffle of 10 to 109 Hz.
double SpeedOf(int k) { return 10.0 + (k * 37) % kRecords; }

class SpectrumViews : public SpectrumScene, public ::testing::WithParamInterface<int> {
 protected:
  int Scheme() const override { return GetParam(); }
  // The base scene comes first, and the globals are saved before they are changed. The file must
  // be written and closed before OpenReader opens it. The range ends on record 99 itself, at kT0 +
  // 99 s, and the current time is that of record 50, the same record OpenReader selects.
  void SetUp() override {
    SpectrumScene::SetUp();
    savedGlobals_ = GetInstrumentGlobals();
    GetInstrumentGlobals().graphGrid = true;
    GetInstrumentGlobals().cascadeSpectra = 32;
    WriteRecords(kRecords);
    OpenReader();
    RecordBrowse& browse = GetRecordBrowse();
    browse.recordMode = true;
    browse.showElapsed = false;
    browse.rangeStart = kT0;
    browse.rangeEnd = kT0 + (kRecords - 1) * kSecond;
    browse.current = kT0 + 50 * kSecond;
  }
  // The instrument globals are shared by the whole program, so the saved copy goes back before the
  // base scene is torn down; otherwise the grid and trace count set here would reach later tests.
  void TearDown() override {
    GetInstrumentGlobals() = savedGlobals_;
    SpectrumScene::TearDown();
  }

  void WriteRecords(int count) {
    auto writer = MakeBand(400, 200.0f);
    ASSERT_TRUE(writer->OpenOutputFile(dir.wpath()));
    for (int k = 0; k < count; ++k) {
      writer->Lock();
      writer->Allocate(401);
      std::fill(writer->GetArrayA(), writer->GetArrayA() + 401, 0.01);
      writer->GetArrayA()[20 + k % 50] = 1.0 + k / 100.0;
      MeasHeader header;
      header.itemId = 11;
      header.valueCount = 401;
      header.averages = 1;
      header.speed = SpeedOf(k);
      header.time = RecordBrowse::ToFileTime(kT0 + k * kSecond);
      header.measTime = header.time;
      ASSERT_TRUE(writer->NewData(header, true, false));
      writer->Unlock();
    }
    ASSERT_TRUE(writer->CloseOutputFile());
  }
  // Returns the first entry found, as directory order is unspecified; this relies on the folder
  // holding just the one data file. An empty folder gives an empty string.
  std::string DataFile() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) return entry.path().string();
    return {};
  }
  // Replaces the reader, so a graph still showing the old buffer must be destroyed first. Pass
  // select as false when no record is expected, because the HasData check would then fail. It
  // returns void since ASSERT_TRUE leaves with a plain return.
  void OpenReader(bool select = true) {
    buffer = MakeBand(400, 200.0f);
    ASSERT_TRUE(buffer->OpenFile(dir.wpath(), L""));
    if (select) {
      // As the graph window loads a record: by its time.
      buffer->Select(RecordBrowse::ToFileTime(kT0 + 50 * kSecond));
      ASSERT_TRUE(buffer->HasData());
    }
  }
  // The graph in the view, with the depth kind and order.
  void Show(CGraphSpectrumViews& graph, int view, int depthKind = 0, int order = 0) {
    // The settings belong to the buffer, not to the graph, so they are set before a new window is
    // put up. A graph that already has its window takes them over through Rebuild, which lets a
    // test call Show twice on one graph.
    MeasEvalSettings& s = Settings(*buffer);
    s.SetRecordSpectrumView(static_cast<std::uint32_t>(view));
    s.SetDepthAxis(static_cast<std::uint32_t>(depthKind));
    s.SetDepthOrder(static_cast<std::uint32_t>(order));
    s.SetDbRange(60.0);
    if (graph.GetSafeHwnd() == nullptr) {
      Put(graph, buffer.get());
    } else {
      graph.Rebuild();
    }
  }
  // Record numbers in trace order, which is the depth order: sorted by speed they no longer
  // ascend.
  std::vector<int> Records(CGraphSpectrumViews& graph) {
    std::vector<int> out;
    for (int i = 0; i < graph.GetTraceCount(); ++i) out.push_back(graph.GetTrace(i).record);
    return out;
  }

  TempDir dir;
  std::unique_ptr<TestBuffer> buffer;

 private:
  InstrumentGlobals savedGlobals_;
};

std::vector<int> EveryThirdAndTheLast() {
  std::vector<int> out;
  for (int k = 0; k < kRecords; k += 3) out.push_back(k);
  // With 100 records the loop already ends on 99 = 33 * 3, giving 34 entries, and nothing is
  // added. With 101 it would stop at 99 and record 100 would be appended.
  if (out.back() != kRecords - 1) out.push_back(kRecords - 1);
  return out;
}

TEST_P(SpectrumViews, TheCascadeTakesEveryStepOfTheRangeAndTheLastRecord) {
  CGraphSpectrumViews graph;
  Show(graph, CGraphSpectrumViews::kCascadeView);
  ASSERT_TRUE(graph.IsReady());
  // 32 traces are asked for, and 100 / 32 is 3 in whole numbers, so every third record is
  // expected: 34 traces, slightly more than asked.
  EXPECT_EQ(Records(graph), EveryThirdAndTheLast());
  EXPECT_EQ(graph.GetRecordReads(), graph.GetTraceCount());
  for (int i = 0; i < graph.GetTraceCount(); ++i) {
    const int k = graph.GetTrace(i).record;
    EXPECT_DOUBLE_EQ(graph.GetDepth(i), k) << "seconds from the range start";
    EXPECT_DOUBLE_EQ(graph.GetTrace(i).speed, SpeedOf(k));
    EXPECT_DOUBLE_EQ(graph.GetTrace(i).values[static_cast<std::size_t>(20 + k % 50)], 1.0 + k / 100.0);
  }
  // The maximum comes from record 99, the highest of all with 1 + 99 / 100, and it is among the
  // traces.
  EXPECT_DOUBLE_EQ(graph.GetTracesMaximum(), 1.99);
  EXPECT_DOUBLE_EQ(graph.GetDepthFullMin(), 0.0);
  EXPECT_DOUBLE_EQ(graph.GetDepthFullMax(), 99.0);
  // The current record's readout.
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"f=")) << Ascii(graph.GetCursorText());
  Shot(graph, "cascade");
  // An unchanged redraw reads nothing again.
  const int reads = graph.GetRecordReads();
  graph.Rebuild();
  EXPECT_EQ(graph.GetRecordReads(), reads);
}

TEST_P(SpectrumViews, SpeedDepthResortsWithoutReadingAndFitsTheSpeedRange) {
  CGraphSpectrumViews graph;
  Show(graph, CGraphSpectrumViews::kCascadeView, CGraphSpectrumViews::kDepthTime);
  const int reads = graph.GetRecordReads();
  // The graph keeps its window, so this second Show only rebuilds, and the read count must stay as
  // it was.
  Show(graph, CGraphSpectrumViews::kCascadeView, CGraphSpectrumViews::kDepthSpeed);
  EXPECT_EQ(graph.GetRecordReads(), reads);
  ASSERT_EQ(graph.GetTraceCount(), 34);
  double lowest = DBL_MAX, highest = -DBL_MAX;
  for (int i = 0; i < graph.GetTraceCount(); ++i) {
    EXPECT_DOUBLE_EQ(graph.GetDepth(i), SpeedOf(graph.GetTrace(i).record));
    if (i > 0) {
      EXPECT_LE(graph.GetDepth(i - 1), graph.GetDepth(i));
    }
    lowest = std::min(lowest, graph.GetDepth(i));
    highest = std::max(highest, graph.GetDepth(i));
  }
  // Among the picked records the speeds run from 10 Hz (record 0) to 109 Hz (record 27, as 27 * 37
  // = 999 leaves 99). The full range is these bare extremes, while the shown range is the one
  // widened by FitPositiveRange.
  EXPECT_DOUBLE_EQ(graph.GetDepthFullMin(), lowest);
  EXPECT_DOUBLE_EQ(graph.GetDepthFullMax(), highest);
  double lo = lowest, hi = highest;
  FitPositiveRange(lo, hi);
  EXPECT_DOUBLE_EQ(graph.GetDepthShownMin(), lo);
  EXPECT_DOUBLE_EQ(graph.GetDepthShownMax(), hi);
  Shot(graph, "cascade-by-speed");
}

TEST_P(SpectrumViews, LastInFrontReversesTheDepthAxis) {
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    CGraphSpectrumViews graph;
    Show(graph, CGraphSpectrumViews::kCascadeView, CGraphSpectrumViews::kDepthTime, order);
    Axe& depth = graph.GetCascadeWindow().GetDepthAxis();
    const int first = SignalWindow::PixelOn(depth, graph.GetDepth(0));
    const int last = SignalWindow::PixelOn(depth, graph.GetDepth(graph.GetTraceCount() - 1));
    // Pixel 0 is the front plane.
    if (order == 1) {
      EXPECT_LT(last, first);
    } else {
      EXPECT_LT(first, last);
    }
    if (order == 1) Shot(graph, "cascade-last-in-front");
    graph.DestroyWindow();
  }
}

TEST_P(SpectrumViews, TheSpectrographsVerticalKeysMoveAndZoomTheDepth) {
  CGraphSpectrumViews graph;
  Show(graph, CGraphSpectrumViews::kSpectrographView, CGraphSpectrumViews::kDepthRegular);
  EXPECT_DOUBLE_EQ(graph.GetDepthShownMin(), 0.0);
  EXPECT_DOUBLE_EQ(graph.GetDepthShownMax(), 99.0);
  Shot(graph, "spectrograph");
  // With the whole range shown there is nowhere to pan; it becomes possible once the zoom has
  // narrowed the range.
  EXPECT_FALSE(graph.CanPanYUp());
  EXPECT_TRUE(graph.CanZoomInY());
  graph.DoZoomInY();  // about the current record 50
  // Half of 99 is 49.5, laid evenly around 50: 25.25 to 74.75.
  EXPECT_DOUBLE_EQ(graph.GetDepthShownMin(), 50.0 - 99.0 / 4);
  EXPECT_DOUBLE_EQ(graph.GetDepthShownMax(), 50.0 + 99.0 / 4);
  ASSERT_TRUE(graph.CanPanYUp());
  const double span = graph.GetDepthShownMax() - graph.GetDepthShownMin();
  graph.DoPanYUp(0);  // towards later records
  // One pan step is a fifth of the shown span, 9.9, so the lower end goes to 35.15. The two steps
  // down that follow bring it to 15.35, one step below where the zoom left it.
  EXPECT_DOUBLE_EQ(graph.GetDepthShownMin(), 50.0 - 99.0 / 4 + span / 5);
  graph.DoPanYDown(0);
  graph.DoPanYDown(0);
  EXPECT_DOUBLE_EQ(graph.GetDepthShownMin(), 50.0 - 99.0 / 4 - span / 5);
  Shot(graph, "spectrograph-zoomed");
}

TEST_P(SpectrumViews, DraggingTheTimeDepthAxisMovesTheGraphsTimeRange) {
  CGraphSpectrumViews graph;
  Show(graph, CGraphSpectrumViews::kSpectrographView, CGraphSpectrumViews::kDepthTime);
  graph.DoZoomInY();  // half the range, about the current record
  const double shownMin = graph.GetDepthShownMin();
  // The shown part must be clearly shorter than the 99 s of records, or the drag would have no
  // room to move.
  ASSERT_LT(graph.GetDepthShownMax() - shownMin, 60.0);
  Axe& depth = *graph.GetSpectrographWindow().GetOrdinate();
  graph.Rebuild();
  const int from = SignalWindow::PixelOn(depth, shownMin + 10.0);
  const int to = SignalWindow::PixelOn(depth, shownMin);
  depth.BeginDrag();
  depth.DragBy(from, to);  // the content moves down by ten seconds: later records come in
  // Pixels are whole numbers, so the drag hits ten seconds only to within half a second. The range
  // start below is compared with the shown minimum itself and can be held much tighter.
  EXPECT_NEAR(graph.GetDepthShownMin(), shownMin + 10.0, 0.5);
  const double start = FileTimeDiffSeconds(graph.GetRangeStart(), RecordBrowse::ToFileTime(kT0));
  EXPECT_NEAR(start, graph.GetDepthShownMin(), 1e-6);
}

TEST_P(SpectrumViews, AClickOnATraceChoosesThatRecordWhateverTheDepth) {
  for (int kind : {CGraphSpectrumViews::kDepthTime, CGraphSpectrumViews::kDepthSpeed,
                   CGraphSpectrumViews::kDepthRegular}) {
    SCOPED_TRACE(kind);
    CGraphSpectrumViews graph;
    Show(graph, CGraphSpectrumViews::kSpectrographView, kind);
    const int i = 5;
    // The record behind trace 5 depends on the depth kind: by time it is record 15, by speed
    // record 87 with 29 Hz. A click that took the trace number for a record, or assumed time
    // order, would fail here.
    const int record = graph.GetTrace(i).record;
    SignalWindowFlat& map = graph.GetSpectrographWindow();
    const POINT at{SignalWindow::PixelOn(*map.GetAbscissa(), 100), SignalWindow::PixelOn(*map.GetOrdinate(), graph.GetDepth(i))};
    host.posted.clear();
    // Cleared together with the posted messages, so that what is found afterwards can only come
    // from this click.
    GetRecordBrowse().selected = 0;
    ASSERT_NE(graph.GetView(), nullptr);
    EXPECT_TRUE(graph.GetView()->OnClick(at));
    ui.RunUntilIdle();
    EXPECT_EQ(GetRecordBrowse().selected, kT0 + record * kSecond) << "record " << record;
    EXPECT_NEAR(buffer->GetView().GetCursor(), 100, 1);
    bool told = false;
    for (const auto& p : host.posted) told = told || p.message == 0x801Fu;
    EXPECT_TRUE(told);
    graph.DestroyWindow();
  }
}

TEST_P(SpectrumViews, AnEmptyRecordRangeShowsTheSpectrumViews) {
  struct Case {
    int view;
    const wchar_t* readout;
  };
  for (const Case c : {Case{CGraphSpectrumViews::kCascadeView, L"Y="}, Case{CGraphSpectrumViews::kSpectrographView, L"Y="},
                       Case{CGraphSpectrumViews::kPhaseView, L"P="}}) {
    SCOPED_TRACE(c.view);
    // A range of no length holds no span of records to spread over depth, so the graph is expected
    // to read none and show the buffer's own spectrum instead.
    GetRecordBrowse().rangeEnd = GetRecordBrowse().rangeStart;
    CGraphSpectrumViews graph;
    Show(graph, c.view);
    EXPECT_EQ(graph.GetRecordReads(), 0);
    EXPECT_TRUE(Contains(graph.GetCursorText(), c.readout)) << Ascii(graph.GetCursorText());
    // The null and empty checks come first so that front() is not called on a missing view or an
    // empty list. The phase view must lead with the phase pane, the other two with the amplitude
    // pane.
    EXPECT_EQ(graph.GetView() != nullptr && !graph.GetView()->GetWindows().empty() &&
                  graph.GetView()->GetWindows().front() ==
                      static_cast<SignalWindow*>(c.view == CGraphSpectrumViews::kPhaseView ? &graph.GetPhasePane()
                                                                                           : &graph.GetAmplitudePane()),
              true);
    graph.DestroyWindow();
  }
}

TEST_P(SpectrumViews, BadCountsAndRecordsAreLeftOut) {
  // A trace count below 1 counts as the default of 32.
  for (int count : {-5, 0}) {
    SCOPED_TRACE(count);
    GetInstrumentGlobals().cascadeSpectra = count;
    CGraphSpectrumViews graph;
    Show(graph, CGraphSpectrumViews::kCascadeView);
    EXPECT_EQ(Records(graph), EveryThirdAndTheLast());
    graph.DestroyWindow();
  }
  GetInstrumentGlobals().cascadeSpectra = 32;
  // Record 3 claims more values than its payload holds.
  std::int64_t offset = buffer->GetIndex().Entry(3).headerOffset;
  buffer.reset();
  std::string bytes = ReadFileBytes(DataFile());
  const std::uint32_t huge = 1u << 30;
  // Overwrites the record's value count, 401 as written, with 2^30. It is copied bytewise because
  // the position in the file need not be aligned for a 32-bit value.
  std::memcpy(&bytes[static_cast<std::size_t>(offset) + 53], &huge, 4);
  WriteFileBytes(DataFile(), bytes);
  OpenReader();
  CGraphSpectrumViews graph;
  Show(graph, CGraphSpectrumViews::kSpectrographView);
  std::vector<int> expected = EveryThirdAndTheLast();
  // Record 3 is one of the picked ones, so its loss shows: 33 traces remain, and no neighbour
  // takes its place.
  expected.erase(std::find(expected.begin(), expected.end(), 3));
  EXPECT_EQ(Records(graph), expected);
  Shot(graph, "spectrograph-damaged-record");
}

TEST_P(SpectrumViews, TinyWindowsDrawWithoutFault) {
  for (const int size : {0, 1, 3}) {
    for (int view : {CGraphSpectrumViews::kCascadeView, CGraphSpectrumViews::kSpectrographView}) {
      SCOPED_TRACE(::testing::Message() << size << " px, view " << view);
      CGraphSpectrumViews graph;
      Settings(*buffer).SetRecordSpectrumView(static_cast<std::uint32_t>(view));
      // Created directly instead of through Show, since the window size is what varies here.
      ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
      graph.PlaceAndShow(CRect(0, 0, size, size), 0);
      graph.Rebuild();
      ui.RunUntilIdle();
      // Which records are picked depends on the range and the trace count, not on the pixels, so
      // even a window of size 0 holds all 34.
      EXPECT_EQ(graph.GetTraceCount(), 34);
      graph.DestroyWindow();
    }
  }
}

TEST_P(SpectrumViews, AnEmptyRecordIndexDrawsTheEmptyGraph) {
  std::filesystem::remove(DataFile());
  // Opening a folder without a data file must still succeed; it yields an index with no records,
  // so nothing is selected.
  OpenReader(false);
  for (int view : {CGraphSpectrumViews::kCascadeView, CGraphSpectrumViews::kSpectrographView}) {
    SCOPED_TRACE(view);
    CGraphSpectrumViews graph;
    Show(graph, view);
    EXPECT_FALSE(graph.IsReady());
    EXPECT_EQ(graph.GetTraceCount(), 0);
    EXPECT_EQ(graph.GetRecordReads(), 0);
    EXPECT_FALSE(graph.HasDepthAxis());
    // With no depth axis there is nothing to zoom or pan, and the key queries must answer no
    // rather than work on an unset range.
    EXPECT_FALSE(graph.CanZoomInY() || graph.CanPanYUp() || graph.CanZoomInZ());
    EXPECT_TRUE(graph.GetCursorText().IsEmpty());
    graph.DestroyWindow();
  }
}

// Runs every test above once for each of the two values, which Scheme() hands to the base scene.
INSTANTIATE_TEST_SUITE_P(Schemes, SpectrumViews, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
