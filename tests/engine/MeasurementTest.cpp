// A measurement from end to end, without a window: a simulated board (the math or the demonstration source)
// through the real device loop, block conditioner, channel streams and processors into the data buffers, as a
// page drives the engine: Open, AddBuffer, HasWork, EndInitialisation, Start, then every 125 ms lock-all,
// read, unlock-all until the measurement thread has ended, Close.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <thread>

#include "analysis/FilterTestHelpers.h"
#include "analysis/fft/AnglesCounting.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/FrameDecoder.h"
#include "boards/FrameHeads.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "boards/SignalSourceRec.h"
#include "boards/Wav24Reader.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferRecord.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "core/fs/AppPaths.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/DataProcessorRecord.h"
#include "engine/DataProcessorWideband.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "engine/PacedRecord.h"
#include "engine/ReplayPacer.h"
#include "files/ProjectItem.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

constexpr float kAcSensitivity = 2.5f;
constexpr float kDcSensitivity = 4.0f;

using pm::test::WorkLayout;

double Rms(const double* values, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += values[i] * values[i];
  }
  return n > 0 ? std::sqrt(sum / n) : 0.0;
}

// The page's buffers by id, as evaluations find their sources.
class BufferList : public m7100::IDataBufferById {
 public:
  explicit BufferList(std::vector<m7100::DataBuffer*> buffers) : buffers_(std::move(buffers)) {}
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
    for (m7100::DataBuffer* buffer : buffers_) {
      if (buffer->GetItem().id == id) {
        return buffer;
      }
    }
    return nullptr;
  }

 private:
  std::vector<m7100::DataBuffer*> buffers_;
};

class MeasurementTest : public ::testing::Test {
 protected:
  MeasurementTest() {
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    GetEngineState().Reset();
    paths = &WorkLayout();
    instrument.InitCnt(1, 1);
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    // The program's global options, as the page hands them to its engine, with the phase sense the transforms
    // read from them.
    globals = InstrumentGlobals();
    InstallAnglesCountingReader();
    context = {&instrument, &globals, &limits};
  }
  ~MeasurementTest() override {
    pm::SetAnglesCountingReader(nullptr);
    globals = InstrumentGlobals();
  }

  // A time waveform (band 1 to 1000 Hz, 8192 samples, one average) on AC channel acChannel and a DC value
  // (three averages) on DC channel 0, measured to the end.
  void Measure(std::uint8_t acChannel) {
    waveform = Buffer(1, kMeasTime, acChannel, [&](MeasDef& def) {
      const float low = 1.0f;
      const float high = 1000.0f;
      const std::int32_t samples = 8192;
      const std::uint32_t averages = 1;
      def.SetLowFrequency(&low);
      def.SetHighFrequency(&high);
      def.SetSampleCount(&samples);
      def.SetAverageCount(&averages);
      AcSensor sensor = *instrument.GetAcSensor(acChannel);
      sensor.unit = def.GetUnitOrDefault();
      sensor.sensitivity = kAcSensitivity;
      instrument.SetAcSensor(acChannel, &sensor);
    });
    dc = Buffer(2, kMeasDc, 0, [&](MeasDef& def) {
      const std::uint32_t averages = 3;
      def.SetAverageCount(&averages);
      DcSensor sensor = *instrument.GetDcSensor(0);
      sensor.unit = def.GetUnitOrDefault();
      sensor.sensitivity = kDcSensitivity;
      sensor.offset = 0.0f;
      instrument.SetDcSensor(0, &sensor);
    });
    Run({waveform.get(), dc.get()});
  }

  // The page's round: open, add the buffers, end the initialisation, start, then lock-all, read, unlock-all
  // every 125 ms until the measurement thread has ended, close.
  // With enough, the page stops the measurement once enough (read under the lock) says so.
  void Run(const std::vector<m7100::DataBuffer*>& buffers, const std::function<bool()>& enough = {}) {
    MeasEngine engine(context);
    ASSERT_TRUE(engine.Open(std::make_shared<InitConditions>()));
    BufferList all(buffers);
    for (m7100::DataBuffer* buffer : buffers) {
      std::uint32_t code = 99;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      ASSERT_TRUE(engine.AddBuffer(buffer, &all, code, errors, warnings))
          << code << " " << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
      EXPECT_EQ(code, 0u);
    }
    ASSERT_TRUE(engine.HasWork());
    std::vector<CString> errors;
    ASSERT_TRUE(engine.EndInitialisation(errors, 0))
        << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
    if (!exportFolder.empty()) {
      ASSERT_TRUE(engine.ExportTxt(CString(exportFolder.c_str())));
    }
    ASSERT_TRUE(engine.Start());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (engine.IsThreadAlive() && std::chrono::steady_clock::now() < limit) {
      engine.LockAll();
      // What a page's cells read under the lock.
      if (dc != nullptr) {
        shownAverages = std::max(shownAverages, dc->GetHeader().averages);
      }
      const bool stop = enough && enough();
      engine.UnlockAll();
      if (stop) {
        engine.Stop(0, false);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(125));
    }
    ASSERT_FALSE(engine.IsThreadAlive()) << "the measurement did not end within a minute";
    engine.Close();
  }

