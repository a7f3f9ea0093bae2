// What the trigger settings of a board say is what a measurement on the software board does. The
// three trigger words are set as the settings file holds them, the board is prepared as the
// analyser and run-up pages prepare it (the analyser by its trigger mode, the run-up by its run-up
// trigger mode), and the records each buffer stores show what happened: how many, and how far
// apart in stream time.
//
// Two time waveforms of the 1000 Hz band, 0.4 s and 3.2 s long, are measured together.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardStatus.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/TempDir.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "files/DataFileIndex.h"
#include "files/ProjectItem.h"
#include "datamodel/records/MeasHeader.h"
#include "platform/usb/SoftwareBoard.h"
#include "settings/InstrumentGlobals.h"
#include "settings/RunupGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

using Options = MeasPlaceOptions;

// The band's samples come at 4096 Hz (the board rate over a power of two).
constexpr double kShortRecord = 1024 / 4096.0;  // seconds
constexpr double kLongRecord = 8192 / 4096.0;
constexpr double kBlock = 0.25;      // seconds of one board block at 32768 Hz: a reading starts at a block
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int32_t kAnalyserModule = 1;

enum class Page { kAnalyser, kRunUp };

using Enough = std::function<bool(MeasEngine&, const BoardStatus&)>;

// The board took n readings after its first.
Enough Readings(int n) {
  return [n](MeasEngine&, const BoardStatus& status) { return status.GetSavedCount() >= n; };
}
// The board shows that it waits for its trigger, or for the retrigger of its next reading.
bool WaitsForTrigger(MeasEngine&, const BoardStatus& status) { return (status.GetFlags() & 1u) != 0; }
bool WaitsForRetrigger(MeasEngine&, const BoardStatus& status) { return status.IsRetriggerWait(); }

// What one measurement left: whether it ended by itself, and the stream times (seconds) of the
// records each buffer stored, short record first.
struct Measured {
  bool endedByItself = false;
  std::vector<double> records[2];
};

std::vector<double> Gaps(const std::vector<double>& times) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  return gaps;
}

class TriggerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    GetEngineState().Reset();
    savedGlobals_ = GetInstrumentGlobals();
    GetInstrumentGlobals().remeasuring = false;
    pm::RegisterSoftwareBoard();
    LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    ASSERT_TRUE(IsFtdiDriverLoaded());
    instrument_.InitCnt(1, 1);
    limits_.acChannelCount = 4;
    limits_.dcChannelCount = 4;
    limits_.boardCount = 1;
    context_ = {&instrument_, &globals_, &limits_};
  }
  void TearDown() override {
    SetCurrentModule(0);
    Soft().Reset();
    UnloadFtdiDriver();
    GetInstrumentGlobals() = savedGlobals_;
  }

  static pm::SoftwareBoard& Soft() { return pm::SoftwareBoard::Get(); }

  // A time waveform of AC channel 0, band 0 to 1000 Hz, one average, stored into the folder.
  std::unique_ptr<m7100::DataBuffer> Waveform(std::uint32_t id, std::int32_t samples, const std::wstring& folder) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasTime));
    const std::uint8_t channel = 0;
    EXPECT_TRUE(def.SetChannel(&channel));
    const float low = 0.0f;
    const float high = 1000.0f;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    def.SetSampleCount(&samples);
    const std::uint32_t averages = 1;
    def.SetAverageCount(&averages);
    AcSensor sensor = *instrument_.GetAcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = 1.0f;
    sensor.icp = 0;
    instrument_.SetAcSensor(channel, &sensor);
    auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    EXPECT_TRUE(buffer->OpenOutputFile(folder));
    return buffer;
  }

  // Measures with the board's settings holding the options, prepared as the page prepares it, until the
  // measurement ends by itself or `enough` says so of the engine and the board's status (what the progress
  // tiles show: the readings taken, a wait for a trigger or a retrigger).
  Measured Measure(const Options& options, Page page, const Enough& enough, std::uint32_t tachoPeriod = 0) {
    Measured run;
    Soft().Reset();
    Soft().SetUnpaced(true);
    Soft().AddBoard(0);
    pm::SoftwareBoard::Signal signal;
    signal.tachoPeriod = tachoPeriod;
    Soft().SetSignal(0, signal);
    instrument_.boards[0].setup.options = options;
    SetCurrentModule(page == Page::kRunUp ? RunupGlobals::kRunupModule : kAnalyserModule);
    // Each run stores into a folder of its own.
    const std::wstring folder = dir_.WFile(L"run" + std::to_wstring(++runs_));
    std::filesystem::create_directories(folder);
    std::unique_ptr<m7100::DataBuffer> buffers[] = {Waveform(1, 1024, folder), Waveform(2, 8192, folder)};
    MeasEngine engine(context_);
    EXPECT_TRUE(engine.Open(std::make_shared<InitConditions>()));
    instrument_.ResetBoards();
    if (page == Page::kRunUp) {
      instrument_.ApplyTrigModes();
    } else {
      instrument_.ApplyTrigEnabled();
    }
    for (auto& buffer : buffers) {
      std::uint32_t code = 99;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      EXPECT_TRUE(engine.AddBuffer(buffer.get(), nullptr, code, errors, warnings)) << code;
    }
    std::vector<CString> errors;
    EXPECT_TRUE(engine.EndInitialisation(errors, 0));
    EXPECT_TRUE(engine.Start());
    const BoardStatus& status = instrument_.boards[0].status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (engine.IsThreadAlive() && !enough(engine, status)) {
      EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the board never got where the test waits";
      if (std::chrono::steady_clock::now() >= deadline) break;
      engine.LockAll();
      engine.UnlockAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.endedByItself = !engine.IsThreadAlive();
    engine.Stop(0, false);
    engine.Close();
    for (int b = 0; b < 2; ++b) {
      buffers[b]->CloseOutputFile();
      EXPECT_TRUE(buffers[b]->OpenFile(folder, std::wstring()));
      for (const DataFileIndexEntry& entry : buffers[b]->GetIndex().Entries()) {
        run.records[b].push_back(static_cast<double>(FileTimeToU64(entry.header.time)) / kTicksPerSecond);
      }
    }
    return run;
  }

  pm::test::TempDir dir_;
  int runs_ = 0;
  Instrument instrument_;
  InstrumentGlobals globals_;
  InstrumentGlobals savedGlobals_;
  MeasDefLimits limits_;
  ProcessorSetupContext context_;
};

