// Speed of the live signal path, stage by stage, with the references its figures are ratios to, all measured in
// this one program:
// - BM_LiveScene: four AC channels at 196608 Hz, unpaced, each with the usual live set (a 3200-line spectrum to
//   3200 Hz, hanning, 50 % overlap, 4 averages; an overall RMS value 10..1000 Hz; an 8192-sample waveform of
//   the top band), board blocks of 24576 samples. Per block: the frames decoded (decode_s), the stream manager's
//   cycle with every filter stage (filters_s), the processors with their transforms (processors_s), handed
//   the samples by runs as the board module does (runs:1) or sample by sample, the reference path (runs:0);
//   with integrated:1 the three readings of every channel are velocities from acceleration (each with its
//   integrating high-pass and the integration's correction in the filter tree). transforms_s is what FFTW's best plan takes for the transforms the processors made, measured
//   beside them (part of processors_s). realtime_x = seconds of signal per second of all stages. limit_x = the
//   scene's time over a plain limit computed in the same run: per channel one decimation of the block by the
//   3:1 table as straight dot products, and per record window, FFTW r2c, power and averaging. bits: the widest
//   vector unit the FIR filters may use (512 or 256; skipped where the processor has no such unit).
// - BM_FirDecimator: the 3:1 and 2:1 decimating FIRs per kept output, beside a plain AVX2 dot product of the same
//   taps over the same samples (vs_dot = FIR time over the dot products'), with the FIR's kernel for 512- or
//   256-bit vectors or the baseline's (bits; skipped where the processor has no such unit); step:1 runs the
//   low-pass of a cascade's step (the half-band by 2, the short one by 3) in the place of the full table, as a
//   decimator whose output only feeds further decimators does, and the dot products over the short taps alone.
// - BM_IirCascades: one five-section biquad cascade over a block, and four channels' cascades run as lanes
//   (four_vs_one = the four channels' time over the one's).
// - BM_SpectrumSetUp: what every measurement start does for each spectrum of the live set, once the previous
//   measurement's processors are gone: the transform of 8192 points set up (measured plans) and a hanning
//   window of that length made, then both freed.
// - BM_StartToFirstBlock: a measurement start on the software board (unpaced, 4 channels at 196608 Hz, no
//   settling blocks): a new signal source with its 100 MB block ring, as every start makes, the board loop
//   started, until the first block is finished (manual time).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ProcessorScene.h"
#include "analysis/fft/RealFft.h"
#include "analysis/fft/TimeWindow.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/FilterTables.h"
#include "boards/FrameDecoder.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "boards/KT9Device.h"
#include "boards/SignalSource.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "core/values/FrameChecksum.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "engine/DataProcessorSpec.h"
#include "engine/DataProcessorTime.h"
#include "engine/DataProcessorWideband.h"
#include "files/ProjectItem.h"
#include "platform/base/WinTime.h"
#include "platform/dsp/IppsLanes.h"
#include "platform/dsp/ipps.h"
#include "platform/usb/SoftwareBoard.h"
#include "settings/InstrumentGlobals.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBoardRate = 196608;
constexpr int kBlock = 24576;  // three frames: the board's block at its top rate
constexpr int kChannels = 4;
constexpr int kSpectrumPoints = 8192;  // 3200 lines to 3200 Hz: 8192 points at 8192 Hz
constexpr int kSpectrumRate = 8192;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A plain dot product of AVX2 width (no FMA, as the filters), the reference of the decimators.
__attribute__((target("avx2"))) double DotAvx2(const double* h, const double* x, int n) {
  using V4 = double __attribute__((vector_size(32)));
  V4 a0 = {}, a1 = {};
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    V4 h0, h1, x0, x1;
    __builtin_memcpy(&h0, h + k, sizeof h0);
    __builtin_memcpy(&h1, h + k + 4, sizeof h1);
    __builtin_memcpy(&x0, x + k, sizeof x0);
    __builtin_memcpy(&x1, x + k + 4, sizeof x1);
    a0 += h0 * x0;
    a1 += h1 * x1;
  }
  const V4 a = a0 + a1;
  double y = (a[0] + a[2]) + (a[1] + a[3]);
  for (; k < n; ++k) y += h[k] * x[k];
  return y;
}