  // The AC sensor of a channel in the unit of the definition, with the given sensitivity (mV per unit).
  void SetAcSensor(std::uint8_t channel, const MeasDef& def, float sensitivity) {
    AcSensor sensor = *instrument.GetAcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = sensitivity;
    instrument.SetAcSensor(channel, &sensor);
  }

  template <class Configure>
  std::unique_ptr<m7100::DataBuffer> Buffer(std::uint32_t id, MeasType type, std::uint8_t channel,
                                            Configure configure) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    EXPECT_TRUE(def.SetChannel(&channel));
    configure(def);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  // 2 to 200 Hz in 400 lines, hanning, 4 linear averages, 100 mV per unit, on AC channel 0.
  std::unique_ptr<m7100::DataBuffer> Channel0Spectrum(std::uint32_t id) {
    return Buffer(id, kMeasSpectrum, 0, [&](MeasDef& def) {
      const float low = 2.0f;
      const float high = 200.0f;
      const std::int32_t lines = 400;
      const std::uint32_t averages = 4;
      def.SetLowFrequency(&low);
      def.SetHighFrequency(&high);
      def.SetLines(&lines);
      def.SetAverageCount(&averages);
      SetAcSensor(0, def, 100.0f);
    });
  }
  // A value computed from the result of the buffer source.
  std::unique_ptr<m7100::DataBuffer> Evaluation(std::uint32_t id, MeasType type, std::uint32_t source) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    EXPECT_TRUE(def.SetSourceId(&source));
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  double WaveformRms() const {
    auto& time = static_cast<m7100::DataBufferTime&>(*waveform);
    EXPECT_EQ(time.GetValueCount(), 8192);
    return Rms(time.GetValues(), time.GetValueCount());
  }
  double DcValue() const { return static_cast<m7100::DataBufferStatic&>(*dc).GetValue(); }

  const AppPaths* paths = nullptr;
  Instrument instrument;
  InstrumentGlobals& globals = GetInstrumentGlobals();
  MeasDefLimits limits;
  ProcessorSetupContext context;
  std::unique_ptr<m7100::DataBuffer> waveform;
  std::unique_ptr<m7100::DataBuffer> dc;
  std::uint32_t shownAverages = 0;
  // Where the processors that export text write their files; none when empty.
  std::wstring exportFolder;
};

TEST_F(MeasurementTest, TheMathBoardFillsAWaveformAndADcValue) {
  instrument.boards[0].SetMathSource();
  Measure(3);
  ASSERT_TRUE(waveform->IsFinal());
  EXPECT_EQ(waveform->GetHeader().averages, 1u);
  // Channel 3 carries 141.42 mV peak at 14.9 Hz.
  const double expected = 141.4213562373095 / std::sqrt(2.0) / kAcSensitivity;
  EXPECT_NEAR(WaveformRms(), expected, 0.01 * expected);
  ASSERT_TRUE(dc->IsFinal());
  EXPECT_EQ(dc->GetHeader().averages, 3u);
  EXPECT_NEAR(DcValue(), 1359.0 * 24100.0 / 32768.0 / kDcSensitivity, 1e-9);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(paths->DataDir) / "signal.wav"));
}

TEST_F(MeasurementTest, TheDemonstrationBoardFollowsItsProfile) {
  const std::filesystem::path demo(paths->GetDemoPath());
  std::filesystem::create_directories(demo);
  std::filesystem::copy_file(std::filesystem::path(PM_TEST_DATA_DIR) / "fifty.txt", demo / "fifty.txt",
                             std::filesystem::copy_options::overwrite_existing);
  instrument.boards[0].SetDemoSource(CString(L"fifty.txt"));
  Measure(0);
  ASSERT_TRUE(waveform->IsFinal());
  // The profile holds 1 RMS (1000 mV) at 50 Hz after its first millisecond.
  const double expected = 1000.0 / kAcSensitivity;
  EXPECT_NEAR(WaveformRms(), expected, 0.01 * expected);
  ASSERT_TRUE(dc->IsFinal());
  EXPECT_EQ(dc->GetHeader().averages, 3u);
  EXPECT_NEAR(DcValue(), 1000.0 / kDcSensitivity, 1.0 / kDcSensitivity);
}

