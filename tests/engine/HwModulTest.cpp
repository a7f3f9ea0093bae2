// The module of a board over a scripted board device, with real processors, stream manager and buffers.

#include "engine/HwModul.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <unistd.h>
#include <cstdio>
#include <limits>

#include "ScriptedDevice.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/McaParams.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/FrameDecoder.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "analysis/filters/OctaveBands.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/MainLogCapture.h"
#include "core/fs/AppPaths.h"
#include "core/ipc/SharedMemoryBlock.h"
#include "common/TempDir.h"
#include "online/OnlineQueue.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/records/TrendTimer.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "engine/DataProcessor.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/RunupGlobals.h"
#include "settings/SettingsStore.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMessages.h"
#include "SpectrumBand.h"
#include "StubProcessor.h"

namespace {

using pm::test::ScriptedDevice;

constexpr double kAmplitude = 141.4213562373095;
constexpr float kAcSensitivity = 2.5f;
constexpr float kDcSensitivity = 4.0f;
const double kDcRaw = 1359.0 * 24100.0 / 32768.0;

double Rms(const double* values, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += values[i] * values[i];
  }
  return n > 0 ? std::sqrt(sum / n) : 0.0;
}

class ModulTest : public ::testing::Test {
 protected:
  ModulTest() {
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    GetEngineState().Reset();
    GetSpeedCheckParams() = McaParams();
    instrument.InitCnt(1, 1);
    instrument.boards[0].sourceKind = kSourceMath;
    limits.acChannelCount = 4;
    limits.dcChannelCount = 4;
    limits.boardCount = 1;
    context = {&instrument, &globals, &limits};
  }
  ~ModulTest() override {
    GetSpeedCheckParams() = McaParams();
    SetCurrentModule(0);
  }

  MeasEngine::ModulFactory Factory() {
    return [this](const ProcessorSetupContext& c) {
      auto device = std::make_unique<ScriptedDevice>();
      configure(*device);
      devices.push_back(device.get());
      auto modul = std::make_unique<HwModul>(c, std::move(device));
      moduls.push_back(modul.get());
      return modul;
    };
  }

  // A time waveform on AC channel 3: band 1 to 1000 Hz, 8192 samples, one average.
  std::unique_ptr<m7100::DataBuffer> Waveform(std::uint32_t id) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasTime));
    const std::uint8_t channel = 3;
    EXPECT_TRUE(def.SetChannel(&channel));
    const float low = 1.0f;
    const float high = 1000.0f;
    EXPECT_TRUE(def.SetLowFrequency(&low));
    EXPECT_TRUE(def.SetHighFrequency(&high));
    const std::int32_t samples = 8192;
    EXPECT_TRUE(def.SetSampleCount(&samples));
    const std::uint32_t averages = 1;
    def.SetAverageCount(&averages);
    AcSensor sensor = *instrument.GetAcSensor(3);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = kAcSensitivity;
    instrument.SetAcSensor(3, &sensor);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  // A DC value on the DC channel (0 unless given), three averages.
  std::unique_ptr<m7100::DataBuffer> DcValue(std::uint32_t id, std::uint8_t channel = 0) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasDc));
    EXPECT_TRUE(def.SetChannel(&channel));
    const std::uint32_t averages = 3;
    EXPECT_TRUE(def.SetAverageCount(&averages));
    DcSensor sensor = *instrument.GetDcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = kDcSensitivity;
    sensor.offset = 0.0f;
    instrument.SetDcSensor(channel, &sensor);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  bool AddAll(MeasEngine& engine, std::vector<m7100::DataBuffer*> buffers) {
    for (m7100::DataBuffer* buffer : buffers) {
      std::uint32_t code = 99;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      if (!engine.AddBuffer(buffer, nullptr, code, errors, warnings)) {
        ADD_FAILURE() << "buffer " << buffer->GetItem().id << " code " << code << " errors " << errors.size()
                      << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
        return false;
      }
    }
    return true;
  }

  // A live measurement of the run-up page: after the engine's opening the page sets the board to live with the
  // run-up window of 10 to 40 Hz; the board runs at the speed until the module ends it or its source ends after
  // the blocks (-1 never).
  void MeasureLive(MeasEngine& engine, m7100::DataBuffer& buffer, double speed, int sourceBlocks) {
    configure = [speed, sourceBlocks](ScriptedDevice& device) {
      device.dc[0] = kDcRaw;
      device.speed = speed;
      device.abortAfter = sourceBlocks;
    };
    moduls.clear();
    devices.clear();
    ASSERT_TRUE(engine.Open(nullptr));
    BoardConfig& board = instrument.boards[0];
    board.trigMode = 2;
    board.run.runUpMinSpeed = 10.0f;
    board.run.runUpMaxSpeed = 40.0f;
    ASSERT_TRUE(AddAll(engine, {&buffer}));
    std::vector<CString> errors;
    ASSERT_TRUE(engine.EndInitialisation(errors, 0));
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(Poll(engine));
    ASSERT_EQ(moduls.size(), 1u);
    ASSERT_EQ(devices.size(), 1u);
  }

  // Opened with the buffers, started and polled until the measurement has ended by itself.
  void MeasureToTheEnd(MeasEngine& engine, std::vector<m7100::DataBuffer*> buffers) {
    ASSERT_TRUE(engine.Open(nullptr));
    ASSERT_TRUE(AddAll(engine, std::move(buffers)));
    std::vector<CString> errors;
    ASSERT_TRUE(engine.EndInitialisation(errors, 0));
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(Poll(engine));
  }

  // The page's poll: lock-all, a read, unlock-all until the thread has ended (at most a minute).
  bool Poll(MeasEngine& engine, const std::function<void()>& read = {}) {
    for (int i = 0; i < 6000 && engine.IsThreadAlive(); ++i) {
      engine.LockAll();
      if (read) {
        read();
      }
      engine.UnlockAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !engine.IsThreadAlive();
  }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  // As the frame decoder delivers them: AC samples in the sensor's unit, DC values in millivolts.
  std::function<void(ScriptedDevice&)> configure = [](ScriptedDevice& device) {
    device.amplitude = kAmplitude / kAcSensitivity;
    device.dc[0] = kDcRaw;
  };
  std::vector<ScriptedDevice*> devices;
  std::vector<HwModul*> moduls;
  std::atomic<bool> stopPendingSeen{false};
  std::atomic<std::uint32_t> averagesAtStop{0};
};

