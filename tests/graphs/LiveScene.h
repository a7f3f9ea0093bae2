#pragma once
// The scene of the live graph kinds: the graph-base scene with a placement for any graph
// kind and screenshots in screens/other-live-graphs/.

#include "GraphScene.h"

namespace pm::test {

class LiveScene : public GraphScene, public ::testing::WithParamInterface<int> {
 protected:
  int Scheme() const override { return GetParam(); }
  void PlaceGraph(CGraph& graph, m7100::DataBuffer* buffer) {
    ASSERT_TRUE(graph.CreateForBuffer(&host, buffer));
    graph.PlaceAndShow(CRect(0, 0, kCanvasWidth, kCanvasHeight), 0);
    ui.RunUntilIdle();
  }
  COLORREF PixelOf(CGraph& graph, int x, int y) { return ui.Capture(graph).ColorAt(x, y); }
  // Per horizontal grid line of the pane's ordinate strictly inside its plot (major lines at
  // the emphasised ticks, the minor ones at the others): the pixels of the row from x0 up to
  // x1 in the colour of that line's pen.
  struct GridRow {
    int y;
    bool major;
    int pixels;
  };
  std::vector<GridRow> GridRows(CGraph& graph, SignalWindow& pane, int x0, int x1) {
    const auto shot = ui.Capture(graph);
    const Axe& axis = *pane.GetOrdinate();
    const int shift = axis.GetLabels().HasValuesCreator() ? 0 : axis.GetPixelOrigin();
    const RECT& plot = pane.GetPlotRect();
    std::vector<GridRow> rows;
    for (const AxeLabel& label : axis.GetLabels().GetLabels()) {
      const int y = label.pixel + shift;
      if (y <= plot.top + 1 || y >= plot.bottom - 1) continue;
      LOGPEN pen{};
      GetTheme().graphPens[label.emphasis ? 6 : 5].GetLogPen(&pen);
      int pixels = 0;
      for (int x = x0; x <= x1; ++x) pixels += shot.ColorAt(x, y) == pen.lopnColor ? 1 : 0;
      rows.push_back({y, label.emphasis, pixels});
    }
    return rows;
  }
  // With the grid drawn every grid line runs across more than a quarter of the plot and
  // minor lines are among them; without it none covers an eighth.
  void ExpectGridLines(CGraph& graph, SignalWindow& pane, bool drawn) {
    const RECT plot = pane.GetPlotRect();
    const int width = plot.right - plot.left;
    int minor = 0;
    for (const GridRow& row : GridRows(graph, pane, plot.left + 1, plot.right - 1)) {
      minor += row.major ? 0 : 1;
      if (drawn) {
        EXPECT_GT(row.pixels, width / 4) << (row.major ? "major" : "minor") << " at " << row.y;
      } else {
        EXPECT_LT(row.pixels, width / 8) << row.y;
      }
    }
    if (drawn) {
      EXPECT_GT(minor, 0);
    }
  }
  void Shot(CGraph& graph, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "other-live-graphs";
    std::filesystem::create_directories(dir);
    const std::string file = name + "-scheme" + std::to_string(GetParam()) + ".png";
    EXPECT_TRUE(ui.SaveWindowPng(graph, (dir / file).wstring()));
  }
};

}  // namespace pm::test