// The demonstration board's numbers through the whole chain. A profile line holds volts RMS; at 100 mV per g a
// tone of a volts is 10 a g RMS. One integration divides by 2 pi f and turns g into mm/s with 9806.65 mm/s^2 per
// g; the tacho marks the upward zero crossings of the signal, one pulse per rotation.
class DemoNumbersTest : public MeasurementTest {
 protected:
  static constexpr float kMillivoltsPerG = 100.0f;
  static constexpr double kLineHertz = 0.5;  // 2 to 200 Hz in 400 lines

  static double GRms(double voltsRms) { return voltsRms * 1000.0 / kMillivoltsPerG; }
  static double VelocityRms(double gRms, double hertz) { return gRms * 9806.65 / (2.0 * std::numbers::pi * hertz); }

  ~DemoNumbersTest() override {
    for (const std::filesystem::path& file : written_) std::filesystem::remove(file);
  }

  // A steady tone from the first sample on: a first point of no duration is where the profile starts.
  void UseSteadyTone(double hertz, double voltsRms) {
    const std::filesystem::path demo(paths->GetDemoPath());
    std::filesystem::create_directories(demo);
    std::ofstream(demo / "tone.txt") << "0 " << hertz << " " << voltsRms << "\n1000 " << hertz << " " << voltsRms;
    written_.push_back(demo / "tone.txt");
    instrument.boards[0].SetDemoSource(CString(L"tone.txt"));
  }
  // The profiles a new work folder starts with: the board's own and the two extra ones.
  void UseShippedProfiles() {
    const std::filesystem::path shipped = std::filesystem::path(PM_DATA_DIR) / "work";
    const std::filesystem::path demo(paths->GetDemoPath());
    const std::filesystem::path data(paths->DataDir);
    std::filesystem::create_directories(demo);
    const std::filesystem::path copies[3][2] = {{shipped / "demo" / "KT9demo.txt", demo / "KT9demo.txt"},
                                                {shipped / "demo1.txt", data / "demo1.txt"},
                                                {shipped / "demo2.txt", data / "demo2.txt"}};
    for (const auto& copy : copies) {
      std::filesystem::copy_file(copy[0], copy[1], std::filesystem::copy_options::overwrite_existing);
      written_.push_back(copy[1]);
    }
    instrument.boards[0].SetDemoSource(CString(L"KT9demo.txt"));
  }

  // A spectrum of AC channel 0 (2 to 200 Hz, 400 lines, hanning) in unit, from its accelerometer.
  std::unique_ptr<m7100::DataBuffer> SpectrumIn(std::uint32_t id, const m7100::Unit& unit, std::uint32_t averages) {
    return Buffer(id, kMeasSpectrum, 0, [&](MeasDef& def) {
      const float low = 2.0f;
      const float high = 200.0f;
      const std::int32_t lines = 400;
      def.SetLowFrequency(&low);
      def.SetHighFrequency(&high);
      def.SetLines(&lines);
      def.SetAverageCount(&averages);
      EXPECT_TRUE(def.SetUnit(&unit));
      AcSensor sensor = *instrument.GetAcSensor(0);
      sensor.unit = m7100::kUnitGAcc;
      sensor.sensitivity = kMillivoltsPerG;
      instrument.SetAcSensor(0, &sensor);
    });
  }
  // A recording of one second of AC channel 0 and the tacho, into the current records folder.
  std::unique_ptr<m7100::DataBuffer> TachoRecording(std::uint32_t id, std::int32_t rate = 65536) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasRecord));
    def.settings.record.recording = ChannelSetup();
    def.settings.record.recording.acOn[0] = 1;
    def.settings.record.recording.tachoOn = 1;
    def.settings.record.recording.sampleRate = rate;
    def.settings.record.extra.lengthMinutes = 1.0f / 60.0f;
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }
  // The speed of the tacho, in rpm (the speed measurement's own unit).
  std::unique_ptr<m7100::DataBuffer> SpeedInRpm(std::uint32_t id) {
    return Buffer(id, kMeasSpeed, 0, [](MeasDef&) {});
  }

  static const double* Lines(m7100::DataBuffer& spectrum) {
    return static_cast<m7100::DataBufferSpec&>(spectrum).GetArrayA();
  }
  static double PeakHertz(m7100::DataBuffer& spectrum) {
    const double* a = Lines(spectrum);
    return kLineHertz * static_cast<double>(std::max_element(a, a + 400) - a);
  }
  static double At(m7100::DataBuffer& spectrum, double hertz) {
    return Lines(spectrum)[static_cast<int>(std::lround(hertz / kLineHertz))];
  }

 private:
  std::vector<std::filesystem::path> written_;
};

