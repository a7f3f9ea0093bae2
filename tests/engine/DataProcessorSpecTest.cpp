#include "engine/DataProcessorSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "analysis/fft/TimeWindow.h"
#include "analysis/speed/SpeedSourceSelfDetection.h"
#include "analysis/speed/SpeedSourceValue.h"
#include "buffers/signals/DataBufferSpec.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/ProcessorStepper.h"
#include "ProcessorRig.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrt2 = 1.414213562373095;
// The top band: no low-pass stage, the processor sees the board's samples unchanged.
constexpr int kRate = 196608;
constexpr int kN = 1024;  // 400 lines
constexpr double kSpacing = static_cast<double>(kRate) / kN;

struct SpecOptions {
  std::uint32_t window = m7100::WindowSetting::kHanning;
  std::uint32_t averages = 1;
  std::uint8_t overlap = 0;
};

std::unique_ptr<m7100::DataBuffer> Spectrum(const SpecOptions& options) {
  return ProcessorRig::MakeBuffer(kMeasSpectrum, [&](MeasDef& def) {
    const float high = 90000.0f;
    const float low = 0.0f;
    const std::int32_t lines = 400;
    def.SetHighFrequency(&high);
    def.SetLowFrequency(&low);
    def.SetLines(&lines);
    def.SetAverageCount(&options.averages);
    def.SetOverlap(&options.overlap);
    m7100::WindowSetting window;
    window.kind = options.window;
    def.SetWindow(&window);
  });
}

// x = D + A cos(2 pi k n / N) (+ a second tone), on whole lines of the record.
struct Tone {
  double dc = 0.0;
  double amplitude = 0.0;
  double line = 0.0;
  double amplitude2 = 0.0;
  double line2 = 0.0;
  double operator()(int, long long n) const {
    return dc + amplitude * std::cos(2 * kPi * line * static_cast<double>(n) / kN) +
           amplitude2 * std::cos(2 * kPi * line2 * static_cast<double>(n) / kN);
  }
};

class SpecTest : public ::testing::Test {
 protected:
  bool Prepare(const SpecOptions& options, double factor = 1.0, int blockLength = 256) {
    buffer = Spectrum(options);
    if (buffer == nullptr || !ProcessorRig::Bind(processor, *buffer, {1}, {factor})) {
      return false;
    }
    rig = std::make_unique<ProcessorRig>(blockLength);
    rig->Setup(kRate);
    return processor.PrepareAll(&rig->streams, 0);
  }
  void FeedSamples(long long count, const ProcessorRig::Signal& signal) {
    const long long until = rig->SamplesFed() + count;
    while (rig->SamplesFed() < until) rig->Feed({&processor}, signal);
  }
  m7100::DataBufferSpec& Spec() { return static_cast<m7100::DataBufferSpec&>(*buffer); }

  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorSpec processor;
  std::unique_ptr<ProcessorRig> rig;
};

// |DFT of the windowed record| / N at line k, written out here.
double PlainDftLine(const std::vector<double>& x, const double* w, int k) {
  std::complex<double> sum = 0.0;
  for (int n = 0; n < kN; ++n) {
    const double v = x[static_cast<std::size_t>(n)] * (w != nullptr ? w[n] : 1.0);
    sum += v * std::polar(1.0, -2 * kPi * k * n / kN);
  }
  return std::abs(sum) / kN;
}

