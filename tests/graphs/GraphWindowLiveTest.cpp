// The graph window on a running measurement: the engine on the demonstration board, paced at
// ten times real time, fills a spectrum and a time waveform; the test polls like a page (every
// 125 ms, under the engine's lock-all) and sees the buffers' display-changed flags consumed by
// the graphs and the waveform's header count its seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include <thread>

#include "GraphScene.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "common/WorkLayout.h"
#include "controls/ThemeFonts.h"
#include "controls/widgets/CMyStatusBar.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "engine/ReplayPacing.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphFactory.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCodec.h"

namespace pm::test {
namespace {

// Paces the demonstration board at ten times real time: each block is held for a tenth of
// its duration, so that the settling blocks pass quickly and a long block still takes several
// polls.
class FastPacer : public ReplayPacing {
 public:
  void Start(BoardConfig&, const BoardBlockRecord*, int blockLength, int sampleRate, bool) override {
    period_ = sampleRate > 0 ? std::chrono::microseconds(static_cast<std::int64_t>(blockLength) * 100000 / sampleRate)
                             : std::chrono::microseconds(0);
  }
  void Step() override { std::this_thread::sleep_for(period_); }

 private:
  std::chrono::microseconds period_{0};
};

class GraphWindowLive : public GraphScene {
 protected:
  void SetUp() override {
    GraphScene::SetUp();
    RegisterSpectrumGraphMakers();
    SetFilterCoefFolder(Widen(PM_COEF_DIR));
    GetEngineState().Reset();
    SetReplayPacingFactory([] { return std::make_unique<FastPacer>(); });
    globals_.minimalCountDownGraph = 1;
    limits_.acChannelCount = 4;
    limits_.dcChannelCount = 4;
    limits_.boardCount = 1;
  }
  void TearDown() override {
    SetReplayPacingFactory(nullptr);
    GraphFactory::ClearMakers();
    GraphScene::TearDown();
  }
  static std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  std::unique_ptr<m7100::DataBuffer> Buffer(std::uint32_t id, MeasType type, float high, int lines, int samples,
                                            std::uint32_t averages) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    const std::uint8_t channel = 0;
    def.SetChannel(&channel);
    const float low = 2.0f;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    if (lines > 0) def.SetLines(&lines);
    if (samples > 0) def.SetSampleCount(&samples);
    def.SetAverageCount(&averages);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  InstrumentGlobals globals_;
  MeasDefLimits limits_;
};

TEST_F(GraphWindowLive, TheDemonstrationBoardDrivesRecomputesAndTheProgressText) {
  // The engine's waits count real milliseconds, not the harness's.
  pm::ClockScope realTime(pm::SystemClock());
  const AppPaths& paths = WorkLayout();
  const std::filesystem::path demo(paths.GetDemoPath());
  std::filesystem::create_directories(demo);
  std::filesystem::copy_file(std::filesystem::path(PM_TEST_DATA_DIR).parent_path() / "engine" / "fifty.txt",
                             demo / "fifty.txt", std::filesystem::copy_options::overwrite_existing);
  Instrument instrument;
  instrument.InitCnt(1, 1);
  instrument.boards[0].SetDemoSource(CString(L"fifty.txt"));

  // A spectrum of 0.5 s blocks and a waveform of 6.4 s blocks, shown by time.
  std::unique_ptr<m7100::DataBuffer> spectrum = Buffer(1, kMeasSpectrum, 200.0f, 100, 0, 1000);
  std::unique_ptr<m7100::DataBuffer> waveform = Buffer(2, kMeasTime, 1000.0f, 0, 16384, 1);
  CMyStatusBar bar;
  ASSERT_TRUE(bar.CreateBar(&host, &GetTheme().Font(Theme::kLargeStatusFont), &GetTheme().Font(Theme::kStatusFont),
                            2, 0, 400, 640));
  CGraphWnd wnd(&host, &bar, nullptr, CRect(0, 0, 640, 400));
  wnd.MoveWindow(0, 0, 640, 400);
  ASSERT_NE(wnd.AddGraphForBuffer(true, spectrum.get(), false, 0), nullptr);
  CGraph* timeGraph = wnd.AddGraphForBuffer(false, waveform.get(), false, 0);
  ASSERT_NE(timeGraph, nullptr);
  wnd.RebuildShownList();
  ASSERT_EQ(wnd.GetShownList().size(), 2u);

  const ProcessorSetupContext context{&instrument, &globals_, &limits_};
  MeasEngine engine(context);
  ASSERT_TRUE(engine.Open(std::make_shared<InitConditions>()));
  struct Both : m7100::IDataBufferById {
    std::vector<m7100::DataBuffer*> list;
    m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
      for (m7100::DataBuffer* b : list) {
        if (b->GetItem().id == id) return b;
      }
      return nullptr;
    }
  } all;
  all.list = {spectrum.get(), waveform.get()};
  for (m7100::DataBuffer* buffer : all.list) {
    std::uint32_t code = 99;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    ASSERT_TRUE(engine.AddBuffer(buffer, &all, code, errors, warnings))
        << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
  }
  std::vector<CString> errors;
  ASSERT_TRUE(engine.EndInitialisation(errors, 0))
      << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
  // As the page does at a measurement start.
  wnd.ApplyTrendSpan();
  wnd.RebuildAll(false);
  wnd.SetAllModes(true);
  ASSERT_TRUE(engine.Start());

  // Per buffer: the polls that found the flag set and left it clear.
  int consumed[2] = {0, 0};
  // The waveform header's count texts, in the order they appeared.
  std::vector<std::wstring> progressTexts;
  // Until the waveform block is complete; real time bounds it only as a guard (a sanitizer
  // build on a busy machine needs far longer than the two seconds an optimised one takes).
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  auto complete = [&] {
    return consumed[0] >= 3 && consumed[1] >= 1 && !progressTexts.empty() && progressTexts.back() == L" T:4s/4s";
  };
  while (std::chrono::steady_clock::now() < guard && engine.IsThreadAlive() && !complete()) {
    engine.LockAll();
    const bool before[2] = {spectrum->IsDisplayChanged(), waveform->IsDisplayChanged()};
    wnd.UpdateShownGraphs();
    const bool after[2] = {spectrum->IsDisplayChanged(), waveform->IsDisplayChanged()};
    const std::wstring text = timeGraph->GetBlockTimeText().GetText().GetString();
    if (progressTexts.empty() || progressTexts.back() != text) progressTexts.push_back(text);
    engine.UnlockAll();
    for (int i = 0; i < 2; ++i) consumed[i] += before[i] && !after[i] ? 1 : 0;
    ui.RunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(125));
  }
  engine.Stop(0, false);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  engine.Close();

  // Spectrum blocks every 50 ms and one waveform block in the two seconds.
  EXPECT_GE(consumed[0], 3);
  EXPECT_GE(consumed[1], 1);
  // The header counted the seconds of the running waveform block up to its length.
  ASSERT_GE(progressTexts.size(), 2u);
  for (std::size_t i = 1; i < progressTexts.size(); ++i) EXPECT_LT(progressTexts[i - 1], progressTexts[i]);
  EXPECT_EQ(progressTexts.back(), L" T:4s/4s");
  // The first data ended the modes offered before them.
  EXPECT_FALSE(wnd.IsAllModes());
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "graphwindow";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(ui.SaveWindowPng(host, (dir / "live_demonstration.png").wstring()));
  bar.DestroyWindow();
}

}  // namespace
}  // namespace pm::test