// Tones on spectral lines (no window scalloping) low in the band: the acceleration spectrum shows the tone's g,
// the velocity spectrum g x 9806.65 / (2 pi f). The two tones rise in amplitude with their frequency and so share
// one velocity: a sweep whose amplitude grows with its frequency lays an even velocity over every frequency it
// passes, which lifts the low end of a velocity spectrum far above that of the acceleration spectrum.
TEST_F(DemoNumbersTest, ToneInAccelerationAndVelocitySpectra) {
  struct Tone {
    double hertz;
    double voltsRms;
  };
  for (const Tone tone : {Tone{5.0, 0.4}, Tone{25.0, 2.0}}) {
    SCOPED_TRACE(testing::Message() << tone.hertz << " Hz");
    UseSteadyTone(tone.hertz, tone.voltsRms);
    auto acceleration = SpectrumIn(5, m7100::kUnitGAcc, 4);
    auto velocity = SpectrumIn(6, m7100::kUnitMmPerS, 4);
    Run({acceleration.get(), velocity.get()});
    ASSERT_TRUE(acceleration->IsFinal());
    ASSERT_TRUE(velocity->IsFinal());
    EXPECT_DOUBLE_EQ(PeakHertz(*acceleration), tone.hertz);
    EXPECT_DOUBLE_EQ(PeakHertz(*velocity), tone.hertz);
    const double g = GRms(tone.voltsRms);
    EXPECT_NEAR(At(*acceleration, tone.hertz), g, 0.01 * g);
    const double mmPerS = VelocityRms(g, tone.hertz);
    EXPECT_NEAR(At(*velocity, tone.hertz), mmPerS, 0.02 * mmPerS);
  }
}

// The tacho of a steady tone turns at the tone's frequency, however loud or quiet the tone: the recording's speed
// in Hz, a speed value in rpm. The page stops once the one-second recording is whole.
TEST_F(DemoNumbersTest, TachoOfAToneTurnsAtItsFrequency) {
  struct Tone {
    double hertz;
    double voltsRms;
  };
  for (const Tone tone : {Tone{5.0, 0.002}, Tone{25.0, 0.002}, Tone{25.0, 0.05}, Tone{25.0, 2.0}, Tone{50.0, 2.0},
                          Tone{160.0, 0.02}, Tone{160.0, 8.0}}) {
    SCOPED_TRACE(testing::Message() << tone.hertz << " Hz, " << tone.voltsRms << " V");
    UseSteadyTone(tone.hertz, tone.voltsRms);
    pm::test::TempDir records;
    SetCurrentRecordsFolder(records.wpath());
    auto recording = TachoRecording(7);
    auto speed = SpeedInRpm(8);
    Run({recording.get(), speed.get()}, [&] { return recording->IsFinal(); });
    SetCurrentRecordsFolder(L"");
    const double hertz = tone.hertz;
    EXPECT_NEAR(static_cast<m7100::DataBufferRecord&>(*recording).GetTachoEntry().speed, hertz, 0.001 * hertz);
    ASSERT_TRUE(speed->HasData());
    EXPECT_NEAR(static_cast<m7100::DataBufferStatic&>(*speed).GetValue(), 60.0 * hertz, 0.06 * hertz);
  }
}

// With the text export on, a speed measurement writes its file, named by the buffer id, with the speed it
// measured as one "%-32.6g" line.
TEST_F(DemoNumbersTest, TheTextExportHoldsTheSpeed) {
  pm::test::TempDir dir;
  exportFolder = dir.wpath();
  UseSteadyTone(25.0, 2.0);
  auto speed = SpeedInRpm(8);
  Run({speed.get()});
  ASSERT_TRUE(speed->IsFinal());
  const double measured = static_cast<m7100::DataBufferStatic&>(*speed).GetValue();
  EXPECT_NEAR(measured, 1500.0, 1.5);
  const std::string text = pm::test::ReadFileBytes(dir.File("00008.txt"));
  ASSERT_EQ(text.size(), 33u) << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NEAR(std::stod(text), measured, 1e-5 * measured);
}

// What a new work folder demonstrates starts at once on the board profile's 25 Hz tone of 2 V (20 g), beside the
// first extra profile's 157 Hz of 0.075 V (0.75 g); the second extra profile's ultrasound tone lies above half of
// this rate and is kept out. The extra tone is gentle enough that the sum crosses zero upwards once per turn of the
// 25 Hz tone: a short recording's tacho reads 25 Hz (within the little the extra tone moves each crossing). A
// spectrum of one average (two seconds) shows the tones at their full level.
TEST_F(DemoNumbersTest, TheShippedProfilesStartOnTheirTones) {
  UseShippedProfiles();
  pm::test::TempDir records;
  SetCurrentRecordsFolder(records.wpath());
  auto recording = TachoRecording(7);
  auto acceleration = SpectrumIn(5, m7100::kUnitGAcc, 1);
  auto velocity = SpectrumIn(6, m7100::kUnitMmPerS, 1);
  Run({recording.get(), acceleration.get(), velocity.get()});
  SetCurrentRecordsFolder(L"");
  EXPECT_NEAR(static_cast<m7100::DataBufferRecord&>(*recording).GetTachoEntry().speed, 25.0, 0.25);
  ASSERT_TRUE(acceleration->IsFinal());
  ASSERT_TRUE(velocity->IsFinal());
  EXPECT_DOUBLE_EQ(PeakHertz(*acceleration), 25.0);
  EXPECT_DOUBLE_EQ(PeakHertz(*velocity), 25.0);
  EXPECT_NEAR(At(*acceleration, 25.0), 20.0, 0.2);
  EXPECT_NEAR(At(*acceleration, 157.0), 0.75, 0.0075);
  EXPECT_NEAR(At(*velocity, 25.0), VelocityRms(20.0, 25.0), 0.02 * VelocityRms(20.0, 25.0));
}

