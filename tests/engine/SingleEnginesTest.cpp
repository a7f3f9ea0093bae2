#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/filters/FilterCoefs.h"
#include "boards/AudioOutput.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "core/fs/AppPaths.h"
#include "datamodel/units/Unit.h"
#include "engine/PacedRecord.h"
#include "engine/ReplayPacer.h"
#include "engine/single/MeasEngineStethoscope.h"
#include "engine/single/MeasEngineValue.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/base/Clock.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "texts/UnitTexts.h"

namespace {

using pm::test::PacedRecordSpec;
using pm::test::TempDir;

const double kPi = std::acos(-1.0);
constexpr double kAmplitudeMv = 141.4213562373095;

// An engine whose hooks the test can watch: after every block (on the loop thread) and at the loop's end.
template <class Engine>
class Watched : public Engine {
 public:
  using Engine::Engine;
  ~Watched() override { this->StopMeasLoop(); }

  std::function<void(Watched&, int block)> afterBlock;
  std::atomic<int> blocks{0};
  std::atomic<std::uint64_t> loopEndClock{0};

 protected:
  void OnFinished() override {
    Engine::OnFinished();
    const int b = ++blocks;
    if (afterBlock) afterBlock(*this, b);
  }
  void OnMeasLoopEnd() override {
    loopEndClock = pm::CurrentClock().SteadyMs();
    Engine::OnMeasLoopEnd();
  }
};

class SingleEnginesTest : public ::testing::Test {
 protected:
  SingleEnginesTest() : previous_(pm::SetAudioBackend(&device_)), scope_(clock_) {
    g_TextsBufferError.BindTexts();
    SetFilterCoefFolder(L"" PM_COEF_DIR);
    GetInstrument().InitCnt(1, 1);
    GetInstrumentGlobals().recPlaySpeed = 1;
  }
  ~SingleEnginesTest() override {
    GetInstrument().GetBoard(0)->SetHwSource();
    GetInstrumentGlobals().recPlaySpeed = 1;
    pm::SetAudioBackend(previous_ == &pm::AlsaAudioBackend() ? nullptr : previous_);
  }

  void Attach(const PacedRecordSpec& spec, const std::wstring& name = L"rec") {
    ASSERT_TRUE(pm::test::WritePacedRecord(dir_.wpath(), name, spec));
    auto player = std::make_shared<RecordPlayer>();
    ASSERT_TRUE(player->OpenRecord(dir_.wpath(), name, true));
    GetInstrument().GetBoard(0)->SetRecSource(player);
  }

  std::function<void()> Counter() {
    return [this] {
      std::lock_guard<std::mutex> lock(notifyLock_);
      ++notified_;
      notifyClock_ = clock_.SteadyMs();
    };
  }
  int Notified() {
    std::lock_guard<std::mutex> lock(notifyLock_);
    return notified_;
  }