TEST_F(ModulTest, AMeasurementFillsBothBuffersWithFinalRecordsAndEndsByItself) {
  auto waveform = Waveform(1);
  auto dc = DcValue(2);
  MeasEngine engine(context, Factory());
  ASSERT_TRUE(engine.Open(nullptr));
  ASSERT_TRUE(AddAll(engine, {waveform.get(), dc.get()}));
  ASSERT_TRUE(engine.HasWork());
  ASSERT_EQ(moduls.size(), 1u);
  std::vector<CString> errors;
  ASSERT_TRUE(engine.EndInitialisation(errors, 0));
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(Poll(engine));
  engine.Close();

  ASSERT_TRUE(waveform->IsFinal());
  EXPECT_EQ(waveform->GetHeader().averages, 1u);
  auto& time = static_cast<m7100::DataBufferTime&>(*waveform);
  ASSERT_EQ(time.GetValueCount(), 8192);
  EXPECT_NEAR(Rms(time.GetValues(), time.GetValueCount()), kAmplitude / std::sqrt(2.0) / kAcSensitivity,
              0.01 * kAmplitude / std::sqrt(2.0) / kAcSensitivity);
  ASSERT_TRUE(dc->IsFinal());
  EXPECT_EQ(dc->GetHeader().averages, 3u);
  EXPECT_NEAR(static_cast<m7100::DataBufferStatic&>(*dc).GetValue(), kDcRaw / kDcSensitivity, 1e-9);
}

// As a board does, the initial blocks rise from silence (the rising half of a Hann window over all of them): the
// octave bands count only once the filters have settled on the steady blocks after them, so the single result
// reads a steady tone at the centre of the lowest band at its level, however long the initial blocks last (a
// board's settling prolongation adds to them).
TEST_F(ModulTest, AnOctaveResultWaitsForTheFiltersToSettleAfterTheInitialBlocks) {
  constexpr double kRms = 3.0;
  struct Case {
    std::uint32_t fraction;
    std::uint32_t range;
    std::uint32_t addedBlocks;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{1, 0, 40}, Case{2, 0, 80}, Case{0, 8, 0}}) {
    SCOPED_TRACE(testing::Message() << "fraction " << c.fraction << ", range " << c.range << ", added blocks "
                                    << c.addedBlocks);
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 1;
    MeasDef& def = item.node.measurement.definition;
    ASSERT_TRUE(def.SetType(kMeasOctave));
    def.settings.octave.bandFraction = c.fraction;
    def.settings.octave.bandRange = c.range;
    AcSensor sensor = *instrument.GetAcSensor(0);
    sensor.unit = def.GetUnitOrDefault();
    instrument.SetAcSensor(0, &sensor);
    auto octave = m7100::CreateDataBufferForItem(&item, nullptr);
    std::vector<double> centres(static_cast<std::size_t>(def.GetValueCount()));
    ASSERT_TRUE(FillOctaveBandCentres(def.GetOctaveSampleRate(), def.GetOctaveBandsPerOctave(), centres.data(),
                                      def.GetValueCount()));
    const double centre = centres[0];
    configure = [centre, added = c.addedBlocks](ScriptedDevice& device) {
      device.addedInitialBlocks = added;
      device.signal = [&device, centre](std::int64_t first, ScriptedDevice::BlockArrays& arrays) {
        const double rise =
            static_cast<double>(device.initialBlocks + device.addedInitialBlocks) * device.blockLength;
        for (int i = 0; i < device.blockLength; ++i) {
          const double n = static_cast<double>(first + i);
          const double gain = n < rise ? 0.5 - 0.5 * std::cos(pm::test::kPi * n / rise) : 1.0;
          arrays.channels[0][i] =
              gain * kRms * std::sqrt(2.0) * std::sin(2.0 * pm::test::kPi * centre * n / device.rate);
        }
      };
    };
    moduls.clear();
    devices.clear();
    MeasEngine engine(context, Factory());
    ASSERT_NO_FATAL_FAILURE(MeasureToTheEnd(engine, {octave.get()}));
    // The engine owns the devices: what they counted is read before it closes.
    ASSERT_GT(devices[0]->initialBlocks, 0u);
    engine.Close();
    ASSERT_TRUE(octave->IsFinal());
    EXPECT_NEAR(pm::test::Db(static_cast<m7100::DataBufferOctave&>(*octave).GetBands()[0] / kRms), 0.0, 0.5)
        << centre << " Hz";
  }
}

