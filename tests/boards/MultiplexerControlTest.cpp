/*
 * Checks which commands MultiplexerControl sends over a serial port, and what it remembers from
 * one selection to the next. The fixture puts a scripted peer on port 3 and enters that port in
 * the instrument globals. Each test then calls Select and compares the text the peer received
 * through Sent, which hands out only the commands that are new since its last call. Waits run on a
 * manual clock.
 */
#include "boards/MultiplexerControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/SerialPeer.h"
#include "online/SerialComClient.h"
#include "platform/base/Clock.h"
#include "settings/InstrumentGlobals.h"

namespace {

using Commands = std::vector<std::string>;

class MultiplexerControlTest : public pm::test::SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    peer_ = &AddPeer(3);
    GetInstrumentGlobals().multiplexerPort = 3;
  }
  // The commands the device got since the last call.
  Commands Sent() {
    // The peer's list only grows, so seen_ is the index of the first command not yet handed out.
    const Commands all = peer_->Commands();
    Commands fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  // Declared before scope_, which takes it by reference: members are built in this order and
  // destroyed in reverse.
  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
  pm::test::SerialPeer* peer_ = nullptr;
  std::size_t seen_ = 0;
};

TEST_F(MultiplexerControlTest, ExistsWhenItsPortIsAboveZero) {
  for (int port : {-1, 0, 1, 3}) {
    GetInstrumentGlobals().multiplexerPort = port;
    EXPECT_EQ(HasMultiplexer(), port > 0) << port;
    EXPECT_EQ(MultiplexerControl::Create() != nullptr, port > 0) << port;
  }
}

TEST_F(MultiplexerControlTest, FirstSelectionSendsEverythingLaterOnlyChanges) {
  MultiplexerControl mpx;
  const BYTE first[4] = {1, 0, 1, 0};
  ASSERT_TRUE(mpx.Select(18, 1, first));
  // The position goes out in hex followed by its complement in eight bits: 18 is 12, and ff minus
  // 12 is ed. An input with mode 1 gets ACDC 0 before ICP 1, and one with mode 0 gets ICP 0 before
  // ACDC 1, so ICP is switched on only after ACDC went to 0.
  EXPECT_EQ(Sent(), (Commands{"INIT;", "MPX:12,ed;", "ACDC:0,0;", "ICP:0,1;", "ICP:1,0;", "ACDC:1,1;", "ACDC:2,0;",
                              "ICP:2,1;", "ICP:3,0;", "ACDC:3,1;"}));
  EXPECT_EQ(mpx.GetPosition(), 18);

  // Only input 1 differs from the first call, so only its pair of commands follows the position.
  const BYTE second[4] = {1, 1, 1, 0};
  ASSERT_TRUE(mpx.Select(0, 1, second));
  EXPECT_EQ(Sent(), (Commands{"MPX:0,ff;", "ACDC:1,0;", "ICP:1,1;"}));

  // With two boards no input is set.
  const BYTE third[4] = {0, 0, 0, 0};
  ASSERT_TRUE(mpx.Select(5, 2, third));
  EXPECT_EQ(Sent(), (Commands{"MPX:5,fa;"}));
  EXPECT_EQ(mpx.GetLastStatus(), SerialComClient::kOk);
  EXPECT_TRUE(Logged("MULTIPLEXER (COM3): sending INIT;"));
}

TEST_F(MultiplexerControlTest, RefusedSelectionStartsTheNextWithInit) {
  MultiplexerControl mpx;
  const BYTE modes[4] = {0, 0, 0, 0};
  // INIT is accepted and only the position is refused, so the failure falls after the
  // initialisation.
  peer_->SetScript([](const std::string& c) { return std::string(c.starts_with("MPX") ? "ERR:2;" : "ACK;"); });
  EXPECT_FALSE(mpx.Select(7, 2, modes));
  EXPECT_FALSE(mpx.IsInitialised());
  EXPECT_EQ(mpx.GetLastStatus(), SerialComClient::kUnexpectedAnswer);
  EXPECT_EQ(mpx.GetLastSubStatus(), 2);
  EXPECT_EQ(mpx.GetPosition(), 0);
  // The port was given back closed: no second try.
  EXPECT_EQ(Sent(), (Commands{"INIT;", "MPX:7,f8;"}));

  peer_->SetScript(nullptr);
  ASSERT_TRUE(mpx.Select(7, 2, modes));
  EXPECT_EQ(Sent(), (Commands{"INIT;", "MPX:7,f8;"}));
  EXPECT_EQ(mpx.GetPosition(), 7);
}

TEST_F(MultiplexerControlTest, RefusalThatKeepsThePortIsSentOnceMore) {
  MultiplexerControl mpx;
  const BYTE modes[4] = {0, 0, 0, 0};
  std::atomic<int> refusals{1};
  peer_->SetScript([&](const std::string& c) {
    // The count goes down only for MPX commands, because the test for the prefix comes first.
    return std::string(c.starts_with("MPX") && refusals-- > 0 ? "ERR:4;" : "ACK;");
  });
  EXPECT_TRUE(mpx.Select(1, 2, modes));
  EXPECT_EQ(Sent(), (Commands{"INIT;", "MPX:1,fe;", "MPX:1,fe;"}));

  // More refusals than tries: the command goes out twice and then the selection fails. No INIT
  // precedes it, since the first selection succeeded.
  refusals = 5;
  EXPECT_FALSE(mpx.Select(2, 2, modes));
  EXPECT_EQ(Sent(), (Commands{"MPX:2,fd;", "MPX:2,fd;"}));
  EXPECT_EQ(mpx.GetLastSubStatus(), 4);
}

TEST_F(MultiplexerControlTest, PortHeldByAnotherUserFailsTheSelection) {
  SerialComClient other;
  SerialComSettings settings;
  settings.port = 3;
  other.SetPort(L"TEMPERATURE BOARD", settings);
  ASSERT_TRUE(other.ReservePort(false, true, false));
  MultiplexerControl mpx;
  const BYTE modes[4] = {0, 0, 0, 0};
  EXPECT_FALSE(mpx.Select(1, 1, modes));  // the wait for the holder runs out on the test clock
  EXPECT_EQ(mpx.GetLastStatus(), SerialComClient::kConnectionError);
  EXPECT_TRUE(Sent().empty());
  other.ReturnPort(false);
  EXPECT_TRUE(mpx.Select(1, 1, modes));
}

}  // namespace
