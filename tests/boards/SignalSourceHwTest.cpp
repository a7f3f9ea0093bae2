/*
 * Drives SignalSourceHw against a software board that records the commands it receives and can be
 * told to fail or answer wrongly. A test attaches the board record, connects, sets the channels,
 * runs the set-up and, where data is wanted, starts a transfer and takes blocks until the source
 * refuses. What went out is checked on the board's side; what came back is checked in the source's
 * header, the error in the board record's status and the log. The record and the instrument
 * globals feed the set-up frame, so they have to be filled before it is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "SoftwareBoardFixture.h"
#include "boards/BoardStatus.h"
#include "boards/SignalSourceHw.h"
#include "core/io/Config.h"

namespace {

using pm::SoftwareBoard;
using Fault = SoftwareBoard::Fault;

class SignalSourceHwTest : public pm::test::SoftwareBoardFixture {
 protected:
  // The base set-up runs first because the software board and the helpers used here belong to the
  // base fixture. Board 0 has to be added, since connecting to an absent board fails.
  void SetUp() override {
    SoftwareBoardFixture::SetUp();
    board_ = MakeBoard(0);
    board_.status.Init(0);
    Soft().AddBoard(0);
  }

  // A fresh source on the record, connected.
  std::unique_ptr<SignalSourceHw> Connected() {
    auto s = std::make_unique<SignalSourceHw>();
    s->AttachBoard(&board_);
    // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void. A failed connect is recorded and the source is returned all the same.
    EXPECT_TRUE(s->Connect());
    return s;
  }

  // Picks the commands to board 0 by their first byte, in the order received. The test for an
  // empty command comes first, so that the index 0 is valid.
  std::vector<SoftwareBoard::Command> CommandsOf(BYTE code) {
    std::vector<SoftwareBoard::Command> out;
    for (const auto& c : Soft().Received(0))
      if (!c.bytes.empty() && c.bytes[0] == code) out.push_back(c);
    return out;
  }

  // The sources work on this record through a pointer: they take the ICP and tacho settings from
  // it and leave their error in its status, where the tests read it.
  BoardConfig board_;
};

// The set-up frame, byte by byte.
TEST_F(SignalSourceHwTest, TheSetupFrameCarriesRateOptionChannelsIcpAndTachoLevel) {
  struct Case {
    const char* what;
    std::int32_t rate;
    unsigned acMask;
    // Below 196608 Hz DC flags add channels, without ICP supply. At 196608 Hz they count only
    // while no AC channel is on, and then just the lowest is taken: 0x6 gives 0x40, channel 1.
    unsigned dcMask;
    BYTE option;
    // Only a port above 0 counts as a multiplexer. With one, the ICP bits are dropped unless
    // setIcp is on: AC mask 0x5 gives 0xA0 instead of 0xAA.
    std::int32_t muxPort;
    bool setIcp;
    bool alwaysAll;
    // Matters together with alwaysAll at 196608 Hz, where all four channels are sent only if both
    // are set. At 65536 Hz alwaysAll is enough by itself.
    bool fast;
    float level;
    std::int32_t edge;
    // The rate code sits above the low three bits: 65536 Hz has code 9, and 9 * 8 is 0x48. The
    // option adds 3, giving 0x4B.
    BYTE byte3;
    // The high four bits switch channels on and the low four their ICP supply, both with channel 0
    // as the highest bit. AC mask 0x3 therefore gives 1100 twice, 0xCC.
    BYTE byte4;
    // The trigger level, with bit 0 given over to the edge: set for edge 0, cleared for edge 1.
    // The highest level 255 is thus sent as 0xFF or 0xFE. Low levels and NaN end at 2.
    BYTE byte7;
  } cases[] = {
      {"32768, channel 0", 32768, 0x1, 0, 0, -1, true, false, false, 1.0f, 1, 0x00, 0x88, 0x18},
      {"65536 with the option", 65536, 0x3, 0, 1, -1, true, false, false, 1.0f, 0, 0x4B, 0xCC, 0x19},
      {"196608, all four", 196608, 0xF, 0, 0, -1, true, false, false, 1.0f, 1, 0x90, 0xFF, 0x18},
      {"multiplexer without set icp", 65536, 0x5, 0, 0, 3, false, false, false, 1.0f, 1, 0x48, 0xA0, 0x18},
      {"multiplexer with set icp", 65536, 0x5, 0, 0, 3, true, false, false, 1.0f, 1, 0x48, 0xAA, 0x18},
      {"port 0 is no multiplexer", 65536, 0x5, 0, 0, 0, false, false, false, 1.0f, 1, 0x48, 0xAA, 0x18},
      {"always all channels", 65536, 0x1, 0, 0, -1, true, true, false, 1.0f, 1, 0x48, 0xFF, 0x18},
      {"196608 keeps to the flags", 196608, 0x2, 0, 0, -1, true, true, false, 1.0f, 1, 0x90, 0x44, 0x18},
      {"196608 fast: all channels", 196608, 0x2, 0, 0, -1, true, true, true, 1.0f, 1, 0x90, 0xFF, 0x18},
      {"196608: DC only while none is on", 196608, 0x1, 0x4, 0, -1, true, false, false, 1.0f, 1, 0x90, 0x88, 0x18},
      {"196608: DC alone switches on", 196608, 0x0, 0x6, 0, -1, true, false, false, 1.0f, 1, 0x90, 0x40, 0x18},
      {"65536: DC adds channels", 65536, 0x1, 0x6, 0, -1, true, false, false, 1.0f, 1, 0x48, 0xE8, 0x18},
      {"no flags: channel 0", 65536, 0x0, 0, 0, -1, true, false, false, 1.0f, 1, 0x48, 0x80, 0x18},
      {"0.05 V gives 2", 65536, 0x1, 0, 0, -1, true, false, false, 0.05f, 1, 0x48, 0x88, 0x02},
      {"0.05 V rising edge", 65536, 0x1, 0, 0, -1, true, false, false, 0.05f, 0, 0x48, 0x88, 0x03},
      {"12 V gives 255", 65536, 0x1, 0, 0, -1, true, false, false, 12.0f, 1, 0x48, 0x88, 0xFE},
      {"12 V rising edge", 65536, 0x1, 0, 0, -1, true, false, false, 12.0f, 0, 0x48, 0x88, 0xFF},
      {"NaN level: lowest", 65536, 0x1, 0, 0, -1, true, false, false, std::numeric_limits<float>::quiet_NaN(), 1,
       0x48, 0x88, 0x02},
  };
  for (const Case& c : cases) {
    // Each row assigns all four globals, so none of them carries over from the row before.
    InstrumentGlobals& g = GetInstrumentGlobals();
    g.multiplexerPort = c.muxPort;
    g.multiplexerSetIcp = c.setIcp;
    g.alwaysAllChannels = c.alwaysAll;
    g.fastMultipleChannels = c.fast;
    board_.setup.tacho.triggerLevel = c.level;
    board_.setup.tacho.triggerEdge = c.edge;
    SignalSourceHw s;
    s.AttachBoard(&board_);
    ChannelSetup ch = pm::test::Channels(c.acMask, c.rate);
    for (int k = 0; k < 4; ++k) ch.dcOn[k] = (c.dcMask >> k) & 1u;
    ch.flagByte = c.option;
    s.SetChannels(ch);
    // Left uninitialised, so the zeros expected in bytes 5, 6, 8, 9 and 60 must be written by
    // BuildSetupFrame itself. No connection is needed to build a frame.
    BYTE frame[62];
    ASSERT_TRUE(s.BuildSetupFrame(frame)) << c.what;
    EXPECT_EQ(frame[3], c.byte3) << c.what;
    EXPECT_EQ(frame[4], c.byte4) << c.what;
    EXPECT_EQ(frame[7], c.byte7) << c.what;
    for (int i : {5, 6, 8, 9, 60}) EXPECT_EQ(frame[i], 0) << c.what << " byte " << i;
  }
}

TEST_F(SignalSourceHwTest, ARateOutsideTheTableIsRefusedWithValue4) {
  SignalSourceHw s;
  s.AttachBoard(&board_);
  // The rate is taken without complaint here; the refusal comes as an exception when the frame is
  // built.
  s.SetChannels(pm::test::Channels(0x1, 44100));
  BYTE frame[62];
  try {
    s.BuildSetupFrame(frame);
    // Reached only if nothing was thrown; without it a rate that was accepted would pass
    // unnoticed.
    FAIL() << "44100 Hz taken";
  } catch (const SignalSourceError& e) {
    EXPECT_EQ(e.value, 4);
  }
  EXPECT_TRUE(Logged("KT9_0 setup error: incompatible fs (44100 Hz)"));
}

TEST_F(SignalSourceHwTest, BoardsOpenByDescriptorAndIndex8IsRefused) {
  struct Case {
    int index;
    bool present;
    bool opens;
  } cases[] = {{0, true, true}, {3, true, true}, {3, false, false}, {8, false, false}};
  for (const Case& c : cases) {
    // Removes the boards of the row before. Otherwise board 3 would still be there in the row that
    // expects it to be absent.
    Soft().Reset();
    if (c.present) Soft().AddBoard(c.index);
    BoardConfig b = MakeBoard(c.index);
    SignalSourceHw s;
    s.AttachBoard(&b);
    EXPECT_EQ(s.Connect(), c.opens) << c.index;
    // The open count is asked only for the indexes a board can have, 0 to 7.
    if (c.index <= 7) EXPECT_EQ(Soft().OpenCount(c.index), c.present ? 1 : 0) << c.index;
  }
  EXPECT_TRUE(Logged("KT9_8: index error"));
  EXPECT_TRUE(Logged("KT9_3: connect ERROR Cannot Open (Status = 2)"));
}

// Three failed tries give the error of the last failure; the mended checks make an order
// that is no permutation and a float that is no number a wrong answer too.
TEST_F(SignalSourceHwTest, FailedExchangesGiveTheBoardErrorOfTheirFailure) {
  struct Case {
    const char* what;
    Fault fault;
    SoftwareBoard::Answer answer;
    std::int32_t error;
    const char* line;
  };
  SoftwareBoard::Answer good;
  SoftwareBoard::Answer twice = good;
  // Channel 1 appears twice and channel 2 not at all. The checksum and echo are right, so only a
  // check of the content can reject this answer.
  twice.channelOrder = {0, 1, 1, 3};
  SoftwareBoard::Answer nan = good;
  nan.floats[2] = std::numeric_limits<float>::quiet_NaN();
  SoftwareBoard::Answer inf = good;
  inf.floats[5] = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"refused write", Fault::kRefusedWrite, good, 5, "KT9_0: cmd setup ERROR (not sent)"},
      {"no answer", Fault::kNoAnswer, good, 6, "KT9_0: cmd setup ERROR (not received)"},
      {"checksum", Fault::kWrongChecksum, good, 7, "KT9_0: cmd setup ERROR (chsum)"},
      {"echo", Fault::kWrongEcho, good, 8, "KT9_0: cmd setup ERROR (answer)"},
      {"order", Fault::kNone, twice, 8, "KT9_0: cmd setup ERROR (answer)"},
      {"NaN factor", Fault::kNone, nan, 8, "KT9_0: cmd setup ERROR (answer)"},
      {"infinite factor", Fault::kNone, inf, 8, "KT9_0: cmd setup ERROR (answer)"},
  };
  for (const Case& c : cases) {
    Soft().SetAnswer(0, c.answer);
    // With -1 the fault lasts until ClearFault, so the retries fail as well and the set-up as a
    // whole gives up.
    Soft().SetFault(0, c.fault, -1);
    // Clears the error of the row before, so that the code read below belongs to this one.
    board_.status.SetOk();
    auto s = Connected();
    s->SetChannels(pm::test::Channels(0x1, 65536));
    EXPECT_FALSE(s->Setup()) << c.what;
    EXPECT_EQ(board_.status.GetError(), c.error) << c.what;
    EXPECT_TRUE(Logged(c.line)) << c.what;
    // Cleared before the disconnect, so that closing meets a board that works again.
    Soft().ClearFault(0);
    s->Disconnect();
  }
}

TEST_F(SignalSourceHwTest, AResetRequestSendsB4AndTheNextTrySucceeds) {
  // The count 1 limits the fault to the first answer. The set-up command 0x05 is therefore seen
  // twice, with a single 0xB4 for the reset, and the status ends without an error.
  Soft().SetFault(0, Fault::kResetRequest, 1);
  auto s = Connected();
  s->SetChannels(pm::test::Channels(0x1, 65536));
  ASSERT_TRUE(s->Setup());
  EXPECT_EQ(CommandsOf(0x05).size(), 2u);
  ASSERT_EQ(CommandsOf(0xB4).size(), 1u);
  EXPECT_TRUE(CommandsOf(0xB4)[0].valid);
  EXPECT_EQ(board_.status.GetError(), 0);
}

// 0xEF counts only in an answer that came whole: after a short read it is stale.
TEST_F(SignalSourceHwTest, AResetRequestInAnIncompleteAnswerIsNotHonoured) {
  // Only the first try stays unanswered. The second gets a whole answer, so the exchange succeeds,
  // and a 0xB4 could come only from the bytes put into the buffer below.
  Soft().SetFault(0, Fault::kNoAnswer, 1);
  auto s = Connected();
  BYTE frame[62] = {};
  BYTE answer[62];
  std::memset(answer, 0xEF, sizeof answer);  // what a stale buffer might hold
  frame[4] = 0x80;
  ASSERT_TRUE(s->ExchangeCommand(frame, answer));
  EXPECT_TRUE(CommandsOf(0xB4).empty());
}

TEST_F(SignalSourceHwTest, SetupTakesFactorsOrderAndIcpState) {
  SoftwareBoard::Answer answer;
  // A reversed order shows that the answer's numbers are taken over; the usual 0 to 3 could also
  // be a default.
  answer.channelOrder = {3, 2, 1, 0};
  // The first four floats become the channel gains, the last two factorA and factorB.
  answer.floats = {1.25f, 2.5f, 0.5f, 4.0f, 9.0f, 10.0f};
  Soft().SetAnswer(0, answer);
  // Channel 2 is switched on by the mask 0x5. Its missing current does not fail the set-up; it
  // only raises the ICP flag, which the next set-up works out afresh.
  Soft().SetFault(0, Fault::kMissingIcp, -1, 2);
  auto s = Connected();
  s->SetChannels(pm::test::Channels(0x5, 65536));
  ASSERT_TRUE(s->Setup());
  const RecordingSetup& h = s->GetHeader();
  EXPECT_EQ(h.rateCode, 9);
  EXPECT_FLOAT_EQ(h.channelGains[0], 1.25f);
  EXPECT_FLOAT_EQ(h.channelGains[3], 4.0f);
  EXPECT_FLOAT_EQ(h.factorA, 9.0f);
  EXPECT_FLOAT_EQ(h.factorB, 10.0f);
  EXPECT_EQ(h.channelNumbers[0], 3);
  EXPECT_EQ(h.channelNumbers[3], 0);
  EXPECT_TRUE(s->GetIcpError());  // channel 2's current is missing
  Soft().ClearFault(0);
  ASSERT_TRUE(s->Setup());
  EXPECT_FALSE(s->GetIcpError());
}

TEST_F(SignalSourceHwTest, QueryChannelsGivesTheWholeAnswer) {
  SoftwareBoard::Answer answer;
  answer.floats = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
  Soft().SetAnswer(0, answer);
  board_.setup.ac[1].icp = 0;
  // No AttachBoard or Connect: QueryChannels is given the record, opens the board itself and has
  // closed it again on return.
  SignalSourceHw s;
  BYTE out[62] = {};
  ASSERT_TRUE(s.QueryChannels(&board_, out));
  EXPECT_EQ(out[1], 0x05);
  EXPECT_EQ(out[4], 0x0B);  // ICP supply asked for channels 0, 2 and 3
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(SignalSourceHw::AnswerFloat(out, i), 1.5f + i) << i;
  EXPECT_FALSE(s.IsOpen());
  // The channel set is followed by the stop command.
  ASSERT_FALSE(CommandsOf(0xDD).empty());
  // Both halves of 0xBB are 1011, which is channels 0, 2 and 3; channel 1 is left out because its
  // ICP setting was turned off above.
  EXPECT_EQ(CommandsOf(0x05)[0].bytes[4], 0xBB);
}

// The unlock word must never reach the log; without the setting the flash is not read.
TEST_F(SignalSourceHwTest, TheFlashNeedsTheServiceWordSettingWhichIsNeverLogged) {
  const std::wstring settings = AppPaths::Get().SettingsFile;
  // Emptied first, so that the refusal below does not depend on what the settings file held
  // before.
  IniWrite(L"INSTRUMENT", L"flash service word", L"", settings.c_str());
  std::vector<BYTE> flash(528);
  for (std::size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<BYTE>(i + 3);
  Soft().SetFlash(flash);
  Soft().SetServiceWord({0xC3, 0x5A, 0x19, 0x77, 0xE2, 0x4D, 0x91});
  SignalSourceHw s;
  BYTE read[528] = {};
  EXPECT_FALSE(s.ReadFlash(read));
  EXPECT_TRUE(Logged("no flash service word"));
  // The refusal comes before anything is sent: the board has seen no flash command.
  EXPECT_TRUE(CommandsOf(0xAE).empty());

  // The setting is the board's seven bytes written as hex digits without spaces.
  ASSERT_TRUE(IniWrite(L"INSTRUMENT", L"flash service word", L"C35A1977E24D91", settings.c_str()));
  SignalSourceHw t;
  ASSERT_TRUE(t.ReadFlash(read));
  EXPECT_EQ(std::vector<BYTE>(read, read + 528), flash);
  ASSERT_EQ(CommandsOf(0xAE).size(), 1u);
  EXPECT_TRUE(CommandsOf(0xAE)[0].valid);
  // Searches all lines logged so far for the first four bytes in spaced hex, so a dump of only
  // part of the word is found too.
  for (const std::string& line : log_.Lines()) {
    EXPECT_EQ(line.find("c3 5a 19 77"), std::string::npos) << line;
  }
  // Emptied again so that no later test reading this file finds the word.
  IniWrite(L"INSTRUMENT", L"flash service word", L"", settings.c_str());
}

// A stream on the board, read into the ring, taken whole; a block read that ends
// after part of the block ends the reading without handing that block over.
TEST_F(SignalSourceHwTest, TheStreamIsReadIntoTheRingAndAShortBlockIsNotDelivered) {
  const DWORD frameBytes = 25 * 1024 + 16;
  // The board delivers two whole ring blocks and 1000 bytes of a third, then falls silent. The
  // third block must never come out of GetBlock.
  Soft().SetFault(0, Fault::kShortThenSilence, -1, 2 * SignalSourceHw::kRingBlockBytes + 1000);
  auto s = Connected();
  s->SetChannels(pm::test::Channels(0x1, 65536));
  ASSERT_TRUE(s->Setup());
  ASSERT_TRUE(s->StartTransfer(0));
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  int blocks = 0;
  // Blocks already in the ring are still handed over after the reader has failed; GetBlock returns
  // false once they are used up.
  while (s->GetBlock(block, length)) {
    EXPECT_EQ(length, SignalSourceHw::kRingBlockBytes);
    if (blocks == 0) {
      // The 16 header bytes close the first frame, after its 25 * 1024 bytes of data, so they
      // start at offset 25600 of the block.
      const BYTE* head = block + frameBytes - 16;
      EXPECT_EQ(std::string(head, head + 3), "KT9");
    }
    ++blocks;
  }
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(board_.status.GetError(), BoardStatus::kErrReading);
  EXPECT_TRUE(Logged("KT9_0: reading ERROR (dwReturned = 0)"));
  s->Disconnect();
  EXPECT_FALSE(CommandsOf(0xDD).empty());
  EXPECT_EQ(CommandsOf(0xDE).size(), 1u);
}

TEST_F(SignalSourceHwTest, AStartCommandThatCannotBeWrittenIsError11) {
  auto s = Connected();
  s->SetChannels(pm::test::Channels(0x1, 65536));
  ASSERT_TRUE(s->Setup());
  // Set only after the set-up, so that the one refused write hits the start command and not the
  // set-up frame.
  Soft().SetFault(0, Fault::kRefusedWrite, 1);
  // Succeeds although the command cannot be written. The failure shows up later, as a refused
  // GetBlock and error 11 in the status, so this result alone does not prove that data will come.
  ASSERT_TRUE(s->StartTransfer(0));
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  EXPECT_FALSE(s->GetBlock(block, length));
  EXPECT_EQ(board_.status.GetError(), 11);
  EXPECT_TRUE(Logged("KT9_0: cmd start ERROR"));
}

}  // namespace
