// The record preview: taking the new points and redrawing a 1000-point strip against drawing
// the same envelope as one polyline in the same program, and computing the overview of a
// long recording from its preview file against the data-file worker over the same range.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchTempFolder.h"
#include "boards/RecordPlayer.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "projects/ProjectRecorder.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"
#include "shell/LayerWndRecPreview.h"

namespace {

// Ten minutes at 65536 Hz in 8192-sample blocks on one AC channel.
constexpr int kLongBlocks = 4800;

RecordingSetup OneChannel() {
  RecordingSetup setup;
  setup.channels.acOn[0] = 1;
  return setup;
}

// A recording of the blocks whose preview file holds a frame per block, or one less.
bool WriteRecording(const std::wstring& folder, const std::wstring& name, int blocks, bool previewShort) {
  if (CreateRecorderProject(folder, name) != m7100::NoError) return false;
  m7100::ProjectRecorder project;
  if (project.Open(folder, name) != m7100::NoError) return false;
  const RecordingSetup setup = OneChannel();
  if (project.StartRecording(setup) != m7100::NoError) return false;
  std::vector<unsigned char> block(static_cast<std::size_t>(setup.BlockBytes()), 0);
  const std::size_t head = block.size() - 16;
  block[head] = 'K';
  block[head + 1] = 'T';
  block[head + 2] = '9';
  for (int b = 0; b < blocks; ++b) {
    // A slow sine as the block's minimum and maximum.
    const float level = static_cast<float>(std::sin(b * 0.01));
    const float frame[2] = {level - 1.0f, level + 1.0f};
    if (!project.WriteData(block.data(), static_cast<std::uint32_t>(block.size()))) return false;
    if (previewShort && b == blocks - 1) continue;
    if (!project.WritePreview(frame, sizeof frame)) return false;
  }
  project.Finish(RecorderTail());
  return true;
}

struct Recordings {
  Recordings() {
    folder = MakeBenchFolder();
    wfolder = pm::Utf8ToWide(folder);
    ok = !folder.empty() && WriteRecording(wfolder, L"complete", kLongBlocks, false) &&
         WriteRecording(wfolder, L"short", kLongBlocks, true);
  }
  ~Recordings() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  static Recordings& Get() {
    static Recordings recordings;
    return recordings;
  }
  std::string folder;
  std::wstring wfolder;
  bool ok = false;
};

void WaitForPreview(RecordPreview& preview) {
  while (preview.IsComputing()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// The overview of the whole recording, read from the preview file or decoded from the data.
void BM_PreviewOfLongRecording(benchmark::State& state) {
  Recordings& rec = Recordings::Get();
  if (!rec.ok) {
    state.SkipWithError("no recordings");
    return;
  }
  RecordPlayer player;
  if (!player.OpenRecord(rec.wfolder, state.range(0) != 0 ? L"complete" : L"short", true)) {
    state.SkipWithError("cannot open");
    return;
  }
  RecordPreview& preview = player.GetPreview();
  WaitForPreview(preview);
  for (auto _ : state) {
    preview.ComputeAll();
    WaitForPreview(preview);
  }
  state.counters["points"] = preview.TakeNewData();
}
BENCHMARK(BM_PreviewOfLongRecording)->Arg(1)->Arg(0)->ArgName("previewFile")->Unit(benchmark::kMillisecond)->UseRealTime();

// A strip of 1000 computed points on a 1225-pixel page.
struct StripScene {
  StripScene() {
    g_TextCatalogue.RegisterAll();
    GetInstrumentGlobals().interfaceStyle = 2;
    GetInstrumentGlobals().recPreview = 4;
    MainLayout& layout = GetMainLayout();
    layout = MainLayout();
    layout.Init(2, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = 1225;
    screen.screenHeight = screen.virtualHeight = 864;
    layout.Arrange(screen);
    InitGuiTheme();
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1225, 864), nullptr, 0);
    Recordings& rec = Recordings::Get();
    ok = rec.ok && player.OpenRecord(rec.wfolder, L"complete", true);
    if (!ok) return;
    WaitForPreview(player.GetPreview());
    ok = strip.Create(&player, &main, CRect(100, 100, 1100, 100 + GetRecPreviewHeight()), 1);
    ui.RunUntilIdle();
  }
  ~StripScene() {
    strip.DestroyWindow();
    main.DestroyWindow();
    ReleaseTheme();
  }
  pm::UiHarness ui{1225, 864};
  CWnd main;
  RecordPlayer player;
  LayerWndRecPreview strip;
  bool ok = false;
};

// Taking the new points and drawing both layers of the strip.
void BM_PreviewStripRedraw(benchmark::State& state) {
  StripScene scene;
  if (!scene.ok) {
    state.SkipWithError("no strip");
    return;
  }
  for (auto _ : state) scene.strip.Refresh();
}
BENCHMARK(BM_PreviewStripRedraw)->Unit(benchmark::kMicrosecond);

// The reference: the same 1000-point envelope as one polyline into a bitmap of the strip's size.
void BM_EnvelopeAsOnePolyline(benchmark::State& state) {
  StripScene scene;
  if (!scene.ok) {
    state.SkipWithError("no strip");
    return;
  }
  const RECT& plot = scene.strip.GetPane().GetPlotRect();
  const RecordPreviewItem* item = scene.player.GetCurrentPreviewItem();
  const int width = plot.right - plot.left;
  const int height = plot.bottom - plot.top;
  std::vector<POINT> points;
  for (int i = 0; i < RecordPreviewItem::kPoints; ++i) {
    const int x = plot.left + i * width / RecordPreviewItem::kPoints;
    const auto y = [&](double v) { return plot.bottom - static_cast<int>((v + 2.0) / 4.0 * height); };
    points.push_back({x, y(item->shownMin[static_cast<std::size_t>(i)])});
    points.push_back({x, y(item->shownMax[static_cast<std::size_t>(i)])});
  }
  CDC* windowDc = scene.strip.GetDC();
  CDC dc;
  dc.CreateCompatibleDC(windowDc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(windowDc, plot.right + 5, plot.bottom + 5);
  scene.strip.ReleaseDC(windowDc);
  CBitmap* old = dc.SelectObject(&bitmap);
  CPen* oldPen = dc.SelectObject(&GetTheme().colourSets[0].pen);
  for (auto _ : state) dc.Polyline(points.data(), static_cast<int>(points.size()));
  dc.SelectObject(oldPen);
  dc.SelectObject(old);
}
BENCHMARK(BM_EnvelopeAsOnePolyline)->Unit(benchmark::kMicrosecond);

}  // namespace