// A simulated source holds the trend timer (its stream times are a replay's), a board does not; the hold is no
// write error: the measurement runs to its end either way.
TEST_F(ModulTest, ASimulatedSourceHoldsTheTrendTimerAndStillMeasuresToTheEnd) {
  for (const bool simulated : {true, false}) {
    SCOPED_TRACE(simulated);
    configure = [simulated](ScriptedDevice& device) {
      device.dc[0] = kDcRaw;
      device.simulated = simulated;
    };
    moduls.clear();
    devices.clear();
    auto dc = DcValue(2);
    MeasEngine engine(context, Factory());
    ASSERT_NO_FATAL_FAILURE(MeasureToTheEnd(engine, {dc.get()}));
    EXPECT_EQ(TrendTimer::Global().IsSourceHeld(), simulated);
    EXPECT_EQ(TrendTimer::Global().GetWriteError(), 0);
    engine.Close();
    ASSERT_TRUE(dc->IsFinal());
    EXPECT_EQ(dc->GetHeader().averages, 3u);
  }
}

// While the run-up module's page is open a result completes only with the board's speed inside the run-up
// window (a completion keeps the speed it was made at); no other module has a window.
TEST_F(ModulTest, TheRunUpModuleCompletesResultsOnlyInsideItsSpeedWindow) {
  struct Case {
    const char* what;
    int module;
    double speed;
    bool completes;
  };
  const Case cases[] = {
      {"the run-up module, inside the window", 3, 25.0, true},
      {"the run-up module, below the window", 3, 5.0, false},
      {"the run-up module, above the window", 3, 50.0, false},
      {"the analyser, below the window", 1, 5.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCurrentModule(c.module);
    auto dc = DcValue(2);
    MeasEngine engine(context, Factory());
    ASSERT_NO_FATAL_FAILURE(MeasureLive(engine, *dc, c.speed, 12));
    EXPECT_EQ(moduls[0]->GetCompletion().GetLastSpeed(),
              c.completes ? c.speed : std::numeric_limits<double>::lowest());
    // A result is started by the completion before it: outside the window there is none at all.
    EXPECT_EQ(dc->HasData(), c.completes);
    engine.Close();
  }
}

// A run-up takes at most its "max readings" and then ends by itself; no limit (0 or less) or another module
// measures until the source ends.
TEST_F(ModulTest, ARunUpEndsAfterItsMaximumNumberOfReadings) {
  struct Case {
    const char* what;
    int module;
    std::int32_t limit;
    bool limited;
  };
  const Case cases[] = {
      {"the run-up module, limit 1", 3, 1, true},
      {"the run-up module, limit 3", 3, 3, true},
      {"the run-up module, no limit", 3, -1, false},
      {"the run-up module, limit 0 is none", 3, 0, false},
      {"the analyser ignores the run-up limit", 1, 3, false},
  };
  constexpr int kSourceBlocks = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCurrentModule(c.module);
    GetRunupGlobals().readingLimit = c.limit;
    auto dc = DcValue(2);
    MeasEngine engine(context, Factory());
    ASSERT_NO_FATAL_FAILURE(MeasureLive(engine, *dc, 25.0, kSourceBlocks));
    // The readings the progress line shows as saved.
    EXPECT_EQ(instrument.boards[0].status.GetSavedCount(), moduls[0]->GetResultCount());
    if (c.limited) {
      EXPECT_EQ(moduls[0]->GetResultCount(), c.limit);
      EXPECT_GE(devices[0]->terminations.load(), 1);
      EXPECT_LT(devices[0]->dataBlocks.load(), kSourceBlocks);
    } else {
      EXPECT_GT(moduls[0]->GetResultCount(), 3);
      EXPECT_EQ(devices[0]->dataBlocks.load(), kSourceBlocks);
    }
    engine.Close();
  }
  GetRunupGlobals().readingLimit = -1;
}

