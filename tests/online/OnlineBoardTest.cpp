// An on-line output board against a board played on a pseudo-terminal: what it sends at
// connection and in its cycles (one per second of the test's clock), how loops map values
// onto currents, how it reads its binary inputs and how it rides out a lost port.

#include "online/OnlineBoard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "buffers/values/DataBufferBinary.h"
#include "common/SerialPeer.h"
#include "common/SteppedClock.h"
#include "online/OnlineValueBuffers.h"
#include "platform/base/Clock.h"

namespace {

using Commands = std::vector<std::string>;
using online_test::ValueBuffer;

constexpr int kCom = 12;

// The range 0 to 32 maps onto 4 to 20 mA, half a milliampere per unit, so expected currents are
// easy to work out: 8.0 gives 8 mA. The four fault currents differ from one another, which shows
// in a command which of them was chosen.
OrnatChannelEntry Loop(std::uint32_t index, std::uint32_t source, bool enabled = true) {
  OrnatChannelEntry e;
  e.enabled = enabled ? 1 : 0;
  e.loopIndex = index;
  e.sourceId = source;
  e.valueLow = 0.0;
  e.valueHigh = 32.0;
  e.currentBelowRange = 3.0;
  e.currentAboveRange = 21.0;
  e.currentOnSensorError = 24.0;
  e.currentOnOtherFault = 25.0;
  return e;
}

// n definitions 0..n-1 of which only `live` drives a loop (from buffer `source`).
std::vector<OrnatChannelEntry> Loops(std::uint32_t n, std::uint32_t live, std::uint32_t source) {
  std::vector<OrnatChannelEntry> loops;
  // The definitions that are not live are still needed, because a loop index has to lie below the
  // number of definitions: loop 10 takes eleven of them.
  for (std::uint32_t i = 0; i < n; ++i) loops.push_back(Loop(i, source, i == live));
  return loops;
}

class OnlineBoardTest : public pm::test::SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    Connect(AddPeer(kCom));
  }
  // The worker has to end before the base class takes down the serial side it talks to.
  void TearDown() override {
    Finish();
    SerialFixture::TearDown();
  }
  // Stops the worker (it leaves its sleep at the next step) and drops the board.
  void Finish() {
    // Finish may run twice, once from a test body and once from TearDown; the second call finds no
    // board and returns.
    if (!board_) return;
    board_->stop();
    // The worker sleeps on the stepped clock, which moves only when the test advances it. Without
    // this step after stop() the join would wait for a sleep that never ends.
    clock_.AdvanceMs(100);
    board_->joinThread();
    board_.reset();
  }
  void Connect(pm::test::SerialPeer& peer) {
    peer_ = &peer;
    // A new peer starts with an empty command list, so the count of commands already seen starts
    // again as well.
    seen_ = 0;
    peer.SetScript([this](const std::string& command) {
      // The script may answer the worker's commands while the test changes the input answer, so
      // both sides take the lock around inputs_.
      std::lock_guard<std::mutex> g(lock_);
      return command == "TBI;" ? inputs_ : std::string("ACK;");
    });
  }
  void Inputs(const std::string& answer) {
    std::lock_guard<std::mutex> g(lock_);
    inputs_ = answer;
  }
  OnlineBoard& MakeBoard(OnlineBoardIo io = {}) {
    SerialComSettings settings;
    settings.port = kCom;
    board_ = std::make_unique<OnlineBoard>(0, settings, io);
    return *board_;
  }
  // The commands since the last call, once the worker sleeps again.
  Commands Sent() {
    // A sleeping worker has finished its cycle, so the command list is complete and does not grow
    // while it is compared. If it never falls asleep, the captured log lines are reported to show
    // why.
    const bool sleeping = clock_.WaitForSleepers(1);
    EXPECT_TRUE(sleeping);
    if (!sleeping)
      for (const std::string& line : log_.Lines()) ADD_FAILURE() << line;
    const Commands all = peer_->Commands();
    Commands fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
  }
  // One second of the worker: its ten sleeps.
  void Second() {
    for (int i = 0; i < 10; ++i) {
      // Waiting before each advance makes sure that the worker has entered its next sleep; ten
      // steps of 100 ms then make up one cycle.
      const bool sleeping = clock_.WaitForSleepers(1);
      if (!sleeping)
        for (const std::string& line : log_.Lines()) ADD_FAILURE() << line;
      // A failed assertion leaves only this helper, not the test that called it.
      ASSERT_TRUE(sleeping) << i;
      clock_.AdvanceMs(100);
    }
  }
  // Commands without the input reads of every cycle.
  static Commands WithoutInputs(Commands commands) {
    std::erase(commands, "TBI;");
    return commands;
  }

  pm::test::SteppedClock clock_;
  // The scope refers to clock_ and the board runs under it, so clock, scope and board are declared
  // in this order and destroyed in the opposite one.
  pm::ClockScope scope_{clock_};
  pm::test::SerialPeer* peer_ = nullptr;
  std::size_t seen_ = 0;
  std::mutex lock_;
  std::string inputs_ = "BIN:0,0;";
  std::unique_ptr<OnlineBoard> board_;
};