// At 196 608 Hz the shipped ultrasound tone (40 kHz, 28 mV peak) rides on the signal and crosses zero upwards
// several times at each crossing of the 25 Hz tone; the tacho's hysteresis still marks one pulse per turn.
TEST_F(DemoNumbersTest, AtTheTopRateTheShippedProfilesStillMarkOnePulsePerTurn) {
  UseShippedProfiles();
  pm::test::TempDir records;
  SetCurrentRecordsFolder(records.wpath());
  auto recording = TachoRecording(7, 196608);
  Run({recording.get()});
  SetCurrentRecordsFolder(L"");
  EXPECT_NEAR(static_cast<m7100::DataBufferRecord&>(*recording).GetTachoEntry().speed, 25.0, 0.25);
}

// The amplitude of the math board's 14.9 Hz channel (141.42 mV peak, 100 mV RMS) at order 1 of its tacho,
// which turns at the same 14.9 Hz with one pulse per rotation.
TEST_F(MeasurementTest, OrdersOfTheMathBoardFollowItsTacho) {
  instrument.boards[0].SetMathSource();
  constexpr float kSensitivity = 50.0f;
  instrument.boards[0].GetTachoSensorConfig()->pulsesPerRotation = 1.0;
  auto orders = Buffer(3, kMeasOrda, 3, [&](MeasDef& def) { SetAcSensor(3, def, kSensitivity); });
  Run({orders.get()});
  ASSERT_TRUE(orders->IsFinal());
  auto& orda = static_cast<m7100::DataBufferOrda&>(*orders);
  const double first = 100.0 / kSensitivity;
  EXPECT_NEAR(orda.GetAmplitudes()[1], first, 0.01 * first);
  for (int order = 2; order <= 10; ++order) {
    EXPECT_LT(std::abs(orda.GetAmplitudes()[order]), 0.01 * first) << "order " << order;
  }
  EXPECT_NEAR(orders->GetHeader().speed, 14.9, 0.001 * 14.9);
}

// A revolution of the 14.9 Hz tacho lasts longer than the board's tacho settings allow once their lowest speed is
// 20 Hz: the orders are published as speed too low.
TEST_F(MeasurementTest, OrdersBelowTheLowestTachoSpeedAreFlagged) {
  instrument.boards[0].SetMathSource();
  instrument.boards[0].GetTachoSensorConfig()->minSpeed = 20.0;
  auto orders = Buffer(3, kMeasOrda, 3, [&](MeasDef& def) { SetAcSensor(3, def, 50.0f); });
  std::uint32_t status = 0;
  Run({orders.get()}, [&] {
    status |= orders->GetHeader().status;
    return (status & m7100::kStatusLowSpeed) != 0;
  });
  status |= orders->GetHeader().status;  // a run that ended between two looks
  EXPECT_NE(status & m7100::kStatusLowSpeed, 0u);
}

// Channel 1 of the math board carries 145.66 mV at -120 degrees, channel 0 141.42 mV at 2 degrees, both at
// 30 Hz: at a fixed 30 Hz the ratio is 1.03 and the phases are 122 degrees apart, in the direction the
// angle-counting option gives.
TEST_F(MeasurementTest, PhaseShiftOfTheMathBoardAtAFixedFrequency) {
  instrument.boards[0].SetMathSource();
  double phases[2] = {};
  for (int counting = 0; counting < 2; ++counting) {
    globals.anglesCounting = counting != 0;
    auto shift = Buffer(4, kMeasPhaseShift, 0, [&](MeasDef& def) {
      const std::uint8_t second = 1;
      const double fixed = 30.0;
      def.SetSecondChannel(&second);
      def.SetFixedFrequency(&fixed);
      SetAcSensor(0, def, 100.0f);
      SetAcSensor(1, def, 100.0f);
    });
    Run({shift.get()});
    ASSERT_TRUE(shift->IsFinal()) << "angle counting " << counting;
    auto& values = static_cast<m7100::DataBufferPhaseShift&>(*shift).GetValues3();
    EXPECT_NEAR(values[0], 145.6639969244288 / 141.4213562373095, 0.005 * 1.03) << "angle counting " << counting;
    EXPECT_NEAR(std::abs(values[1]), 122.0, 1.0) << "angle counting " << counting;
    phases[counting] = values[1];
  }
  EXPECT_LT(phases[0] * phases[1], 0.0) << "the option turns the direction in which angles count";
}