TEST_F(SpecTest, GoldenSpectrumAgainstAPlainTransform) {
  const Tone tone{0.3, 1.7, 60};
  const double c = -2.0;
  for (const std::uint32_t kind :
       {m7100::WindowSetting::kHanning, m7100::WindowSetting::kFlatTop, m7100::WindowSetting::kRectangular}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(Prepare({kind}, c));
    EXPECT_EQ(processor.GetRecordLength(), 1024);
    EXPECT_EQ(processor.GetLineCount(), 469);  // 90000 Hz of 192 Hz lines
    FeedSamples(kN, tone);
    ASSERT_TRUE(buffer->HasData());
    TimeWindow window;
    if (kind == m7100::WindowSetting::kHanning) window.InitHanning(kN);
    if (kind == m7100::WindowSetting::kFlatTop) window.InitFlatTop(kN);
    std::vector<double> x(kN);
    for (int n = 0; n < kN; ++n) x[static_cast<std::size_t>(n)] = tone(1, n);
    const double* a = Spec().GetArrayA();
    for (int k : {0, 1, 2, 30, 58, 59, 60, 61, 62, 200, 400, 468}) {
      const double expected = PlainDftLine(x, window.GetCoefs(), k) * std::fabs(c) * (k == 0 ? 1.0 : kSqrt2);
      EXPECT_NEAR(a[k], expected, 1e-9 * std::max(expected, 1e-3)) << k;
    }
    EXPECT_NEAR(a[0], 0.3 * 2.0, 0.3 * 2.0 * 0.01);
    EXPECT_NEAR(a[60], 1.7 / kSqrt2 * 2.0, 1.7 / kSqrt2 * 2.0 * 0.01);
    // The time record in the unit, with the factor's magnitude.
    EXPECT_DOUBLE_EQ(Spec().GetWorkArray()[5], x[5] * 2.0);
  }
}

// The envelope of a tone modulated in amplitude: its spectrum shows the modulation at its
// own line, the same whether the envelope spectrum stands alone or inside the minimum and
// maximum wrapper (which takes its settings through the inner type).
TEST_F(SpecTest, AnEnvelopeSpectrumShowsTheModulationAlsoInsideTheMinMaxWrapper) {
  constexpr int kBoardRate = 65536;
  std::vector<std::vector<double>> spectra;
  for (const bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "min/max of an envelope spectrum" : "envelope spectrum");
    double spacing = 0.0, carrier = 0.0;
    buffer = ProcessorRig::MakeBuffer(wrapped ? kMeasMinMax : kMeasEnvSpectrum, [&](MeasDef& def) {
      if (wrapped) def.SetType(kMeasEnvSpectrum, {}, false);
      carrier = 0.5 * (*def.GetEnvelopeLowFrequencyPtr() + *def.GetEnvelopeHighFrequencyPtr());
      spacing = def.GetAbscissaStep();
    });
    ASSERT_NE(buffer, nullptr);
    ASSERT_GT(spacing, 0.0);
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
    rig = std::make_unique<ProcessorRig>(256);
    rig->Setup(kBoardRate);
    ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
    constexpr int kLine = 40;
    const double modulation = kLine * spacing;
    const auto am = [&](int, long long n) {
      const double t = static_cast<double>(n) / kBoardRate;
      return (1.0 + 0.5 * std::cos(2 * kPi * modulation * t)) * std::cos(2 * kPi * carrier * t);
    };
    FeedSamples(8L * kBoardRate, am);
    ASSERT_TRUE(buffer->HasData());
    const double* a = Spec().GetArrayA();
    const int lines = processor.GetLineCount();
    ASSERT_GT(lines, 100);
    spectra.emplace_back(a, a + lines);
    // Above the envelope's mean and the window's spread of it.
    int top = 3;
    for (int k = 4; k < lines; ++k)
      if (a[k] > a[top]) top = k;
    EXPECT_EQ(top, kLine) << "modulation at " << modulation << " Hz, carrier at " << carrier << " Hz";
    EXPECT_GT(a[kLine], 10.0 * a[2 * kLine + 7]);
  }
  ASSERT_EQ(spectra.size(), 2u);
  EXPECT_EQ(spectra[0].size(), spectra[1].size());
}

