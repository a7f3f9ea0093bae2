#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "SoftwareBoardFixture.h"
#include "common/SerialPeer.h"
#include "boards/BoardProcessValues.h"
#include "boards/BoardStatus.h"
#include "boards/KT9Device.h"
#include "boards/SignalSource.h"
#include "core/fs/UtilsError.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"

namespace {

using pm::SoftwareBoard;
using Fault = SoftwareBoard::Fault;

// A device whose hooks write down what the loop did.
class RecordingDevice : public KT9Device {
 public:
  void OnLoopBegin() override {
    Note("begin");
    if (onLoopBegin) onLoopBegin(*this);
  }
  void OnSetup() override {
    Note("setup");
    SetInitialBlocks(initialBlocks);
    if (throwInSetup) throwInSetup();
  }
  void OnAbort(bool finished) override { Note(finished ? "abort(true)" : "abort(false)"); }
  void OnFinished() override {
    ++finished;
    if (onFinished) onFinished(*this);
  }
  void OnInitBlock() override { ++initBlocks; }
  void OnStreamInfo() override { Note("info"); }
  void OnDataStart() override { Note("data"); }
  void OnMeasLoopEnd() override { Note("end"); }

  std::vector<std::string> Hooks() {
    std::lock_guard<std::mutex> lock(m_);
    return hooks_;
  }
  // Waits (real time, as a guard only) until the loop thread has ended.
  bool WaitEnd(int seconds = 60) {
    for (int i = 0; i < seconds * 100 && IsAlive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !IsAlive();
  }

  std::uint32_t initialBlocks = 2;
  std::atomic<int> finished{0};
  std::atomic<int> initBlocks{0};
  std::function<void()> throwInSetup;
  std::function<void(RecordingDevice&)> onFinished;
  std::function<void(RecordingDevice&)> onLoopBegin;

 private:
  void Note(const char* what) {
    std::lock_guard<std::mutex> lock(m_);
    hooks_.push_back(what);
  }
  std::mutex m_;
  std::vector<std::string> hooks_;
};

class KT9DeviceTest : public pm::test::SoftwareBoardFixture {
 protected:
  void SetUp() override {
    SoftwareBoardFixture::SetUp();
    clockScope_ = std::make_unique<pm::ClockScope>(clock_);
    board_ = MakeBoard(0);
    Soft().AddBoard(0);
    GetInstrumentGlobals().remeasuring = false;
    GetInstrumentGlobals().multiplexerPort = -1;
    MinInitSeconds = 0;
    MeasuringDelay::Set(0.0);
  }
  void TearDown() override {
    device_.StopMeasLoop();
    clockScope_.reset();
    MinInitSeconds = 0;
    MeasuringDelay::Set(0.0);
    SoftwareBoardFixture::TearDown();
  }

  // Runs the loop on the board record with these channels until it ends by itself.
  void Run(const ChannelSetup& channels) {
    ASSERT_TRUE(device_.CreateSignalSource(&board_, false));
    device_.GetSource()->SetChannels(channels);
    ASSERT_NE(device_.StartMeasLoop(), nullptr);
    ASSERT_TRUE(device_.WaitEnd());
  }
  // Ends the loop after that many data blocks.
  void StopAfter(int blocks) {
    device_.onFinished = [blocks](RecordingDevice& d) {
      if (d.finished == blocks) d.Terminate(false);
    };
  }
  static ChannelSetup Plain(std::int32_t rate = 65536) {
    ChannelSetup c = pm::test::Channels(0x3, rate);
    c.flagByte = 0;
    return c;
  }
  int Count(const std::string& hook) {
    const auto h = device_.Hooks();
    return static_cast<int>(std::count(h.begin(), h.end(), hook));
  }

