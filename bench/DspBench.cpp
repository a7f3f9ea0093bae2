// Speed of the signal-processing stand-in. The real transforms run beside FFTW's best plan (measured, on
// FFTW's own aligned arrays) on the same data, so the figures read as a ratio; the reference divides by N
// as the stand-in's contract does, and once more without that pass to show what it costs. On a shared
// machine the paired benchmark is the one to read: it runs both in turn and reports FFTW's time over the
// stand-in's (1 = as fast as FFTW's best).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

constexpr double kPi = 3.141592653589793;

std::vector<double> Signal(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = std::sin(0.013 * i) + 0.25 * std::cos(0.7 * i);
  return x;
}

// The stand-in's real transform of n points, the FFT for powers of two and the DFT otherwise, from
// `offset` doubles into the input vector (0: the program's aligned sample vectors).
class StandInReal {
 public:
  StandInReal(int n, int offset) : n_(n), offset_(offset), x_(n + offset), out_(n + 2) {
    const std::vector<double> signal = Signal(n);
    std::copy(signal.begin(), signal.end(), x_.begin() + offset);
    int size = 0;
    if (Power()) {
      ippsFFTInitAlloc_R_64f(&fft_, static_cast<int>(std::log2(n)), IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast);
      ippsFFTGetBufSize_R_64f(fft_, &size);
    } else {
      ippsDFTInitAlloc_R_64f(&dft_, n, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast);
      ippsDFTGetBufSize_R_64f(dft_, &size);
    }
    buffer_ = ippsMalloc_8u(size);
  }
  ~StandInReal() {
    ippsFree(buffer_);
    ippsFFTFree_R_64f(fft_);
    ippsDFTFree_R_64f(dft_);
  }
  StandInReal(const StandInReal&) = delete;
  StandInReal& operator=(const StandInReal&) = delete;

  void Run() {
    if (Power()) {
      ippsFFTFwd_RToCCS_64f(x_.data() + offset_, out_.data(), fft_, buffer_);
    } else {
      ippsDFTFwd_RToCCS_64f(x_.data() + offset_, out_.data(), dft_, buffer_);
    }
    benchmark::DoNotOptimize(out_.data());
  }

  bool RanTheRightPlan() const {
    return pm::LastTransformPlan() == (offset_ == 0 ? pm::TransformPlan::kSimd : pm::TransformPlan::kUnaligned);
  }

 private:
  bool Power() const { return (n_ & (n_ - 1)) == 0; }

  int n_;
  int offset_;
  std::vector<double> x_;
  std::vector<double> out_;
  IppsFFTSpec_R_64f* fft_ = nullptr;
  IppsDFTSpec_R_64f* dft_ = nullptr;
  Ipp8u* buffer_ = nullptr;
};

// FFTW's best plan: measured on its own aligned arrays, the data copied in after planning.
class FftwBestReal {
 public:
  FftwBestReal(int n, bool divideByN)
      : n_(n), divideByN_(divideByN), x_(fftw_alloc_real(n)), out_(fftw_alloc_complex(n / 2 + 1)) {
    plan_ = fftw_plan_dft_r2c_1d(n, x_, out_, FFTW_MEASURE);
    const std::vector<double> signal = Signal(n);
    std::copy(signal.begin(), signal.end(), x_);
  }
  ~FftwBestReal() {
    fftw_destroy_plan(plan_);
    fftw_free(x_);
    fftw_free(out_);
  }
  FftwBestReal(const FftwBestReal&) = delete;
  FftwBestReal& operator=(const FftwBestReal&) = delete;

  void Run() {
    fftw_execute(plan_);
    double* values = reinterpret_cast<double*>(out_);
    if (divideByN_) {
      const int count = 2 * (n_ / 2 + 1);
      const double scale = 1.0 / n_;
      for (int i = 0; i < count; ++i) values[i] *= scale;
    }
    benchmark::DoNotOptimize(values);
  }

 private:
  int n_;
  bool divideByN_;
  double* x_;
  fftw_complex* out_;
  fftw_plan plan_ = nullptr;
};

void BM_RealTransform_StandIn(benchmark::State& state) {
  StandInReal transform(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) transform.Run();
  if (!transform.RanTheRightPlan()) state.SkipWithError("the transform ran the wrong plan");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RealTransform_StandIn)->Arg(65536)->Arg(196608)->Unit(benchmark::kMicrosecond);

void BM_RealTransform_FftwBest(benchmark::State& state) {
  FftwBestReal transform(static_cast<int>(state.range(0)), true);
  for (auto _ : state) transform.Run();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RealTransform_FftwBest)->Arg(65536)->Arg(196608)->Unit(benchmark::kMicrosecond);

