// Speed of the frequency-response, cepstrum and order computations, each paired with FFTW
// called directly on the same lengths (FFTW's best plan on its own aligned arrays): the
// counter times_fftw is the computation's time over the reference's, measured in turn in
// the same iterations. Beside them the per-sample order tracking, the peak list and the
// harmonic RMS. The global operator new is replaced to count allocations: the per-block
// paths must allocate nothing, and one that does is reported as an error.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "analysis/orders/OrderTracker.h"
#include "analysis/peaks/SpectrumPeakList.h"
#include "analysis/signal/Signal.h"
#include "analysis/spectra/CepstrumCalc.h"
#include "analysis/spectra/FrfCalc.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/records/TrendView.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<double> Noise(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal;
  std::vector<double> x(n);
  for (double& v : x) v = normal(random);
  return x;
}

void ReportAllocations(benchmark::State& state, long long before, bool mustBeNone) {
  const long long allocations = AllocationCount() - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  if (mustBeNone && allocations != 0) state.SkipWithError("the per-block path allocated");
}

void ReportPair(benchmark::State& state, Clock::duration ours, Clock::duration reference) {
  const double oursSeconds = std::chrono::duration<double>(ours).count();
  const double referenceSeconds = std::chrono::duration<double>(reference).count();
  state.counters["times_fftw"] = oursSeconds / referenceSeconds;
  state.counters["ours_us"] = benchmark::Counter(oursSeconds * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["fftw_us"] = benchmark::Counter(referenceSeconds * 1e6, benchmark::Counter::kAvgIterations);
}

// FFTW's best real forward transform of n points, divided by n as the program's are.
class FftwReal {
 public:
  explicit FftwReal(int n) : n_(n), x_(fftw_alloc_real(n)), out_(fftw_alloc_complex(n / 2 + 1)) {
    plan_ = fftw_plan_dft_r2c_1d(n, x_, out_, FFTW_MEASURE);
    const std::vector<double> signal = Noise(static_cast<std::size_t>(n), 1);
    std::copy(signal.begin(), signal.end(), x_);
  }
  ~FftwReal() {
    fftw_destroy_plan(plan_);
    fftw_free(x_);
    fftw_free(out_);
  }
  FftwReal(const FftwReal&) = delete;
  FftwReal& operator=(const FftwReal&) = delete;

  void Run() {
    fftw_execute(plan_);
    double* values = reinterpret_cast<double*>(out_);
    const double scale = 1.0 / n_;
    for (int i = 0; i < 2 * (n_ / 2 + 1); ++i) values[i] *= scale;
    benchmark::DoNotOptimize(values);
  }

 private:
  int n_;
  double* x_;
  fftw_complex* out_;
  fftw_plan plan_ = nullptr;
};

// FFTW's best complex transform of n points (interleaved), forward or backward.
class FftwComplex {
 public:
  FftwComplex(int n, int sign) : in_(fftw_alloc_complex(n)), out_(fftw_alloc_complex(n)) {
    plan_ = fftw_plan_dft_1d(n, in_, out_, sign, FFTW_MEASURE);
    const std::vector<double> signal = Noise(static_cast<std::size_t>(n), 2);
    for (int i = 0; i < n; ++i) {
      in_[i][0] = signal[i];
      in_[i][1] = 0.0;
    }
  }
  ~FftwComplex() {
    fftw_destroy_plan(plan_);
    fftw_free(in_);
    fftw_free(out_);
  }
  FftwComplex(const FftwComplex&) = delete;
  FftwComplex& operator=(const FftwComplex&) = delete;

  void Run() {
    fftw_execute(plan_);
    benchmark::DoNotOptimize(out_);
  }

 private:
  fftw_complex* in_;
  fftw_complex* out_;
  fftw_plan plan_ = nullptr;
};

constexpr std::uint32_t kFrfLength = 65536;
constexpr std::uint32_t kFrfLines = 25600;

// One block pair added and H1 computed, against two real FFTs of the block length.
void BM_FrfAddBlockH1_VsTwoFftwReal(benchmark::State& state) {
  const m7100::WindowSetting hanning;
  FrfCalc frf;
  frf.Init(8, kFrfLength, kFrfLines, &hanning, &hanning, 1.0 / 65536, 0);
  const std::vector<double> a = Noise(kFrfLength, 3);
  const std::vector<double> b = Noise(kFrfLength, 4);
  std::vector<double> re(kFrfLines), im(kFrfLines), coherence(kFrfLines), amplitude(kFrfLines), phase(kFrfLines);
  FftwReal reference(static_cast<int>(kFrfLength));
  frf.AddBlock(a.data(), b.data());
  Clock::duration ours{}, fftw{};
  const long long before = AllocationCount();
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    frf.UpdateWindows();
    frf.AddBlock(a.data(), b.data());
    frf.ComputeH1(re.data(), im.data(), coherence.data(), amplitude.data(), phase.data());
    benchmark::DoNotOptimize(phase.data());
    const Clock::time_point t1 = Clock::now();
    reference.Run();
    reference.Run();
    const Clock::time_point t2 = Clock::now();
    ours += t1 - t0;
    fftw += t2 - t1;
  }
  ReportAllocations(state, before, true);
  ReportPair(state, ours, fftw);
}
BENCHMARK(BM_FrfAddBlockH1_VsTwoFftwReal)->Unit(benchmark::kMicrosecond);