// The analyser's trigger mode: single takes one record of each measurement and ends by itself;
// retrig (the default) goes on, each measurement storing record after record as soon as it is done.
TEST_F(TriggerSettingsTest, TheAnalyserMeasuresOnceInSingleAndGoesOnInRetrig) {
  Options single;
  single.triggerMode = Options::kSingle;
  // Should it go on, it is stopped after three readings.
  const Measured once = Measure(single, Page::kAnalyser, Readings(3));
  EXPECT_TRUE(once.endedByItself);
  EXPECT_EQ(once.records[0].size(), 1u);
  EXPECT_EQ(once.records[1].size(), 1u);

  const Options retrig;  // the settings' default
  ASSERT_EQ(retrig.triggerMode, Options::kRetrig);
  const Measured onAndOn = Measure(retrig, Page::kAnalyser, Readings(40));
  EXPECT_FALSE(onAndOn.endedByItself);
  ASSERT_GE(onAndOn.records[1].size(), 4u);
  // Each measurement starts again as soon as its record is done: the short one does not wait for
  // the long one.
  for (int b = 0; b < 2; ++b) {
    const double length = b == 0 ? kShortRecord : kLongRecord;
    for (double gap : Gaps(onAndOn.records[b])) {
      EXPECT_GE(gap, length - 1e-3) << "buffer " << b;
      EXPECT_LE(gap, length + kBlock + 1e-3) << "buffer " << b;
    }
  }
}