// Outputs of a straight decimation: every factor-th window of the input, as dot products with the taps.
void DecimateByDots(const double* taps, int tapCount, int factor, const double* x, int outputs, double* y) {
  for (int i = 0; i < outputs; ++i) y[i] = DotAvx2(taps, x + i * factor, tapCount);
}

struct LiveScene : pm::bench::ProcessorRun {
  LiveScene() {
    SetFilterCoefFolder(PM_COEF_DIR_W);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 0.1);
    for (int c = 0; c < kChannels; ++c) {
      samples[c].resize(kBlock);
      for (int i = 0; i < kBlock; ++i) {
        const double t = static_cast<double>(i) / kBoardRate;
        samples[c][static_cast<std::size_t>(i)] =
            std::sin(2 * 3.141592653589793 * (48.0 * (c + 1)) * t) + noise(random);
      }
      block.channels[c] = samples[c].data();
    }
    marks.assign(kBlock, 0);
    block.triggerMarks = marks.data();
    block.sampleCount = kBlock;
    block.sampleRate = kBoardRate;
  }

  std::unique_ptr<m7100::DataBuffer> Buffer(MeasType type, float low, float high) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = static_cast<std::uint32_t>(buffers.size() + 1);
    MeasDef& def = item.node.measurement.definition;
    def.SetType(type);
    const std::uint32_t averages = type == kMeasTime ? 1 : 4;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    def.SetAverageCount(&averages);
    if (type == kMeasSpectrum) {
      const std::int32_t lines = 3200;
      const std::uint8_t overlap = 50;
      def.SetLines(&lines);
      def.SetOverlap(&overlap);
    } else if (type == kMeasStat) {
      def.settings.stat.sampleCount = 8192;
      def.settings.stat.averages = 1;
    }
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  bool Add(std::unique_ptr<DataProcessor> processor, MeasType type, int channel, float low, float high,
           std::uint32_t count = 0, int integration = 0) {
    buffers.push_back(Buffer(type, low, high));
    m7100::DataBuffer& buffer = *buffers.back();
    processor->acChannels = {static_cast<std::uint8_t>(channel)};
    processor->acFactors = {1.0};
    processor->acOrders = {integration};
    if (count == 0) count = static_cast<std::uint32_t>(buffer.GetMeasDef().GetValueCount());
    if (!pm::bench::AttachAndBind(*processor, buffer, count)) return false;
    processors.push_back(std::move(processor));
    return true;
  }

  BoardBlockRecord block;
  std::vector<double> samples[kChannels];
  std::vector<std::uint8_t> marks;
};

// The frames of one block, as the board sends them, and their decoder.
struct Frames {
  Frames() {
    RecordingSetup stream;
    stream.channels.sampleRate = kBoardRate;
    stream.channels.flagByte = 0;
    for (int c = 0; c < kChannels; ++c) {
      stream.channels.acOn[c] = 1;
      stream.acSensors[c].sensitivity = 100.0f;
    }
    ok = decoder.Setup(stream, false, true, true);
    frame.resize(static_cast<std::size_t>(stream.BlockBytes()));
    std::mt19937 random(7);
    for (auto& b : frame) b = static_cast<BYTE>(random());
    BYTE* head = frame.data() + stream.GroupsBytes();
    head[0] = 'K', head[1] = 'T', head[2] = '9';
    head[15] = XorChecksum(head, 15);
  }
  // The frames that give one block of kBlock samples.
  void DecodeBlock() {
    for (int i = 0; i < kBlock / 8192; ++i) decoder.Decode(frame.data());
    benchmark::DoNotOptimize(decoder.GetSamples(0));
  }
  FrameDecoder decoder;
  std::vector<BYTE> frame;
  bool ok = false;
};

