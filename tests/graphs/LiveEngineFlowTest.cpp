// The live graphs measured: the demonstration board (its profile starts at 25 Hz) through
// the real engine into a graph window polled every 125 ms as a page polls it, with a
// 1/3-octave spectrum weighted A and an orbit of AC inputs 0 and 1.

#include <chrono>
#include <cmath>
#include <thread>

#include "LiveScene.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "common/WorkLayout.h"
#include "controls/widgets/CMyStatusBar.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "analysis/filters/FilterCoefs.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/live/CGraphOrbit.h"
#include "graphs/live/SignalWindowPolar.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphFactory.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::LiveScene;

class BufferList : public m7100::IDataBufferById {
 public:
  explicit BufferList(std::vector<m7100::DataBuffer*> buffers) : buffers_(std::move(buffers)) {}
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
    for (m7100::DataBuffer* b : buffers_) {
      if (b->GetItem().id == id) return b;
    }
    return nullptr;
  }

 private:
  std::vector<m7100::DataBuffer*> buffers_;
};

class LiveEngineFlow : public LiveScene {
 protected:
  void SetUp() override {
    LiveScene::SetUp();
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder((std::filesystem::path(PM_DATA_DIR) / "KT9coef").wstring());
    GetEngineState().Reset();
    const AppPaths& paths = pm::test::WorkLayout();
    const std::filesystem::path demo(paths.GetDemoPath());
    std::filesystem::create_directories(demo);
    std::filesystem::copy_file(std::filesystem::path(PM_DATA_DIR) / "work" / "demo" / "KT9demo.txt",
                               demo / "KT9demo.txt", std::filesystem::copy_options::overwrite_existing);
    instrument.InitCnt(1, 1);
    instrument.boards[0].SetDemoSource(CString(L"KT9demo.txt"));
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    context = {&instrument, &GetInstrumentGlobals(), &limits};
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

  void Sensor(int channel, const m7100::Unit& unit, float position) {
    AcSensor sensor = *instrument.GetAcSensor(channel);
    sensor.unit = unit;
    sensor.sensitivity = 100.0f;
    sensor.position = position;
    instrument.SetAcSensor(channel, &sensor);
  }

  std::unique_ptr<m7100::DataBuffer> Octave() {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 1;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasOctave));
    def.settings.octave.channel = 0;
    def.settings.octave.unit = m7100::kUnitMmPerS;
    def.settings.octave.bandFraction = 1;
    def.settings.octave.weighting = 1;
    def.settings.octave.bandRange = 0;
    def.settings.octave.averages = 50;
    // Levels in decibels: the A-weighted bands of a 25 Hz tone lie far below its linear total.
    item.node.measurement.evalSettings.SetAxisKindY(2);
    item.node.measurement.evalSettings.SetDbRange(80);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }
  std::unique_ptr<m7100::DataBuffer> Orbit() {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 2;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasOrbit));
    def.settings.orbit.channel = 0;
    def.settings.orbit.secondChannel = 1;
    def.settings.orbit.sampleCount = 2048;
    Sensor(0, m7100::kUnitMmPerS, 45.0f);
    Sensor(1, m7100::kUnitMmPerS, 135.0f);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  // Open, add, start, then every 125 ms lock-all, update the shown graphs, unlock-all, for
  // two seconds; stop and close.
  void Measure(const std::vector<m7100::DataBuffer*>& buffers) {
    MeasEngine engine(context);
    ASSERT_TRUE(engine.Open(std::make_shared<InitConditions>()));
    BufferList all(buffers);
    for (m7100::DataBuffer* buffer : buffers) {
      std::uint32_t code = 99;
      std::vector<CString> errors, warnings;
      ASSERT_TRUE(engine.AddBuffer(buffer, &all, code, errors, warnings))
          << code << " " << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
    }
    std::vector<CString> errors;
    ASSERT_TRUE(engine.EndInitialisation(errors, 0));
    ASSERT_TRUE(engine.Start());
    for (int poll = 0; poll < 16 && engine.IsThreadAlive(); ++poll) {
      std::this_thread::sleep_for(std::chrono::milliseconds(125));
      ui.AdvanceClock(125);
      engine.LockAll();
      wnd->UpdateShownGraphs();
      engine.UnlockAll();
      ui.RunUntilIdle();
    }
    engine.Stop(0, false);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ui.AdvanceClock(20);
    }
    ASSERT_FALSE(engine.IsThreadAlive());
    // The page's last poll shows what the measurement left.
    engine.LockAll();
    wnd->UpdateShownGraphs();
    engine.UnlockAll();
    ui.RunUntilIdle();
    engine.Close();
  }

  Instrument instrument;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  CMyStatusBar bar;
  std::unique_ptr<CGraphWnd> wnd;

 private:
  std::vector<int> savedMetrics_;
};

TEST_P(LiveEngineFlow, DemonstrationBoardFillsTheOctaveAndOrbitGraphsOfAGraphWindow) {
  auto octave = Octave();
  auto orbit = Orbit();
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

  // The largest band lies at the profile's 25 Hz or next to it, and its bar reaches highest.
  auto& bands = static_cast<m7100::DataBufferOctave&>(*octave);
  const int count = octaveGraph->GetBandCount();
  ASSERT_GT(count, 20);
  int largest = 0;
  for (int i = 1; i < count; ++i) {
    if (bands.GetBands()[i] > bands.GetBands()[largest]) largest = i;
  }
  const double centre = (*octaveGraph->GetBandFrequencies())[static_cast<std::size_t>(largest)];
  EXPECT_GE(centre, 25.0);
  EXPECT_LE(centre, 50.0);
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