// The run-up trigger mode decides when the next reading starts: asap when every measurement is
// done, asap all when any is, time every "Time Change" of stream time, speed at every "Speed Change"
// (the board's speed stands still here: one reading), time or speed whichever comes first, manual at
// the manual trigger. Every reading stores one record of each measurement (asap all: of each done).
TEST_F(TriggerSettingsTest, TheRunUpStartsEachReadingAsItsTriggerModeSays) {
  struct Case {
    const char* what;
    std::uint32_t runUpMode;
    double gap;  // seconds between records of the short measurement (to the next block); 0 for one record only
    int readings;  // taken before the test stops the run-up
  };
  constexpr double kTimeChange = 8.0;
  const Case cases[] = {
      {"asap", Options::kRunupAsap, kLongRecord, 5},
      {"asap all", Options::kRunupAsapAll, kShortRecord, 40},
      {"time", Options::kRunupTime, kTimeChange, 3},
      {"time or speed", Options::kRunupTimeOrSpeed, kTimeChange, 3},
      {"speed", Options::kRunupSpeed, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;  // analyser trigger mode retrig, as by default
    options.runUpMode = c.runUpMode;
    options.runUpTime = static_cast<float>(kTimeChange);
    options.runUpSpeed = 100.0f;
    // Stopped after its readings; the speed mode when it waits for the speed to change.
    const Measured run = Measure(options, Page::kRunUp, c.gap == 0.0 ? Enough(WaitsForRetrigger) : Readings(c.readings));
    EXPECT_FALSE(run.endedByItself);
    if (c.gap == 0.0) {
      EXPECT_EQ(run.records[0].size(), 1u);
      EXPECT_EQ(run.records[1].size(), 1u);
      continue;
    }
    ASSERT_GE(run.records[0].size(), 3u);
    for (double gap : Gaps(run.records[0])) {
      EXPECT_GE(gap, c.gap - 1e-3);
      EXPECT_LE(gap, c.gap + kBlock + 1e-3);
    }
    // The long measurement is read as often, or as soon as it is done when that takes longer.
    const double longGap = std::max(c.gap, kLongRecord);
    for (double gap : Gaps(run.records[1])) {
      EXPECT_GE(gap, longGap - 1e-3);
      EXPECT_LE(gap, longGap + kBlock + 1e-3);
    }
  }
}

// Manual: the first reading at the start, every further one only at the manual trigger, whose key the
// page offers.
TEST_F(TriggerSettingsTest, AManualRunUpReadsAtTheStartAndThenOnlyAtTheManualTrigger) {
  Options options;
  options.runUpMode = Options::kRunupManual;
  options.triggerMode = Options::kSingle;  // the analyser's trigger mode has no say in a run-up
  bool offered = false;
  int triggers = 0;
  // Each time the board waits for the retrigger, the test waits as long again (in blocks the board counts
  // while it waits), then gives the trigger; after one trigger and the wait that follows it, it stops.
  const Measured run = Measure(options, Page::kRunUp, [&](MeasEngine& engine, const BoardStatus& status) {
    if (!status.IsRetriggerWait()) return false;
    if (triggers == 1) return status.GetSavedCount() == 1;
    offered = engine.UsesManualTrigger();
    engine.ManualTrigger();
    ++triggers;
    return false;
  });
  EXPECT_TRUE(offered);
  EXPECT_EQ(triggers, 1);
  EXPECT_FALSE(run.endedByItself);
  for (const std::vector<double>& records : run.records) {
    ASSERT_EQ(records.size(), 2u);
    // The second waited for the trigger: longer than a reading takes and the board's 2.5 s to show the wait.
    EXPECT_GT(records[1] - records[0], kLongRecord + 2.5);
  }
}

// The trigger source: a single measurement starts at the trigger it names and waits without one.
TEST_F(TriggerSettingsTest, ASingleMeasurementWaitsForTheTriggerOfItsSource) {
  struct Case {
    const char* what;
    std::uint32_t source;
    float level;
    std::uint32_t tachoPeriod;  // samples between the board's tacho pulses, 0 none
    bool triggered;
  };
  const Case cases[] = {
      {"freerun", Options::kFreerun, 1.0f, 0, true},
      {"external, pulses on the input", Options::kExternal, 1.0f, 4096, true},
      {"external, no pulses", Options::kExternal, 1.0f, 0, false},
      {"tacho, pulses", Options::kTacho, 1.0f, 4096, true},
      {"tacho, no pulses", Options::kTacho, 1.0f, 0, false},
      {"amplitude, the signal crosses the level", Options::kAmplitude, 1e-6f, 0, true},
      {"amplitude, the level above the signal", Options::kAmplitude, 1e12f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    options.triggerMode = Options::kSingle;
    options.trigger = c.source;
    options.thresholdLevel = c.level;
    // Stopped once the board shows that it waits for the trigger.
    const Measured run = Measure(options, Page::kAnalyser, WaitsForTrigger, c.tachoPeriod);
    EXPECT_EQ(run.endedByItself, c.triggered);
    const std::size_t records = c.triggered ? 1u : 0u;
    EXPECT_EQ(run.records[0].size(), records);
    EXPECT_EQ(run.records[1].size(), records);
  }
}

}  // namespace