// A temperature board that names a DC channel replaces that channel on the module of its board entry with its
// value (no value until its first answer); no channel, or one of an entry nothing measures on, replaces none.
TEST_F(ModulTest, TheTemperatureBoardReplacesTheDcChannelItsSettingsName) {
  struct Case {
    const char* what;
    int dcChannel;
    int replaced;  // on the one module (entry 0); -1 none
  };
  const Case cases[] = {
      {"channel 2 of entry 0", 2, 2},
      {"channel 0 of entry 0", 0, 0},
      {"no channel", -1, -1},
      {"a channel of entry 1", 5, -1},
  };
  pm::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring settings =
        L"[TEMPERATURE BOARD]\r\nport=5\r\ndc channel=" + std::to_wstring(c.dcChannel) + L"\r\n";
    pm::test::WriteFileBytes(dir.File("KT9.cfg"), "\xFF\xFE" + pm::WideToUtf16LEBytes(settings));
    ASSERT_TRUE(GetSettingsStore().Open(CString(dir.WFile(L"KT9.cfg").c_str())));
    moduls.clear();
    devices.clear();
    auto dc = DcValue(2);
    MeasEngine engine(context, Factory());
    ASSERT_TRUE(engine.Open(nullptr));
    ASSERT_TRUE(AddAll(engine, {dc.get()}));
    std::vector<CString> errors;
    const bool ended = engine.EndInitialisation(errors, 0);
    GetSettingsStore().Open(CString());
    ASSERT_TRUE(ended);
    ASSERT_EQ(devices.size(), 1u);
    for (int channel = 0; channel < kBoardDcChannels; ++channel) {
      ExternalDcValue* target = devices[0]->dcTargets[channel];
      if (channel != c.replaced) {
        EXPECT_EQ(target, nullptr) << channel;
        continue;
      }
      ASSERT_NE(target, nullptr) << channel;
      CSingleLock guard(&target->lock, TRUE);
      EXPECT_EQ(target->value, std::numeric_limits<float>::max());
    }
    engine.Close();
  }
}

// In on-line mode every processor publishes its records in a cell; closing the engine
// releases the cells (a reader still mapping a block sees in-use 0) and the queue.
TEST_F(ModulTest, OnlineModeGivesProcessorsCellsThatCloseReleases) {
  static pm::test::TempDir work;
  if (AppPaths::Get().DataDir.empty()) AppPaths::Init(CString(work.wpath().c_str()));
  const std::string cfg = pm::WideToUtf8(AppPaths::Get().GetOnlineCfgPath());
  pm::test::WriteFileBytes(cfg, "[Queue]\r\nuse queue=2\r\n");
  const std::uint32_t id = 200000u + static_cast<std::uint32_t>(::getpid() % 100000);
  auto waveform = Waveform(id);
  char name[128];
  waveform->GetItem().FormatName(name, sizeof name, true);
  MeasEngine engine(context, Factory());
  ASSERT_TRUE(engine.Open(nullptr));
  ASSERT_TRUE(AddAll(engine, {waveform.get()}));
  std::vector<CString> errors;
  const bool ended = engine.EndInitialisation(errors, 0);
  std::remove(cfg.c_str());  // the other tests of this process measure off-line
  ASSERT_TRUE(ended);
  EXPECT_NE(GetOnlineQueue(), nullptr);
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(Poll(engine));

  std::vector<std::unique_ptr<SharedMemoryBlock>> blocks;
  for (const char* kind : {"STATUS", "PARAM", "HEAD", "DATA"}) {
    blocks.push_back(std::make_unique<SharedMemoryBlock>(std::string("M5200_") + name + "_" + kind));
    ASSERT_TRUE(blocks.back()->Open(SharedMemoryBlock::kRead, false)) << kind;
    EXPECT_EQ(blocks.back()->IsInUse(), 1u) << kind;
  }
  EXPECT_EQ(blocks[2]->GetDataLength(), 131u);
  EXPECT_EQ(blocks[3]->GetDataLength(), 8192u * 9u);  // value and status byte of each sample
  engine.Close();
  for (auto& block : blocks) EXPECT_EQ(block->IsInUse(), 0u);
  EXPECT_EQ(GetOnlineQueue(), nullptr);
}

}  // namespace

namespace {

class ModulStopTest : public ModulTest {
 protected:
  // A DC value of many averages, so a result is under way whenever the test acts.
  std::unique_ptr<m7100::DataBuffer> LongDc(std::uint32_t id, std::uint32_t averages, std::uint8_t channel = 0) {
    auto buffer = DcValue(id, channel);
    buffer->GetMeasDef().SetAverageCount(&averages);
    return buffer;
  }

