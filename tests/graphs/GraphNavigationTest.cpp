// Navigation of a graph: zoom and pan of the index window, key steps, the periodic and
// delta cursor widths, the time scale of live abscissas, the analysis time windows and the
// time ranges of the trend graphs.

#include <gtest/gtest.h>

#include "GraphScene.h"
#include "datamodel/measdef/WindowSetting.h"

namespace {

using pm::test::Feed;
using pm::test::GraphScene;
using pm::test::MakeSpectrum;
using pm::test::Ramp;
using pm::test::TestBuffer;
using pm::test::TestGraph;

// The fixture places one graph on a record of 401 ramp values, so valid indexes run from 0 to 400,
// the limits many expectations below rest on. Each test sets the graph's index window directly,
// calls a navigation method on the graph without going through the message loop, and reads the
// window back.
class GraphNavigation : public GraphScene {
 protected:
  void SetUp() override {
    GraphScene::SetUp();
    buffer = MakeSpectrum(400);
    Feed(*buffer, Ramp(401));
    Place(graph, buffer.get());
  }
  // Writes the range and the cursor as given, even outside the data; tests rely on this to check
  // that the graph's own methods bring such values back inside.
  void Show(int first, int last, int cursor) {
    graph.Window().SetShown(first, last);
    graph.Window().SetCursor(cursor);
  }
  // Both ends are inclusive: 100..108 counts 9 indexes, while its span, last minus first, is 8.
  int Count() { return graph.Window().GetLastShown() - graph.Window().GetFirstShown() + 1; }