// Channel 0 of the math board: 141.42 mV (100 mV RMS) at 30 Hz with side lines at 29.8 and 30.2 Hz. A spectrum
// of 2 to 200 Hz in 400 lines of 0.5 Hz (hanning, 4 linear averages) at 100 mV per unit shows 1 at line 60
// and the side lines hidden under the window.
TEST_F(MeasurementTest, SpectrumOfTheMathBoard) {
  instrument.boards[0].SetMathSource();
  auto spectrum = Channel0Spectrum(5);
  Run({spectrum.get()});
  ASSERT_TRUE(spectrum->IsFinal());
  EXPECT_EQ(spectrum->GetHeader().averages, 4u);
  const double* a = static_cast<m7100::DataBufferSpec&>(*spectrum).GetArrayA();
  EXPECT_NEAR(a[60], 1.0, 0.01);
  EXPECT_LT(a[58], 0.01 * a[60]);
  EXPECT_LT(a[62], 0.01 * a[60]);
}

// Channel 3 of the math board: a pure 14.9 Hz cosine of 141.42 mV, measured at 141.42 mV per unit over 1 to
// 1000 Hz and 16384 samples, by every detection of an overall value at once.
TEST_F(MeasurementTest, OverallValuesOfTheMathBoard) {
  instrument.boards[0].SetMathSource();
  struct Case {
    std::uint32_t detection;
    double expected;
  };
  const Case cases[] = {{kDetectRms, 0.7071},         {kDetectTruePeak, 1.0},     {kDetectTruePeakToPeak, 2.0},
                        {kDetectCrest, 1.414},        {kDetectKurtosis, 1.5},     {kDetectMeanAbs, 0.6366},
                        {kDetectScaledPeak, 1.0},     {kDetectScaledPeakToPeak, 2.0}};
  std::vector<std::unique_ptr<m7100::DataBuffer>> values;
  std::vector<m7100::DataBuffer*> buffers;
  std::uint32_t id = 10;
  for (const Case& c : cases) {
    values.push_back(Buffer(id++, kMeasStat, 3, [&](MeasDef& def) {
      def.settings.stat.detection = c.detection;
      def.settings.stat.lowFrequency = 1.0f;
      def.settings.stat.highFrequency = 1000.0f;
      def.settings.stat.sampleCount = 16384;
      SetAcSensor(3, def, 141.4213562373095f);
    }));
    buffers.push_back(values.back().get());
  }
  Run(buffers);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].detection);
    ASSERT_TRUE(values[i]->IsFinal());
    EXPECT_NEAR(static_cast<m7100::DataBufferStatic&>(*values[i]).GetValue(), cases[i].expected,
                0.01 * cases[i].expected);
  }
}

// The ISO machine evaluation of the channel 0 spectrum is the spectrum's overall RMS: the 100 mV RMS of its 30 Hz
// line at 100 mV per unit.
TEST_F(MeasurementTest, IsoMachineEvaluationOfTheMathBoardSpectrum) {
  instrument.boards[0].SetMathSource();
  auto spectrum = Channel0Spectrum(5);
  auto iso = Evaluation(6, kMeasIsoMach, 5);
  Run({spectrum.get(), iso.get()});
  ASSERT_TRUE(spectrum->IsFinal());
  ASSERT_TRUE(iso->HasData());
  EXPECT_NEAR(static_cast<m7100::DataBufferStatic&>(*iso).GetValue(), 1.0, 0.01);
}