  bool Prepare(MeasEngine& engine, std::vector<m7100::DataBuffer*> buffers, std::vector<CString>& errors) {
    return engine.Open(nullptr) && AddAll(engine, std::move(buffers)) && engine.EndInitialisation(errors, 0);
  }
};

TEST_F(ModulStopTest, AGracefulStopMidResultWaitsForTheResultThenEnds) {
  auto dc = LongDc(1, 400);
  MeasEngine engine(context, Factory());
  configure = [this, &engine, &dc, inner = configure](ScriptedDevice& device) {
    inner(device);
    device.beforeBlock = [this, &engine, &dc](int block) {
      if (block == 100) {
        engine.Stop(1, true);  // the page's stop, from the loop's own step so it falls mid-result
        stopPendingSeen = moduls[0]->IsStopPending();
        averagesAtStop = dc->GetHeader().averages;
      }
    };
  };
  std::vector<CString> errors;
  ASSERT_TRUE(Prepare(engine, {dc.get()}, errors));
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(Poll(engine));
  engine.Close();
  EXPECT_TRUE(stopPendingSeen);
  EXPECT_GT(averagesAtStop, 0u);
  EXPECT_LT(averagesAtStop, 400u);
  EXPECT_EQ(dc->GetHeader().averages, 400u);  // the result under way was finished
  EXPECT_TRUE(dc->IsFinal());
}

TEST_F(ModulStopTest, AStopThatIsNotGracefulEndsAtOnce) {
  auto dc = LongDc(1, 400);
  MeasEngine engine(context, Factory());
  configure = [this, &engine, inner = configure](ScriptedDevice& device) {
    inner(device);
    device.beforeBlock = [this, &engine](int block) {
      if (block == 10) {
        engine.Stop(0, false);
        stopPendingSeen = moduls[0]->IsStopPending();
      }
    };
  };
  std::vector<CString> errors;
  ASSERT_TRUE(Prepare(engine, {dc.get()}, errors));
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(Poll(engine));
  EXPECT_FALSE(stopPendingSeen);
  EXPECT_LE(devices[0]->dataBlocks, 11);
  engine.Close();
}

TEST_F(ModulStopTest, ATriggerOrSpeedCheckChannelTheSourceLacksFailsTheInitialisation) {
  struct Case {
    const char* name;
    bool trigger;
    bool speedCheck;
    const char* text;
  };
  const Case cases[] = {
      {"trigger on a missing channel", true, false, "Invalid treshold channel"},
      {"speed check on a missing channel", false, true, "Invalid speed check channel"},
  };
  for (const Case& c : cases) {
    devices.clear();
    moduls.clear();
    auto dc = DcValue(1);
    MeasEngine engine(context, Factory());
    configure = [](ScriptedDevice& device) { device.acPresent[2] = false; };
    ASSERT_TRUE(engine.Open(nullptr));
    ASSERT_TRUE(AddAll(engine, {dc.get()}));
    instrument.boards[0].run.trigger = c.trigger ? 1 : 0;
    instrument.boards[0].run.thresholdChannel = 2;
    GetSpeedCheckParams().use = c.speedCheck;
    GetSpeedCheckParams().channel = 2;
    std::vector<CString> errors;
    EXPECT_FALSE(engine.EndInitialisation(errors, 0)) << c.name;
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(pm::WideToUtf8(errors[0].GetString()), c.text) << c.name;
    GetSpeedCheckParams() = McaParams();
    instrument.boards[0].run.trigger = 0;
  }
  // Present channels pass, and the trigger channel joins the channels the board must deliver.
  devices.clear();
  moduls.clear();
  auto dc = DcValue(1);
  MeasEngine engine(context, Factory());
  configure = [](ScriptedDevice&) {};
  ASSERT_TRUE(engine.Open(nullptr));
  ASSERT_TRUE(AddAll(engine, {dc.get()}));
  instrument.boards[0].run.trigger = 1;
  instrument.boards[0].run.thresholdChannel = 1;
  std::vector<CString> errors;
  EXPECT_TRUE(engine.EndInitialisation(errors, 0));
  EXPECT_TRUE(devices[0]->channelUse.ac[1]);
  EXPECT_FALSE(devices[0]->channelUse.ac[2]);
  EXPECT_TRUE(devices[0]->channelUse.dc[0]);
  instrument.boards[0].run.trigger = 0;
}

// The speed the check finds on its channel's board is the speed of every board of the measurement; without a
// board that checks, the blocks keep the board's own speeds.
TEST_F(ModulStopTest, TheCheckedSpeedFillsTheBlocksOfEveryBoard) {
  struct Case {
    const char* name;
    int checkChannel;                    // global AC channel of the speed check (four per board)
    std::vector<std::uint8_t> measured;  // DC channels measured, one board each (four per board)
    std::size_t board;                   // the board whose block speeds are read
    bool otherBoardChecks;               // the check runs on another board's thread
    double speed;                        // expected speed of that board's blocks (Hz)
  };
  const Case cases[] = {
      {"the board of the check channel", 1, {0}, 0, false, 50.0},
      {"another board of the measurement", 1, {0, 4}, 1, true, 50.0},
      {"a check channel on a board not measured", 5, {0}, 0, false, 12.5},
  };
  instrument.InitCnt(2, 2);
  for (BoardConfig& board : instrument.boards) {
    board.sourceKind = kSourceMath;
  }
  limits.acChannelCount = 8;
  limits.dcChannelCount = 8;
  limits.boardCount = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices.clear();
    moduls.clear();
    GetSpeedCheckParams().use = true;
    GetSpeedCheckParams().channel = static_cast<std::uint8_t>(c.checkChannel);
    std::vector<std::unique_ptr<m7100::DataBuffer>> buffers;
    std::vector<m7100::DataBuffer*> added;
    for (const std::uint8_t channel : c.measured) {
      buffers.push_back(LongDc(static_cast<std::uint32_t>(buffers.size() + 1), 400, channel));
      added.push_back(buffers.back().get());
    }
    std::atomic<double> seen{-1.0};
    MeasEngine engine(context, Factory());
    configure = [this, &engine, &c, &seen](ScriptedDevice& device) {
      device.dc[0] = kDcRaw;
      device.frequency = 50.0;  // the check's expected speed
      device.speed = 12.5;      // the board's own speed
      device.signal = [](std::int64_t, ScriptedDevice::BlockArrays&) {};
      const std::size_t board = devices.size();
      if (board != c.board) return;
      device.beforeBlock = [this, &engine, &c, &seen, board](int block) {
        if (block == 0 && c.otherBoardChecks) {
          // The other board's check has had its spectrum's worth of blocks.
          for (int i = 0; i < 30000 && GetEngineState().speedCheckFrequency.Get() <= 0.0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
        if (block == 1) {
          seen = moduls[board]->GetSpeedAt(0);
          engine.Stop(0, false);
        }
      };
    };
    std::vector<CString> errors;
    ASSERT_TRUE(Prepare(engine, added, errors));
    ASSERT_EQ(moduls.size(), c.measured.size());
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(Poll(engine));
    engine.Close();
    EXPECT_NEAR(seen.load(), c.speed, 0.5);
  }
  GetSpeedCheckParams() = McaParams();
}

TEST_F(ModulStopTest, AProcessorThatCannotBePreparedIsIgnoredAndTheMeasurementStillEnds) {
  pm::test::MainLogCapture log;
  auto waveform = Waveform(7);
  auto dc = DcValue(8);
  MeasEngine engine(context, Factory());
  configure = [inner = configure](ScriptedDevice& device) {
    inner(device);
    device.forcedRate = 50000;  // no whole division of it gives the waveform's rate: its stream cannot be had
  };
  std::vector<CString> errors;
  ASSERT_TRUE(Prepare(engine, {waveform.get(), dc.get()}, errors));
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(Poll(engine));
  engine.Close();
  EXPECT_TRUE(dc->IsFinal());
  EXPECT_FALSE(waveform->HasData());
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HwModul: processor of buffer 7 not prepared, ignored"),
            lines.end());
}

TEST_F(ModulStopTest, ASourceEndingMidResultOrABadFramePublishesTheResultWithItsStatusBit) {
  struct Case {
    const char* name;
    bool sourceFinished;
    std::uint32_t bit;
  };
  const Case cases[] = {{"end of a replay", true, kStatusSourceFinished}, {"bad frame head", false, kStatusAborted}};
  for (const Case& c : cases) {
    devices.clear();
    moduls.clear();
    auto dc = LongDc(1, 400);
    MeasEngine engine(context, Factory());
    configure = [&c, inner = configure](ScriptedDevice& device) {
      inner(device);
      device.abortAfter = 5;
      device.abortSourceFinished = c.sourceFinished;
    };
    std::vector<CString> errors;
    ASSERT_TRUE(Prepare(engine, {dc.get()}, errors)) << c.name;
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(Poll(engine)) << c.name;
    EXPECT_EQ(engine.IsAnySourceAtEnd(), c.sourceFinished) << c.name;
    engine.Close();
    EXPECT_EQ(dc->GetHeader().status & (kStatusSourceFinished | kStatusAborted), c.bit) << c.name;
    EXPECT_EQ(dc->GetHeader().averages, 5u) << c.name;
  }
}

TEST_F(ModulStopTest, WhilePausedTheLoopWaitsAtABlockBoundaryAndLockAllDoesNotWait) {
  auto dc = LongDc(1, 50);
  MeasEngine engine(context, Factory());
  configure = [&engine, inner = configure](ScriptedDevice& device) {
    inner(device);
    device.beforeBlock = [&engine](int block) {
      if (block == 3) {
        engine.Pause();
      }
    };
  };
  std::vector<CString> errors;
  ASSERT_TRUE(Prepare(engine, {dc.get()}, errors));
  ASSERT_TRUE(engine.Start());
  while (!moduls[0]->IsHeldByPause()) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(engine.IsPaused());
  for (int i = 0; i < 3; ++i) {
    engine.LockAll();  // would never return if the held loop kept the data lock
    EXPECT_EQ(dc->GetHeader().averages, 3u);
    engine.UnlockAll();
  }
  EXPECT_EQ(devices[0]->dataBlocks, 3);
  engine.Resume();
  ASSERT_TRUE(Poll(engine));
  engine.Close();
  EXPECT_EQ(dc->GetHeader().averages, 50u);
}

}  // namespace

