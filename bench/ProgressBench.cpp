// Progress of long jobs and of measurements in the scene of the new look (1280 x 1024, the
// soft-key bar): a file job of 1 000 000 progress reports run under the long-job dialog
// (dialog made, job on its worker, every changed percentage drawn, dialog closed) against
// the same job on a thread with a listener that does nothing; and one tick of the
// measurement progress display with four boards whose status did not change.

#include <benchmark/benchmark.h>

#include <thread>

#include "KeyBarScene.h"

#include "boards/Instrument.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/CMyStatusBar.h"
#include "core/fs/LongProcessListener.h"
#include "platform/ui/MessageQueue.h"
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

// Runs the dialog's messages as its modal loop does, blocking while none is queued, until
// the job's end has been handled. The test harness's idle step is off meanwhile, so that
// the loop does not count as waiting on an empty script while the worker runs.
void RunUntilJobEnded(GuiLongProcessDlg& dialog) {
  pm::MessageQueue& queue = pm::MessageQueue::Current();
  auto idle = std::move(queue.idleHook);
  queue.idleHook = nullptr;
  MSG msg;
  while (GetMessage(&msg, dialog.GetSafeHwnd(), GuiLongProcessDlg::kJobEndedMessage,
                    GuiLongProcessDlg::kPercentMessage)) {
    DispatchMessage(&msg);
    if (msg.message == GuiLongProcessDlg::kJobEndedMessage) break;
  }
  queue.idleHook = std::move(idle);
}

void BM_MillionReportsUnderTheDialog(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    GuiLongProcessDlg dialog;
    CountingJob job;
    dialog.SetProcess(L"Exporting to PX6_DISC...", &job);
    scene.ui.ScriptCall([&] { RunUntilJobEnded(dialog); });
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