// Severity 1 of the RMS value 0.7071 of channel 3 with the default levels.
TEST_F(MeasurementTest, SeverityOfTheMathBoardRms) {
  instrument.boards[0].SetMathSource();
  auto rms = Buffer(7, kMeasStat, 3, [&](MeasDef& def) {
    def.settings.stat.detection = kDetectRms;
    def.settings.stat.lowFrequency = 1.0f;
    def.settings.stat.highFrequency = 1000.0f;
    def.settings.stat.sampleCount = 16384;
    SetAcSensor(3, def, 141.4213562373095f);
  });
  auto severity = Evaluation(8, kMeasSeverity1, 7);
  Run({rms.get(), severity.get()});
  ASSERT_TRUE(rms->IsFinal());
  ASSERT_NEAR(static_cast<m7100::DataBufferStatic&>(*rms).GetValue(), 0.7071, 0.007);
  ASSERT_TRUE(severity->HasData());
  EXPECT_NEAR(static_cast<m7100::DataBufferStatic&>(*severity).GetValue(), 23.57, 0.01 * 23.57);
}

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// A one-channel 24-bit WAV file at 65536 Hz holding seconds of a cosine of peak millivolts at frequency; it
// carries no tacho.
void WriteCosineWav(const std::filesystem::path& path, double peak, double frequency, int seconds) {
  constexpr std::uint32_t kRate = 65536;
  constexpr double kMillivoltsPerCode = 6900.0 / 4194304.0;
  std::string out = "RIFF";
  PutLittle(out, 0, 4);
  out += "WAVEfmt ";
  PutLittle(out, 16, 4);
  PutLittle(out, 1, 2);
  PutLittle(out, 1, 2);
  PutLittle(out, kRate, 4);
  PutLittle(out, kRate * 3, 4);
  PutLittle(out, 3, 2);
  PutLittle(out, 24, 2);
  out += "chnl";
  PutLittle(out, 56, 4);
  out += std::string(56, '\0');
  out += "data";
  PutLittle(out, 0, 4);
  const double codes = peak / kMillivoltsPerCode;
  for (std::uint32_t n = 0; n < kRate * static_cast<std::uint32_t>(seconds); ++n) {
    const auto code = static_cast<std::int32_t>(std::lround(codes * std::cos(2.0 * 3.141592653589793 * frequency * n / kRate)));
    PutLittle(out, static_cast<std::uint32_t>(code), 3);
  }
  std::ofstream(path, std::ios::binary) << out;
}

// A WAV file has no tacho: the board still measures its AC channel.
TEST_F(MeasurementTest, AWavFileWithoutTachoIsMeasured) {
  static pm::test::TempDir dir;
  const std::filesystem::path file = std::filesystem::path(dir.wpath()) / "cosine.wav";
  WriteCosineWav(file, 1000.0, 50.0, 16);
  Wav24Reader reader;
  ASSERT_TRUE(reader.Open(file.wstring()));
  instrument.boards[0].SetWavSource(&reader);
  waveform = Buffer(1, kMeasTime, 0, [&](MeasDef& def) {
    const float low = 1.0f;
    const float high = 1000.0f;
    const std::int32_t samples = 8192;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    def.SetSampleCount(&samples);
    SetAcSensor(0, def, 1.0f);
  });
  Run({waveform.get()});
  ASSERT_TRUE(waveform->HasData());
  EXPECT_NEAR(WaveformRms(), 1000.0 / std::sqrt(2.0), 0.01 * 1000.0 / std::sqrt(2.0));
}

// The samples of AC channel 3 in a raw record's replay, decoded from its frames.
std::vector<double> ReplayChannel3(const std::wstring& folder, const std::wstring& name, int& blocks) {
  std::vector<double> samples;
  BoardConfig config;
  config.status.Init(0);
  auto player = std::make_shared<RecordPlayer>();
  if (!player->OpenRecord(folder, name)) {
    return samples;
  }
  config.SetRecSource(player);
  SignalSourceRec source;
  ChannelSetup channels;
  channels.sampleRate = 65536;
  channels.acOn[0] = 0;
  channels.acOn[3] = 1;
  if (!source.AttachBoard(&config) || !source.SetChannels(channels) || !source.Connect() || !source.Setup()) {
    return samples;
  }
  FrameDecoder decoder;
  if (!decoder.Setup(source.GetHeader(), source.QueryRecordFlag(), false, false) || !source.StartTransfer(0)) {
    return samples;
  }
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  while (source.GetBlock(block, length)) {
    ++blocks;
    decoder.Decode(block);
    if (const double* x = decoder.GetSamples(3)) {
      samples.insert(samples.end(), x, x + decoder.GetBlockLength());
    }
  }
  source.StopTransfer();
  source.Disconnect();
  return samples;
}

