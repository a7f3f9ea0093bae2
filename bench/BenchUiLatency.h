#pragma once
// The message latency of the user-interface thread: another thread posts a stamped message
// every millisecond, this thread takes them out in its message loop (dispatching everything
// else: timers, paints, the page's work) until all have come.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/base/CWinThread.h"
#include "platform/ui/Messages.h"

namespace pm::bench {

// The latency benchmarks' two cases, the page idle (0) and measuring (1), each run once in real time.
inline void IdleAndMeasuring(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->ArgName("measuring")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The latencies in milliseconds, sorted. afterEach, when given, runs after each stamped
// message is taken (work the benchmark keeps going on the loop's thread).
inline std::vector<double> MeasureMessageLatencies(int messages, const std::function<void()>& afterEach = {}) {
  using Clock = std::chrono::steady_clock;
  constexpr UINT kStamp = WM_APP + 0x77;
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  const DWORD ui = GetCurrentThreadId();
  std::vector<double> latencies;
  std::thread poster([ui, messages] {
    for (int i = 0; i < messages; ++i) {
      const auto stamp = Clock::now().time_since_epoch().count();
      PostThreadMessage(ui, kStamp, 0, static_cast<LPARAM>(stamp));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (static_cast<int>(latencies.size()) < messages && GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == kStamp) {
      const Clock::time_point sent{Clock::duration(static_cast<Clock::rep>(msg.lParam))};
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      if (afterEach) afterEach();
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  poster.join();
  std::sort(latencies.begin(), latencies.end());
  return latencies;
}

// The 99th percentile and the largest latency as the benchmark's counters.
inline void SetLatencyCounters(benchmark::State& state, const std::vector<double>& sorted) {
  state.counters["p99_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() * 99 / 100];
  state.counters["max_ms"] = sorted.empty() ? 0.0 : sorted.back();
}

}  // namespace pm::bench