// The plain limit: per record a window, FFTW's r2c, the power and a running average.
class PlainSpectrum {
 public:
  PlainSpectrum()
      : x_(fftw_alloc_real(kSpectrumPoints)),
        out_(fftw_alloc_complex(kSpectrumPoints / 2 + 1)),
        window_(kSpectrumPoints),
        average_(kSpectrumPoints / 2 + 1, 0.0) {
    plan_ = fftw_plan_dft_r2c_1d(kSpectrumPoints, x_, out_, FFTW_MEASURE);
    for (int i = 0; i < kSpectrumPoints; ++i)
      window_[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2 * 3.141592653589793 * i / kSpectrumPoints);
  }
  ~PlainSpectrum() {
    fftw_destroy_plan(plan_);
    fftw_free(x_);
    fftw_free(out_);
  }
  PlainSpectrum(const PlainSpectrum&) = delete;
  PlainSpectrum& operator=(const PlainSpectrum&) = delete;
  void Transform() {
    fftw_execute(plan_);
    benchmark::DoNotOptimize(out_);
  }
  void Record(const double* samples, int averages) {
    for (int i = 0; i < kSpectrumPoints; ++i) x_[i] = samples[i] * window_[static_cast<std::size_t>(i)];
    fftw_execute(plan_);
    const double keep = (averages - 1.0) / averages;
    for (int k = 0; k <= kSpectrumPoints / 2; ++k) {
      const double power = out_[k][0] * out_[k][0] + out_[k][1] * out_[k][1];
      average_[static_cast<std::size_t>(k)] = average_[static_cast<std::size_t>(k)] * keep + power / averages;
    }
    benchmark::DoNotOptimize(average_.data());
  }

 private:
  double* x_;
  fftw_complex* out_;
  std::vector<double> window_;
  std::vector<double> average_;
  fftw_plan plan_ = nullptr;
};