TEST_F(OnlineBoardTest, ConnectsAndSendsALoopOnlyWhenItsCurrentChanges) {
  ValueBuffer source(501);
  OnlineBoard& board = MakeBoard();
  EXPECT_TRUE(Logged("M5200_ONLINE_BOARD (COM12) COM: port=12, baud=115200"));
  EXPECT_TRUE(Logged("M5200_ONLINE_BOARD (COM12) IO: wdt=10000, keepVals=0, turnOffWhenICPError=1"));
  ASSERT_TRUE(board.addLoops(Loops(11, 10, 501), nullptr));
  board.addBuffer(*source.buffer);
  board.initialise(nullptr);
  ASSERT_EQ(board.loops().size(), 1u);  // the disabled ones are dropped
  source.Set(16.0);                      // 4 + 16 * 16 / 32 = 12 mA
  ASSERT_TRUE(board.startThread());
  // The commands carry hexadecimal numbers: the watchdog time 10000 is sent as 2710 and loop 10 as
  // 0A. The inputs are read before the loops are sent.
  EXPECT_EQ(Sent(), (Commands{"INIT;", "RDY;", "WDT:2710;", "TBI;", "LOP:0A,12.0000;"}));
  Second();
  EXPECT_EQ(Sent(), Commands{"TBI;"});
  Second();
  EXPECT_EQ(Sent(), Commands{"TBI;"});
  source.Set(32.0);
  Second();
  EXPECT_EQ(Sent(), (Commands{"TBI;", "LOP:0A,20.0000;"}));
  // The status is indexed by loop index, here 10, although the board keeps a single loop after
  // dropping the disabled ones.
  EXPECT_EQ(board.status().loops[10].milliamperes, 20.0);
  EXPECT_EQ(board.status().loops[10].status, 1);
  // The worker leaves its sleep at the next step.
  board.stop();
  clock_.AdvanceMs(100);
  board.joinThread();
  EXPECT_FALSE(board.isRunning());
  const Commands all = peer_->Commands();
  EXPECT_EQ(std::count(all.begin(), all.end(), "WDT:0;"), 0);  // only with keepVals
  EXPECT_TRUE(Logged("M5200_ONLINE_BOARD (COM12): returned"));
}

TEST_F(OnlineBoardTest, ValuesMapOntoFourToTwentyMilliamperesWithTheOutputsForFaults) {
  struct Case {
    double value;
    std::uint32_t status;
    const char* command;
  } cases[] = {
      {2.0, 0, "LOP:00,4.0000;"},
      {34.0, 0, "LOP:00,20.0000;"},
      {34.001, 0, "LOP:00,21.0000;"},  // above the range: the above-range output
      {10.0, 0, "LOP:00,8.0000;"},
      {1.5, 0, "LOP:00,3.7500;"},      // below-range output 3.0 is raised to 3.75
      {10.0, 0x100, "LOP:00,22.0000;"},  // a bad status: 25 mA is lowered to 22
      {10.0, 0x4, "LOP:00,24.0000;"},    // a sensor (ICP) error: 24 stays
  };
  ValueBuffer source(502);
  OnlineBoard& board = MakeBoard();
  OrnatChannelEntry loop = Loop(0, 502);
  loop.valueLow = 2.0;
  loop.valueHigh = 34.0;
  ASSERT_TRUE(board.addLoops({loop}, nullptr));
  board.addBuffer(*source.buffer);
  board.initialise(nullptr);
  // No worker is started here. The test connects and updates the loops itself, so each case can be
  // checked right after its call.
  ASSERT_TRUE(board.connect());
  for (const Case& c : cases) {
    source.Set(c.value, c.status);
    const std::size_t before = peer_->Commands().size();
    board.updateCurrentLoops();
    const Commands all = peer_->Commands();
    // An unchanged current is not sent again, so neighbouring cases need different currents to
    // produce exactly one command each. The value 10.0 gives 4 + 16 * (10 - 2) / 32 = 8 mA.
    ASSERT_EQ(all.size(), before + 1) << c.command;
    EXPECT_EQ(all.back(), c.command);
  }
}

