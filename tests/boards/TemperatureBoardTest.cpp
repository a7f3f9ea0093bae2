/*
 * Runs a temperature board against a scripted serial peer on port 5 and a manual clock, and checks
 * its value, error flag, commands and log. Where the answer matters, a test sets the peer's script
 * first; StartBoard then writes the settings, creates the board and starts it. The board queries
 * in the background, so results are polled in real time with Eventually, while the board's delays
 * pass only when a test moves clock_. A running board has to be stopped before it is replaced or
 * the fixture goes down.
 */
#include "boards/TemperatureBoard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <string>
#include <thread>

#include "common/SerialPeer.h"
#include "online/SerialComClient.h"
#include "platform/base/Clock.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr float kNoValue = std::numeric_limits<float>::max();

// Waits in real time, as a guard only, until the condition holds.
template <class Condition>
bool Eventually(Condition condition) {
  // 5000 rounds of 2 ms give at least 10 s of real time. The manual clock stands still meanwhile,
  // so polling here cannot bring on the board's next periodic query.
  for (int i = 0; i < 5000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

class TemperatureBoardTest : public pm::test::SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    peer_ = &AddPeer(5);
  }
  void TearDown() override {
    // The board goes first because it still uses the peer and the settings the base fixture
    // provides. In the test without a port board_ is null, and the stop call gets that null
    // pointer.
    StopTemperatureBoard(board_.get());
    board_.reset();
    SerialFixture::TearDown();
  }

  void StartBoard(const std::wstring& keys) {
    UseSettings(L"[TEMPERATURE BOARD]\r\nport=5\r\n" + keys);
    board_ = CreateTemperatureBoard();
    // A failed ASSERT leaves only this helper: Start is not called on null, but the test body
    // carries on.
    ASSERT_NE(board_, nullptr);
    board_->Start();
  }
  // Whether another user of the port gets it at once (the test clock runs a wait for a
  // holder out at once, so a port still held is refused).
  bool PortIsFree() {
    SerialComClient other;
    SerialComSettings settings;
    settings.port = 5;
    other.SetPort(L"OTHER", settings);
    const bool free = other.ReservePort(false, true, false);
    other.ReturnPort(false);
    return free;
  }
  // Moves the clock on in steps until the device has got that many commands; the time it took.
  std::uint64_t AdvanceUntilCommands(std::size_t count, std::uint64_t stepMs) {
    std::uint64_t advanced = 0;
    // The cap of 10000 rounds ends the loop when no command comes. Between steps the board's
    // thread gets 1 ms of real time; the clock may run past the due moment before it reacts, so
    // callers compare the result with >= and not with ==.
    for (int i = 0; i < 10000 && peer_->Commands().size() < count; ++i) {
      clock_.AdvanceMs(stepMs);
      advanced += stepMs;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return advanced;
  }

  // Members are destroyed in reverse order: the board before the scope that installs the clock,
  // and the scope before the clock itself.
  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
  pm::test::SerialPeer* peer_ = nullptr;
  std::unique_ptr<TemperatureBoard> board_;
};

TEST_F(TemperatureBoardTest, AnswerAfterTheCommaIsTheTemperature) {
  peer_->SetScript([](const std::string&) { return std::string(",23.5;"); });
  StartBoard(L"file path=" + dir_.WFile(L"temp.log") + L"\r\nlines=10\r\nfiles=2\r\ndc channel=2\r\n");
  ASSERT_TRUE(Eventually([&] { return board_->GetValueSource().Get() != kNoValue; }));
  EXPECT_FLOAT_EQ(board_->GetValueSource().Get(), 23.5f);
  EXPECT_FALSE(board_->HasError());
  EXPECT_EQ(board_->GetDcChannel(), 2);
  // Exactly one query: the interval of 60 s cannot pass while the clock stands still.
  EXPECT_EQ(peer_->Commands(), std::vector<std::string>{"TEMP;"});
  EXPECT_TRUE(PortIsFree());
  // The answer goes into the value log after the value is set.
  EXPECT_TRUE(Eventually(
      [&] { return pm::test::ReadFileBytes(dir_.File("temp_(1).log")).find(",23.5;") != std::string::npos; }));
  EXPECT_TRUE(Logged("TEMPERATURE BOARD (COM5) logger initialized"));
  EXPECT_TRUE(Logged("TEMPERATURE BOARD (COM5) com: port=5, baud=115200"));
  EXPECT_TRUE(Logged("TEMPERATURE BOARD (COM5) setup: filePath=" + dir_.File("temp.log") +
                     ", fileLines=10, filesCnt=2, dcChannel=2, intervalSec=60, logLevel=0"));
}

TEST_F(TemperatureBoardTest, UnreadableAnswersAreTriedTwiceThenTheErrorFlagIsSet) {
  struct Case {
    const char* answer;
    const char* message;
  } cases[] = {
      {"23.5;", "TEMPERATURE BOARD error while parsing separator: 23.5;"},
      {"x,23.5;", "TEMPERATURE BOARD error while parsing separator: x,23.5;"},
      {",abc;", "TEMPERATURE BOARD error while parsing answer: ,abc;"},
      {",nan;", "TEMPERATURE BOARD error while parsing answer: ,nan;"},
      {",inf;", "TEMPERATURE BOARD error while parsing answer: ,inf;"},
      {",;", "TEMPERATURE BOARD error while parsing answer: ,;"},
  };
  for (const Case& c : cases) {
    peer_->SetScript([answer = std::string(c.answer)](const std::string&) { return answer; });
    // The peer keeps its commands across the cases, so each case counts from here.
    const std::size_t before = peer_->Commands().size();
    StartBoard(L"");
    ASSERT_TRUE(Eventually([&] { return board_->HasError(); })) << c.answer;
    // One message per try. The answers differ, so the lines of earlier cases do not add to this
    // count.
    EXPECT_EQ(CountLogged(c.message), 2) << c.answer;
    EXPECT_EQ(peer_->Commands().size() - before, 2u) << c.answer;
    EXPECT_EQ(board_->GetValueSource().Get(), kNoValue) << c.answer;
    EXPECT_TRUE(PortIsFree()) << c.answer;
    StopTemperatureBoard(board_.get());
  }
}

TEST_F(TemperatureBoardTest, RefusalThatKeepsThePortStillGivesItBack) {
  // Fifteen characters without ";" that begin as the refusal with code 4: the client
  // keeps its reservation, the board must not.
  peer_->SetScript([](const std::string&) { return std::string("ERR:4xxxxxxxxxx"); });
  StartBoard(L"");
  ASSERT_TRUE(Eventually([&] { return board_->HasError(); }));
  // Unlike an unreadable answer, this refusal is not followed by a second try.
  EXPECT_EQ(peer_->Commands().size(), 1u);
  EXPECT_TRUE(PortIsFree());
}

TEST_F(TemperatureBoardTest, AskedAtStartThenEveryDelayAndAStopInTheWaitEndsAtOnce) {
  struct Case {
    const wchar_t* delay;
    std::uint64_t periodMs;
  } cases[] = {
      {L"delay[sec]=60\r\n", 60000},
      {L"delay[sec]=0\r\n", 1000},  // below a second counts as one
      {L"delay[sec]=-3\r\n", 1000},
  };
  peer_->SetScript([](const std::string&) { return std::string(",20;"); });
  for (const Case& c : cases) {
    const std::size_t before = peer_->Commands().size();
    StartBoard(c.delay);
    // The clock must not move before the first query is seen, or that time would count towards the
    // period measured next.
    ASSERT_TRUE(Eventually([&] { return peer_->Commands().size() == before + 1; }));
    // The wait begins when the first query has ended; the clock moves in steps of 100 ms.
    EXPECT_GE(AdvanceUntilCommands(before + 2, 100), c.periodMs) << c.periodMs;
    ASSERT_EQ(peer_->Commands().size(), before + 2);
    ASSERT_TRUE(Eventually([&] { return board_->GetValueSource().Get() == 20.0f; }));
    // The clock is not moved while stopping, so the stop itself has to wake the waiting board.
    auto stopped = std::async(std::launch::async, [&] { StopTemperatureBoard(board_.get()); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(board_->IsRunning());
  }
}

TEST_F(TemperatureBoardTest, OnTheMultiplexersPortTheFirstQueryWaitsForIt) {
  // Set before the board is created, so that it finds its own port 5 shared with the multiplexer.
  GetInstrumentGlobals().multiplexerPort = 5;
  StartBoard(L"");
  EXPECT_GE(AdvanceUntilCommands(1, 100), TemperatureBoard::kMultiplexerPortDelayMs);
}

TEST_F(TemperatureBoardTest, WithoutPortThereIsNoBoard) {
  UseSettings(L"[TEMPERATURE BOARD]\r\nport=-1\r\n");
  EXPECT_EQ(CreateTemperatureBoard(), nullptr);
  EXPECT_TRUE(Logged("TEMPERATURE BOARD: not used"));
}

}  // namespace
