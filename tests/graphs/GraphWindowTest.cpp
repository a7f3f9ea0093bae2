// The graph window: row layout by height class, selection and maximised view, page texts,
// the messages of the graphs, the poll, the key modes and the record-time steps.

#include <gtest/gtest.h>

#include "GraphWindowScene.h"

namespace pm::test {
namespace {

class GraphWindow : public GraphWindowScene {};

CString S(const wchar_t* s) { return CString(s); }

TEST_F(GraphWindow, RowsShareTheSpareHeightAndTheLastReachesTheBottom) {
  // Four class-1 rows of 100 in 350 px: three fit, 50 px spare: 117, 117, 116; the fourth hidden.
  MakeWindow(350);
  for (int i = 0; i < 4; ++i) Add(1, i == 0);
  wnd->RebuildShownList();
  ui.RunUntilIdle();
  EXPECT_EQ(Graph(0)->Placed(), CRect(0, 0, 640, 117));
  EXPECT_EQ(Graph(1)->Placed(), CRect(0, 117, 640, 234));
  EXPECT_EQ(Graph(2)->Placed(), CRect(0, 234, 640, 350));
  EXPECT_FALSE(Graph(3)->IsPlaced());
  EXPECT_EQ(wnd->GetFirstShown(), 0);
  EXPECT_EQ(wnd->GetLastShown(), 2);
  EXPECT_EQ(PageText(), S(L"Graph 1 / 4"));
  Shot("rows_first");

  // Selecting the fourth fills backwards: graphs 2 to 4.
  ASSERT_TRUE(wnd->SelectGraph(3));
  ui.RunUntilIdle();
  EXPECT_FALSE(Graph(0)->IsPlaced());
  EXPECT_EQ(Graph(1)->Placed(), CRect(0, 0, 640, 117));
  EXPECT_EQ(Graph(3)->Placed(), CRect(0, 234, 640, 350));
  EXPECT_TRUE(Graph(3)->IsSelected());
  EXPECT_FALSE(Graph(0)->IsSelected());
  EXPECT_EQ(wnd->GetFirstShown(), 1);
  EXPECT_EQ(PageText(), S(L"Graph 4 / 4"));
  Shot("rows_scrolled");

  // Inside the placed rows the selection does not scroll.
  ASSERT_TRUE(wnd->SelectGraph(1));
  EXPECT_EQ(wnd->GetFirstShown(), 1);
  EXPECT_EQ(Graph(1)->Placed(), CRect(0, 0, 640, 117));
}

TEST_F(GraphWindow, LayoutTable) {
  struct Case {
    const char* name;
    int height;
    std::vector<int> classes;
    int select;
    int single;
    std::vector<CRect> expected;  // empty rectangle: hidden
  } cases[] = {
      {"class0_beside_class1", 300, {0, 1}, 0, 0, {CRect(0, 0, 640, 100), CRect(0, 100, 640, 300)}},
      {"class4_only", 330, {4, 4}, 1, 0, {CRect(0, 0, 640, 165), CRect(0, 165, 640, 330)}},
      {"one_graph_alone", 250, {1}, 0, 0, {CRect(0, 0, 640, 250)}},
      {"single_flag", 300, {1, 1, 1}, 1, 1, {CRect(), CRect(0, 0, 640, 300), CRect()}},
      {"none_fits", 50, {1, 1}, 1, 0, {CRect(), CRect()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeWindow(c.height);
    for (std::size_t i = 0; i < c.classes.size(); ++i) Add(c.classes[i], static_cast<int>(i) == c.select);
    wnd->LoadItemGraphs(0, 0);  // without a core: the window empties
    EXPECT_TRUE(wnd->GetGraphList().empty());
    buffers.clear();
    for (std::size_t i = 0; i < c.classes.size(); ++i) Add(c.classes[i], static_cast<int>(i) == c.select);
    wnd->RebuildShownList();
    if (c.single != 0) wnd->ToggleSingleGraph();
    ui.RunUntilIdle();
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      if (c.expected[i].IsRectEmpty()) {
        EXPECT_FALSE(Graph(static_cast<int>(i))->IsPlaced()) << i;
      } else {
        EXPECT_TRUE(Graph(static_cast<int>(i))->IsPlaced()) << i;
        EXPECT_EQ(Graph(static_cast<int>(i))->Placed(), c.expected[i]) << i;
      }
    }
    if (c.classes.size() == 1 || c.single != 0) {
      EXPECT_TRUE(Graph(c.select)->IsAlone());
    }
    Shot(std::string("layout_") + c.name);
    wnd.reset();
    buffers.clear();
  }
}

TEST_F(GraphWindow, AnEmptyWindowPaintsThePageBackgroundAndSaysNoMeasurements) {
  MakeWindow(300);
  wnd->RebuildShownList();
  ui.RunUntilIdle();
  EXPECT_EQ(PageText(), S(L"No Measurements"));
  EXPECT_EQ(wnd->GetKeyMode(), 0);
  LOGBRUSH page{};
  GetTheme().interfaceBrushes[Theme::kPageBackgroundBrush].GetLogBrush(&page);
  LOGBRUSH graph{};
  GetTheme().graphBrushes[0].GetLogBrush(&graph);
  ASSERT_NE(page.lbColor, graph.lbColor);
  EXPECT_EQ(ui.Capture(*wnd).ColorAt(320, 150), page.lbColor);
  Shot("empty");
}

TEST_F(GraphWindow, MessagesOfTheGraphs) {
  MakeWindow(350);
  for (int i = 0; i < 4; ++i) Add(1, i == 0);
  wnd->RebuildShownList();
  // A click on a placed graph selects it without scrolling.
  wnd->PostMessage(kGraphClickedMessage, 0, 2);
  ui.RunUntilIdle();
  EXPECT_EQ(wnd->GetSelectedIndex(), 2);
  EXPECT_EQ(wnd->GetFirstShown(), 0);
  // Out-of-range indexes are clamped against the list of the moment.
  for (LPARAM bad : {LPARAM{-1}, LPARAM{1000000}}) {
    wnd->PostMessage(kGraphClickedMessage, 0, bad);
    ui.RunUntilIdle();
  }
  EXPECT_EQ(wnd->GetSelectedIndex(), 3);
  // A double click toggles the maximised view with two or more graphs.
  wnd->PostMessage(kGraphDoubleClickedMessage, 0, 0);
  ui.RunUntilIdle();
  EXPECT_EQ(wnd->GetSingleGraph(), 1);
  EXPECT_EQ(PageText(), S(L"Graph 4 / 4 maximalized"));
  EXPECT_EQ(Graph(3)->Placed(), CRect(0, 0, 640, 350));
  Shot("maximised");
  wnd->PostMessage(kGraphDoubleClickedMessage, 0, 0);
  ui.RunUntilIdle();
  EXPECT_EQ(wnd->GetSingleGraph(), 0);

  // A size of 0 x 0 lays out nothing.
  const CRect before = Graph(3)->Placed();
  wnd->MoveWindow(0, 0, 0, 0);
  ui.RunUntilIdle();
  EXPECT_EQ(Graph(3)->Placed(), before);
}

TEST_F(GraphWindow, ADoubleClickWithOneGraphDoesNothing) {
  MakeWindow(300);
  Add(1, true);
  wnd->RebuildShownList();
  wnd->PostMessage(kGraphDoubleClickedMessage, 0, 0);
  ui.RunUntilIdle();
  EXPECT_EQ(wnd->GetSingleGraph(), 0);
  EXPECT_EQ(PageText(), S(L"Graph 1 / 1"));
}

TEST_F(GraphWindow, ARecordTimeChosenInATrendReloadsOnlyWhenItDiffers) {
  MakeWindow(300);
  Add(1, true);
  wnd->RebuildShownList();
  RecordBrowse& browse = GetRecordBrowse();
  browse.recordMode = false;
  browse.current = 500;
  browse.selected = 500;
  const int before = Graph(0)->recomputes;
  wnd->SendMessage(kRecordTimeChosenMessage);
  EXPECT_EQ(Graph(0)->recomputes, before);
  browse.selected = 700;
  wnd->SendMessage(kRecordTimeChosenMessage);
  EXPECT_EQ(browse.current, 700);
  EXPECT_GT(Graph(0)->recomputes, before);
}

TEST_F(GraphWindow, ThePollRecomputesOnlyPlacedChangedGraphs) {
  MakeWindow(350);
  for (int i = 0; i < 4; ++i) Add(1, i == 0);
  wnd->RebuildShownList();
  ui.RunUntilIdle();
  for (auto& b : buffers) b->SetDisplayChanged(false);
  std::vector<int> before;
  for (int i = 0; i < 4; ++i) before.push_back(Graph(i)->recomputes);
  buffers[1]->SetDisplayChanged(true);
  buffers[3]->SetDisplayChanged(true);  // not placed
  wnd->UpdateShownGraphs();
  EXPECT_EQ(Graph(0)->recomputes, before[0]);
  EXPECT_EQ(Graph(1)->recomputes, before[1] + 1);
  EXPECT_EQ(Graph(2)->recomputes, before[2]);
  EXPECT_EQ(Graph(3)->recomputes, before[3]);
  EXPECT_FALSE(buffers[1]->IsDisplayChanged());
  EXPECT_TRUE(buffers[3]->IsDisplayChanged());  // waits until it is shown
}

TEST_F(GraphWindow, NewProgressSecondsRepaintOnlyTheHeader) {
  MakeWindow(300);
  WinGraph* g = Add(1, true);
  wnd->RebuildShownList();
  ui.RunUntilIdle();
  buffers[0]->blockDuration = 60;
  g->Rebuild();
  g->GetBlockTimeText().Set(60);
  buffers[0]->SetDisplayChanged(false);
  buffers[0]->SetProgressByTime(true);
  buffers[0]->SetProgressSeconds(5);
  const Surface before = ui.Capture(*g);
  const int recomputes = g->recomputes;
  wnd->UpdateShownGraphs();
  ui.RunUntilIdle();
  EXPECT_EQ(g->GetBlockTimeText().GetText(), S(L" T: 5s/60s"));
  EXPECT_EQ(g->recomputes, recomputes);
  const Surface after = ui.Capture(*g);
  const CRect header(g->GetHeaderRect());
  int changedInside = 0;
  for (int y = 0; y < after.Height(); ++y) {
    for (int x = 0; x < after.Width(); ++x) {
      if (before.ColorAt(x, y) == after.ColorAt(x, y)) continue;
      ASSERT_TRUE(header.PtInRect(CPoint(x, y))) << x << "," << y;
      ++changedInside;
    }
  }
  EXPECT_GT(changedInside, 0);
  // The same count again: nothing changes.
  EXPECT_FALSE(g->GetBlockTimeText().Update(5));
}

TEST_F(GraphWindow, KeyModesFollowTheGraphs) {
  MakeWindow(300);
  WinGraph* a = Add(1, true);
  Add(1);
  wnd->RebuildShownList();
  EXPECT_EQ(wnd->GetKeyMode(), 1);
  EXPECT_EQ(wnd->BuildModeCaption(), S(L"Select/\nPosition"));
  // Maximising in mode 1 goes to zoom when the graph can zoom.
  a->forcePredicates = 1;
  wnd->ToggleSingleGraph();
  EXPECT_EQ(wnd->GetKeyMode(), 2);
  // Zoom in X and Y but no depth: Z is skipped in captions and in the sub-mode cycle.
  a->forcePredicates = 0;
  EXPECT_TRUE(a->CanZoomX());
  EXPECT_FALSE(a->CanZoomY());
  EXPECT_EQ(wnd->BuildModeCaption(), S(L"Zoom X/\nZoom Y"));
  wnd->NextSubMode();
  EXPECT_EQ(wnd->GetSubMode(), 0);  // Y and Z impossible: back at X

  // An out-of-range sub-mode steps to 0.
  wnd->SetKeyMode(1);
  wnd->ToggleSingleGraph();
  wnd->SetKeyMode(1);
  wnd->NextSubMode();
  EXPECT_EQ(wnd->GetSubMode(), 1);
  wnd->NextSubMode();
  EXPECT_EQ(wnd->GetSubMode(), 0);
}

TEST_F(GraphWindow, ArrowsInModeOneChooseGraphs) {
  MakeWindow(350);
  for (int i = 0; i < 3; ++i) Add(1, i == 0);
  wnd->RebuildShownList();
  EXPECT_FALSE(wnd->CanArrowUp());
  EXPECT_TRUE(wnd->OnArrowDown(0));
  EXPECT_TRUE(wnd->OnArrowDown(0));
  EXPECT_EQ(PageText(), S(L"Graph 3 / 3"));
  EXPECT_FALSE(wnd->OnArrowDown(0));
  EXPECT_TRUE(wnd->CanArrowUp());
  // The selection is read through the getter: the callbacks then act on it.
  EXPECT_EQ(wnd->GetSelectedGraph(), Graph(2));
  EXPECT_EQ(wnd->GetCurrentGraph(), Graph(2));
}

TEST_F(GraphWindow, AllModesBeforeDataThenTheFirstPollFallsBack) {
  MakeWindow(300);
  WinGraph* a = Add(1, true, false);
  wnd->RebuildShownList();
  wnd->RebuildAll(false);
  wnd->SetAllModes(true);
  wnd->SetKeyMode(3);
  EXPECT_TRUE(wnd->IsModePossible(3));
  Feed(*buffers[0], Ramp(65));
  a->forcePredicates = 0;
  wnd->UpdateShownGraphs();
  EXPECT_FALSE(wnd->IsAllModes());
  // The test graph can pan along X with data; refuse it to see the fall-back.
  a->forcePredicates = -1;
  wnd->SetAllModes(true);
  wnd->RebuildAll(false);  // clears all-modes and sets the pending flag again
  wnd->SetAllModes(true);
  wnd->SetKeyMode(3);
  wnd->UpdateShownGraphs();
  EXPECT_FALSE(wnd->IsAllModes());
  EXPECT_EQ(wnd->GetKeyMode(), 0);  // nothing else is possible for a graph that can do nothing
}

TEST_F(GraphWindow, ClearedTitlesComeBackAsNumbersAndAFixedTitleStays) {
  MakeWindow(350);
  for (int i = 0; i < 3; ++i) Add(1, i == 0);
  Graph(2)->SetTitle(S(L"Pump A"));
  wnd->RebuildShownList();
  wnd->RebuildAll(true);  // the end of a measurement
  EXPECT_EQ(Graph(0)->GetTitle(), S(L""));
  wnd->RebuildShownList();  // placed again
  EXPECT_EQ(Graph(0)->GetTitle(), S(L"1 "));
  EXPECT_EQ(Graph(1)->GetTitle(), S(L"2 "));
  EXPECT_EQ(Graph(2)->GetTitle(), S(L"Pump A"));
}

TEST_F(GraphWindow, CallbacksActOnTheCurrentGraph) {
  MakeWindow(350);
  for (int i = 0; i < 3; ++i) Add(1, i == 0);
  wnd->RebuildShownList();
  for (int i = 0; i < CGraphWnd::kCallbackCount; ++i) {
    EXPECT_EQ(wnd->GetCallback(i).IsAutoRepeat(), i < CGraphWnd::kRepeatedCallbackCount) << i;
  }
  // 4: the next graph.
  wnd->GetCallback(3).Invoke();
  EXPECT_EQ(wnd->GetSelectedIndex(), 1);
  // 1 and 2: the cursor of the current graph, with the repeat count as the step.
  WinGraph* g = Graph(1);
  wnd->GetSelectedGraph();
  g->record = true;
  g->forcePredicates = 1;
  SoftKeyRepeatCount = 3;
  wnd->GetCallback(1).Invoke();
  wnd->GetCallback(0).Invoke();
  SoftKeyRepeatCount = 0;
  g->record = false;
  ASSERT_EQ(g->calls.size(), 2u);
  EXPECT_EQ(g->calls[0].name, "CursorRight");
  EXPECT_EQ(g->calls[0].steps, 3);
  EXPECT_EQ(g->calls[1].name, "CursorLeft");
  // 42: toggles the maximised view and reports false.
  EXPECT_FALSE(wnd->GetCallback(41).Invoke());
  EXPECT_EQ(wnd->GetSingleGraph(), 1);
}

TEST(GraphWindowRecordTime, StepSpanByKeyRepeatLevel) {
  const std::int64_t start = 1'000'000;
  const std::int64_t range = 16'000'000;
  struct Case {
    int level;
    std::int64_t divisor;  // 0: record by record
  } cases[] = {{0, 0},    {15, 0},   {16, 1600}, {24, 1600}, {25, 800}, {34, 800}, {35, 400},
               {39, 400}, {40, 200}, {45, 100},  {50, 50},   {55, 25},  {60, 25},  {99, 25}};
  for (const Case& c : cases) {
    EXPECT_EQ(CGraphWnd::RecordStepSpan(c.level, start, start + range), c.divisor ? range / c.divisor : 0)
        << c.level;
  }
}

}  // namespace
}  // namespace pm::test
