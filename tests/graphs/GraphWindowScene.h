#pragma once
// The scene of the graph-window tests: the test graph kind registered with the factory for
// the codes 1, 2 and 4 (its height class set per graph), spectrum buffers, a status bar to
// read the page texts back, and a graph window of the asked size inside the host.

#include <deque>
#include <memory>
#include <vector>

#include "GraphScene.h"
#include "controls/ThemeFonts.h"
#include "controls/widgets/CMyStatusBar.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphFactory.h"

namespace pm::test {

class WinGraph : public TestGraph {
 public:
  explicit WinGraph(int heightClass) { heightClass_ = heightClass; }
  CRect Placed() {
    CRect r;
    GetWindowRect(&r);
    GetParent()->ScreenToClient(&r);
    return r;
  }
};

class GraphWindowScene : public GraphScene {
 protected:
  void SetUp() override {
    GraphScene::SetUp();
    savedMetrics_.assign(GraphMetrics, GraphMetrics + kGraphMetricsCount);
    for (int m : {14, 16, 17, 18, 19}) GraphMetrics[m] = 100;
    for (GraphClass kind : {GraphClass::StaticWideband, GraphClass::Time, GraphClass::Spectrum}) {
      GraphFactory::RegisterMaker(kind, [this] {
        const int cls = classes.empty() ? 1 : classes.front();
        if (!classes.empty()) classes.pop_front();
        return std::make_unique<WinGraph>(cls);
      });
    }
    ASSERT_TRUE(bar.CreateBar(&host, &GetTheme().Font(Theme::kLargeStatusFont), &GetTheme().Font(Theme::kStatusFont),
                              2, 0, 400, 640));
  }
  void TearDown() override {
    wnd.reset();
    buffers.clear();
    bar.DestroyWindow();
    GraphFactory::ClearMakers();
    std::copy(savedMetrics_.begin(), savedMetrics_.end(), GraphMetrics);
    GraphScene::TearDown();
  }

  CGraphWnd& MakeWindow(int height, AnalyzerCore* core = nullptr) {
    wnd = std::make_unique<CGraphWnd>(&host, &bar, core, CRect(0, 0, 640, height));
    wnd->MoveWindow(0, 0, 640, height);
    ui.RunUntilIdle();
    return *wnd;
  }
  // A buffer with data (or none) and its graph of the height class, selected when asked.
  WinGraph* Add(int heightClass, bool select = false, bool withData = true) {
    buffers.push_back(MakeSpectrum(64, 0, static_cast<std::uint32_t>(buffers.size() + 1)));
    if (withData) Feed(*buffers.back(), Ramp(65));
    classes.push_back(heightClass);
    return static_cast<WinGraph*>(wnd->AddGraphForBuffer(select, buffers.back().get(), false, 0));
  }
  WinGraph* Graph(int i) { return static_cast<WinGraph*>(wnd->GetGraphList()[static_cast<std::size_t>(i)].get()); }
  CString PageText() const { return bar.GetPane(0).rightText; }
  CString RecordText() const { return bar.GetPane(1).rightText; }
  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "graphwindow";
    std::filesystem::create_directories(dir);
    ui.RunUntilIdle();
    EXPECT_TRUE(ui.SaveWindowPng(host, (dir / (name + ".png")).wstring()));
  }

  CMyStatusBar bar;
  std::unique_ptr<CGraphWnd> wnd;
  std::vector<std::unique_ptr<TestBuffer>> buffers;
  std::deque<int> classes;

 private:
  std::vector<int> savedMetrics_;
};

}  // namespace pm::test
