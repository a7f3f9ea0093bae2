// The instrument dialogs in the scene of the new look (1280 x 1024, the soft-key bar): a whole
// message box run (made, laid out, first painted, ended by a posted Enter, the page's keys given
// back), closing a busy notice with 1 000 keys and clicks queued against draining them with
// PeekMessage alone, and one self-contained anti-aliased line against the same line on a kept
// graphics object. The page repaint they are compared with is BM_SceneFullRepaint.

#include <benchmark/benchmark.h>

#include "KeyBarScene.h"

#include "controls/Theme.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/GdiplusDrawing.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

struct DialogScene : pm::bench::KeyBarScene {
  DialogScene() : KeyBarScene(Theme::kPageBackgroundBrush, true) {}
};

void BM_MessageBoxRun(benchmark::State& state) {
  DialogScene scene;
  for (auto _ : state) {
    CMsgDlg box(L"Stop the measurement?", CMsgDlg::kYes | CMsgDlg::kNo, 0, L"The values measured so far are kept.");
    scene.ui.ScriptKey(VK_RETURN);
    benchmark::DoNotOptimize(MyDialog::DoModal(box));
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_MessageBoxRun)->Unit(benchmark::kMillisecond);

void QueueInput(CWnd& target, int count) {
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0) {
      target.PostMessage(WM_KEYDOWN, VK_F2, 1);
    } else {
      target.PostMessage(WM_LBUTTONDOWN, 0, MAKELONG(10, 10));
    }
  }
}

void BM_BusyCloseWithQueuedInput(benchmark::State& state) {
  DialogScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    BusyNotifier busy(L"", false, false);
    QueueInput(scene.main, 1000);
    state.ResumeTiming();
    busy.CloseAndFlush();
  }
}
BENCHMARK(BM_BusyCloseWithQueuedInput)->Unit(benchmark::kMicrosecond);

void BM_PeekDrainQueuedInput(benchmark::State& state) {
  DialogScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    QueueInput(scene.main, 1000);
    state.ResumeTiming();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) benchmark::DoNotOptimize(msg.message);
  }
}
BENCHMARK(BM_PeekDrainQueuedInput)->Unit(benchmark::kMicrosecond);

struct LineCanvas {
  LineCanvas() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, 400, 400);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 400, 400, RGB(255, 255, 255));
  }
  CDC dc;
  CBitmap bitmap;
};

void BM_DrawLineGdiplus(benchmark::State& state) {
  LineCanvas canvas;
  for (auto _ : state) DrawLineGdiplus(&canvas.dc, RGB(200, 0, 0), 255, 1.5f, POINT{10, 20}, POINT{380, 250});
}
BENCHMARK(BM_DrawLineGdiplus)->Unit(benchmark::kMicrosecond);

void BM_LineOnKeptGraphics(benchmark::State& state) {
  LineCanvas canvas;
  Gdiplus::Graphics graphics(canvas.dc.GetSafeHdc());
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  Gdiplus::Pen pen(Gdiplus::Color(255, 200, 0, 0), 1.5f);
  for (auto _ : state) graphics.DrawLine(&pen, 10, 20, 380, 250);
}
BENCHMARK(BM_LineOnKeptGraphics)->Unit(benchmark::kMicrosecond);

}  // namespace