TEST_F(SpecTest, LinesGiveTheRecordLengthAndTheLineCount) {
  // In a normal band: 400 lines of 64 Hz in 25600 Hz, records of 1024 samples at 65536 Hz, lines 0 to 400.
  buffer = ProcessorRig::MakeBuffer(kMeasSpectrum, [](MeasDef& def) {
    const float high = 25600.0f;
    const float low = 0.0f;
    const std::int32_t lines = 400;
    def.SetHighFrequency(&high);
    def.SetLowFrequency(&low);
    def.SetLines(&lines);
  });
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
  rig = std::make_unique<ProcessorRig>(256);
  rig->Setup(65536);
  ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
  EXPECT_EQ(processor.GetRecordLength(), 1024);
  EXPECT_EQ(processor.GetLineCount(), 401);
}

TEST_F(SpecTest, OverlapAveragesAndResults) {
  struct Case {
    std::uint8_t overlap;
    std::uint32_t averages;
    long long samples;          // fed in all
    std::uint32_t published;    // averages of the latest result
    bool final;
  };
  const Case cases[] = {
      {50, 3, 1024, 1, false},  {50, 3, 1024 + 512, 2, false}, {50, 3, 1024 + 1024, 3, true},
      {50, 3, 1024 + 256, 1, false},                       // half of the new part is not enough
      {0, 3, 2048, 2, false},   {0, 1, 1024, 1, true},     {0, 1, 2048, 1, true},  // a result per record
      {0, 0, 1024, 1, true},                                                       // averages 0 as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.overlap} << "% " << c.averages << " " << c.samples);
    ASSERT_TRUE(Prepare({m7100::WindowSetting::kHanning, c.averages, c.overlap}));
    EXPECT_EQ(processor.GetOverlapCount(), c.overlap == 50 ? 512u : 0u);
    FeedSamples(c.samples, Tone{0, 1, 60});
    ASSERT_TRUE(buffer->HasData());
    EXPECT_EQ(buffer->GetHeader().averages, c.published);
    EXPECT_EQ(buffer->IsFinal(), c.final);
  }
}

TEST_F(SpecTest, ThePretriggerPartComesFromBeforeTheTrigger) {
  buffer = Spectrum({m7100::WindowSetting::kRectangular});
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {-0.5}));
  rig = std::make_unique<ProcessorRig>(256);
  rig->Setup(kRate, 1, 25);  // external trigger, a quarter of the record before it
  ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
  EXPECT_EQ(static_cast<std::int32_t>(processor.GetHeader().proc25), 256);
  const auto ramp = [](int, long long n) { return static_cast<double>(n); };
  const auto trigger = [](long long n) -> std::uint8_t { return n == 1000 ? 1 : 0; };
  while (rig->SamplesFed() < 2048) rig->Feed({&processor}, ramp, trigger);
  ASSERT_TRUE(buffer->HasData());
  // The time record in the unit: samples 744 to 1767, times |c|.
  for (int i : {0, 255, 256, 1023}) EXPECT_DOUBLE_EQ(Spec().GetWorkArray()[i], (744 + i) * 0.5) << i;
  EXPECT_EQ(buffer->GetHeader().proc25, 256u);
}

TEST_F(SpecTest, LinearAveragingOfAmplitudesIsThePowerMean) {
  ASSERT_TRUE(Prepare({m7100::WindowSetting::kRectangular, 2, 0}));
  FeedSamples(kN, Tone{0, 1.0, 60});
  FeedSamples(kN, Tone{0, 3.0, 60});  // the same phase: a record starts at a whole period
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_NEAR(Spec().GetArrayA()[60], std::sqrt((0.5 + 4.5) / 2.0), 1e-9);
}

TEST_F(SpecTest, BackgroundIsTakenOffAndClippedAtZero) {
  struct Case {
    std::size_t size;
    double level;
    double line60;  // expected
  };
  const double tone = 1.0 / kSqrt2;
  const Case cases[] = {{469, 0.2, tone - 0.2}, {469, 5.0, 0.0}, {401, 0.2, tone}, {1024, 0.2, tone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.level);
    ASSERT_TRUE(Prepare({m7100::WindowSetting::kRectangular}));
    processor.SetBackground(std::vector<double>(c.size, c.level));
    FeedSamples(kN, Tone{0, 1.0, 60});
    ASSERT_TRUE(buffer->HasData());
    EXPECT_NEAR(Spec().GetArrayA()[60], c.line60, 1e-9);
    for (int k : {0, 10, 468}) EXPECT_GE(Spec().GetArrayA()[k], 0.0) << k;
  }
}

