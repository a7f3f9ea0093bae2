// The engine on a generator board: input 1 carries a 50 Hz sine of amplitude kA, input 2
// one of amplitude kB. Configuration channel 0 is input 1, channel 1 input 2. The loop's
// waits run on a manual clock; real time only guards against a hang.

#include "calibration/KpEngine.h"

#include <gtest/gtest.h>

#include <optional>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/IirFilter.h"
#include "boards/BoardProcessValues.h"
#include "boards/BoardTestHelpers.h"
#include "boards/Instrument.h"
#include "core/MainLogCapture.h"
#include "core/fs/Paths.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCodec.h"

namespace {

// Runs the whole calibration engine against generated sine inputs and checks its results, its
// reaction to configurations changed while it runs, and the errors that end it. The engine works
// on its own loop thread; the test thread hands over configurations with fresh stamps and polls
// for results, or reads a log of steps kept under a lock. The evaluator and its filters are read
// directly only after the loop has ended. The two amplitudes here must equal those in the JSON
// text that SetUp writes.
constexpr double kA = 700.0;
constexpr double kB = 200.0;

// An engine that notes, on the loop thread, what the evaluator held after each block.
class WatchedEngine : public KpEngine {
 public:
  // What the evaluator held after one block. The two pointers serve only to tell whether a filter
  // is still the same object; they are compared and not followed.
  struct Step {
    std::size_t amplitudes;
    std::size_t viewSamples;
    const IirFilter* lowPass;
    const IppFirState* fir;
  };
  // The base method runs first, so the state noted is the one after its work on this block. The
  // lock is needed because the test thread reads the list while the loop goes on.
  void OnFinished() override {
    KpEngine::OnFinished();
    const KpEvaluator& e = GetEvaluator();
    std::lock_guard<std::mutex> g(lock_);
    steps_.push_back({e.GetResults().amplitudes.size(), e.GetResults().viewSamples.size(),
                      e.GetFilterChain().GetLowPass(), e.GetFilterChain().GetFir()});
  }
  // Returns a copy made under the lock, so the caller can walk through it while the loop thread
  // appends more steps.
  std::vector<Step> Steps() {
    std::lock_guard<std::mutex> g(lock_);
    return steps_;
  }