// A raw record of the math board made through the engine replays through the record source to the board's
// samples: channel 3's 14.9 Hz cosine of 141.42 mV, each sample within one code.
TEST_F(MeasurementTest, ARawRecordOfTheMathBoardReplaysToItsSamples) {
  pm::test::TempDir dir;
  SetCurrentRecordsFolder(dir.wpath());
  instrument.boards[0].SetMathSource();
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 9;
  MeasDef& def = item.node.measurement.definition;
  ASSERT_TRUE(def.SetType(kMeasRecord));
  def.settings.record.recording = ChannelSetup();
  def.settings.record.recording.acOn[0] = 0;
  def.settings.record.recording.acOn[3] = 1;
  def.settings.record.recording.sampleRate = 65536;
  def.settings.record.extra.lengthMinutes = 0.5f / 60.0f;  // four blocks of 125 ms
  SetAcSensor(3, def, 1.0f);
  auto record = m7100::CreateDataBufferForItem(&item, nullptr);
  Run({record.get()});
  SetCurrentRecordsFolder(L"");
  std::vector<std::filesystem::path> projects;
  for (const auto& folder : std::filesystem::recursive_directory_iterator(dir.wpath())) {
    if (folder.is_regular_file() && folder.path().filename() == "data") {
      projects.push_back(folder.path().parent_path());
    }
  }
  ASSERT_EQ(projects.size(), 1u);
  int blocks = 0;
  const std::vector<double> replayed =
      ReplayChannel3(projects[0].parent_path().wstring(), projects[0].filename().wstring(), blocks);
  ASSERT_GE(blocks, 4);
  ASSERT_EQ(replayed.size(), static_cast<std::size_t>(blocks) * 8192);
  // The cosine's amplitude and phase fitted to the replay (least squares at the known frequency); the samples
  // lie on it within one code of the board.
  const double w = 2.0 * 3.141592653589793 * 14.9 / 65536.0;
  double cc = 0.0, ss = 0.0, cs = 0.0, vc = 0.0, vs = 0.0;
  for (std::size_t n = 0; n < replayed.size(); ++n) {
    const double c = std::cos(w * n);
    const double s = std::sin(w * n);
    cc += c * c;
    ss += s * s;
    cs += c * s;
    vc += replayed[n] * c;
    vs += replayed[n] * s;
  }
  const double det = cc * ss - cs * cs;
  const double a = (vc * ss - vs * cs) / det;
  const double b = (vs * cc - vc * cs) / det;
  const double amplitude = std::hypot(a, b);
  EXPECT_NEAR(amplitude, 141.4213562373095, 0.01 * 141.4213562373095);
  const double code = 6900.0 / 4194304.0 * amplitude / 141.4213562373095;
  double worst = 0.0;
  for (std::size_t n = 0; n < replayed.size(); ++n) {
    worst = std::max(worst, std::abs(replayed[n] - (a * std::cos(w * n) + b * std::sin(w * n))));
  }
  EXPECT_LE(worst, code);
}

// The text export of a measurement: the DC processor's file, named by the buffer id, holds its last value.
TEST_F(MeasurementTest, TheTextExportHoldsTheDcValue) {
  pm::test::TempDir dir;
  exportFolder = dir.wpath();
  instrument.boards[0].SetMathSource();
  Measure(3);
  ASSERT_TRUE(dc->IsFinal());
  std::ifstream file(std::filesystem::path(dir.wpath()) / "00002.txt");
  ASSERT_TRUE(file.good());
  double value = 0.0;
  file >> value;
  EXPECT_NEAR(value, DcValue(), 1e-4 * std::abs(DcValue()));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.wpath()) / "00001.txt"))
      << "a time waveform has no text export";
}

}  // namespace

// With the program's pacer installed, a replayed record of 10 s is measured in 10 s of the clock, its
// settling blocks included; without it (as a batch run has it) the same replay takes no clock time.
TEST_F(MeasurementTest, AReplayedRecordIsMeasuredInItsOwnTime) {
  pm::test::TempDir dir;
  pm::test::PacedRecordSpec spec;
  spec.blocks = 80;  // 10 s at 65536 Hz
  spec.signal = [](int, int, double t) { return 100.0 * std::cos(2.0 * 3.141592653589793 * 50.0 * t); };
  ASSERT_TRUE(pm::test::WritePacedRecord(dir.wpath(), L"ten", spec));
  globals.recPlaySpeed = 1;
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  for (bool installed : {true, false}) {
    SCOPED_TRACE(installed);
    auto player = std::make_shared<RecordPlayer>();
    ASSERT_TRUE(player->OpenRecord(dir.wpath(), L"ten"));
    instrument.boards[0].SetRecSource(player);
    if (installed) SetReplayPacingFactory([] { return std::make_unique<ReplayPacer>(); });
    auto spectrum = Buffer(5, kMeasSpectrum, 0, [&](MeasDef& def) {
      const float low = 2.0f;
      const float high = 200.0f;
      const std::int32_t lines = 400;
      const std::uint32_t averages = 1000;  // more than the record holds: it runs to the record's end
      def.SetLowFrequency(&low);
      def.SetHighFrequency(&high);
      def.SetLines(&lines);
      def.SetAverageCount(&averages);
      SetAcSensor(0, def, 100.0f);
    });
    const std::uint64_t start = clock.SteadyMs();
    Run({spectrum.get()});
    EXPECT_GT(spectrum->GetHeader().averages, 0u);
    SetReplayPacingFactory(nullptr);
    EXPECT_NEAR(static_cast<double>(clock.SteadyMs() - start), installed ? 10000.0 : 0.0, 200.0);
  }
}