std::shared_ptr<SignalAnalysis::SpeedSource> SelfDetection(double value, unsigned tolerance) {
  m7100::SpeedSourceSelfDetectionValueParam params;
  params.value = value;
  params.minPeakRms = 0.01;
  return std::make_shared<SignalAnalysis::SpeedSourceSelfDetectionValue>(params, tolerance);
}

TEST_F(SpecTest, SpeedFoundInTheSpectrum) {
  struct Case {
    double expected;      // Hz: value of the source
    unsigned tolerance;   // percent below it searched
    double toneLine;
    double speed;
  };
  const double toneHz = 60 * kSpacing;  // 11520 Hz
  const Case cases[] = {
      {0.0, 10, 60, 0.0},                       // band (0, 0): speed 0
      {toneHz * 1.05, 10, 60, toneHz},          // the peak in the band
      {toneHz * 1.05, 10, 20, toneHz * 1.05},   // no peak in the band: the fallback
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    buffer = Spectrum({m7100::WindowSetting::kHanning});
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
    processor.SetSpeedSource(3, SelfDetection(c.expected, c.tolerance));
    rig = std::make_unique<ProcessorRig>(256);
    rig->Setup(kRate);
    ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
    EXPECT_TRUE(processor.HasEvaluator());
    FeedSamples(kN, Tone{0, 1.0, c.toneLine});
    ASSERT_TRUE(buffer->HasData());
    EXPECT_NEAR(buffer->GetHeader().speed, c.speed, kSpacing * 0.05);
  }
}

TEST_F(SpecTest, ASpeedOutsideTheWindowRejectsTheResult) {
  buffer = Spectrum({m7100::WindowSetting::kHanning});
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
  processor.SetSpeedSource(3, SelfDetection(500.0, 10));  // nothing at 450..500 Hz: the fallback 500
  m7100::SpeedCondition window{1000.0, 2000.0};
  buffer->SetOnlineLink(&window);
  DataProcessorSpec listener;
  auto other = Spectrum({});
  ASSERT_TRUE(ProcessorRig::Bind(listener, *other, {0}, {1.0}));
  processor.AddSpeedSelfDetectionListener(&listener);
  rig = std::make_unique<ProcessorRig>(256);
  rig->Setup(kRate);
  ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
  FeedSamples(kN, Tone{0, 1.0, 60});
  EXPECT_TRUE(processor.IsIgnored());
  EXPECT_EQ(buffer->GetHeader().status & m7100::kStatusCondition40000, m7100::kStatusCondition40000);
  EXPECT_EQ(buffer->GetHeader().proc81, 1);

  window = {100.0, 2000.0};  // the next result is inside
  FeedSamples(kN, Tone{0, 1.0, 60});
  EXPECT_EQ(buffer->GetHeader().status & m7100::kStatusCondition40000, 0u);
}

// The first-record flag (header byte 81) marks the first result of a measurement and the first one after a
// rejected result; it is cleared at the start of every other result and nothing else of the header keeps it.
TEST_F(SpecTest, TheFirstRecordFlagMarksTheStartOfASeries) {
  buffer = Spectrum({m7100::WindowSetting::kHanning});
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
  processor.SetSpeedSource(3, SelfDetection(500.0, 10));  // the fallback speed 500
  m7100::SpeedCondition window{100.0, 2000.0};
  buffer->SetOnlineLink(&window);
  rig = std::make_unique<ProcessorRig>(256);
  rig->Setup(kRate);
  ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
  struct Step {
    double low;  // of the allowed speeds
    bool rejected;
    int flag;
  };
  const Step steps[] = {{100.0, false, 1}, {100.0, false, 0}, {1000.0, true, 1},
                        {100.0, false, 1}, {100.0, false, 0}, {100.0, false, 0}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    window.lower = steps[i].low;
    FeedSamples(kN, Tone{0, 1.0, 60});
    const MeasHeader& header = buffer->GetHeader();
    EXPECT_EQ((header.status & m7100::kStatusCondition40000) != 0, steps[i].rejected);
    EXPECT_EQ(header.proc81, steps[i].flag);
    EXPECT_EQ(header.proc126, 0);
  }
}

