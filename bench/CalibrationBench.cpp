// The calibration evaluator on 32768-sample blocks at 65536 Hz with all five filter stages,
// against the same five stages and the RMS run directly on the same block (the floor of
// what the evaluation can cost); and one received 24-key configuration applied.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/fft/IppFirState.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/IirFilter.h"
#include "analysis/filters/RateBiquad.h"
#include "analysis/pulses/PeakEnvelope.h"
#include "calibration/CalibStatistics.h"
#include "calibration/KpEvaluator.h"
#include "calibration/KpFirTaps.h"
#include "calibration/KpThread.h"

namespace {

// One block is half a second of signal, 32768 / 65536.
constexpr int kRate = 65536;
constexpr int kBlock = 32768;

// 159 Hz makes 79.5 periods in a block, so feeding the same block again flips the phase at each
// seam. Both benchmarks feed it this way and see the same signal.
std::vector<double> Sine() {
  std::vector<double> block(kBlock);
  for (int i = 0; i < kBlock; ++i) block[i] = 1000.0 * std::sin(2 * std::numbers::pi * 159.0 * i / kRate);
  return block;
}

// The corners 10 and 10000 Hz are repeated as literals in BM_FiveStagesAndRmsDirect. Change both
// places together, or the two figures no longer cover the same work.
KpFilters AllStages() {
  KpFilters f;
  f.useDcCanceler = true;
  f.useFir = true;
  f.hp = 10.0;
  f.lp = 10000.0;
  f.useEnvelope = true;
  return f;
}

void BM_KpEvaluatorAllStages(benchmark::State& state) {
  SetFilterCoefFolder(PM_COEF_DIR_W);
  KpProc proc;
  proc.settlingLen = 0;
  proc.measLen = kBlock;
  proc.measCnt = 1;  // every block renews the one result
  KpEvaluator evaluator;
  // Reset stays outside the timed loop, so its set-up cost is not in the figure.
  evaluator.Reset(proc, AllStages(), kRate, 0.01, 0, 1.0, 1.0);
  const std::vector<double> block = Sine();
  for (auto _ : state) {
    evaluator.ProcessBlock(block.data(), kBlock);
    benchmark::DoNotOptimize(evaluator.GetResults().amplitudes.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  // Seconds of signal handled per second of CPU time: 1000 iterations are 500 s of signal, and if
  // they take 0.25 s the counter shows 2000. The cast comes first so that the division is not done
  // in integers.
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KpEvaluatorAllStages)->Unit(benchmark::kMicrosecond);

void BM_FiveStagesAndRmsDirect(benchmark::State& state) {
  SetFilterCoefFolder(PM_COEF_DIR_W);
  RateBiquad dc;
  dc.InitForRate(kRate);
  IppFirState fir;
  fir.InitFirState(KpFirTaps.data(), kKpFirTapCount);
  IirFilter highPass;
  highPass.InitHighPass(kRate, 10.0f, 0, 1.0, 1.0);
  IirFilter lowPass;
  lowPass.InitLowPass(kRate, 10000.0f);
  PeakEnvelope envelope;
  envelope.Init(kRate);
  const std::vector<double> block = Sine();
  std::vector<double> work(kBlock);
  for (auto _ : state) {
    // The stages overwrite their input, so each iteration starts from a fresh copy; without it the
    // filtered output would be filtered again. The copy is part of the measured time, but work
    // already has the size and nothing is allocated.
    work.assign(block.begin(), block.end());
    dc.FilterRange(work.data(), work.data() + kBlock);
    fir.FirFilterInPlace(work.data(), kBlock);
    highPass.FilterInPlace(work.data(), kBlock);
    lowPass.FilterInPlace(work.data(), kBlock);
    envelope.ProcessInPlace(work.data(), kBlock);
    benchmark::DoNotOptimize(Rms(work));
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_FiveStagesAndRmsDirect)->Unit(benchmark::kMicrosecond);

void BM_HandleSet24Keys(benchmark::State& state) {
  const std::string payload =
      "meas.sensor.file=sens.txt,meas.sensor.sensitivity=10.2,meas.sensor.unit=mV,meas.board.fsc=65536,"
      "meas.board.channel=1,meas.board.icp=1,meas.board.turnOffHipass=0,meas.filters.useDcCanceler=1,"
      "meas.filters.useFir=1,meas.filters.hp=10,meas.filters.lp=10000,meas.filters.useEnvelope=0,"
      "meas.proc.settlingLen=65536,meas.proc.measLen=32768,meas.proc.measCnt=5,meas.proc.useSettlingHann=1,"
      "meas.proc.viewPeriods=4,kt9.view=0,kt9.exportCsv=1,kt9.csvPath=report.csv,output.value=9.81,"
      "output.unit=mV,output.tolerance=10,output.maxDvt=0.1";
  // One configuration serves all iterations, so from the second one on the same values are set
  // over themselves.
  KpConfig config;
  for (auto _ : state) {
    KpThread::HandleSet(payload, config);
    benchmark::DoNotOptimize(config.stamp);
  }
}
BENCHMARK(BM_HandleSet24Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