// One cepstrum block (averaged over 8) at N = 65536, against two complex FFTs.
void BM_CepstrumCompute_VsTwoFftwComplex(benchmark::State& state) {
  constexpr int kLines = 25600;  // N 65536
  const m7100::WindowSetting hanning;
  CepstrumCalc cepstrum;
  cepstrum.Init(kLines, &hanning, 1.0 / 65536, 0, 1.0, 8);
  const int n = cepstrum.GetBlockLength();
  const std::vector<double> x = Noise(static_cast<std::size_t>(n), 5);
  std::vector<double> out(static_cast<std::size_t>(n));
  FftwComplex forward(n, FFTW_FORWARD);
  FftwComplex backward(n, FFTW_BACKWARD);
  cepstrum.Compute(x.data());
  Clock::duration ours{}, fftw{};
  const long long before = AllocationCount();
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    cepstrum.Compute(x.data());
    cepstrum.GetMagnitude(out.data(), n);
    benchmark::DoNotOptimize(out.data());
    const Clock::time_point t1 = Clock::now();
    forward.Run();
    backward.Run();
    const Clock::time_point t2 = Clock::now();
    ours += t1 - t0;
    fftw += t2 - t1;
  }
  ReportAllocations(state, before, true);
  ReportPair(state, ours, fftw);
  state.counters["N"] = n;
}
BENCHMARK(BM_CepstrumCompute_VsTwoFftwComplex)->Unit(benchmark::kMicrosecond);

// A set of 16 revolutions resampled to D = 2^20 (with a speed that changes from one
// revolution to the next) and its order spectrum, against one real FFT of 2^20. The
// revolutions arrive as whole blocks, so the time is the set's collection and
// evaluation.
void BM_OrderSetD1M_VsFftwReal(benchmark::State& state) {
  constexpr std::uint32_t kRevolutions = 16;
  constexpr double kRate = 65536.0;
  OrderTracker tracker;
  // About 4 Hz: L = trunc(16 * 60000 / 4) = 240000 lines, so D = 64 * 2^14 = 2^20.
  tracker.Init(kRate, 60000.0, kRevolutions, 1.0, 0.0, 0.5, true, nullptr);
  std::vector<std::vector<double>> revolutions;
  for (std::uint32_t j = 0; j < kRevolutions + 3; ++j) revolutions.push_back(Noise(16384 - 16 * j, 6 + j));
  FftwReal reference(1 << 20);
  const auto runSet = [&] {
    int status = OrderTracker::kCollecting;
    for (const std::vector<double>& revolution : revolutions) {
      status = tracker.AddBlock(revolution.data(), static_cast<std::uint32_t>(revolution.size()), true, true);
    }
    return status;
  };
  if (runSet() != OrderTracker::kEvaluated || tracker.GetResampledLength() != (1u << 20)) {
    state.SkipWithError("the set was not evaluated at D = 2^20");
    return;
  }
  Clock::duration ours{}, fftw{};
  const long long before = AllocationCount();
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(runSet());
    const Clock::time_point t1 = Clock::now();
    reference.Run();
    const Clock::time_point t2 = Clock::now();
    ours += t1 - t0;
    fftw += t2 - t1;
  }
  ReportAllocations(state, before, true);
  ReportPair(state, ours, fftw);
}
BENCHMARK(BM_OrderSetD1M_VsFftwReal)->Unit(benchmark::kMillisecond);