TEST_F(OnlineBoardTest, LoopAndRelayDefinitionsOutsideTheirCountAreRefused) {
  OnlineBoard& board = MakeBoard();
  std::vector<OrnatChannelEntry> loops{Loop(0, 1), Loop(1, 1), Loop(2, 1), Loop(5, 1)};
  // Equal limits would make the mapping divide by zero, so such a loop is refused.
  OrnatChannelEntry flat = Loop(3, 1);
  flat.valueHigh = flat.valueLow;
  loops.push_back(flat);
  // Bad entries are logged and skipped while the call still succeeds. Of five definitions, index 5
  // lies outside the count and loop 3 has no range, which leaves loops 0, 1 and 2.
  EXPECT_TRUE(board.addLoops(loops, nullptr));
  EXPECT_TRUE(Logged("M5200_ONLINE_BOARD (COM12) error: could not add loop (loop_index = 5)"));
  EXPECT_TRUE(Logged("M5200_ONLINE_BOARD (COM12) error: loop 3 has no range"));
  EXPECT_EQ(board.loops().size(), 3u);
  // Too many definitions are a different matter: the whole list is refused and the call returns
  // false.
  EXPECT_FALSE(board.addLoops(std::vector<OrnatChannelEntry>(129, Loop(0, 1)), nullptr));
  EXPECT_TRUE(Logged("M5200_ONLINE_BOARD (COM12) error: could not add 129 loops"));

  std::vector<ExtensionEntry> relays(3);
  relays[0].relay = 0;
  relays[1].relay = 200;
  relays[2].relay = 2;
  EXPECT_TRUE(board.addRelays(relays));
  EXPECT_TRUE(Logged("M5200_ONLINE_BOARD (COM12) error: could not add relay (relay_index = 200)"));
  EXPECT_EQ(board.relays().relays().size(), 2u);
  EXPECT_FALSE(board.addRelays(std::vector<ExtensionEntry>(129)));
  // A relay without an alarm is dropped at initialisation.
  board.initialise(nullptr);
  EXPECT_TRUE(board.relays().relays().empty());
}

TEST_F(OnlineBoardTest, InputWordGoesIntoTheBinaryInputsAndBadAnswersGiveThePortBack) {
  auto input = online_test::BinaryInput(503, 5);
  auto other = online_test::BinaryInput(504, 4);
  OnlineBoard& board = MakeBoard();
  int code = -1;
  std::vector<CString> errors;
  ASSERT_TRUE(board.addBinaryBuffer(*input, code, errors));
  ASSERT_TRUE(board.addBinaryBuffer(*other, code, errors));
  board.initialise(nullptr);
  ASSERT_TRUE(board.connect());
  OnlineBoardStatus status;
  // The word is hexadecimal: 20 is 0x20, bit 5. Input 5 therefore becomes 1 and input 4 stays 0.
  Inputs("BIN:20,0;");
  board.readBinaryInputs(status);
  EXPECT_EQ(status.inputWord, 0x20u);
  EXPECT_EQ(status.inputStatus, 1);
  EXPECT_EQ(dynamic_cast<m7100::DataBufferBinary&>(*input).GetByteValue(), 1);
  EXPECT_EQ(dynamic_cast<m7100::DataBufferBinary&>(*other).GetByteValue(), 0);
  // Answers of 15 characters end without ";": the logged answer is what was read.
  for (const char* answer : {"BIN:5;", "BIN:xyz,1;", "BIN:FFFFFFFFF,0", "ERR:zz;", "BIN:1,2,3;", "BIN:123456789,1"}) {
    // The peer sends the terminator in any case. For the answers of 15 characters it is the
    // sixteenth, beyond what the board reads, so the expected log text lacks it.
    Inputs(std::string(answer) + (answer[std::strlen(answer) - 1] == ';' ? "" : ";"));
    board.readBinaryInputs(status);
    // A bad answer must not leave the old word standing: the first one follows a good read of 0x20
    // and still has to give 0.
    EXPECT_EQ(status.inputWord, 0u) << answer;
    EXPECT_EQ(status.inputStatus, 3) << answer;
    EXPECT_TRUE(Logged(std::string("M5200_ONLINE_BOARD (COM12): UNEXPECTED ANSWER TBI; -> ") + answer)) << answer;
    // The port was given back: the next exchange needs a new connection.
    ASSERT_TRUE(board.connect()) << answer;
  }
}

