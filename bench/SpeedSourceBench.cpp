// Speed of the speed sources as a board at 196608 Hz feeds them, each paired with its reference measured in
// turn in the same iterations: the tacho pulse source's block of 24576 samples against one five-section
// biquad over the same block (counter times_biquad), and one spectral frame of a second of samples (searched
// up to 200 Hz, and over the whole spectrum) against the signal-processing stand-in's real DFT of that length
// alone (counter times_dft). The global operator new
// is replaced to count allocations: once set up, neither source allocates per block or frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "analysis/fft/IppDftR.h"
#include "analysis/fft/IppIirState.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/speed/SpeedSourceAcSignal.h"
#include "analysis/speed/SpeedSourceAcSpectrum.h"
#include "datamodel/sensors/RecordingSetup.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 196608;
constexpr int kBlock = 24576;

// A 24.7 Hz machine signal with a tacho-like harmonic series and noise.
std::vector<double> Signal(int n) {
  std::mt19937 random(7);
  std::normal_distribution<double> normal(0.0, 0.05);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    x[static_cast<std::size_t>(i)] =
        std::sin(2.0 * 3.141592653589793 * 24.7 * t) + 0.2 * std::sin(2.0 * 3.141592653589793 * 49.4 * t) +
        normal(random);
  }
  return x;
}

RecordingSetup BoardSetup() {
  RecordingSetup setup;
  setup.channels.sampleRate = kRate;
  return setup;
}

void ReportPair(benchmark::State& state, const char* name, Clock::duration ours, Clock::duration reference,
                long long allocations) {
  const double oursSeconds = std::chrono::duration<double>(ours).count();
  const double referenceSeconds = std::chrono::duration<double>(reference).count();
  state.counters[name] = oursSeconds / referenceSeconds;
  state.counters["ours_us"] = benchmark::Counter(oursSeconds * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["reference_us"] = benchmark::Counter(referenceSeconds * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("the per-block path allocated");
}

void BM_AcSignalAddSamples_VsBiquad(benchmark::State& state) {
  SetFilterCoefFolder(PM_COEF_DIR_W);
  const m7100::SpeedSourceAcSignalParam params;
  SignalAnalysis::SpeedSourceAcSignal source(params, 4);
  source.Setup(BoardSetup());
  if (!source.HasFilter()) {
    state.SkipWithError("no low-pass coefficients");
    return;
  }
  const std::vector<double> x = Signal(kBlock);
  // A 10th-order low-pass as five sections (the coefficients do not change the work).
  const double section[6] = {0.001, 0.002, 0.001, 1.0, -1.9, 0.904};
  double taps[30];
  for (int s = 0; s < 5; ++s)
    for (int k = 0; k < 6; ++k) taps[6 * s + k] = section[k];
  IppIirState reference;
  reference.InitBiquad(taps, 5);
  std::vector<double> out(kBlock);
  source.AddSamples(x.data(), kBlock);
  source.AddSamples(x.data(), kBlock);
  Clock::duration ours{}, biquad{};
  const long long before = AllocationCount();
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    source.AddSamples(x.data(), kBlock);
    const Clock::time_point t1 = Clock::now();
    reference.Filter(x.data(), out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    const Clock::time_point t2 = Clock::now();
    ours += t1 - t0;
    biquad += t2 - t1;
  }
  ReportPair(state, "times_biquad", ours, biquad, AllocationCount() - before);
  state.counters["speed_hz"] = source.GetSpeed(kBlock - 1);
}
BENCHMARK(BM_AcSignalAddSamples_VsBiquad)->Unit(benchmark::kMicrosecond);

// The argument is the band's top in Hz; 0 searches the whole spectrum (the parameters' default), where every
// line needs its magnitude.
void BM_AcSpectrumFrame_VsDft(benchmark::State& state) {
  m7100::SpeedSourceAcSpectrumParam params;
  params.minSpeed = 5.0;
  if (state.range(0) > 0) params.maxSpeed = static_cast<double>(state.range(0));
  params.minPeakRms = 0.1;
  SignalAnalysis::SpeedSourceAcSpectrum source(params, 4, 5);
  source.Setup(BoardSetup());
  const std::vector<double> x = Signal(kRate);
  IppDftR reference(kRate);
  std::vector<double> lines(kRate + 2);
  source.AddSamples(x.data(), kRate);
  reference.Forward(x.data(), lines.data());
  Clock::duration ours{}, dft{};
  const long long before = AllocationCount();
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    source.AddSamples(x.data(), kRate);
    const Clock::time_point t1 = Clock::now();
    reference.Forward(x.data(), lines.data());
    benchmark::DoNotOptimize(lines.data());
    const Clock::time_point t2 = Clock::now();
    ours += t1 - t0;
    dft += t2 - t1;
  }
  ReportPair(state, "times_dft", ours, dft, AllocationCount() - before);
  state.counters["speed_hz"] = source.GetSpeed(0);
}
BENCHMARK(BM_AcSpectrumFrame_VsDft)->Arg(200)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