namespace {

// Counts the sample positions it is stepped; in its second block it stops at position 100 until a page
// waits for the data lock.
class SlicedProcessor : public pm::test::StubProcessor {
 public:
  explicit SlicedProcessor(m7100::DataBuffer* buffer) { BindOutput(buffer, 1, 0.0); }
  bool IsDone() const override { return false; }
  void UpdateProgress() override {
    ++blocks;
    positionInBlock = 0;
  }
  void ProcessBlock() override {
    ++positionInBlock;
    if (blocks == 1 && positionInBlock == 100) {
      reached = true;
      while (!modul->IsLockWaited()) {
        std::this_thread::yield();
      }
    }
  }
  const HwModul* modul = nullptr;
  std::atomic<int> blocks{0};
  std::atomic<int> positionInBlock{0};
  std::atomic<bool> reached{false};
};

TEST_F(ModulTest, AWaitingPageGetsTheDataLockAtTheNextPositionOfTheBlock) {
  auto device = std::make_unique<ScriptedDevice>();
  ScriptedDevice& scripted = *device;
  HwModul modul(context, std::move(device));
  std::uint32_t code = 0;
  std::vector<CString> errors;
  ASSERT_TRUE(modul.OpenBoard(&instrument.boards[0], code, errors));
  auto buffer = DcValue(1);
  auto sliced = std::make_unique<SlicedProcessor>(buffer.get());
  SlicedProcessor& processor = *sliced;
  processor.modul = &modul;
  std::unique_ptr<DataProcessor> owned = std::move(sliced);
  ASSERT_TRUE(modul.AddProcessor(owned, code, errors));
  ASSERT_TRUE(modul.EndInitialisation(nullptr, errors, nullptr));
  ASSERT_TRUE(modul.Start());
  while (!processor.reached) {
    std::this_thread::yield();
  }
  modul.LockData();
  // In the middle of the block, right behind the position the processor was stepping.
  EXPECT_EQ(processor.blocks, 1);
  EXPECT_EQ(processor.positionInBlock, 100);
  EXPECT_LT(processor.positionInBlock, scripted.blockLength);
  modul.UnlockData();
  modul.Stop(0, false);
  modul.WaitLoop();
  EXPECT_GE(processor.blocks, 2);
}

// Takes part in the run path without events of its own. At the events of the spectrum it watches, from the
// second on, it holds the loop in the work ahead of the event until the page has been in.
class AheadGate : public pm::test::StubProcessor {
 public:
  explicit AheadGate(m7100::DataBuffer* buffer) { BindOutput(buffer, 1, 0.0); }
  void Watch(const DataProcessor& spectrum) { spectrum_ = &spectrum; }
  bool IsDone() const override { return false; }
  bool HasRunPath() const override { return true; }
  std::uint32_t GetRunLength(std::uint32_t limit) const override { return limit; }
  bool CanPrepareEvent() const override { return visits < kVisits && spectrum_->CanPrepareEvent(); }
  void PrepareEvent() override {
    if (++events < 2) {
      return;  // nothing is published before the first event
    }
    const int visit = visits + 1;
    waiting = visit;
    // A guard only: the page comes at once when the lock is let go.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (served != visit && std::chrono::steady_clock::now() < guard) {
      std::this_thread::yield();
    }
    waiting = 0;
    visits = visit;
  }