  pm::ManualClock clock_;
  std::unique_ptr<pm::ClockScope> clockScope_;
  BoardConfig board_;
  RecordingDevice device_;
};

TEST_F(KT9DeviceTest, OneCycleRunsTheHooksInOrderAndEndsOnTermination) {
  StopAfter(5);
  Run(Plain());
  EXPECT_EQ(device_.Hooks(),
            (std::vector<std::string>{"begin", "setup", "info", "info", "data", "end"}));
  EXPECT_EQ(device_.initBlocks, 2);
  EXPECT_EQ(device_.finished, 5);
  EXPECT_EQ(board_.status.GetProgress().state, BoardStatus::kTerminated);
  EXPECT_EQ(board_.status.GetError(), 0);
  EXPECT_FALSE(Soft().IsOpen(0));
  EXPECT_TRUE(Logged("Board_0: MeasLoop END"));
}

// A stop that comes while a cycle begins, before the cycle decides on restarting (the page
// closed right after its start, on a source whose cycles restart by themselves), still ends
// the loop: no further cycle begins.
TEST_F(KT9DeviceTest, AStopAsACycleBeginsIsNotLostToTheRestart) {
  GetInstrumentGlobals().remeasuring = true;
  device_.onLoopBegin = [](RecordingDevice& d) {
    if (d.Hooks().size() == 1) d.Terminate(false);
  };
  Run(Plain());
  EXPECT_EQ(Count("begin"), 1);
  EXPECT_EQ(device_.finished, 0);
}

// A stop that comes while an ended cycle decides to begin another (a source whose cycles
// restart by themselves) is not overwritten by that decision: no further cycle begins. The
// loop is held at the instant between the decision and its effect.
TEST_F(KT9DeviceTest, AStopWhileAnEndedCycleDecidesToRestartIsNotLost) {
  GetInstrumentGlobals().remeasuring = true;
  Soft().SetFault(0, Fault::kBadNumber, 1, 6);
  pm::FaultScope faults;
  pm::StallCall(KT9Device::kRestartDecidedHook, 1, 60000);
  ASSERT_TRUE(device_.CreateSignalSource(&board_, false));
  device_.GetSource()->SetChannels(Plain());
  ASSERT_NE(device_.StartMeasLoop(), nullptr);
  // Real time as a guard only.
  for (int i = 0; i < 6000 && pm::CountedCalls(KT9Device::kRestartDecidedHook) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(pm::CountedCalls(KT9Device::kRestartDecidedHook), 1u);
  device_.Terminate(false);
  clock_.AdvanceMs(60000);
  EXPECT_TRUE(device_.WaitEnd(30)) << "the loop went on after the stop";
  EXPECT_EQ(Count("begin"), 1);
  EXPECT_EQ(Count("abort(false)"), 1);
}

// The owner's stop that finds the loop waiting for its next block ends the loop as a stop
// between two blocks does: the take it refuses is no failure of the source, so nothing is
// aborted (an abort would publish an empty result over the last one). The loop is held at
// the take after its third block and stopped there.
TEST_F(KT9DeviceTest, AStopWhileTheLoopWaitsForABlockAbortsNothing) {
  board_.sourceKind = kSourceMath;  // a source whose stop refuses every further take at once
  pm::FaultScope faults;
  device_.onFinished = [](RecordingDevice& d) {
    if (d.finished == 3) pm::StallCall(KT9Device::kBlockTakeHook, 1, 1000);
  };
  ASSERT_TRUE(device_.CreateSignalSource(&board_, false));
  device_.GetSource()->SetChannels(Plain());
  ASSERT_NE(device_.StartMeasLoop(), nullptr);
  // Real time as a guard only.
  for (int i = 0; i < 6000 && pm::CountedCalls(KT9Device::kBlockTakeHook) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(pm::CountedCalls(KT9Device::kBlockTakeHook), 1u);
  const int finishedAtStop = device_.finished;
  device_.Terminate(false);
  clock_.AdvanceMs(1000);
  ASSERT_TRUE(device_.WaitEnd());
  EXPECT_EQ(Count("abort(false)") + Count("abort(true)"), 0);
  EXPECT_EQ(device_.finished, finishedAtStop);
  EXPECT_EQ(Count("end"), 1);
  EXPECT_EQ(board_.status.GetProgress().state, BoardStatus::kTerminated);
  EXPECT_EQ(board_.status.GetError(), 0);
}

// A bad packet number ends the data loop with OnAbort(false); with "remeasuring" on the
// loop begins a new cycle, after the pause of a board that streamed before.
TEST_F(KT9DeviceTest, BadPacketNumbersAbortCyclesThatRemeasuringRestarts) {
  GetInstrumentGlobals().remeasuring = true;
  Soft().SetFault(0, Fault::kBadNumber, 2, 6);
  device_.onFinished = [](RecordingDevice& d) {
    if (d.finished == 9) d.Terminate(false);
  };
  const std::uint64_t start = clock_.SteadyMs();
  Run(Plain());
  EXPECT_EQ(Count("begin"), 3);
  EXPECT_EQ(Count("abort(false)"), 2);
  EXPECT_EQ(Count("abort(true)"), 0);
  EXPECT_EQ(Count("end"), 1);
  EXPECT_EQ(device_.initBlocks, 6);
  EXPECT_EQ(CountLogged("Board_0: error (17)"), 2);
  EXPECT_EQ(board_.status.GetError(), 0);  // cleared by the third set-up
  EXPECT_EQ(CountLogged("HEAD ERROR NR (06 expected, 07 obtained, 01)"), 2);
  const auto opens = Soft().OpenTimes(0);
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_GE(clock_.SteadyMs() - start, 10000u);  // two reconnects, 5 s each
}

TEST_F(KT9DeviceTest, WithoutRemeasuringABadPacketEndsTheLoopOfAHardwareBoard) {
  Soft().SetFault(0, Fault::kBadNumber, -1, 4);
  Run(Plain());
  EXPECT_EQ(device_.Hooks(), (std::vector<std::string>{"begin", "setup", "info", "info", "data", "abort(false)", "end"}));
  EXPECT_EQ(device_.finished, 2);
}

// 10 blocks of 0.25 s; a least initial time of 5 s gives 20; a board settling time of
// 3 s then gives 32. A measuring delay of 3.6 s asks for 14.4 blocks: 15 (the wait is at
// least the delay); a delay shorter than the blocks, or one that is no number, adds nothing.
TEST_F(KT9DeviceTest, InitialBlocksFollowTheLeastInitialTimeTheMeasuringDelayAndTheBoardSettling) {
  struct Case {
    std::int32_t minSeconds;
    std::uint32_t settling;
    int blocks;
    double delay = 0.0;
  } cases[] = {{0, 0, 10},       {5, 0, 20},       {5, 3, 32},      {0, 3, 22},
               {0, 0, 15, 3.6},  {0, 0, 10, 1.0},  {0, 3, 27, 3.6}, {0, 0, 10, std::nan("")},
               {6, 0, 24, 3.6}};
  for (const Case& c : cases) {
    RecordingDevice device;
    device.initialBlocks = 10;
    device.onFinished = [](RecordingDevice& d) { d.Terminate(false); };
    MinInitSeconds = c.minSeconds;
    MeasuringDelay::Set(c.delay);
    board_.setup.settlingProlongation = c.settling;
    ASSERT_TRUE(device.CreateSignalSource(&board_, false));
    device.GetSource()->SetChannels(Plain(32768));
    ASSERT_NE(device.StartMeasLoop(), nullptr);
    ASSERT_TRUE(device.WaitEnd());
    EXPECT_EQ(device.initBlocks, c.blocks) << c.minSeconds << " " << c.settling << " " << c.delay;
    EXPECT_EQ(device.GetInitialBlocks(), static_cast<std::uint32_t>(c.blocks));
    device.StopMeasLoop();
  }
}

TEST_F(KT9DeviceTest, TheOptionByteWaitsFourSecondsBeforeTheTransfer) {
  StopAfter(1);
  ChannelSetup c = Plain();
  c.flagByte = 1;
  Run(c);
  const auto sent = Soft().Received(0);
  std::uint64_t setupAt = 0, startAt = 0;
  bool setupSeen = false;
  for (const auto& cmd : sent) {
    if (cmd.bytes[0] == 0x05 && !setupSeen) setupAt = cmd.timeMs, setupSeen = true;
    if (cmd.bytes[0] == 0xDE) startAt = cmd.timeMs;
  }
  ASSERT_TRUE(setupSeen);
  EXPECT_GE(startAt - setupAt, 4000u);
  EXPECT_LT(startAt - setupAt, 4500u);
}

// What a board fault leaves in the status, with the loop ended (no remeasuring).
TEST_F(KT9DeviceTest, BoardFaultsEndTheCycleWithTheirErrors) {
  struct Case {
    const char* what;
    Fault fault;
    std::int64_t at;
    std::int32_t error;
    bool dataStarted;
  } cases[] = {
      {"refused write", Fault::kRefusedWrite, 0, 5, false},
      {"no answer", Fault::kNoAnswer, 0, 6, false},
      {"checksum", Fault::kWrongChecksum, 0, 7, false},
      {"echo", Fault::kWrongEcho, 0, 8, false},
      {"stall", Fault::kStall, 5, 14, true},
      {"short block then silence", Fault::kShortThenSilence, 5 * 31744 + 7, 14, true},
      {"bad head", Fault::kBadHead, 4, 17, true},
  };
  for (const Case& c : cases) {
    Soft().Reset();
    Soft().SetUnpaced(true);
    Soft().AddBoard(0);
    Soft().SetFault(0, c.fault, -1, c.at);
    RecordingDevice device;
    ASSERT_TRUE(device.CreateSignalSource(&board_, false));
    device.GetSource()->SetChannels(Plain());
    ASSERT_NE(device.StartMeasLoop(), nullptr);
    ASSERT_TRUE(device.WaitEnd()) << c.what;
    EXPECT_EQ(board_.status.GetError(), c.error) << c.what;
    const auto hooks = device.Hooks();
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), std::string("data")), c.dataStarted ? 1 : 0) << c.what;
    EXPECT_EQ(hooks.back(), "end") << c.what;
    device.StopMeasLoop();
  }
}

TEST_F(KT9DeviceTest, AStartCommandThatCannotBeSentIsError11) {
  device_.initialBlocks = 1;
  ASSERT_TRUE(device_.CreateSignalSource(&board_, false));
  device_.GetSource()->SetChannels(Plain());
  // The set-up goes through; the start command does not.
  device_.throwInSetup = [] { SoftwareBoard::Get().SetFault(0, Fault::kRefusedWrite, 1); };
  ASSERT_NE(device_.StartMeasLoop(), nullptr);
  ASSERT_TRUE(device_.WaitEnd());
  EXPECT_EQ(board_.status.GetError(), 11);
  EXPECT_EQ(device_.finished, 0);
}

// The board is missing for three tries: error 2, a try every 5 s of the clock, then it
// measures.
TEST_F(KT9DeviceTest, AnAbsentBoardIsTriedAgainEveryFiveSeconds) {
  Soft().SetFault(0, Fault::kAbsent, 3);
  StopAfter(1);
  Run(Plain());
  const auto opens = Soft().OpenTimes(0);
  ASSERT_EQ(opens.size(), 4u);
  for (std::size_t i = 1; i < opens.size(); ++i) EXPECT_EQ(opens[i] - opens[i - 1], 5000u) << i;
  EXPECT_EQ(CountLogged("Board_0: error (2)"), 1);
  EXPECT_EQ(device_.finished, 1);
  EXPECT_EQ(board_.status.GetError(), 0);  // cleared after the set-up
}

TEST_F(KT9DeviceTest, TheConnectWaitsWhileTheKeypadLinkIsBusy) {
  KeypadBusy::SetBusy(true);
  StopAfter(1);
  ASSERT_TRUE(device_.CreateSignalSource(&board_, false));
  device_.GetSource()->SetChannels(Plain());
  ASSERT_NE(device_.StartMeasLoop(), nullptr);
  while (CountLogged("Board_0: waiting for usb") < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Soft().OpenCount(0), 0);
  KeypadBusy::SetBusy(false);
  ASSERT_TRUE(device_.WaitEnd());
  EXPECT_EQ(device_.finished, 1);
}

TEST_F(KT9DeviceTest, A44100HzSetupIsRefusedAsError4) {
  Run(Plain(44100));
  EXPECT_EQ(board_.status.GetError(), 4);
  EXPECT_EQ(board_.status.GetErrorFlagArgument(), 1);
  EXPECT_TRUE(Logged("KT9_0 setup error: incompatible fs (44100 Hz)"));
  EXPECT_EQ(Count("setup"), 0);
}

TEST_F(KT9DeviceTest, ThrowingHooksGiveErrors19And4And20AndEndTheLoop) {
  struct Case {
    const char* what;
    std::function<void()> thrower;
    std::int32_t error;
    const char* text;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, 19, ""},
      {"utils error", [] { throw utils::UtilsError(CString(L"outer"), CString()); }, 4, "outer"},
      {"anything else", [] { throw 5; }, 20, ""},
  };
  GetInstrumentGlobals().remeasuring = true;
  for (const Case& c : cases) {
    RecordingDevice device;
    device.throwInSetup = c.thrower;
    ASSERT_TRUE(device.CreateSignalSource(&board_, false));
    device.GetSource()->SetChannels(Plain());
    ASSERT_NE(device.StartMeasLoop(), nullptr);
    ASSERT_TRUE(device.WaitEnd()) << c.what;
    EXPECT_EQ(board_.status.GetError(), c.error) << c.what;
    EXPECT_EQ(board_.status.GetErrorText(), CString(std::wstring(c.text, c.text + std::strlen(c.text)).c_str()))
        << c.what;
    EXPECT_EQ(board_.status.GetErrorFlagArgument(), 1) << c.what;
    // The restart was cleared: one cycle only, although remeasuring is on.
    const auto hooks = device.Hooks();
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), std::string("begin")), 1) << c.what;
    device.StopMeasLoop();
  }
}

