// The mouse of a graph through the harness: clicks select the graph or set the cursor,
// double clicks go to the parent, drags scroll and the wheel zooms the shown indexes, and
// bursts of moves are coalesced.

#include <gtest/gtest.h>

#include "GraphScene.h"
#include "platform/ui/Messages.h"

namespace {

using pm::test::Feed;
using pm::test::GraphScene;
using pm::test::MakeSpectrum;
using pm::test::Ramp;
using pm::test::TestBuffer;
using pm::test::TestGraph;

class GraphMouse : public GraphScene {
 protected:
  void SetUp() override {
    GraphScene::SetUp();
    buffer = MakeSpectrum(400);
    Feed(*buffer, Ramp(401));
    Place(graph, buffer.get(), 3);
  }
  // The pixel of an index on the plot's abscissa.
  int X(int index) { return graph.plot.GetAbscissa()->GetDataToPixel()->ApplyToPixel(index); }
  // The pixel of the curve at an index (the locator finds the nearest drawn point).
  POINT OnCurve(int index) {
    const double v = graph.Values()[static_cast<std::size_t>(index)];
    return POINT{X(index), graph.plot.GetOrdinate()->GetDataToPixel()->ApplyToPixel(v)};
  }
  int PlotMiddleY() { return (graph.plot.GetPlotRect().top + graph.plot.GetPlotRect().bottom) / 2; }
  std::vector<UINT> PostedMessages() {
    std::vector<UINT> messages;
    for (const auto& p : host.posted) messages.push_back(p.message);
    return messages;
  }

  std::unique_ptr<TestBuffer> buffer;
  TestGraph graph;
};

TEST_F(GraphMouse, ClickSelectsUnlessSelectedOrInCursorMode) {
  graph.Window().SetCursor(0);
  ui.Tap(POINT{X(200), PlotMiddleY()});
  ui.RunUntilIdle();
  graph.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(X(200), PlotMiddleY()));
  graph.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(X(200), PlotMiddleY()));
  ui.RunUntilIdle();
  EXPECT_EQ(PostedMessages(), (std::vector<UINT>{0x8001, 0x8003}));
  ASSERT_EQ(host.posted.size(), 2u);
  EXPECT_EQ(host.posted[0].wParam, 0u);
  EXPECT_EQ(host.posted[0].lParam, 3);
  EXPECT_EQ(host.posted[1].lParam, 3);
  EXPECT_EQ(graph.Window().GetCursor(), 0) << "the click only selects";

  host.posted.clear();
  graph.cursorMode = true;
  ui.AdvanceClock(1000);  // no double click
  ui.Tap(OnCurve(200));
  ui.RunUntilIdle();
  EXPECT_TRUE(host.posted.empty());
  EXPECT_NEAR(graph.Window().GetCursor(), 200, 2);

  // A selected graph moves its cursor too.
  graph.cursorMode = false;
  graph.SetSelected(true, true);
  ui.AdvanceClock(1000);
  ui.Tap(OnCurve(300));
  ui.RunUntilIdle();
  EXPECT_TRUE(host.posted.empty());
  EXPECT_NEAR(graph.Window().GetCursor(), 300, 2);
}

TEST_F(GraphMouse, DragScrollsTheShownIndexesOfAZoomedGraph) {
  graph.Window().SetShown(100, 200);
  graph.Window().SetCursor(150);
  graph.Rebuild();
  ui.RunUntilIdle();
  const int from = X(150);
  const int to = X(130);  // twenty indexes to the left: the data follow the pointer
  ui.PressAt(POINT{from, PlotMiddleY()});
  ui.RunUntilIdle();
  ui.MoveTo(POINT{to, PlotMiddleY()});
  ui.RunUntilIdle();
  ui.ReleaseAt(POINT{to, PlotMiddleY()});
  ui.RunUntilIdle();
  EXPECT_NEAR(graph.Window().GetFirstShown(), 120, 1);
  EXPECT_NEAR(graph.Window().GetLastShown(), 220, 1);
  bool moved = false;
  for (const auto& p : host.posted)
    if (p.message == 0x8020 && p.wParam == 2 && p.lParam == 0) moved = true;
  EXPECT_TRUE(moved);
  Screenshot(graph, "dragged");
}

TEST_F(GraphMouse, WheelZoomsAboutThePointer) {
  graph.Window().SetShown(100, 220);
  graph.Rebuild();
  ui.RunUntilIdle();
  graph.SetFocus();
  const int pointer = X(130);
  ui.Wheel(POINT{pointer, PlotMiddleY()}, 120);
  ui.RunUntilIdle();
  const TrendView& view = graph.Window();
  EXPECT_NEAR(view.GetLastShown() - view.GetFirstShown(), 120 / 1.2, 1.5);
  // The index under the pointer stays under it.
  EXPECT_NEAR(view.GetFirstShown(), 130 - 30 / 1.2, 1.5);
  EXPECT_FALSE(host.posted.empty());
  EXPECT_EQ(host.posted.back().message, 0x8020u);

  host.posted.clear();
  ui.Wheel(POINT{pointer, PlotMiddleY()}, -120);
  ui.RunUntilIdle();
  EXPECT_NEAR(view.GetLastShown() - view.GetFirstShown(), 120, 2);
}

TEST_F(GraphMouse, BurstOfMovesIsCoalesced) {
  graph.Window().SetShown(100, 200);
  graph.Rebuild();
  ui.RunUntilIdle();
  graph.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X(150), PlotMiddleY()));
  ui.RunUntilIdle();
  const int draws = graph.draws;
  for (int i = 1; i <= 50; ++i) graph.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(X(150) - i, PlotMiddleY()));
  ui.RunUntilIdle();
  EXPECT_GE(graph.draws - draws, 1);
  EXPECT_LE(graph.draws - draws, 2);
  EXPECT_GT(graph.Window().GetFirstShown(), 100) << "the last move took effect";
  // Moves without the button do nothing.
  const int first = graph.Window().GetFirstShown();
  graph.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(0, PlotMiddleY()));
  ui.RunUntilIdle();
  EXPECT_EQ(graph.Window().GetFirstShown(), first);
}

TEST_F(GraphMouse, InvalidBufferStartsNoDrag) {
  auto empty = MakeSpectrum(400, 0, 8);
  TestGraph idle;
  graph.Hide(3);
  Place(idle, empty.get());
  idle.SetSelected(true, true);
  ui.Tap(POINT{300, 200});
  ui.RunUntilIdle();
  EXPECT_TRUE(host.posted.empty());
  EXPECT_EQ(idle.draws, 0);
}

}  // namespace