  std::unique_ptr<TestBuffer> buffer;
  TestGraph graph;
};

TEST_F(GraphNavigation, ZoomHalvesAndDoublesAboutTheCursor) {
  // The count is halved rounding up, but not below 8, and laid about the cursor: 17 indexes about
  // 108 become 9, from 104 to 112. With the cursor at 10, outside 100..140, the middle 120 takes
  // its place and 41 indexes become 21 from 110. Zooming out doubles 301 to 602, which is cut to
  // the 401 available.
  const struct {
    const char* name;
    int first, last, cursor;
    bool in;
    int count, expectedFirst;
  } cases[] = {
      {"9 shown -> 8 (halved, raised to the minimum span)", 100, 108, 104, true, 8, 100},
      {"10 shown -> 8", 100, 109, 104, true, 8, 100},
      {"17 shown -> 9", 100, 116, 108, true, 9, 104},
      {"8 shown stays 8 (minimum span)", 100, 107, 104, true, 8, 100},
      {"cursor outside moves to the middle", 100, 140, 10, true, 21, 110},
      {"out doubles", 100, 139, 120, false, 80, 80},
      {"out capped at the window size, moved into the data", 0, 300, 290, false, 401, 0},
  };
  for (const auto& c : cases) {
    Show(c.first, c.last, c.cursor);
    if (c.in) {
      graph.ZoomInX();
    } else {
      graph.ZoomOutX();
    }
    EXPECT_EQ(Count(), c.count) << c.name;
    EXPECT_EQ(graph.Window().GetFirstShown(), c.expectedFirst) << c.name;
    EXPECT_GE(graph.Window().GetCursor(), graph.Window().GetFirstShown()) << c.name;
    EXPECT_LE(graph.Window().GetCursor(), graph.Window().GetLastShown()) << c.name;
  }
  // The predicates behind the keys.
  Show(100, 108, 104);
  // The predicate goes by last minus first, so 100..108 is already at the limit, although ZoomInX
  // called directly on that range still goes from 9 indexes to 8.
  EXPECT_FALSE(graph.CanZoomInX()) << "span 8";
  Show(100, 109, 104);
  EXPECT_TRUE(graph.CanZoomInX()) << "span 9";
  Show(0, 400, 4);
  EXPECT_FALSE(graph.CanZoomOutX());
  EXPECT_FALSE(graph.CanPanXBack());
  EXPECT_FALSE(graph.CanPanXForward());
  Show(0, 0, 0);
  EXPECT_FALSE(graph.CanCursorLeft());
  // Index 200 has room on both sides, so only the switched-off cursor text can refuse the keys
  // here.
  graph.cursorTextOn = false;
  Show(0, 400, 200);
  EXPECT_FALSE(graph.CanCursorLeft());
  EXPECT_FALSE(graph.CanCursorRight());
}

TEST_F(GraphNavigation, KeyStepsGrowWithTheRepeatLevelAndStopAtTheData) {
  // A shown span of 4 x the plot width: one key step moves 4 indexes.
  const int width = graph.plot.GetPlotRect().right - graph.plot.GetPlotRect().left;
  ASSERT_GT(width, 0);
  // The long record makes room for a range of four indexes per pixel of plot width; the fixture's
  // 401 values would be too few for it.
  auto wide = MakeSpectrum(25600);
  Feed(*wide, Ramp(25601));
  TestGraph big;
  Place(big, wide.get(), 1);
  big.Window().SetShown(0, 4 * width);
  // The factor is level / 5 + 1 in whole numbers: levels 0 to 4 give 1, 5 to 9 give 2, and 10
  // gives 3.
  const struct {
    int level;
    int factor;
  } levels[] = {{0, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}};
  for (const auto& c : levels) EXPECT_EQ(big.GetCursorStep(c.level), 4 * c.factor) << "level " << c.level;
  // A key held for very long never steps further than the data reach.
  EXPECT_EQ(graph.GetCursorStep(100000), 400);
  // Pan by the step and back inside the data.
  Show(100, 200, 150);
  graph.PanXForward(0);
  EXPECT_EQ(graph.Window().GetFirstShown(), 101);
  // One index is left before the end of the data, so even a huge step moves the range only to
  // 351..400 and keeps its 50 indexes.
  Show(350, 399, 360);
  graph.PanXForward(100000);
  EXPECT_EQ(graph.Window().GetLastShown(), 400);
  EXPECT_EQ(Count(), 50);
}

TEST_F(GraphNavigation, CursorStaysInViewAndInsideTheData) {
  // The cursor lies outside the range, which is centred on it again with its span of 100 kept: 250
  // - 50 to 250 + 50.
  Show(100, 200, 250);
  graph.KeepCursorInView();
  EXPECT_EQ(graph.Window().GetLastShown(), 300);
  EXPECT_EQ(graph.Window().GetFirstShown(), 200);
  EXPECT_EQ(graph.Window().GetCursor(), 250);
  // Centring on 450 would give 350..550; the range is moved back to end at 400 and keeps its span
  // of 200.
  Show(300, 500, 450);
  graph.ScrollToCursor();
  EXPECT_EQ(graph.Window().GetLastShown(), 400);
  EXPECT_EQ(graph.Window().GetFirstShown(), 200);
  // A span of 950 is longer than the data, so the whole record is shown and the cursor is pulled
  // to the last index.
  Show(-50, 900, 600);
  graph.ScrollToCursor();
  EXPECT_EQ(graph.Window().GetFirstShown(), 0);
  EXPECT_EQ(graph.Window().GetLastShown(), 400);
  EXPECT_EQ(graph.Window().GetCursor(), 400);
}

TEST_F(GraphNavigation, SetXRangeUsesTheAbscissaStart) {
  TrendView& view = graph.Window();
  view.Reset(401, 2.5, 100.0);
  Show(0, 400, 10);
  graph.SetXRange(150.0, 350.0);  // indexes (150 - 100) / 2.5 and (350 - 100) / 2.5
  EXPECT_EQ(view.GetFirstShown(), 20);
  EXPECT_EQ(view.GetLastShown(), 100);
  // A zero step cannot be divided by, and a NaN or infinite bound gives no index; in these cases
  // the range must stay as it was.
  const struct {
    const char* name;
    double step, from, to;
  } unchanged[] = {
      {"step 0", 0.0, 150.0, 350.0},
      {"NaN", 2.5, std::nan(""), 350.0},
      {"infinite", 2.5, 150.0, INFINITY},
  };
  for (const auto& c : unchanged) {
    view.Reset(401, c.step, 100.0);
    Show(20, 100, 30);
    graph.SetXRange(c.from, c.to);
    EXPECT_EQ(view.GetFirstShown(), 20) << c.name;
    EXPECT_EQ(view.GetLastShown(), 100) << c.name;
  }
}

TEST_F(GraphNavigation, PeriodicAndDeltaCursorWidths) {
  MeasEvalSettings settings;
  graph.cursorModes = true;
  // The graph takes the cursor kind from the buffer's settings, so each change has to be handed to
  // the buffer before the next key. Kind 1 is the periodic cursor, kind 2 the delta cursor.
  auto kind = [&](int k) {
    settings.SetTimeCursorKind(static_cast<std::uint32_t>(k));
    buffer->SetMeasEvalSettings(settings);
  };
  TrendView& view = graph.Window();
  view.SetShown(0, 400);
  kind(1);
  view.SetWidth(1);
  EXPECT_FALSE(graph.CanCursorUp()) << "periodic width 1";
  view.SetWidth(3);
  graph.CursorUp(10);
  EXPECT_EQ(view.GetWidth(), 1) << "never below 1";
  view.SetWidth(398);
  graph.CursorDown(10);
  EXPECT_EQ(view.GetWidth(), 400) << "never past the last index";

  kind(2);
  // The delta width is measured from the cursor, so with the cursor at 390 it can reach 10 before
  // passing the last index, 400.
  view.SetCursor(view.GetLastAvailable() - 10);
  view.SetWidth(8);
  EXPECT_TRUE(graph.CanCursorDown());
  graph.CursorDown(5);
  EXPECT_EQ(view.GetWidth(), 10);
  EXPECT_FALSE(graph.CanCursorDown());

  graph.cursorModes = false;
  kind(1);
  view.SetWidth(5);
  graph.CursorUp(0);
  graph.CursorDown(0);
  EXPECT_EQ(view.GetWidth(), 5) << "without cursor modes";
  EXPECT_FALSE(graph.CanCursorUp());
}

TEST_F(GraphNavigation, TimeAxisUnitFollowsTheBlockDuration) {
  // Blocks up to and including 5 s are shown in milliseconds, longer ones in seconds; a duration
  // of 0 leaves the unit empty and the scale unchanged.
  const struct {
    double duration;
    const wchar_t* unit;
    double scale;
  } cases[] = {{5.0, L"ms", 1000.0}, {0.01, L"ms", 1000.0}, {5.001, L"s", 1.0}, {0.0, L"", 1.0}};
  graph.Window().Reset(401, 0.002, 0.0);
  for (const auto& c : cases) {
    buffer->blockDuration = c.duration;
    graph.SetTimeAxisScale(graph.plot);
    EXPECT_EQ(graph.GetIndexUnitText(), CString(c.unit)) << c.duration;
    EXPECT_DOUBLE_EQ(graph.plot.GetAbscissa()->GetScale(), 0.002 * c.scale) << c.duration;
  }
}

TEST_F(GraphNavigation, IndexWindowFollowsTheRecordLength) {
  TrendView& view = graph.Window();
  EXPECT_EQ(view.GetRecordCount(), 401);
  view.SetShown(50, 60);
  // A longer record: the zoomed window keeps its place.
  int lines = 800;
  buffer->GetMeasDef().SetLines(&lines);
  // This reference follows the buffer's own definition, so GetValueCount gives the new length
  // after each SetLines, and the ramps fed below match it.
  const MeasDef& def = buffer->GetMeasDef();
  Feed(*buffer, Ramp(def.GetValueCount()));
  graph.Rebuild();
  EXPECT_EQ(view.GetRecordCount(), def.GetValueCount());
  EXPECT_LE(view.GetLastShown(), view.GetLastAvailable());
  // A record that shrank between two polls: the window and the cursor come back inside it.
  view.SetCursor(700);
  // Range and cursor both lie wholly beyond the 101 values that remain after the shrink, so
  // neither can pass unless Rebuild moves it.
  view.SetShown(600, 780);
  lines = 100;
  buffer->GetMeasDef().SetLines(&lines);
  Feed(*buffer, Ramp(def.GetValueCount()));
  graph.Rebuild();
  EXPECT_EQ(view.GetRecordCount(), 101);
  EXPECT_LE(view.GetLastShown(), 100);
  EXPECT_LE(view.GetCursor(), 100);
  EXPECT_GE(view.GetFirstShown(), 0);
  // An index window invalidated by the container is fitted again.
  graph.InvalidateIndexWindow();
  EXPECT_EQ(view.GetRecordCount(), 0);
  graph.Rebuild();
  EXPECT_EQ(view.GetRecordCount(), def.GetValueCount());
}

TEST_F(GraphNavigation, ZoomOutIndexRangeFitsTheBounds) {
  const struct {
    int first, last, centre, lo, hi;
    int expectFirst, expectLast;
  } cases[] = {
      {40, 60, 50, 0, 100, 30, 70},
      {80, 100, 95, 0, 100, 60, 100},
      {0, 20, 5, 0, 100, 0, 40},
      {0, 80, 50, 0, 100, 0, 100},
  };
  for (const auto& c : cases) {
    // The function changes its first two arguments in place; copies keep the original range for
    // the failure messages. A range of 80..100 about 95 doubles to 75..115 and is then shifted to
    // 60..100 to stay within the bounds.
    int first = c.first, last = c.last;
    ZoomOutIndexRange(first, last, c.centre, c.lo, c.hi);
    EXPECT_EQ(first, c.expectFirst) << c.first << ".." << c.last;
    EXPECT_EQ(last, c.expectLast) << c.first << ".." << c.last;
  }
}

TEST_F(GraphNavigation, AnalysisWindowLengthOfOneSampleStaysOne) {
  MeasDef def = buffer->GetMeasDef();
  m7100::WindowSetting window;
  window.kind = m7100::WindowSetting::kTransient;
  // Shift and length are held in milliseconds, so the test works in multiples of one sample
  // period: a shift of ten samples and a length of one, the shortest the keys allow.
  const double periodMs = def.GetSamplePeriod() * 1000.0;
  ASSERT_GT(periodMs, 0.0);
  window.shift = static_cast<float>(10 * periodMs);
  window.length = static_cast<float>(periodMs);
  def.SetWindow(&window);
  buffer->UpdateMeasDef(def);
  Feed(*buffer, Ramp(401));
  graph.timeWindow = true;
  graph.Rebuild();
  ASSERT_NE(buffer->GetMeasDef().GetWindowLengthPtrConst(), nullptr);
  EXPECT_FALSE(graph.CanDecreaseWindowParamB(0));
  graph.DecreaseWindowParamB(0, 0);
  EXPECT_FLOAT_EQ(*buffer->GetMeasDef().GetWindowLengthPtrConst(), static_cast<float>(periodMs));
  // The length grows by the key step; the shift moves by it.
  graph.DoIncreaseWindowParamB(0, 0);
  EXPECT_FLOAT_EQ(*buffer->GetMeasDef().GetWindowLengthPtrConst(), static_cast<float>(2 * periodMs));
  // The changed window made the data shown so far data of other settings.
  EXPECT_FALSE(buffer->HasData());
  // The previous key left the buffer without data, so it is filled again before the shift is moved
  // from ten samples to nine.
  Feed(*buffer, Ramp(401));
  graph.DoDecreaseWindowParamA(0, 0);
  EXPECT_FLOAT_EQ(*buffer->GetMeasDef().GetWindowShiftPtrConst(), static_cast<float>(9 * periodMs));
  // In record mode the keys are off.
  GetRecordBrowse().recordMode = true;
  EXPECT_FALSE(graph.CanIncreaseWindowParamB(0));
}

TEST_F(GraphNavigation, TimeRangesOfTheTrends) {
  // Times are whole numbers of 100 ns, 10,000,000 to the second.
  constexpr std::int64_t s = 10000000;
  RecordBrowse& browse = GetRecordBrowse();
  browse.rangeStart = 0;
  browse.rangeEnd = 1000 * s;
  browse.current = 500 * s;

  // Half of 1.5 s would be 0.75 s, below the shortest range of 1 s.
  std::int64_t from = 400 * s, to = from + 15 * s / 10;
  graph.ZoomTimeRangeIn(from, to);
  EXPECT_EQ(to - from, s) << "1.5 s -> exactly 1 s";
  from = 400 * s;
  to = 410 * s;
  graph.ZoomTimeRangeIn(from, to);
  EXPECT_EQ(from, 400 * s + 5 * s / 2);
  EXPECT_EQ(to, 400 * s + 15 * s / 2) << "the old centre stays";

  // The current time, 500 s, is outside the range. The range keeps its 30 s and is moved to start
  // 10 s before it; the result tells whether anything moved, so a second call returns false.
  from = 600 * s;
  to = 630 * s;
  EXPECT_TRUE(graph.KeepRecordTimeInRange(from, to));
  EXPECT_EQ(from, 490 * s);
  EXPECT_EQ(to, 520 * s) << "the current time a third inside";
  EXPECT_FALSE(graph.KeepRecordTimeInRange(from, to));

  from = 10 * s;
  to = 60 * s;
  graph.PanTimeRangeBack(from, to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 50 * s);
  // Doubling 20 s about 990 s would give 970..1010 s; the range is shifted back to end at the
  // record's end.
  from = 980 * s;
  to = 1000 * s;
  graph.ZoomTimeRangeOut(from, to);
  EXPECT_EQ(to, 1000 * s);
  EXPECT_EQ(from, 960 * s);
}

}  // namespace