TEST_F(OnlineBoardTest, SystemRelayFollowsTheHealthOfTheMeasurementBoards) {
  struct Case {
    bool turnOffWhenIcpError;
    MeasBoardHealth fault;
    bool drops;
  } cases[] = {
      {true, {4, false}, true},
      {true, {0, true}, true},
      {false, {0, true}, false},  // an ICP-only fault keeps the relay
      {false, {4, true}, true},
  };
  for (const Case& c : cases) {
    OnlineBoardIo io;
    io.turnOffWhenICPError = c.turnOffWhenIcpError;
    OnlineBoard& board = MakeBoard(io);
    std::mutex healthLock;
    MeasBoardHealth health;
    // The reader runs on the worker's thread and refers to locals of this loop pass, so Finish()
    // at the end of the pass has to stop the worker before they go away.
    board.setHealthReader([&] {
      std::lock_guard<std::mutex> g(healthLock);
      // The first board stays healthy, so a single faulty board among several is enough to drop
      // the relay.
      return std::vector<MeasBoardHealth>{{0, false}, health};
    });
    board.initialise(nullptr);
    ASSERT_TRUE(board.startThread());
    Sent();
    {
      // The lock is held only for the assignment. Kept during Second(), it would block the worker
      // inside the health reader and the clock would wait in vain for it to sleep.
      std::lock_guard<std::mutex> g(healthLock);
      health = c.fault;
    }
    Second();
    // In the cycle that drops the relay the watchdog command 7d00 is the only one sent; even the
    // input read is left out.
    EXPECT_EQ(Sent(), c.drops ? Commands{"WDT:7d00;"} : Commands{"TBI;"}) << c.fault.errorCode;
    {
      std::lock_guard<std::mutex> g(healthLock);
      health = {};
    }
    Second();
    // Recovery sends RDY and the normal watchdog time again, but no INIT.
    EXPECT_EQ(Sent(), c.drops ? (Commands{"RDY;", "WDT:2710;", "TBI;"}) : Commands{"TBI;"});
    Finish();
  }
}

TEST_F(OnlineBoardTest, KeepValsSkipsInitAndSwitchesTheWatchdogOffAtTheEnd) {
  OnlineBoardIo io;
  io.keepVals = true;
  io.wdt = 0x7D0;
  OnlineBoard& board = MakeBoard(io);
  board.initialise(nullptr);
  ASSERT_TRUE(board.startThread());
  // 0x7D0 is 2000, sent in the same hexadecimal form. INIT is missing compared with a board
  // without keepVals.
  EXPECT_EQ(Sent(), (Commands{"RDY;", "WDT:7D0;", "TBI;"}));
  board.stop();
  clock_.AdvanceMs(100);
  board.joinThread();
  EXPECT_EQ(peer_->Commands().back(), "WDT:0;");
}

TEST_F(OnlineBoardTest, AfterTheDeviceCameBackEveryLoopAndRelayIsSentAgain) {
  const AlarmThresholds thresholds = online_test::Thresholds(online_test::kUnsetThreshold, 5.0,
                                                             online_test::kUnsetThreshold, online_test::kUnsetThreshold);
  ValueBuffer source(505, &thresholds, {online_test::Assign(1, {0, 0, 1, 0, 0})});
  OnlineBoard& board = MakeBoard();
  ASSERT_TRUE(board.addLoops({Loop(0, 505)}, nullptr));
  std::vector<ExtensionEntry> relays(2);
  relays[0].relay = 0;
  relays[1].relay = 1;
  ASSERT_TRUE(board.addRelays(relays));
  board.addBuffer(*source.buffer);
  board.initialise(nullptr);
  // The alarm is assigned to relay 1 alone, so relay 0 is dropped.
  ASSERT_EQ(board.relays().relays().size(), 1u);
  // 8.0 lies above the threshold 5.0, which switches relay 1 on, and gives 4 + 16 * 8 / 32 = 8 mA
  // on the loop.
  source.Set(8.0);
  ASSERT_TRUE(board.startThread());
  EXPECT_EQ(WithoutInputs(Sent()), (Commands{"INIT;", "RDY;", "WDT:2710;", "REL:01,1;", "LOP:00,8.0000;"}));
  Second();
  EXPECT_EQ(WithoutInputs(Sent()), Commands{});
  // The device goes away (its line hangs up) and comes back on a new line of the same COM port.
  Connect(AddPeer(kCom));
  int seconds = 0;
  Commands again;
  // The worker may need more than one cycle to notice the lost line and connect again, so commands
  // are gathered until all five have arrived or three seconds have passed.
  while (seconds < 3 && again.size() < 5) {
    Second();
    ++seconds;
    const Commands now = WithoutInputs(Sent());
    again.insert(again.end(), now.begin(), now.end());
  }
  EXPECT_LE(seconds, 3);
  // The source has not changed since the first connection. The relay and loop commands therefore
  // show that the values remembered as sent are forgotten when the port is lost.
  EXPECT_EQ(again, (Commands{"INIT;", "RDY;", "WDT:2710;", "REL:01,1;", "LOP:00,8.0000;"}));
  EXPECT_TRUE(Logged("M5200_ONLINE_BOARD (COM12): Error while"));
}

}  // namespace