// One sample per call, a pulse every 1000 samples: the per-sample path, with a set
// evaluated every 6000 samples.
void BM_OrderTrackerAddBlockOneSample(benchmark::State& state) {
  OrderTracker tracker;
  tracker.Init(10000.0, 1000.0, 4, 1.0, 0.0, 1.0, true, nullptr);
  const std::vector<double> x = Noise(60000, 7);
  std::size_t i = 0;
  // A first pass sizes every slot and the transform.
  for (; i < x.size(); ++i) tracker.AddBlock(&x[i], 1, i % 1000 == 0, i % 1000 == 0);
  const long long before = AllocationCount();
  for (auto _ : state) {
    for (i = 0; i < x.size(); ++i) benchmark::DoNotOptimize(tracker.AddBlock(&x[i], 1, i % 1000 == 0, i % 1000 == 0));
  }
  ReportAllocations(state, before, true);
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(x.size()));
}
BENCHMARK(BM_OrderTrackerAddBlockOneSample)->Unit(benchmark::kMicrosecond);

// The peak list of a 25 600-line spectrum with a few strong peaks over noise.
void BM_FindPeaks25600(benchmark::State& state) {
  std::vector<double> spectrum = Noise(25600, 8);
  for (double& v : spectrum) v = 0.01 * std::fabs(v);
  for (int line : {1000, 5000, 12000, 20000}) {
    spectrum[line - 1] = 0.5;
    spectrum[line] = 1.0;
    spectrum[line + 1] = 0.5;
  }
  std::vector<double> list;
  list.reserve(16);
  for (auto _ : state) {
    list.clear();
    SpectrumPeakList(spectrum.data(), 25600, 0.25).FindPeaks(list, 5);
    benchmark::DoNotOptimize(list.data());
  }
  if (list.size() != 4) state.SkipWithError("the peak list is not the four peaks");
  state.SetItemsProcessed(state.iterations() * 25600);
}
BENCHMARK(BM_FindPeaks25600)->Unit(benchmark::kMicrosecond);

// The seven harmonic RMS values of a 3 200-line spectrum (speed 25 Hz at 0.5 Hz lines).
void BM_GetHarmonicRms3200(benchmark::State& state) {
  std::vector<double> spectrum = Noise(3200, 9);
  for (double& v : spectrum) v = 0.01 * std::fabs(v);
  for (int k = 1; k <= 10; ++k) {
    spectrum[50 * k - 1] = 0.5 / k;
    spectrum[50 * k] = 1.0 / k;
    spectrum[50 * k + 1] = 0.5 / k;
  }
  TrendView view;
  view.Reset(3200, 0.5, 0.0);
  const SignalAnalysis::Signal signal(spectrum.data(), &view, 1.5);
  double out[7] = {};
  const long long before = AllocationCount();
  for (auto _ : state) {
    signal.GetHarmonicRms(25.0, out, 10, 5);
    benchmark::DoNotOptimize(out);
  }
  ReportAllocations(state, before, true);
  state.SetItemsProcessed(state.iterations() * 3200);
}
BENCHMARK(BM_GetHarmonicRms3200)->Unit(benchmark::kMicrosecond);

}  // namespace