void BM_RealTransform_FftwBestUndivided(benchmark::State& state) {
  FftwBestReal transform(static_cast<int>(state.range(0)), false);
  for (auto _ : state) transform.Run();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RealTransform_FftwBestUndivided)->Arg(65536)->Arg(196608)->Unit(benchmark::kMicrosecond);

// Input starting at an odd double: the unaligned plan.
void BM_RealTransform_StandInUnaligned(benchmark::State& state) {
  StandInReal transform(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) transform.Run();
  if (!transform.RanTheRightPlan()) state.SkipWithError("the transform ran the wrong plan");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RealTransform_StandInUnaligned)->Arg(65536)->Arg(196608)->Unit(benchmark::kMicrosecond);

// Both in turn on the same data; counters: speed_vs_fftw_best = FFTW's time / the stand-in's (with FFTW's
// output divided by N too), and the same against FFTW without the division.
void BM_RealTransform_PairedWithFftwBest(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int n = static_cast<int>(state.range(0));
  StandInReal standIn(n, 0);
  FftwBestReal divided(n, true);
  FftwBestReal undivided(n, false);
  Clock::duration standInTime{}, dividedTime{}, undividedTime{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    standIn.Run();
    const Clock::time_point t1 = Clock::now();
    divided.Run();
    const Clock::time_point t2 = Clock::now();
    undivided.Run();
    const Clock::time_point t3 = Clock::now();
    standInTime += t1 - t0;
    dividedTime += t2 - t1;
    undividedTime += t3 - t2;
  }
  if (!standIn.RanTheRightPlan()) state.SkipWithError("the transform ran the wrong plan");
  const double standInSeconds = std::chrono::duration<double>(standInTime).count();
  state.counters["speed_vs_fftw_best"] = std::chrono::duration<double>(dividedTime).count() / standInSeconds;
  state.counters["speed_vs_fftw_undivided"] = std::chrono::duration<double>(undividedTime).count() / standInSeconds;
  state.counters["stand_in_us"] = benchmark::Counter(standInSeconds * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RealTransform_PairedWithFftwBest)->Arg(65536)->Arg(196608)->Unit(benchmark::kMicrosecond);

void BM_ComplexFft1M(benchmark::State& state) {
  const int order = 20;
  const int n = 1 << order;
  const std::vector<double> re = Signal(n);
  const std::vector<double> im(re.rbegin(), re.rend());
  std::vector<double> outRe(n), outIm(n);
  IppsFFTSpec_C_64f* spec = nullptr;
  ippsFFTInitAlloc_C_64f(&spec, order, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast);
  int size = 0;
  ippsFFTGetBufSize_C_64f(spec, &size);
  Ipp8u* buffer = ippsMalloc_8u(size);
  for (auto _ : state) {
    ippsFFTFwd_CToC_64f(re.data(), im.data(), outRe.data(), outIm.data(), spec, buffer);
    benchmark::DoNotOptimize(outRe.data());
  }
  ippsFree(buffer);
  ippsFFTFree_C_64f(spec);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ComplexFft1M)->Unit(benchmark::kMillisecond);

void BM_Biquad5Sections1M(benchmark::State& state) {
  const int n = 1 << 20;
  const std::vector<double> x = Signal(n);
  std::vector<double> y(n);
  std::vector<double> taps;
  for (int s = 0; s < 5; ++s) taps.insert(taps.end(), {0.2, 0.4, 0.2, 1.0, -0.5 + 0.1 * s, 0.3});
  IppsIIRState_64f* iir = nullptr;
  ippsIIRInitAlloc_BiQuad_64f(&iir, taps.data(), 5, nullptr);
  for (auto _ : state) {
    ippsIIR_64f(x.data(), y.data(), n, iir);
    benchmark::DoNotOptimize(y.data());
  }
  ippsIIRFree_64f(iir);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Biquad5Sections1M)->Unit(benchmark::kMillisecond);

void BM_Fir87Decimate2_1M(benchmark::State& state) {
  const int n = 1 << 20;
  const std::vector<double> x = Signal(n);
  std::vector<double> filtered(n), decimated(n / 2);
  std::vector<double> taps(87);
  for (int k = 0; k < 87; ++k) taps[k] = k == 43 ? 0.5 : std::sin(kPi / 2 * (k - 43)) / (kPi * (k - 43));
  IppsFIRState_64f* fir = nullptr;
  ippsFIRInitAlloc_64f(&fir, taps.data(), 87, nullptr);
  for (auto _ : state) {
    int length = 0;
    int phase = 0;
    ippsFIR_64f(x.data(), filtered.data(), n, fir);
    ippsSampleDown_64f(filtered.data(), n, decimated.data(), &length, 2, &phase);
    benchmark::DoNotOptimize(decimated.data());
  }
  ippsFIRFree_64f(fir);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Fir87Decimate2_1M)->Unit(benchmark::kMillisecond);

}  // namespace
