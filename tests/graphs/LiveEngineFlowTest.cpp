// The live graphs measured: the demonstration board (its profile starts at 25 Hz) through
// the real engine into a graph window polled every 125 ms as a page polls it, with a
// 1/3-octave spectrum weighted A and an orbit of AC inputs 0 and 1.

#include <chrono>
#include <cmath>
#include <thread>

#include "DemoEngineRig.h"
#include "LiveScene.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "controls/widgets/CMyStatusBar.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/live/CGraphOrbit.h"
#include "graphs/live/SignalWindowPolar.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphFactory.h"

namespace {

using pm::test::LiveScene;

class LiveEngineFlow : public LiveScene {
 protected:
  void SetUp() override {
    LiveScene::SetUp();
    savedMetrics_.assign(GraphMetrics, GraphMetrics + kGraphMetricsCount);
    for (int m : {14, 16, 17, 18, 19}) GraphMetrics[m] = 200;
    RegisterLiveGraphMakers();
    ASSERT_TRUE(bar.CreateBar(&host, &GetTheme().Font(Theme::kLargeStatusFont), &GetTheme().Font(Theme::kStatusFont),
                              2, 0, 400, 640));
  }
  void TearDown() override {
    wnd.reset();
    bar.DestroyWindow();
    GraphFactory::ClearMakers();
    std::copy(savedMetrics_.begin(), savedMetrics_.end(), GraphMetrics);
    LiveScene::TearDown();
  }

  // The page's poll of its graph window; the harness's clock moves with real time.
  void Measure(const std::vector<m7100::DataBuffer*>& buffers) {
    rig.Measure(
        buffers,
        [&] {
          wnd->UpdateShownGraphs();
          ui.RunUntilIdle();
        },
        [&](int ms) {
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          ui.AdvanceClock(static_cast<std::uint64_t>(ms));
        });
  }

  pm::test::DemoEngineRig rig;
  CMyStatusBar bar;
  std::unique_ptr<CGraphWnd> wnd;

 private:
  std::vector<int> savedMetrics_;
};

TEST_P(LiveEngineFlow, DemonstrationBoardFillsTheOctaveAndOrbitGraphsOfAGraphWindow) {
  auto octave = rig.Octave(1);
  auto orbit = rig.Orbit(2);
  wnd = std::make_unique<CGraphWnd>(&host, &bar, nullptr, CRect(0, 0, 640, 400));
  wnd->MoveWindow(0, 0, 640, 400);
  wnd->AddBufferGraph(orbit.get());
  wnd->AddBufferGraph(octave.get());
  ASSERT_EQ(wnd->GetShownList().size(), 2u);
  auto* orbitGraph = dynamic_cast<CGraphOrbit*>(wnd->GetShownList()[0]);
  auto* octaveGraph = dynamic_cast<CGraphOctave*>(wnd->GetShownList()[1]);
  ASSERT_NE(octaveGraph, nullptr);
  ASSERT_NE(orbitGraph, nullptr);
  ui.RunUntilIdle();
  Measure({octave.get(), orbit.get()});

  ASSERT_TRUE(octave->HasData());
  ASSERT_TRUE(orbit->HasData());
  ASSERT_TRUE(octaveGraph->IsPlaced());
  ASSERT_TRUE(orbitGraph->IsPlaced());
  Shot(*octaveGraph, "engine-octave");
  Shot(*orbitGraph, "engine-orbit");

  // The largest band is the one of the profile's 25 Hz tone (centre 24.8 Hz), and its bar reaches highest.
  auto& bands = static_cast<m7100::DataBufferOctave&>(*octave);
  const int count = octaveGraph->GetBandCount();
  ASSERT_GT(count, 20);
  int largest = 0;
  for (int i = 1; i < count; ++i) {
    if (bands.GetBands()[i] > bands.GetBands()[largest]) largest = i;
  }
  const double centre = (*octaveGraph->GetBandFrequencies())[static_cast<std::size_t>(largest)];
  EXPECT_NEAR(centre, 25.0, 0.5);
  SignalWindowProporcional& pane = octaveGraph->GetBandPane();
  const RECT plot = pane.GetPlotRect();
  const ThemeColourSet& style = *octaveGraph->GetCurveStyles().front();
  const pm::Surface shot = ui.Capture(*octaveGraph);
  auto barTop = [&](int band) {
    const Transform* toPixel = pane.GetAbscissa()->GetDataToPixel();
    const int x = (toPixel->ApplyToPixel(band) + toPixel->ApplyToPixel(band + 1)) / 2;
    for (int y = plot.top + 1; y <= plot.bottom; ++y) {
      const COLORREF c = shot.ColorAt(x, y);
      if (c == style.colour || c == style.contrastColour) return y;
    }
    return INT32_MAX;
  };
  const int top = barTop(largest);
  ASSERT_LT(top, plot.bottom);
  for (int i = 0; i < count; ++i) EXPECT_GE(barTop(i), top) << i;

  // The orbit: channel 1 of the demonstration board is silent, so the orbit is a line along
  // sensor A; its pixels are drawn in the curve colour.
  const RECT polar = orbitGraph->GetPolarPane().GetPlotRect();
  const COLORREF curve = orbitGraph->GetCurveStyles().front()->colour;
  const pm::Surface orbitShot = ui.Capture(*orbitGraph);
  int curvePixels = 0;
  for (int y = polar.top + 1; y < polar.bottom; ++y) {
    for (int x = polar.left + 1; x < polar.right; ++x) curvePixels += orbitShot.ColorAt(x, y) == curve ? 1 : 0;
  }
  EXPECT_GT(curvePixels, 20);
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveEngineFlow, ::testing::Values(0, 1));

}  // namespace