// A channel order the decoder cannot use fails the set-up with board error 4 and the
// decoder's reason.
TEST_F(KT9DeviceTest, ARefusedDecoderSetupIsError4WithTheReason) {
  SoftwareBoard::Answer answer;
  answer.floats[0] = 0.0f;  // channel 0 would scale to nothing
  Soft().SetAnswer(0, answer);
  Run(Plain());
  EXPECT_EQ(board_.status.GetError(), 4);
  EXPECT_NE(board_.status.GetErrorText().str().find(L"calibration"), std::wstring::npos);
  EXPECT_EQ(Count("setup"), 0);
}

// Behind real time, a graceful stop works off the ring: no abort, the status drains.
TEST_F(KT9DeviceTest, AGracefulStopDrainsTheRingWithoutAbort) {
  int stoppedAt = 0;
  device_.onFinished = [&stoppedAt](RecordingDevice& d) {
    if (d.finished == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (stoppedAt == 0 && d.GetSource()->IsBehindRealTime()) {
      stoppedAt = d.finished;
      d.Terminate(true);
    }
  };
  Run(Plain());
  ASSERT_GT(stoppedAt, 0);
  EXPECT_GT(device_.finished, stoppedAt);
  EXPECT_EQ(Count("abort(false)") + Count("abort(true)"), 0);
  EXPECT_EQ(board_.status.GetProgress().state, BoardStatus::kFinishing);
}

// With "stop if icp error" a channel whose ICP sensor reports an error ends the loop
// without a restart; without the option the loop measures on.
TEST_F(KT9DeviceTest, AnIcpErrorStopsTheLoopOnlyWithItsOption) {
  SoftwareBoard::Signal signal;
  signal.overloadBits = 0x40;  // channel 1
  Soft().SetSignal(0, signal);
  GetInstrumentGlobals().remeasuring = true;
  struct Case {
    bool option;
    int finished;
  } cases[] = {{true, 0}, {false, 3}};
  for (const Case& c : cases) {
    GetInstrumentGlobals().stopIfIcpError = c.option;
    RecordingDevice device;
    device.onFinished = [](RecordingDevice& d) {
      if (d.finished == 3) d.Terminate(false);
    };
    ASSERT_TRUE(device.CreateSignalSource(&board_, false));
    device.GetSource()->SetChannels(Plain());
    ASSERT_NE(device.StartMeasLoop(), nullptr);
    ASSERT_TRUE(device.WaitEnd());
    EXPECT_EQ(device.finished, c.finished) << c.option;
    EXPECT_TRUE(board_.status.IsIcpError(1)) << c.option;
    EXPECT_FALSE(board_.status.IsIcpError(0)) << c.option;
    const auto hooks = device.Hooks();
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), std::string("begin")), 1) << c.option;
    device.StopMeasLoop();
  }
}