// With a new trigger asked for every average, each average waits for its own trigger; without, one trigger
// starts the whole series of records.
TEST_F(SpecTest, EachAverageWaitsForItsTriggerWhenTheModuleAsks) {
  struct Case {
    bool rearm;
    int triggers;  // one per record length, from sample 100 on
    std::uint32_t averages;
    bool final;
  };
  for (const Case& c : {Case{true, 1, 1, false}, Case{true, 2, 2, false}, Case{true, 4, 4, true},
                        Case{false, 1, 4, true}}) {
    SCOPED_TRACE(testing::Message() << c.rearm << " " << c.triggers);
    buffer = Spectrum({m7100::WindowSetting::kRectangular, 4});
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
    rig = std::make_unique<ProcessorRig>(256);
    rig->Setup(kRate, 1);  // external trigger
    rig->streams.rearmPerAverage = c.rearm;
    ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
    const auto trigger = [&](long long n) -> std::uint8_t {
      return n >= 100 && (n - 100) % (2 * kN) == 0 && (n - 100) / (2 * kN) < c.triggers ? 1 : 0;
    };
    while (rig->SamplesFed() < 10 * kN) rig->Feed({&processor}, Tone{0, 1.0, 60}, trigger);
    ASSERT_TRUE(buffer->HasData());
    EXPECT_EQ(buffer->GetHeader().averages, c.averages);
    EXPECT_EQ(buffer->IsFinal(), c.final);
  }
}

// The output buffer's free-run word opens the gate although the module has a trigger source.
TEST_F(SpecTest, TheBuffersFreeRunWordOpensTheGate) {
  for (const std::uint32_t word : {0u, 1u}) {
    SCOPED_TRACE(word);
    buffer = Spectrum({m7100::WindowSetting::kRectangular});
    buffer->SetFreeRun(word);
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
    rig = std::make_unique<ProcessorRig>(256);
    rig->Setup(kRate, 1);  // external trigger, never given
    ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
    FeedSamples(2 * kN, Tone{0, 1.0, 60});
    EXPECT_EQ(buffer->HasData(), word != 0);
  }
}

TEST_F(SpecTest, RmsBelowTheThresholdMarksTheMachineNotRunning) {
  for (const double threshold : {0.5, 2.0}) {
    SCOPED_TRACE(threshold);
    buffer = Spectrum({m7100::WindowSetting::kRectangular});
    ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
    processor.InitSpeedContext(threshold);
    rig = std::make_unique<ProcessorRig>(256);
    rig->Setup(kRate);
    ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
    FeedSamples(kN, Tone{0, 1.0, 60});  // RMS 0.707
    ASSERT_TRUE(buffer->HasData());
    EXPECT_NEAR(Spec().GetHarmonicResult(m7100::DataBufferSpec::kOverallRms), 1.0 / kSqrt2, 1e-6);
    EXPECT_EQ((buffer->GetHeader().status & m7100::kStatusMachineNotRunning) != 0, threshold > 1.0 / kSqrt2);
  }
}