  static constexpr int kVisits = 3;
  int events = 0;
  std::atomic<int> visits{0};
  // The visit the loop waits for in its work ahead (0: none), and the last the page made.
  std::atomic<int> waiting{0};
  std::atomic<int> served{0};

 private:
  const DataProcessor* spectrum_ = nullptr;
};

// Four spectra of one definition on the four channels, which carry the same signal: a page that gets in while
// they are windowed and transformed ahead of an event (the data lock let go) finds the four buffers holding the
// same whole record, the one before that event. The test's processor steps between the second and the third
// spectrum and watches the last: the work ahead of the event is done for all before any of them publishes.
TEST_F(ModulTest, APageLetInWhileSpectraAreTransformedAheadReadsTheSameWholeRecordOnEveryChannel) {
  HwModul modul(context, std::make_unique<ScriptedDevice>());
  std::uint32_t code = 0;
  std::vector<CString> errors;
  ASSERT_TRUE(modul.OpenBoard(&instrument.boards[0], code, errors));
  auto gateBuffer = DcValue(9);
  AheadGate* gate = nullptr;
  std::vector<m7100::DataBuffer*> spectra;
  for (std::uint8_t channel = 0; channel < 4; ++channel) {
    if (channel == 2) {
      auto made = std::make_unique<AheadGate>(gateBuffer.get());
      gate = made.get();
      std::unique_ptr<DataProcessor> owned = std::move(made);
      ASSERT_TRUE(modul.AddProcessor(owned, code, errors));
    }
    ProjectItem item;
    item.MakeMeasurement();
    MeasDef& def = item.node.measurement.definition;
    ASSERT_TRUE(def.SetType(kMeasSpectrum));
    ASSERT_TRUE(def.SetChannel(&channel));
    pm::test::SetSpectrumBand(def, 0.0f, 25600.0f, 400, 4, 50);
    AcSensor sensor = *instrument.GetAcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = kAcSensitivity;
    instrument.SetAcSensor(channel, &sensor);
    spectra.push_back(modul.AddCell(def, nullptr));
  }
  ASSERT_EQ(modul.GetProcessors().size(), 5u);
  ASSERT_EQ(modul.GetProcessors()[2].get(), gate);
  gate->Watch(*modul.GetProcessors()[4]);
  ASSERT_TRUE(modul.EndInitialisation(nullptr, errors, nullptr));
  ASSERT_TRUE(modul.Start());

  for (int visit = 0; visit < AheadGate::kVisits; ++visit) {
    SCOPED_TRACE(visit);
    // A guard only, as in the test's processor.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (gate->waiting != visit + 1 && std::chrono::steady_clock::now() < guard) {
      std::this_thread::yield();
    }
    if (gate->waiting != visit + 1) {
      ADD_FAILURE() << "no work ahead of an event";
      break;
    }
    modul.LockData();
    EXPECT_EQ(gate->waiting, visit + 1);  // let in during the work ahead, not after the event
    std::vector<std::vector<double>> records;
    std::vector<MeasHeader> headers;
    for (m7100::DataBuffer* buffer : spectra) {
      auto& spectrum = static_cast<m7100::DataBufferSpec&>(*buffer);
      spectrum.Lock();
      EXPECT_TRUE(spectrum.HasData());
      headers.push_back(spectrum.GetHeader());
      std::vector<double> record(spectrum.GetArrayA(), spectrum.GetArrayA() + 400);
      record.insert(record.end(), spectrum.GetArrayB(), spectrum.GetArrayB() + 400);
      record.insert(record.end(), spectrum.GetWorkArray(), spectrum.GetWorkArray() + spectrum.GetWorkLength());
      records.push_back(record);
      spectrum.Unlock();
    }
    gate->served = visit + 1;
    modul.UnlockData();
    for (std::size_t c = 1; c < spectra.size(); ++c) {
      EXPECT_EQ(FileTimeToU64(headers[c].measTime), FileTimeToU64(headers[0].measTime)) << "channel " << c;
      EXPECT_EQ(headers[c].averages, headers[0].averages) << "channel " << c;
      EXPECT_TRUE(records[c] == records[0]) << "channel " << c;
    }
    // The record of the event before: the visits follow the averages one by one.
    EXPECT_EQ(headers[0].averages, static_cast<std::uint32_t>(visit + 1));
  }
  modul.Stop(0, false);
  modul.WaitLoop();
  EXPECT_EQ(gate->visits, AheadGate::kVisits);
}

}  // namespace