// A restart requested while measuring marks the next block of the view, once.
TEST_F(KT9DeviceTest, ARestartRequestMarksTheNextBlockWhenEnabled) {
  struct Case {
    BYTE enabled;
    std::vector<int> marked;
  } cases[] = {{1, {3}}, {0, {}}};
  for (const Case& c : cases) {
    RecordingDevice device;
    device.settings.restartRequests = c.enabled;
    std::vector<int> marked;
    device.onFinished = [&marked](RecordingDevice& d) {
      if (d.GetBlockView().restart) marked.push_back(d.finished);
      if (d.finished == 2) d.RequestRestart();
      if (d.finished == 5) d.Terminate(false);
    };
    ASSERT_TRUE(device.CreateSignalSource(&board_, false));
    device.GetSource()->SetChannels(Plain());
    ASSERT_NE(device.StartMeasLoop(), nullptr);
    ASSERT_TRUE(device.WaitEnd());
    device.StopMeasLoop();
    EXPECT_EQ(marked, c.marked) << static_cast<int>(c.enabled);
  }
}

// Kinds 0 and 7 are boards: a hardware source only while the driver is loaded, then with a
// watchdog named after the board.
TEST_F(KT9DeviceTest, TheFactoryMakesAHardwareSourceOnlyWithTheDriverAndGivesItAWatchdog) {
  struct Case {
    std::int32_t kind;
    bool driver;
    bool made;
    bool hardware;
  } cases[] = {{0, true, true, true}, {7, true, true, true}, {0, false, false, false}, {2, false, true, false}};
  for (const Case& c : cases) {
    if (c.driver)
      LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    else
      UnloadFtdiDriver();
    BoardConfig b = MakeBoard(3);
    b.sourceKind = c.kind;
    RecordingDevice device;
    EXPECT_EQ(device.CreateSignalSource(&b, true), c.made) << c.kind;
    EXPECT_EQ(device.GetWatchdog() != nullptr, c.hardware) << c.kind;
    if (c.hardware) {
      EXPECT_EQ(device.GetWatchdog()->GetResetatorName(), CString(L"Resetator (board 3)"));
    }
    if (c.made) {
      EXPECT_EQ(b.status.GetName(), CString(L"Board_3"));
    }
  }
}