TEST_F(SpecTest, TheSevenRmsValuesAtTheSpeed) {
  buffer = Spectrum({m7100::WindowSetting::kHanning});
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {1}, {1.0}));
  // The speed of the measuring place, on line 20.
  const double speed = 20 * kSpacing;
  m7100::SpeedSourceValueParam fixed;
  fixed.value = speed;
  processor.SetSpeedSource(3, std::make_shared<SignalAnalysis::SpeedSourceValue>(fixed));
  processor.SetPlaceSpeedFlag(true);
  processor.RequestSpeedResults();
  rig = std::make_unique<ProcessorRig>(256);
  rig->Setup(kRate);
  ASSERT_TRUE(processor.PrepareAll(&rig->streams, 0));
  // 1x 2.0, 2x 1.0 and a line between the harmonics (150 = 7.5 x 20) of 0.5.
  const auto signal = [](int, long long n) {
    const double t = static_cast<double>(n) / kN;
    return 2.0 * std::cos(2 * kPi * 20 * t) + 1.0 * std::cos(2 * kPi * 40 * t) + 0.5 * std::cos(2 * kPi * 150 * t);
  };
  FeedSamples(kN, signal);
  ASSERT_TRUE(buffer->HasData());
  ASSERT_DOUBLE_EQ(buffer->GetHeader().speed, speed);
  using R = m7100::DataBufferSpec;
  // All seven in their order, with the default harmonics count and peak schema.
  TrendView axis;
  axis.Reset(processor.GetLineCount(), kSpacing, 0.0);
  const SignalAnalysis::Signal view(Spec().GetArrayA(), &axis, 1.5);
  double expected[7] = {};
  view.GetHarmonicRms(speed, expected, 10, 5);
  for (int k = 0; k < R::kHarmonicResultCount; ++k) {
    EXPECT_DOUBLE_EQ(Spec().GetHarmonicResult(static_cast<R::HarmonicResult>(k)), expected[k]) << k;
  }
  const double total = std::sqrt((4.0 + 1.0 + 0.25) / 2.0);
  EXPECT_NEAR(Spec().GetHarmonicResult(R::kOverallRms), total, total * 0.02);
  EXPECT_NEAR(Spec().GetHarmonicResult(R::kRms2x), 1.0 / kSqrt2, 0.02);
  EXPECT_NEAR(Spec().GetHarmonicResult(R::kRms3x), 0.0, 0.01);
  EXPECT_GT(Spec().GetHarmonicResult(R::kNonHarmonicRms), 0.5 / kSqrt2 * 0.98);
}

TEST_F(SpecTest, PeaksAskedForAreFoundOrDefaulted) {
  ASSERT_TRUE(Prepare({m7100::WindowSetting::kHanning}));
  const double f = 60 * kSpacing;
  processor.SetPeakRequests({{{{f + 2 * kSpacing, 5 * kSpacing}, -1.0}, {{300 * kSpacing, 3 * kSpacing}, -1.0}}});
  FeedSamples(kN, Tone{0, 1.0, 60});
  const auto& results = processor.GetPeakResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NEAR(results[0][0].value, f, kSpacing * 0.05);
  // A flat band holds no peak: its default, then mirrored about the pair's nominal midpoint.
  const double mid = (f + 2 * kSpacing + 300 * kSpacing) / 2;
  EXPECT_NEAR(results[0][1].value, 2 * mid - results[0][0].value, 1e-9);
}

TEST_F(SpecTest, AWindowChangedWhileMeasuringIsRebuilt) {
  ASSERT_TRUE(Prepare({m7100::WindowSetting::kHanning}));
  const Tone tone{0, 1.0, 60.5};  // between lines: the window shows
  FeedSamples(kN, tone);
  const double hanning = Spec().GetArrayA()[70];
  buffer->GetMeasDef().GetWindowPtr()->kind = m7100::WindowSetting::kRectangular;
  FeedSamples(kN, [&](int ch, long long n) { return tone(ch, n - kN); });
  std::vector<double> x(kN);
  for (int n = 0; n < kN; ++n) x[static_cast<std::size_t>(n)] = tone(1, n);
  EXPECT_NEAR(Spec().GetArrayA()[70], PlainDftLine(x, nullptr, 70) * kSqrt2, 1e-9);
  EXPECT_GT(Spec().GetArrayA()[70], hanning * 10);
}