// The widest FIR kernel for the filters set up while it lives; the widest again afterwards.
class FirWidth {
 public:
  explicit FirWidth(int bits) : ok_(pm::LimitFirVectorWidth(bits) == bits) {}
  ~FirWidth() { pm::LimitFirVectorWidth(512); }
  FirWidth(const FirWidth&) = delete;
  FirWidth& operator=(const FirWidth&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

void BM_LiveScene(benchmark::State& state) {
  const FirWidth width(static_cast<int>(state.range(2)));
  if (!width.Ok()) {
    state.SkipWithError("no such vector unit");
    return;
  }
  LiveScene scene;
  Frames frames;
  for (int c = 0; c < kChannels; ++c) {
    const int integration = static_cast<int>(state.range(1));
    if (!scene.Add(std::make_unique<DataProcessorSpec>(), kMeasSpectrum, c, 0.0f, 3200.0f, 0, integration) ||
        !scene.Add(std::make_unique<DataProcessorWideband>(), kMeasStat, c, 10.0f, 1000.0f, 0, integration) ||
        !scene.Add(std::make_unique<DataProcessorTime>(), kMeasTime, c, 0.0f, 90000.0f, 8192, integration)) {
      state.SkipWithError("set-up failed");
      return;
    }
  }
  if (!frames.ok || !scene.Prepare(&scene.block)) {
    state.SkipWithError("prepare failed");
    return;
  }
  scene.SetRuns(state.range(0) != 0);
  // Past the first complete averaging of every spectrum: every array has its size.
  while (scene.buffers[0]->GetHeader().averages < 4 || !scene.buffers[0]->IsFinal()) scene.Step(scene.modul.status, kBlock);

  PlainSpectrum plain;
  std::vector<double> decimated(kBlock / 3);
  std::vector<double> history(kBlock + kDecimateBy3TapCount, 0.0);
  Clock::duration decode{}, filters{}, processors{}, transforms{}, limit{};
  std::uint64_t records = 0;
  std::uint32_t lastAverages = scene.buffers[0]->GetHeader().averages;
  double recordDebt = 0.0;
  // Records per block of one channel's spectrum: 50 % overlap of 8192 points at 8192 Hz.
  const double recordsPerBlock = static_cast<double>(kBlock) / kBoardRate * kSpectrumRate / (kSpectrumPoints / 2);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frames.DecodeBlock();
    const auto t1 = Clock::now();
    scene.streams.BeginCycle();
    const auto t2 = Clock::now();
    for (auto& p : scene.processors)
      if (p->IsDone()) p->StartMeasurement(&scene.modul);
    for (auto& p : scene.processors) p->SetBlockContext(scene.modul.status);
    scene.StepSamples(kBlock);
    for (auto& p : scene.processors) p->UpdateProgress();
    ++scene.modul.block;
    const auto t3 = Clock::now();
    decode += t1 - t0;
    filters += t2 - t1;
    processors += t3 - t2;

    // The transforms the processors made in this block (one per channel per record), timed apart.
    const std::uint32_t averages = scene.buffers[0]->GetHeader().averages;
    if (averages != lastAverages) {
      ++records;
      const auto t4 = Clock::now();
      for (int c = 0; c < kChannels; ++c) plain.Transform();
      transforms += Clock::now() - t4;
    }
    lastAverages = averages;

    // The plain limit of the same block.
    const auto t5 = Clock::now();
    recordDebt += recordsPerBlock;
    for (int c = 0; c < kChannels; ++c) {
      std::copy(scene.samples[c].begin(), scene.samples[c].end(), history.begin() + kDecimateBy3TapCount);
      DecimateByDots(kDecimateBy3Taps, kDecimateBy3TapCount, 3, history.data(), kBlock / 3, decimated.data());
      for (; recordDebt >= 1.0; recordDebt -= 1.0) plain.Record(decimated.data(), 4);
    }
    limit += Clock::now() - t5;
  }
  const double signal = static_cast<double>(state.iterations()) * kBlock / kBoardRate;
  const double all = Seconds(decode + filters + processors);
  state.counters["realtime_x"] = signal / all;
  state.counters["decode_s"] = Seconds(decode) / signal;
  state.counters["filters_s"] = Seconds(filters) / signal;
  state.counters["processors_s"] = Seconds(processors) / signal;
  state.counters["transforms_s"] = Seconds(transforms) / signal;
  state.counters["records"] = static_cast<double>(records);
  state.counters["limit_x"] = all / Seconds(limit);
}
BENCHMARK(BM_LiveScene)
    ->ArgNames({"runs", "integrated", "bits"})
    ->Args({1, 0, 512})
    ->Args({1, 0, 256})
    ->Args({0, 0, 512})
    ->Args({1, 1, 512})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Decimating FIR per kept output against dot products of the same taps over the same windows.
void BM_FirDecimator(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const FirWidth width(static_cast<int>(state.range(1)));
  if (!width.Ok()) {
    state.SkipWithError("no such vector unit");
    return;
  }
  const bool step = state.range(2) != 0;
  const double* full = factor == 3 ? kDecimateBy3Taps : kDecimateBy2Taps;
  const int tapCount = factor == 3 ? kDecimateBy3TapCount : kDecimateBy2TapCount;
  const double* shortTaps = factor == 3 ? kCascadeBy3Taps : kHalfBandTaps;
  const int shortCount = factor == 3 ? kCascadeBy3TapCount : kHalfBandTapCount;
  // The step's taps as its decimator sets them: in the middle of the full table's count, zeros around them.
  std::vector<double> padded(static_cast<std::size_t>(tapCount), 0.0);
  std::copy(shortTaps, shortTaps + shortCount, padded.begin() + (tapCount - shortCount) / 2);
  const double* taps = step ? padded.data() : full;
  const double* dotTaps = step ? shortTaps : full;
  const int dotCount = step ? shortCount : tapCount;
  const int outputs = kBlock / 3;
  std::vector<double> x(static_cast<std::size_t>(outputs) * factor + tapCount);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (double& v : x) v = uniform(random);
  std::vector<double> y(static_cast<std::size_t>(outputs));
  IppsFIRState_64f* fir = nullptr;
  if (ippsFIRMRInitAlloc_64f(&fir, taps, tapCount, 1, 0, factor, 0, nullptr) != ippStsNoErr) {
    state.SkipWithError("no state");
    return;
  }
  Clock::duration firTime{}, dotTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ippsFIR_64f(x.data(), y.data(), outputs, fir);
    benchmark::DoNotOptimize(y.data());
    const auto t1 = Clock::now();
    DecimateByDots(dotTaps, dotCount, factor, x.data(), outputs, y.data());
    benchmark::DoNotOptimize(y.data());
    dotTime += Clock::now() - t1;
    firTime += t1 - t0;
  }
  ippsFIRFree_64f(fir);
  const double kept = static_cast<double>(state.iterations()) * outputs;
  state.counters["fir_ns"] = Seconds(firTime) / kept * 1e9;
  state.counters["dot_ns"] = Seconds(dotTime) / kept * 1e9;
  state.counters["vs_dot"] = Seconds(firTime) / Seconds(dotTime);
}
BENCHMARK(BM_FirDecimator)
    ->ArgNames({"factor", "bits", "step"})
    ->ArgsProduct({{3, 2}, {512, 256, 0}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A five-section cascade of the tree's kind (a 10 Hz high-pass at 65536 Hz from the coefficient files) over a
// block of one channel, against four channels' cascades over their blocks run side by side.
void BM_IirCascades(benchmark::State& state) {
  SetFilterCoefFolder(PM_COEF_DIR_W);
  BiquadCoefs coefs;
  if (ReadCoefSection(GetFilterCoefPath(kHighPassCoefFile), 10.0f, true, coefs) != CoefReadResult::kOk) {
    state.SkipWithError("no coefficients");
    return;
  }
  constexpr int kLength = 8192;
  std::vector<double> blocks[kChannels];
  IppsIIRState_64f* states[kChannels] = {};
  double* data[kChannels];
  for (int c = 0; c < kChannels; ++c) {
    blocks[c].resize(kLength);
    for (int i = 0; i < kLength; ++i) blocks[c][static_cast<std::size_t>(i)] = std::sin(0.01 * i * (c + 1));
    ippsIIRInitAlloc_BiQuad_64f(&states[c], coefs.coefficients, kBiquadSections, nullptr);
    data[c] = blocks[c].data();
  }
  Clock::duration one{}, four{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ippsIIR_64f_I(data[0], kLength, states[0]);
    benchmark::DoNotOptimize(data[0]);
    const auto t1 = Clock::now();
    pm::IIRLanes_64f_I(data, states, kChannels, kLength);
    benchmark::DoNotOptimize(data[0]);
    four += Clock::now() - t1;
    one += t1 - t0;
  }
  for (IppsIIRState_64f* s : states) ippsIIRFree_64f(s);
  const double samples = static_cast<double>(state.iterations()) * kLength;
  state.counters["one_ns"] = Seconds(one) / samples * 1e9;
  state.counters["four_ns"] = Seconds(four) / samples * 1e9;
  state.counters["four_vs_one"] = Seconds(four) / Seconds(one);
}
BENCHMARK(BM_IirCascades)->Unit(benchmark::kMicrosecond);

// A device that starts without settling blocks and notes when its first block is finished.
class FirstBlockDevice : public KT9Device {
 public:
  void OnSetup() override {
    setup = Clock::now();
    SetInitialBlocks(0);
  }
  void OnDataStart() override { dataStart = Clock::now(); }
  void OnFinished() override {
    if (++finished == 1) {
      first = Clock::now();
      Terminate(false);
    }
  }
  std::atomic<int> finished{0};
  Clock::time_point setup, dataStart, first;
};

void BM_StartToFirstBlock(benchmark::State& state) {
  pm::RegisterSoftwareBoard();
  LoadFtdiDriver(pm::kSoftwareBoardLibrary);
  pm::SoftwareBoard& soft = pm::SoftwareBoard::Get();
  soft.Reset();
  soft.SetUnpaced(true);
  soft.AddBoard(0);
  GetInstrumentGlobals().remeasuring = false;
  GetInstrumentGlobals().fastMultipleChannels = true;
  BoardConfig board;
  for (int c = 0; c < kChannels; ++c) board.setup.ac[c].sensitivity = 100.0f;
  ChannelSetup channels;
  channels.sampleRate = kBoardRate;
  channels.flagByte = 0;
  for (int c = 0; c < kChannels; ++c) channels.acOn[c] = 1;
  FirstBlockDevice device;
  Clock::duration toSetup{}, toData{};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!device.CreateSignalSource(&board, false)) {
      state.SkipWithError("no hardware source");
      break;
    }
    device.finished = 0;
    device.GetSource()->SetChannels(channels);
    device.StartMeasLoop();
    while (device.IsAlive()) Sleep(1);
    device.StopMeasLoop();
    if (device.finished < 1) {
      state.SkipWithError("no block");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(device.first - start).count());
    toSetup += device.setup - start;
    toData += device.dataStart - device.setup;
  }
  const double starts = static_cast<double>(state.iterations());
  state.counters["to_setup_ms"] = Seconds(toSetup) / starts * 1e3;
  state.counters["setup_to_data_ms"] = Seconds(toData) / starts * 1e3;
  soft.Reset();
  UnloadFtdiDriver();
}
void BM_SpectrumSetUp(benchmark::State& state) {
  for (auto _ : state) {
    RealFft transform;
    transform.SetLength(kSpectrumPoints);
    TimeWindow window;
    window.InitHanning(kSpectrumPoints);
    benchmark::DoNotOptimize(window.GetCoefs());
  }
}
BENCHMARK(BM_SpectrumSetUp)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_StartToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
