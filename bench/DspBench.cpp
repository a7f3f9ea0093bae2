// Speed of the signal-processing stand-in; the real FFT runs beside FFTW called directly with the same
// planner flags and scaling, so the two figures can be read as a ratio.
#include <benchmark/benchmark.h>
#include <fftw3.h>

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

void BM_RealFft65536_StandIn(benchmark::State& state) {
  const int order = 16;
  const std::vector<double> x = Signal(1 << order);
  std::vector<double> out((1 << order) + 2);
  IppsFFTSpec_R_64f* spec = nullptr;
  ippsFFTInitAlloc_R_64f(&spec, order, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast);
  int size = 0;
  ippsFFTGetBufSize_R_64f(spec, &size);
  Ipp8u* buffer = ippsMalloc_8u(size);
  for (auto _ : state) {
    ippsFFTFwd_RToCCS_64f(x.data(), out.data(), spec, buffer);
    benchmark::DoNotOptimize(out.data());
  }
  ippsFree(buffer);
  ippsFFTFree_R_64f(spec);
  state.SetItemsProcessed(state.iterations() * (1 << order));
}
BENCHMARK(BM_RealFft65536_StandIn);

void BM_RealFft65536_Fftw(benchmark::State& state) {
  const int n = 1 << 16;
  std::vector<double> x = Signal(n);
  std::vector<double> out(n + 2);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, x.data(), reinterpret_cast<fftw_complex*>(out.data()),
                                        FFTW_ESTIMATE | FFTW_UNALIGNED);
  const double scale = 1.0 / n;
  for (auto _ : state) {
    fftw_execute_dft_r2c(plan, x.data(), reinterpret_cast<fftw_complex*>(out.data()));
    for (int i = 0; i < n + 2; ++i) out[i] *= scale;
    benchmark::DoNotOptimize(out.data());
  }
  fftw_destroy_plan(plan);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RealFft65536_Fftw);

void BM_RealDft196608(benchmark::State& state) {
  const int n = 196608;
  const std::vector<double> x = Signal(n);
  std::vector<double> out(n + 2);
  IppsDFTSpec_R_64f* spec = nullptr;
  ippsDFTInitAlloc_R_64f(&spec, n, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast);
  int size = 0;
  ippsDFTGetBufSize_R_64f(spec, &size);
  Ipp8u* buffer = ippsMalloc_8u(size);
  for (auto _ : state) {
    ippsDFTFwd_RToCCS_64f(x.data(), out.data(), spec, buffer);
    benchmark::DoNotOptimize(out.data());
  }
  ippsFree(buffer);
  ippsDFTFree_R_64f(spec);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RealDft196608);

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