 private:
  std::mutex lock_;
  std::vector<Step> steps_;
};

class KpEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFilterCoefFolder(pm::Utf8ToWide(PM_COEF_DIR));
    const std::wstring folder = pm::test::WorkLayout().GetGeneratorPath();
    std::filesystem::create_directories(folder);
    pm::test::WriteFileBytes(pm::WideToUtf8(JoinPath(folder, L"calib.json")),
                             R"({"AC1": {"type": "sine", "ampl": 700, "freq": 50},
                                 "AC2": {"type": "sine", "ampl": 200, "freq": 50}})");
    // The instrument is global to the process, so a copy is taken before anything in it is
    // changed; TearDown puts it back.
    saved_ = GetInstrument();
    Instrument& instrument = GetInstrument();
    instrument.InitCnt(1, 1);
    BoardConfig& board = instrument.boards[0];
    board.SetGeneratorSource(CString(L"calib.json"));
    // With a sensitivity of 1 the measured values can be compared directly with the generator's
    // amplitudes.
    for (int c = 0; c < 4; ++c) board.setup.ac[c].sensitivity = 1.0f;
    MinInitSeconds = 0;
  }
  void TearDown() override {
    // This also runs after a failed ASSERT and after tests that leave the loop running, such as
    // the one that changes the channel, so the loop is ended before the engine is destroyed.
    engine_.Stop();
    engine_.StopMeasLoop();
    engineHolder_.reset();
    GetInstrument() = saved_;
  }

  // Each call takes the next stamp, so a second configuration within a test counts as a new one. A
  // configuration edited from an earlier copy needs a new stamp set by hand.
  KpConfig Config(std::uint8_t channel, std::uint32_t count, std::uint32_t measLen = 32768,
                  std::int32_t settling = 65536) {
    KpConfig c(NextStamp(stamp_));
    stamp_ = c.stamp;
    c.device.input.channel = channel;
    c.device.proc.measCnt = count;
    c.device.proc.measLen = measLen;
    c.device.proc.settlingLen = settling;
    return c;
  }
  // Polls the engine's results (real-time guard) until the condition holds.
  bool WaitFor(const std::function<bool(const KpResults&)>& done, int guardMs = 20000) {
    // The guard counts the 5 ms sleeps, so 20000 means 4000 polls. The condition is checked before
    // IsRunning, so results that are ready when the loop ends still count. The last results polled
    // stay in results_ for the checks that follow.
    for (int waited = 0; waited < guardMs; waited += 5) {
      bool mismatch = false, newer = false;
      engine_.GetResults(seen_, results_, mismatch, newer);
      if (done(results_)) return true;
      if (!engine_.IsRunning()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool WaitEnd(int guardMs = 20000) {
    // Does not ask the loop to stop: the caller either calls Stop first or expects the loop to end
    // by itself. The result is false if the loop still runs when the guard is used up.
    for (int waited = 0; waited < guardMs && engine_.IsRunning(); waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !engine_.IsRunning();
  }

  pm::test::MainLogCapture log_;
  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
  Instrument saved_;
  std::uint32_t stamp_ = 0;
  KpConfig seen_;
  KpResults results_;
  // The engine goes before the instrument is restored: its board status lives in the instrument.
  std::optional<WatchedEngine> engineHolder_{std::in_place};
  // Refers to the object inside engineHolder_, so it is declared after it and must not be used
  // once TearDown has reset the holder.
  WatchedEngine& engine_ = *engineHolder_;
};

TEST_F(KpEngineTest, ThreeBlocksOfASettledSineGiveItsRmsAndFrequency) {
  engine_.SetConfig(Config(0, 3));
  engine_.Start();
  ASSERT_TRUE(WaitFor([](const KpResults& r) { return r.amplitudes.size() == 3; }));
  engine_.Stop();
  // Stop only asks for the end; the block view is read on this thread after the loop thread has
  // finished with it.
  ASSERT_TRUE(WaitEnd());
  const double scale = engine_.GetBlockView().integrationFactor1;
  EXPECT_GT(scale, 0.0);
  for (std::size_t i = 0; i < 3; ++i) {
    // The RMS value of a sine is its amplitude / sqrt(2), here 700 / 1.414 = 495, and 0.5 % of
    // that allows about 2.5 either way.
    EXPECT_NEAR(results_.amplitudes[i], kA / std::sqrt(2.0), 0.005 * kA / std::sqrt(2.0)) << i;
    EXPECT_NEAR(results_.frequencies[i], 50.0 * scale, 0.01) << i;
  }
  EXPECT_EQ(results_.viewSamples.size(), 32768u);
  EXPECT_EQ(engine_.GetErrorText(), CString());
  EXPECT_EQ(engine_.GetBoard()->GetAcSensorConfig(0)->icp, 0) << "ICP as configured";
}

TEST_F(KpEngineTest, CountZeroLeavesTheResultsAsResetAndCountOneRenewsItsResult) {
  engine_.SetConfig(Config(0, 0));
  bool mismatch = false, newer = false;
  engine_.GetResults(seen_, results_, mismatch, newer);
  // The stamp is noted before the start, so any result published by the loop would show as a
  // different one.
  const std::uint32_t reset = results_.stamp;
  engine_.Start();
  // With a count of 0 no result ever arrives to wait for, so progress is taken from the recorded
  // steps instead: 20 blocks must have passed before unchanged results mean anything.
  for (int i = 0; i < 4000 && engine_.Steps().size() < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(engine_.Steps().size(), 20u) << "blocks were decoded";
  engine_.GetResults(seen_, results_, mismatch, newer);
  EXPECT_FALSE(newer);
  EXPECT_EQ(results_.stamp, reset);
  EXPECT_TRUE(results_.amplitudes.empty() && results_.viewSamples.empty());

  engine_.SetConfig(Config(0, 1, 8192, 0));
  ASSERT_TRUE(WaitFor([](const KpResults& r) { return r.amplitudes.size() == 1; }));
  const std::uint32_t first = results_.stamp;
  // With a count of 1 each new result replaces the last one. The list stays at one entry, so the
  // stamp is what shows the renewal.
  ASSERT_TRUE(WaitFor([&](const KpResults& r) { return r.stamp != first; }));
  EXPECT_EQ(results_.amplitudes.size(), 1u);
  EXPECT_NEAR(results_.amplitudes[0], kA / std::sqrt(2.0), 0.01 * kA);
}

TEST_F(KpEngineTest, ASensorInGOfAVelocityGetsAOneHertzIntegratingHighPass) {
  KpConfig c = Config(0, 1, 8192, 0);
  // Going from an acceleration to a velocity takes one integration. No high-pass corner is
  // configured, so the 1 Hz expected below comes from the integration alone.
  c.device.sensor.unit = L"g";
  c.meas.unit = L"mm/s";
  engine_.SetConfig(c);
  engine_.Start();
  ASSERT_TRUE(WaitFor([](const KpResults& r) { return !r.amplitudes.empty(); }));
  engine_.Stop();
  ASSERT_TRUE(WaitEnd());
  const KpFilterChain& chain = engine_.GetEvaluator().GetFilterChain();
  ASSERT_NE(chain.GetHighPass(), nullptr);
  EXPECT_EQ(chain.GetHighPass()->integration, 1);
  EXPECT_EQ(chain.GetHighPassCorner(), 1.0);
}

TEST_F(KpEngineTest, AToleranceChangeSettlesAgainAndKeepsTheFilters) {
  KpConfig c = Config(0, 5, 8192, 16384);
  // The FIR stage and a low pass are switched on so that there are filter objects whose addresses
  // can be compared across the change.
  c.device.filters.useFir = true;
  c.device.filters.lp = 2000.0;
  engine_.SetConfig(c);
  engine_.Start();
  ASSERT_TRUE(WaitFor([](const KpResults& r) { return r.amplitudes.size() >= 2; }));
  const std::size_t before = engine_.Steps().size();
  KpConfig changed = c;
  // Without a new stamp the changed tolerance would not be taken over.
  changed.stamp = NextStamp(c.stamp);
  changed.meas.tolerance = 3.0;
  engine_.SetConfig(changed);
  ASSERT_TRUE(WaitFor([](const KpResults& r) { return r.amplitudes.size() >= 1; }));
  engine_.Stop();
  ASSERT_TRUE(WaitEnd());
  const auto steps = engine_.Steps();
  ASSERT_GT(steps.size(), before + 3);
  // The block that took the change over reset the evaluation: settling from nothing.
  std::size_t reset = before;
  while (reset < steps.size() && steps[reset].amplitudes != 0) ++reset;
  ASSERT_LT(reset, steps.size());
  EXPECT_EQ(steps[reset].viewSamples, 0u);
  // Settling takes 16384 samples, two blocks of 8192, so one block after the reset the view holds
  // just the first half.
  EXPECT_EQ(steps[reset + 1].viewSamples, 8192u) << "settling again";
  for (const auto& s : steps) {
    EXPECT_EQ(s.lowPass, steps.front().lowPass);
    EXPECT_EQ(s.fir, steps.front().fir);
  }
  // Makes the comparison above count: equal pointers would prove nothing if both were null.
  EXPECT_NE(steps.front().lowPass, nullptr);
}

TEST_F(KpEngineTest, AnotherChannelMidRunMeasuresItsInputInTheNextRound) {
  engine_.SetConfig(Config(0, 1, 8192, 0));
  engine_.Start();
  ASSERT_TRUE(WaitFor([](const KpResults& r) { return !r.amplitudes.empty(); }));
  EXPECT_NEAR(results_.amplitudes[0], kA / std::sqrt(2.0), 0.01 * kA);
  engine_.SetConfig(Config(1, 1, 8192, 0));
  // The limit of 400 lies between the two RMS values, about 495 for input 1 and 141 for input 2,
  // so a result left over from the first channel cannot end the wait.
  ASSERT_TRUE(WaitFor([](const KpResults& r) { return !r.amplitudes.empty() && r.amplitudes[0] < 2 * kB; }, 5000));
  EXPECT_NEAR(results_.amplitudes[0], kB / std::sqrt(2.0), 0.01 * kB);
  EXPECT_TRUE(engine_.IsRunning());
}

TEST_F(KpEngineTest, BadConfigurationsEndTheLoopWithTheirError) {
  struct Case {
    const char* name;
    std::function<void(KpConfig&)> edit;
    const wchar_t* error;
  };
  // Each row breaks one thing in an otherwise valid configuration, so the error text can be tied
  // to it. The length 4000000000 fits an unsigned 32-bit field but would turn negative in a signed
  // one, and 2147483647 is the largest signed 32-bit value.
  const Case cases[] = {
      {"channel beyond the boards", [](KpConfig& c) { c.device.input.channel = 4; }, L"error get modul"},
      {"fsc 0", [](KpConfig& c) { c.device.input.fsc = 0; }, L"error config (fsc)"},
      {"fsc -1", [](KpConfig& c) { c.device.input.fsc = -1; }, L"error config (fsc)"},
      {"measLen 4e9", [](KpConfig& c) { c.device.proc.measLen = 4000000000u; }, L"error config (measLen)"},
      {"settlingLen 2^31-1", [](KpConfig& c) { c.device.proc.settlingLen = 2147483647; },
       L"error config (settlingLen)"},
      {"measCnt 10001", [](KpConfig& c) { c.device.proc.measCnt = 10001; }, L"error config (measCnt)"},
      {"units without relation", [](KpConfig& c) { c.meas.unit = L"m/s2"; c.device.sensor.unit = L"V"; },
       L"Error unit relation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine for each row keeps the error of one case from showing in the next. Stop is
    // not called before the checks: the loop has to end on its own.
    WatchedEngine engine;
    KpConfig config = Config(0, 3);
    c.edit(config);
    engine.SetConfig(config);
    engine.Start();
    for (int i = 0; i < 4000 && engine.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_EQ(engine.GetErrorText(), CString(c.error));
    EXPECT_FALSE(engine.IsErrorOpen());
  }
  // The error must reach the main log too, not just GetErrorText; one of the cases, the channel
  // beyond the boards, stands for this.
  bool found = false;
  for (const std::string& line : log_.Lines()) {
    found = found || line.find("KpEngine error: error get modul") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

}  // namespace