namespace {

TEST_F(ModulTest, CellsAreSharedByDefinitionAndKeptWithoutAProcessorWhenNoneCanBeMade) {
  HwModul modul(context, std::make_unique<ScriptedDevice>());
  std::uint32_t code = 0;
  std::vector<CString> errors;
  ASSERT_TRUE(modul.OpenBoard(&instrument.boards[0], code, errors));
  auto dc = DcValue(1);
  m7100::DataBuffer* cell = modul.AddCell(dc->GetMeasDef(), nullptr);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(modul.AddCell(dc->GetMeasDef(), nullptr), cell);
  EXPECT_EQ(modul.GetProcessors().size(), 1u);
  EXPECT_EQ(modul.FindProcessorByBuffer(cell), modul.GetProcessors()[0].get());
  // The hidden cell has no project item: no id finds it, not even 0, the id it carries.
  EXPECT_EQ(cell->GetItem().id, 0u);
  EXPECT_EQ(modul.FindBuffer(0), nullptr);

  MeasDef noProcessor;
  ASSERT_TRUE(noProcessor.SetType(kMeasIrTemperature));
  m7100::DataBuffer* kept = modul.AddCell(noProcessor, nullptr);
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, cell);
  EXPECT_EQ(modul.GetProcessors().size(), 1u);
  EXPECT_EQ(modul.FindProcessorByBuffer(kept), nullptr);
}

TEST_F(ModulTest, AProcessorWithItsOwnSpeedParameterGetsASharedSourceFromTheEngine) {
  auto first = DcValue(1);
  auto second = DcValue(2);
  for (auto* buffer : {first.get(), second.get()}) {
    auto param = std::make_unique<m7100::SpeedSourceValueParam>();
    param->value = 12.5;
    buffer->GetItem().node.measurement.speedSource = std::move(param);
  }
  MeasEngine engine(context, Factory());
  ASSERT_TRUE(engine.Open(nullptr));
  ASSERT_TRUE(AddAll(engine, {first.get(), second.get()}));
  std::vector<CString> errors;
  ASSERT_TRUE(engine.EndInitialisation(errors, 0));
  EXPECT_EQ(engine.GetSpeedSources().size(), 1u);
  engine.Close();
}

}  // namespace