// The lock a module steps under, never wanted by a page: it is let go only for the work ahead of an event. The
// first time, a page's key sets another window meanwhile.
class AheadLock : public ProcessorStepper::HeldLock {
 public:
  bool IsWanted() const override { return false; }
  void Release() override {
    if (++releases == 1 && changeWindow) {
      buffer->Lock();
      buffer->GetMeasDef().GetWindowPtr()->kind = m7100::WindowSetting::kRectangular;
      buffer->Unlock();
    }
  }
  void Retake() override {}

  m7100::DataBuffer* buffer = nullptr;
  bool changeWindow = false;
  int releases = 0;
};

// Records made ahead of their events on the run path, with the lock let go, are those the per-sample path
// makes: after every block of a measurement with overlapping averaged records, and with a window set while a
// record was being transformed ahead (the record is taken again with the new one).
TEST_F(SpecTest, RecordsTransformedAheadOfTheirEventAreTheRecordsOfThePerSamplePath) {
  const Tone tone{0.2, 1.0, 60.5};  // between lines: the window shows
  for (const bool changeWindow : {false, true}) {
    SCOPED_TRACE(changeWindow);
    std::vector<std::vector<double>> reference;
    for (const bool ahead : {false, true}) {
      ASSERT_TRUE(Prepare({m7100::WindowSetting::kHanning, 3, 50}));
      if (changeWindow && !ahead) buffer->GetMeasDef().GetWindowPtr()->kind = m7100::WindowSetting::kRectangular;
      AheadLock lock;
      lock.buffer = buffer.get();
      lock.changeWindow = changeWindow;
      ProcessorStepper stepper;
      stepper.SetProcessors({&processor});
      int records = 0;
      for (int block = 0; block < 16; ++block) {
        buffer->SetNewData(false);
        if (ahead) {
          rig->Feed({&processor}, tone, nullptr, [&] {
            while (stepper.Step(rig->streams, rig->BlockLength(), &lock)) {
            }
          });
        } else {
          rig->Feed({&processor}, tone);
        }
        records += buffer->IsNewData() ? 1 : 0;  // at most one record per block of 256 samples
        std::vector<double> record(Spec().GetArrayA(), Spec().GetArrayA() + processor.GetLineCount());
        record.insert(record.end(), Spec().GetArrayB(), Spec().GetArrayB() + processor.GetLineCount());
        record.push_back(buffer->GetHeader().averages);
        if (!ahead) {
          reference.push_back(record);
        } else {
          EXPECT_TRUE(record == reference[static_cast<std::size_t>(block)]) << "after block " << block;
        }
      }
      EXPECT_GE(records, 5);
      if (ahead) {
        EXPECT_EQ(lock.releases, records);  // every record was transformed ahead
      }
    }
    ASSERT_TRUE(buffer->HasData());
  }
}

TEST_F(SpecTest, BadSamplesAndBadSettings) {
  ASSERT_TRUE(Prepare({m7100::WindowSetting::kHanning}));
  FeedSamples(kN, [](int, long long n) { return n % 7 == 0 ? std::numeric_limits<double>::quiet_NaN() : 1.0; });
  EXPECT_TRUE(buffer->HasData());  // published, no crash

  // Lines beyond the block table: no records of 8 million points.
  buffer = Spectrum({});
  buffer->GetMeasDef().settings.spectrum.lines = 4000000;
  DataProcessorSpec beyond;
  ASSERT_TRUE(ProcessorRig::Bind(beyond, *buffer, {1}, {1.0}));
  EXPECT_FALSE(beyond.PrepareAll(&rig->streams, 0));

  buffer = Spectrum({});
  DataProcessorSpec noStream;
  ASSERT_TRUE(ProcessorRig::Bind(noStream, *buffer, {9}, {1.0}));
  EXPECT_FALSE(noStream.PrepareAll(&rig->streams, 0));
  EXPECT_THROW(noStream.GetSignal(), std::runtime_error);
}

}  // namespace
