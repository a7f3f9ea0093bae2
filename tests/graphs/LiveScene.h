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
  void Shot(CGraph& graph, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "other-live-graphs";
    std::filesystem::create_directories(dir);
    const std::string file = name + "-scheme" + std::to_string(GetParam()) + ".png";
    EXPECT_TRUE(ui.SaveWindowPng(graph, (dir / file).wstring()));
  }
};

}  // namespace pm::test