// The reset supervisor and the multiplexer on their serial ports, here pseudo-terminals.
class KT9DeviceSerialTest : public pm::test::SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    pm::test::WorkLayout();
    pm::RegisterSoftwareBoard();
    LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    SoftwareBoard::Get().Reset();
    SoftwareBoard::Get().SetUnpaced(true);
    SoftwareBoard::Get().AddBoard(0);
  }
  void TearDown() override {
    SoftwareBoard::Get().Reset();
    UnloadFtdiDriver();
    SerialFixture::TearDown();
  }
  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
};

TEST_F(KT9DeviceSerialTest, AHungReadRunsOutTheWatchdogOnTheClockAndResetsTheBoardOncePer30Seconds) {
  pm::test::SerialPeer& peer = AddPeer(8);
  UseSettings(L"[RESETATOR]\r\nport=8\r\n");
  GetInstrumentGlobals().remeasuring = false;
  BoardConfig board = pm::test::MakeIcpBoard(0);
  SoftwareBoard::Get().SetFault(0, Fault::kHangingRead, -1, 6);
  RecordingDevice device;
  ASSERT_TRUE(device.CreateSignalSource(&board, false));
  ASSERT_NE(device.GetWatchdog(), nullptr);
  EXPECT_EQ(device.GetWatchdog()->GetResetatorName(), CString(L"Resetator (board 0)"));
  ChannelSetup channels = pm::test::Channels(0x3, 65536);
  channels.flagByte = 0;
  device.GetSource()->SetChannels(channels);
  ASSERT_NE(device.StartMeasLoop(), nullptr);
  // The loop's last kick of the watchdog comes before its read hangs.
  while (!SoftwareBoard::Get().IsReadHanging(0)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  clock_.AdvanceMs(59000);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(Logged("watchdog timeout"));
  EXPECT_TRUE(peer.Commands().empty());
  clock_.AdvanceMs(1500);
  ASSERT_TRUE(peer.WaitForCommands(1));
  EXPECT_EQ(peer.Commands()[0], "RST:0,1388;");
  EXPECT_EQ(CountLogged("Board Watchdog 0: watchdog timeout"), 1);
  clock_.AdvanceMs(5000);  // the hold after the reset
  // Within 30 s of that reset the board is not reset again.
  clock_.AdvanceMs(10000);
  device.GetWatchdog()->ResetBoard();
  EXPECT_TRUE(Logged("short time passed for addr 0"));
  EXPECT_EQ(peer.Commands(), (std::vector<std::string>{"RST:0,1388;"}));
  // The ending runs on real time: the test clock would race through the loop's sleeps.
  pm::SetClock(nullptr);
  SoftwareBoard::Get().ClearFault(0);  // the hung read ends
  device.Terminate(false);
  ASSERT_TRUE(device.WaitEnd());
  device.StopMeasLoop();
}

// The board's position is selected before it is connected; a refused selection is tried
// again after 500 s of the clock, with the instrument's multiplexer error shown meanwhile.
TEST_F(KT9DeviceSerialTest, TheMultiplexerPositionIsSelectedBeforeTheConnect) {
  pm::test::SerialPeer& peer = AddPeer(9);
  int refusals = 2;
  std::atomic<bool> retrying{false};
  peer.SetScript([&](const std::string&) -> std::string {
    if (refusals > 0) {
      --refusals;
      return "ERR:1;";
    }
    retrying = GetInstrument().muxRetrying;
    return "ACK;";
  });
  UseSettings(L"[MULTIPLEXER]\r\nport=9\r\n");
  GetInstrumentGlobals().multiplexerPort = 9;
  GetInstrumentGlobals().remeasuring = false;
  BoardConfig board = pm::test::MakeIcpBoard(0);
  RecordingDevice device;
  device.onFinished = [](RecordingDevice& d) { d.Terminate(false); };
  ASSERT_TRUE(device.CreateSignalSource(&board, true));
  ChannelSetup channels = pm::test::Channels(0x1, 65536);
  channels.flagByte = 0;
  device.GetSource()->SetChannels(channels);
  const std::uint64_t start = clock_.SteadyMs();
  ASSERT_NE(device.StartMeasLoop(), nullptr);
  ASSERT_TRUE(device.WaitEnd());
  device.StopMeasLoop();
  const auto commands = peer.Commands();
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(commands[0], "INIT;");
  EXPECT_EQ(commands[1], "INIT;");
  EXPECT_EQ(commands[2], "INIT;");
  EXPECT_EQ(commands[3].rfind("MPX:", 0), 0u) << commands[3];
  EXPECT_TRUE(retrying);
  EXPECT_FALSE(GetInstrument().muxRetrying);
  const auto opens = SoftwareBoard::Get().OpenTimes(0);
  ASSERT_FALSE(opens.empty());
  EXPECT_GE(opens[0] - start, 500000u);
  EXPECT_EQ(device.finished, 1);
}

}  // namespace
