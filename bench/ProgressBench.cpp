// Progress of long jobs and of measurements in the scene of the new look (1280 x 1024, the
// soft-key bar): a file job of 1 000 000 progress reports run under the long-job dialog
// (dialog made, job on its worker, every changed percentage drawn, dialog closed) against
// the same job on a thread with a listener that does nothing; and one tick of the
// measurement progress display with four boards whose status did not change.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "KeyBarScene.h"

#include "boards/Instrument.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/CMyStatusBar.h"
#include "core/fs/LongProcessListener.h"
#include "platform/ui/Messages.h"
#include "projects/LongProcess.h"

namespace {

constexpr std::uint64_t kReports = 1000000;

class CountingJob : public m7100::LongProcess {
 public:
  CountingJob() : m7100::LongProcess(nullptr) {}
  int Run() override {
    m7100::ILongProcessListener& l = *GetListener();
    l.Init(kReports);
    l.OnProgress();
    for (std::uint64_t i = 0; i < kReports; ++i) l.Advance(1);
    return 0;
  }
};

class SilentListener : public m7100::ILongProcessListener {
 public:
  void OnProgress() override {}
};

struct Scene : pm::bench::KeyBarScene {
  Scene() : KeyBarScene(Theme::kPageBackgroundBrush, true) {}
};

// Handles the dialog's percentages, as the modal loop would, until its end message is
// queued; so the loop never idles with an empty script while the worker runs.
void WaitForEnd(GuiLongProcessDlg& dialog) {
  const HWND hwnd = dialog.GetSafeHwnd();
  MSG msg;
  while (!PeekMessage(&msg, hwnd, GuiLongProcessDlg::kJobEndedMessage, GuiLongProcessDlg::kJobEndedMessage,
                      PM_NOREMOVE)) {
    if (PeekMessage(&msg, hwnd, GuiLongProcessDlg::kPercentMessage, GuiLongProcessDlg::kPercentMessage, PM_REMOVE)) {
      DispatchMessage(&msg);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
}

void BM_MillionReportsUnderTheDialog(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    GuiLongProcessDlg dialog;
    CountingJob job;
    dialog.SetProcess(L"Exporting to PX6_DISC...", &job);
    scene.ui.ScriptCall([&] { WaitForEnd(dialog); });
    benchmark::DoNotOptimize(dialog.DoModal());
  }
}
BENCHMARK(BM_MillionReportsUnderTheDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MillionReportsSilentListener(benchmark::State& state) {
  for (auto _ : state) {
    SilentListener listener;
    CountingJob job;
    job.SetListener(&listener);
    std::thread worker([&] { benchmark::DoNotOptimize(job.Run()); });
    worker.join();
  }
}
BENCHMARK(BM_MillionReportsSilentListener)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeasProgressTickFourUnchangedBoards(benchmark::State& state) {
  Scene scene;
  Instrument& instrument = GetInstrument();
  instrument.InitCnt(4, 4);
  for (int i = 0; i < 4; ++i) instrument.GetBoardStatus(i)->Init(i);
  CMyStatusBar bar;
  bar.CreateBar(&scene.main, &GetTheme().Font(3), &GetTheme().Font(3), 2, 0, 0, 600);
  MeasProgressUi* progress = MeasProgressUi::Create(&bar, false, true);
  progress->OnTimer();  // the first tick takes the initial changes
  scene.ui.RunUntilIdle();
  for (auto _ : state) progress->OnTimer();
  state.counters["painted"] = static_cast<double>(scene.ui.RunUntilIdle());
  MeasProgressUi::Destroy();
  bar.DestroyWindow();
}
BENCHMARK(BM_MeasProgressTickFourUnchangedBoards)->Unit(benchmark::kMicrosecond);

}  // namespace