  // Real time as a guard only.
  static bool WaitEnd(const KT9Device& engine) {
    for (int i = 0; i < 4000 && engine.IsAlive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !engine.IsAlive();
  }
  bool WaitNotified(int count) {
    for (int i = 0; i < 4000 && Notified() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Notified() >= count;
  }

  pm::FakeAudioBackend device_;
  pm::AudioBackend* previous_;
  pm::ManualClock clock_;
  pm::ClockScope scope_;
  TempDir dir_;
  std::mutex notifyLock_;
  int notified_ = 0;
  std::uint64_t notifyClock_ = 0;
};

// ---- The single-value engine

// Blocks 0 to 2 carry a 30 Hz cosine of 141.42 mV (1.41421 units at 100 mV per unit), block 3 half of it;
// block 1 reports an overload.
PacedRecordSpec ValueRecord() {
  PacedRecordSpec spec;
  spec.blocks = 4;
  spec.overloadBlock = 1;
  spec.signal = [](int, int b, double t) { return (b == 3 ? 0.5 : 1.0) * kAmplitudeMv * std::cos(2.0 * kPi * 30.0 * t); };
  return spec;
}

TEST_F(SingleEnginesTest, ValueEngineKeepsBlockMaximumRunningMaximumAndPeakHold) {
  ASSERT_NO_FATAL_FAILURE(Attach(ValueRecord()));
  Watched<MeasEngineValue> engine;
  engine.SetLoopEndNotify(Counter());
  std::vector<CString> errors;
  ASSERT_TRUE(engine.Init(0, errors));
  EXPECT_TRUE(errors.empty());
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(WaitEnd(engine));
  EXPECT_EQ(engine.blocks, 4);

  ValueWithText first, second, hold;
  engine.GetResult(first);
  engine.GetResult(second);
  engine.GetLastResult(hold);
  EXPECT_NEAR(first.value, 1.41421356, 0.001 * 1.41421356);
  EXPECT_NEAR(second.value, 0.70710678, 0.001 * 0.70710678);
  EXPECT_DOUBLE_EQ(first.scale, 0.1);
  EXPECT_EQ(first.text, FormatUnit(&GetInstrument().GetBoard(0)->GetAcSensor(0)->unit));
  EXPECT_NE(first.text, CString(L"-"));
  EXPECT_EQ(first.overload, 0);
  EXPECT_NEAR(hold.value, 1.41421356, 0.001 * 1.41421356);
  EXPECT_EQ(hold.overload, 1);
  EXPECT_DOUBLE_EQ(hold.scale, 0.1);

  engine.Stop();
  engine.GetResult(first);
  EXPECT_EQ(first.value, 0.0);
  engine.GetLastResult(hold);
  EXPECT_NEAR(hold.value, 1.41421356, 0.001 * 1.41421356);
}

TEST_F(SingleEnginesTest, ValueEngineTellsTheLoopEndOnceASecondLater) {
  ASSERT_NO_FATAL_FAILURE(Attach(ValueRecord()));
  // Without sound the replay is paced by sleeping: the blocks after the first wait their 125 ms.
  device_.failOpen = 1;
  auto engine = std::make_unique<Watched<MeasEngineValue>>();
  engine->SetLoopEndNotify(Counter());
  std::vector<CString> errors;
  ASSERT_TRUE(engine->Init(0, errors));
  const std::uint64_t start = clock_.SteadyMs();
  ASSERT_TRUE(engine->Start());
  ASSERT_TRUE(WaitEnd(*engine));
  const std::uint64_t end = engine->loopEndClock;
  EXPECT_GE(end - start, 3u * 125u);
  EXPECT_LE(end - start, 4u * 125u + 20u);
  for (int ms = 0; ms < 1100 && Notified() == 0; ++ms) {
    clock_.AdvanceMs(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(Notified(), 1);
  EXPECT_GE(notifyClock_ - end, 1000u);
  EXPECT_LE(notifyClock_ - end, 1010u);
  engine.reset();
  clock_.AdvanceMs(5000);
  EXPECT_EQ(Notified(), 1);
}

TEST_F(SingleEnginesTest, ADestroyedValueEngineTellsNothing) {
  GetInstrumentGlobals().recPlaySpeed = 0;
  ASSERT_NO_FATAL_FAILURE(Attach(ValueRecord()));
  auto engine = std::make_unique<MeasEngineValue>();
  engine->SetLoopEndNotify(Counter());
  std::vector<CString> errors;
  ASSERT_TRUE(engine->Init(0, errors));
  ASSERT_TRUE(engine->Start());
  ASSERT_TRUE(WaitEnd(*engine));
  // The waiting thread counts its second down; the engine goes first.
  engine.reset();
  clock_.AdvanceMs(5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Notified(), 0);
}

TEST_F(SingleEnginesTest, BadChannelsAndSourcesAreRefusedWithTheirText) {
  PacedRecordSpec spec = ValueRecord();
  spec.acMask = 0b0001;
  ASSERT_NO_FATAL_FAILURE(Attach(spec));
  const struct {
    int channel;
    const wchar_t* error;
  } cases[] = {{-1, L"device init error"}, {7, L"device init error"}, {1000, L"device init error"},
               {2, L"Signal source error"}, {0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    MeasEngineValue engine;
    std::vector<CString> errors;
    EXPECT_EQ(engine.Init(c.channel, errors), c.error == nullptr);
    if (c.error != nullptr) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], CString(c.error));
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
  MeasEngineStethoscope stethoscope(0);
  std::vector<CString> errors;
  EXPECT_FALSE(stethoscope.Init({}, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], CString(L"Signal source error"));
}

// ---- The stethoscope engine

PacedRecordSpec FourChannels(int blocks, std::int32_t rate, float factorB = 1.0f) {
  PacedRecordSpec spec;
  spec.blocks = blocks;
  spec.rate = rate;
  spec.acMask = 0xF;
  spec.factorB = factorB;
  spec.signal = [](int c, int, double t) {
    return 100.0 * (c + 1) * std::sin(2.0 * kPi * 40000.0 * t) + 50.0 * std::sin(2.0 * kPi * 300.0 * t);
  };
  return spec;
}

TEST_F(SingleEnginesTest, StethoscopePlaysTheFirstTwoChosenChannelsAtTheRecordsRate) {
  GetInstrumentGlobals().recPlaySpeed = 0;
  ASSERT_NO_FATAL_FAILURE(Attach(FourChannels(4, 65536, 2.0f)));
  Watched<MeasEngineStethoscope> engine(0);
  const double* played[2] = {};
  const double* arrays[4] = {};
  engine.afterBlock = [&](Watched<MeasEngineStethoscope>& e, int b) {
    if (b != 1 || e.GetAudioOutput() == nullptr) return;
    const auto& channels = e.GetAudioOutput()->GetChannels();
    for (std::size_t i = 0; i < channels.size() && i < 2; ++i) played[i] = channels[i].samples;
    for (int c = 0; c < 4; ++c) arrays[c] = e.GetBlockView().channels[c];
  };
  engine.SetLoopEndNotify(Counter());
  std::vector<CString> errors;
  // Channel numbers above 3 are reduced per board: 4 and 6 are 0 and 2.
  ASSERT_TRUE(engine.Init({4, 6}, errors));
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(WaitEnd(engine));
  ASSERT_TRUE(WaitNotified(1));
  EXPECT_EQ(device_.buffersMade, 1);
  EXPECT_EQ(device_.lastFormat.channels, 2);
  EXPECT_EQ(device_.lastFormat.rate, 32768u);
  EXPECT_EQ(played[0], arrays[0]);
  EXPECT_EQ(played[1], arrays[2]);
  EXPECT_NE(played[0], nullptr);
  // Every channel of the board is watched: peaks grow with the channel's amplitude.
  ValueWithText current[4], hold[4];
  engine.GetChannelValues(current, hold, 4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(hold[c].value, (100.0 * (c + 1) + 50.0) / 100.0, 0.05 * (c + 1)) << c;
    EXPECT_DOUBLE_EQ(hold[c].scale, 0.1);
  }
  // The loop ended: the output is gone.
  EXPECT_EQ(engine.GetAudioOutput(), nullptr);
}

TEST_F(SingleEnginesTest, ARateFactorThatIsNoDivisorCountsAsOne) {
  GetInstrumentGlobals().recPlaySpeed = 0;
  int n = 0;
  for (float factorB : {0.0f, -1.0f, std::nanf("")}) {
    SCOPED_TRACE(factorB);
    ASSERT_NO_FATAL_FAILURE(Attach(FourChannels(2, 65536, factorB), L"rec" + std::to_wstring(++n)));
    MeasEngineStethoscope engine(0);
    std::vector<CString> errors;
    ASSERT_TRUE(engine.Init({0}, errors));
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(WaitEnd(engine));
    EXPECT_EQ(device_.buffersMade, n);
    EXPECT_EQ(device_.lastFormat.rate, 65536u);
  }
}

TEST_F(SingleEnginesTest, UltrasoundPlaysTheMixedBandOfTheFirstChannelOnly) {
  GetInstrumentGlobals().recPlaySpeed = 0;
  ASSERT_NO_FATAL_FAILURE(Attach(FourChannels(12, 196608)));
  Watched<MeasEngineStethoscope> engine(1);
  std::vector<CString> errors;
  ASSERT_TRUE(engine.Init({1, 3}, errors));
  const ChannelSetup& asked = engine.GetSource()->GetRequestedChannels();
  EXPECT_EQ(asked.sampleRate, 196608);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(asked.acOn[c], c == 1 ? 1 : 0) << c;
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(WaitEnd(engine));
  EXPECT_EQ(device_.buffersMade, 1);
  EXPECT_EQ(device_.lastFormat.channels, 1);
  EXPECT_EQ(device_.lastFormat.rate, 196608u);
  ValueWithText current[4], hold[4];
  engine.GetChannelValues(current, hold, 4);
  EXPECT_GT(hold[1].value, 1.0);
  UltrasoundValues values;
  engine.GetUltrasoundValues(values);
  EXPECT_DOUBLE_EQ(values.scale, 0.001);
  // The 40 kHz tone of 2 units passes the band; the 300 Hz one does not.
  EXPECT_GT(values.peak, 1.5);
  EXPECT_LT(values.peak, 2.5);
  EXPECT_NEAR(values.crest, std::sqrt(2.0), 0.1);
}

// The shipped demonstration profiles, as a new work folder has them, sound in the ultrasound band: the second
// extra profile starts on 40 kHz at 0.02 V RMS, which a sensor of 200 mV per Pa reads as 0.1 Pa, 40 dB re 1 mPa,
// a sine (crest factor sqrt 2). The band's filters pass 40 kHz within a few percent; the turning tones below
// 200 Hz do not pass.
TEST_F(SingleEnginesTest, UltrasoundOnTheShippedDemonstrationReadsItsTone) {
  namespace fs = std::filesystem;
  const AppPaths& paths = pm::test::WorkLayout();
  const fs::path shipped = fs::path(PM_DATA_DIR) / "work";
  fs::create_directories(paths.GetDemoPath());
  const fs::path copies[3][2] = {{shipped / "demo" / "KT9demo.txt", fs::path(paths.GetDemoPath()) / "KT9demo.txt"},
                                 {shipped / "demo1.txt", fs::path(paths.DataDir) / "demo1.txt"},
                                 {shipped / "demo2.txt", fs::path(paths.DataDir) / "demo2.txt"}};
  for (const auto& copy : copies) fs::copy_file(copy[0], copy[1], fs::copy_options::overwrite_existing);
  GetInstrument().GetBoard(0)->SetDemoSource(CString(L"KT9demo.txt"));
  const AcSensor own = *GetInstrument().GetAcSensor(0);
  AcSensor sensor = own;
  sensor.unit = m7100::kUnitPascal;
  sensor.sensitivity = 200.0f;
  GetInstrument().SetAcSensor(0, &sensor);
  device_.failOpen = 4;  // no sound: the blocks come as fast as they are made
  UltrasoundValues values;
  {
    Watched<MeasEngineStethoscope> engine(1);
    std::vector<CString> errors;
    ASSERT_TRUE(engine.Init({0}, errors));
    // The board makes the top rate, which the band needs, as it makes every rate.
    EXPECT_EQ(engine.GetSource()->GetRequestedChannels().sampleRate, 196608);
    ASSERT_TRUE(engine.Start());
    // Five averaging periods of six blocks: the filters have long settled.
    for (int i = 0; i < 4000 && engine.blocks < 30; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.GetUltrasoundValues(values);
    engine.Stop();
    ASSERT_TRUE(WaitEnd(engine));
    ASSERT_GE(engine.blocks, 30);
  }
  for (const auto& copy : copies) fs::remove(copy[1]);
  GetInstrument().SetAcSensor(0, &own);
  EXPECT_NEAR(values.rms, 0.1, 0.005);
  EXPECT_NEAR(values.crest, std::sqrt(2.0), 0.03);
  EXPECT_NEAR(20.0 * std::log10(values.rms / values.scale), 40.0, 0.5);
  // The mixed-down series: 5 kHz and 75 kHz of half the band's amplitude each, together at most its peak.
  ASSERT_FALSE(values.audio.empty());
  double peak = 0.0;
  for (double v : values.audio) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.1 * std::sqrt(2.0), 0.01);
}

// A replay cannot change its rate: a record of 65 536 Hz is replayed at its own rate in ultrasound mode too.
TEST_F(SingleEnginesTest, UltrasoundOnAReplayKeepsTheRecordsRate) {
  ASSERT_NO_FATAL_FAILURE(Attach(FourChannels(1, 65536)));
  MeasEngineStethoscope engine(1);
  std::vector<CString> errors;
  ASSERT_TRUE(engine.Init({0}, errors));
  EXPECT_EQ(engine.GetSource()->GetRequestedChannels().sampleRate, 65536);
}

TEST_F(SingleEnginesTest, OnlyANewSpeedRebuildsTheSoundAtTheNextBlock) {
  GetInstrumentGlobals().recPlaySpeed = 0;
  ASSERT_NO_FATAL_FAILURE(Attach(FourChannels(6, 65536)));
  Watched<MeasEngineStethoscope> engine(0);
  int made[7] = {};
  engine.afterBlock = [&](Watched<MeasEngineStethoscope>& e, int b) {
    made[b] = device_.buffersMade;
    if (b == 2) e.SetAudioSettings(1.0);
    if (b == 4) e.SetAudioSettings(0.5);
  };
  std::vector<CString> errors;
  ASSERT_TRUE(engine.Init({0}, errors));
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(WaitEnd(engine));
  EXPECT_EQ(made[1], 1);
  EXPECT_EQ(made[3], 1);
  EXPECT_EQ(made[4], 1);
  EXPECT_EQ(made[5], 2);
  EXPECT_EQ(made[6], 2);
  // A replay plays at its speed: half the rate.
  EXPECT_EQ(device_.lastFormat.rate, 32768u);
}

// Without any sound device a replay is paced as the sound would pace it: in real time at
// speed 1, ten times as fast at 10 (blocks of 125 ms then wait 12 and 13 ms in turn), and the
// engine reports that nothing is heard.
TEST_F(SingleEnginesTest, WithoutSoundAReplayIsPacedAtThePlaybackSpeed) {
  struct Case {
    double speed;
    std::uint64_t sevenBlocks;  // what the seven paced blocks take, in ms
  };
  for (const Case& c : {Case{1.0, 875}, Case{10.0, 87}, Case{0.5, 1750}}) {
    SCOPED_TRACE(c.speed);
    ASSERT_NO_FATAL_FAILURE(Attach(FourChannels(8, 65536), L"rec" + std::to_wstring(static_cast<int>(c.speed * 10))));
    device_.failOpen = 4;
    Watched<MeasEngineStethoscope> engine(0);
    bool paced = false;
    engine.afterBlock = [&](Watched<MeasEngineStethoscope>& e, int b) {
      if (b == 1) paced = e.GetPacer() != nullptr && e.GetPacer()->IsActive();
    };
    std::vector<CString> errors;
    ASSERT_TRUE(engine.Init({0}, errors));
    engine.SetAudioSettings(c.speed);
    const std::uint64_t start = clock_.SteadyMs();
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(WaitEnd(engine));
    EXPECT_TRUE(paced);
    EXPECT_EQ(device_.buffersMade, 0);
    // The pacer starts at the first block: the seven after it wait their period.
    const std::uint64_t took = engine.loopEndClock - start;
    EXPECT_GE(took, c.sevenBlocks);
    EXPECT_LE(took, c.sevenBlocks + c.sevenBlocks / 7 + 20u);
    EXPECT_EQ(engine.GetAudioState(), -1);
    EXPECT_TRUE(engine.HasNoSoundOutput());
    EXPECT_EQ(engine.GetAudioErrorKind(), 0) << "no device is no failure of one";
  }
}

TEST_F(SingleEnginesTest, ASoundDeviceFailingMidwayDropsTheOutput) {
  GetInstrumentGlobals().recPlaySpeed = 0;
  ASSERT_NO_FATAL_FAILURE(Attach(FourChannels(8, 65536)));
  Watched<MeasEngineStethoscope> engine(0);
  bool playing[9] = {};
  engine.afterBlock = [&](Watched<MeasEngineStethoscope>& e, int b) {
    playing[b] = e.GetAudioOutput() != nullptr;
    if (b == 3) device_.failWrite = true;
  };
  std::vector<CString> errors;
  ASSERT_TRUE(engine.Init({0}, errors));
  ASSERT_TRUE(engine.Start());
  ASSERT_TRUE(WaitEnd(engine));
  EXPECT_TRUE(playing[1]);
  EXPECT_FALSE(playing[8]);
  EXPECT_EQ(device_.buffersMade, 1);
  EXPECT_EQ(engine.blocks, 8);
  // The page tells the failure when the measurement ends.
  EXPECT_NE(engine.GetAudioErrorKind(), 0);
}

// The page's thread changes the engine while blocks flow; the loop alone touches the sound output.
TEST_F(SingleEnginesTest, PageCallsWhileBlocksFlowAreTakenOverByTheLoop) {
  GetInstrumentGlobals().recPlaySpeed = 0;
  ASSERT_NO_FATAL_FAILURE(Attach(FourChannels(300, 65536)));
  MeasEngineStethoscope engine(0);
  engine.SetLoopEndNotify(Counter());
  std::vector<CString> errors;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(engine.Init({0, 2}, errors));
    ASSERT_TRUE(engine.Start());
    for (int i = 0; i < 50 && engine.IsAlive(); ++i) {
      engine.SetChannels(i % 2 == 0 ? std::vector<BYTE>{1} : std::vector<BYTE>{0, 3});
      engine.SetAudioSettings(i % 3 == 0 ? 1.0 : 0.5);
      if (i % 7 == 0) engine.Close();
      ValueWithText current[4];
      engine.GetChannelValues(current, nullptr, 4);
      (void)engine.GetAudioState();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (round == 1) engine.Stop();
  }
  engine.Stop();
  ASSERT_TRUE(WaitEnd(engine));
  engine.Close();
  EXPECT_EQ(engine.GetAudioOutput(), nullptr);
  EXPECT_TRUE(errors.empty());
  // A restart drops the end of the loop before it; the last end is told.
  EXPECT_TRUE(WaitNotified(1));
  EXPECT_LE(Notified(), 3);
}

}  // namespace
