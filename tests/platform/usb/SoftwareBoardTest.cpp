/*
 * Checks the software boards through FT_ entries looked up by name in their own backend, while the
 * test sets them up and inspects them through the SoftwareBoard singleton. A typical test adds a
 * board, sets its answer, signal or fault, opens it, sends command 0x05 and reads the 62-byte
 * answer, then sends 0xDE, reads 16 bytes and goes on to the frames. Those answers must be read
 * first, because frames arrive through the same read call. The singleton outlives each test, so
 * the fixture resets it before and after.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/usb/FtdiLibrary.h"
#include "platform/usb/SoftwareBoard.h"
#include "platform/usb/ftd2xx.h"

namespace {

using pm::SoftwareBoard;
using Fault = SoftwareBoard::Fault;
using Bytes = std::vector<std::uint8_t>;

// The software boards behind the FT_ entries of their backend, reset for each test.
class SoftwareBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::RegisterSoftwareBoard();
    library_ = pm::LoadFtdiLibrary(pm::kSoftwareBoardLibrary);
    ASSERT_NE(library_, nullptr);
    open_ = Entry<decltype(&::FT_OpenEx)>("FT_OpenEx");
    close_ = Entry<decltype(&::FT_Close)>("FT_Close");
    read_ = Entry<decltype(&::FT_Read)>("FT_Read");
    write_ = Entry<decltype(&::FT_Write)>("FT_Write");
    timeouts_ = Entry<decltype(&::FT_SetTimeouts)>("FT_SetTimeouts");
    board().Reset();
  }
  void TearDown() override {
    board().Reset();
    pm::FreeFtdiLibrary(library_);
  }

  template <class F>
  F Entry(const char* name) {
    // The template argument takes its type from the header's declaration, so the signatures stay
    // in step with it; the function called is the backend's, not the one linked under that name.
    return reinterpret_cast<F>(pm::GetFtdiProc(library_, name));
  }
  static SoftwareBoard& board() { return SoftwareBoard::Get(); }

  FT_HANDLE Open(const char* description) {
    FT_HANDLE h = nullptr;
    if (open_(const_cast<char*>(description), FT_OPEN_BY_DESCRIPTION, &h) != FT_OK) return nullptr;
    // The short time-outs let tests that expect silence or a partial read finish after 50 ms; a
    // test that must wait longer sets its own.
    timeouts_(h, 50, 50);
    return h;
  }
  // Builds a 62-byte block: code, 0xFF, count, payload from index 3, and at index count the XOR of
  // all bytes before it. Command(0xDD, 3) puts 0xDD ^ 0xFF ^ 0x03 = 0x21 at index 3. The payload
  // may hold at most count - 3 bytes, or the checksum overwrites part of it, and count may not
  // exceed 61.
  static Bytes Command(std::uint8_t code, std::uint8_t count, Bytes payload = {}) {
    Bytes c(62, 0);
    c[0] = code;
    c[1] = 0xFF;
    c[2] = count;
    for (std::size_t i = 0; i < payload.size(); ++i) c[3 + i] = payload[i];
    std::uint8_t x = 0;
    for (int i = 0; i < count; ++i) x ^= c[static_cast<std::size_t>(i)];
    c[count] = x;
    return c;
  }
  bool Send(FT_HANDLE h, Bytes c) {
    DWORD written = 0;
    return write_(h, c.data(), static_cast<DWORD>(c.size()), &written) == FT_OK && written == c.size();
  }
  // Drops the read's status, so a time-out and an error both show up as fewer bytes than asked
  // for, possibly none.
  Bytes Receive(FT_HANDLE h, DWORD count) {
    Bytes b(count);
    DWORD got = 0;
    read_(h, b.data(), count, &got);
    b.resize(got);
    return b;
  }

  pm::FtdiLibrary* library_ = nullptr;
  decltype(&::FT_OpenEx) open_ = nullptr;
  decltype(&::FT_Close) close_ = nullptr;
  decltype(&::FT_Read) read_ = nullptr;
  decltype(&::FT_Write) write_ = nullptr;
  decltype(&::FT_SetTimeouts) timeouts_ = nullptr;
};

std::uint8_t Xor(const std::uint8_t* p, int n) {
  std::uint8_t x = 0;
  for (int i = 0; i < n; ++i) x ^= p[i];
  return x;
}

// Takes the most significant byte first: 3F C0 00 00 gives 1.5. The memcpy reinterprets the bits
// without breaking the aliasing rules.
float FloatAt(const Bytes& b, int at) {
  const std::uint32_t u = (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
                          (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
  float f = 0;
  std::memcpy(&f, &u, 4);
  return f;
}

// Takes the least significant byte first. Shifting up by 8 puts the sample's sign in bit 31, and
// shifting back spreads it, so FF FF FF becomes -1 and not 16777215.
std::int32_t Sample24(const std::uint8_t* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16)) << 8) >> 8;
}

TEST_F(SoftwareBoardTest, BoardsOpenByTheirDescriptionsOnlyWhenConfigured) {
  board().AddBoard(0);
  board().AddBoard(3);
  struct Case {
    const char* description;
    bool opens;
  } cases[] = {{"KT9", true}, {"KT9_3", true}, {"KT9_1", false}, {"KT9_8", false}, {"KT9_0", false}, {"kt9", false}};
  for (const Case& c : cases) {
    FT_HANDLE h = Open(c.description);
    EXPECT_EQ(h != nullptr, c.opens) << c.description;
    if (h) {
      EXPECT_EQ(close_(h), FT_OK);
    }
  }
  board().SetFault(3, Fault::kAbsent, 1);
  EXPECT_EQ(Open("KT9_3"), nullptr);
  FT_HANDLE h = Open("KT9_3");
  EXPECT_NE(h, nullptr);
  // Refused opens count too: one in the loop, the one that met the fault and the last one make 3.
  EXPECT_EQ(board().OpenCount(3), 3);
}

TEST_F(SoftwareBoardTest, TheSetupAnswerMirrorsTheIcpBitsAndCarriesOrderAndFloats) {
  board().AddBoard(0);
  SoftwareBoard::Answer answer;
  answer.channelOrder = {1, 0, 3, 2};
  answer.floats = {1.5f, -2.0f, 0.25f, 3.0f, 7.0f, 8.5f};
  board().SetAnswer(0, answer);
  FT_HANDLE h = Open("KT9");
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(Send(h, Command(0x05, 61, {0x48, 0xDA})));
  const Bytes a = Receive(h, 62);
  ASSERT_EQ(a.size(), 62u);
  EXPECT_EQ(a[1], 0x05);
  EXPECT_EQ(a[4], 0x0A);  // the supply bits asked for
  // Each channel of the order takes two bits, the first one in the highest pair.
  EXPECT_EQ(a[6], 0x4E);  // 01 00 11 10
  const float floats[] = {1.5f, -2.0f, 0.25f, 3.0f, 7.0f, 8.5f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(FloatAt(a, 13 + 4 * i), floats[i]) << i;
  EXPECT_EQ(a[61], Xor(a.data(), 61));

  board().SetFault(0, Fault::kMissingIcp, 1, 1);  // channel 1's bit 0x04
  ASSERT_TRUE(Send(h, Command(0x05, 61, {0x00, 0xFF})));
  // The command asks for the low bits 0x0F; without channel 1's 0x04 the answer carries 0x0B.
  EXPECT_EQ(Receive(h, 62)[4], 0x0B);
}

TEST_F(SoftwareBoardTest, AnswerFaultsSpoilOneAnswerEachAndBadCommandsGetNone) {
  board().AddBoard(0);
  FT_HANDLE h = Open("KT9");
  ASSERT_NE(h, nullptr);
  struct Case {
    Fault fault;
    int byte1;       // -1: not checked
    bool checksumOk;
    std::size_t size;
  } cases[] = {
      {Fault::kNone, 0x05, true, 62},          {Fault::kWrongChecksum, 0x05, false, 62},
      {Fault::kWrongEcho, 0x06, true, 62},     {Fault::kResetRequest, 0xEF, true, 62},
      {Fault::kNoAnswer, -1, true, 0},
  };
  for (const Case& c : cases) {
    // The last argument limits the fault to one answer. A wrong echo and a reset request keep a
    // correct checksum, so only byte 1 gives them away.
    board().SetFault(0, c.fault, 1);
    ASSERT_TRUE(Send(h, Command(0x05, 61, {0x00, 0x80})));
    const Bytes a = Receive(h, 62);
    ASSERT_EQ(a.size(), c.size) << static_cast<int>(c.fault);
    if (a.empty()) continue;
    EXPECT_EQ(a[1], c.byte1) << static_cast<int>(c.fault);
    EXPECT_EQ(a[61] == Xor(a.data(), 61), c.checksumOk) << static_cast<int>(c.fault);
    // One answer only: the next one is right again.
    ASSERT_TRUE(Send(h, Command(0x05, 61, {0x00, 0x80})));
    EXPECT_EQ(Receive(h, 62)[1], 0x05);
  }
  Bytes bad = Command(0x05, 61, {0x00, 0x80});
  bad[61] ^= 1;
  ASSERT_TRUE(Send(h, bad));
  // This command's checksum sits at index 3 and survives the cut to 20 bytes, so it is the length
  // alone that makes the block invalid.
  Bytes shortOne = Command(0xDD, 3);
  shortOne.resize(20);
  ASSERT_TRUE(Send(h, shortOne));
  EXPECT_TRUE(Receive(h, 62).empty());
  const auto got = board().Received(0);
  ASSERT_GE(got.size(), 2u);
  EXPECT_FALSE(got[got.size() - 1].valid);
  EXPECT_FALSE(got[got.size() - 2].valid);
  EXPECT_TRUE(got.front().valid);

  board().SetFault(0, Fault::kRefusedWrite, 1);
  EXPECT_FALSE(Send(h, Command(0xDD, 3)));
  EXPECT_TRUE(Send(h, Command(0xDD, 3)));
}

// The stream of a set-up: channel order, sines, tacho bits, DC words, overload bits,
// packet numbers and head checksum, frame after frame.
TEST_F(SoftwareBoardTest, StreamsFramesOfTheSetup) {
  board().AddBoard(2);
  board().SetUnpaced(true);
  SoftwareBoard::Answer answer;
  answer.channelOrder = {2, 0, 1, 3};
  board().SetAnswer(2, answer);
  SoftwareBoard::Signal signal;
  signal.amplitude = {1000000.0, 0.0, 200000.0, 0.0};
  signal.frequency = {64.0, 0.0, 128.0, 0.0};
  signal.tachoPeriod = 1000;
  signal.dcWords = {1000, -2, 0x7FFF, 5};
  signal.overloadBits = 0x20;
  board().SetSignal(2, signal);
  FT_HANDLE h = Open("KT9_2");
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(Send(h, Command(0x05, 61, {0x48, 0xA0})));  // 65536 Hz, channels 0 and 2
  ASSERT_EQ(Receive(h, 62).size(), 62u);
  ASSERT_TRUE(Send(h, Command(0xDE, 4)));
  ASSERT_EQ(Receive(h, 16).size(), 16u);
  // A group holds 8 samples of 3 bytes for each of the two channels, then one tacho byte: 49
  // bytes. With 1024 groups and the 16-byte head a frame is 50192 bytes.
  const int groupBytes = 2 * 24 + 1;
  const DWORD frameBytes = groupBytes * 1024 + 16;
  // Runs on over all three frames, 8192 samples each, so a sine or tacho period that restarted at
  // a frame border would fail.
  std::int64_t sample = 0;
  for (int frame = 0; frame < 3; ++frame) {
    const Bytes f = Receive(h, frameBytes);
    ASSERT_EQ(f.size(), frameBytes);
    const std::uint8_t* head = f.data() + groupBytes * 1024;
    EXPECT_EQ(std::string(head, head + 3), "KT9");
    EXPECT_EQ(head[3], frame);
    EXPECT_EQ(head[6], 0x20);
    // The DC words follow with the high byte first: 1000 is 03 E8 and -2 is FF FE.
    EXPECT_EQ(head[7], 0x03);
    EXPECT_EQ(head[8], 0xE8);
    EXPECT_EQ(head[9], 0xFF);
    EXPECT_EQ(head[10], 0xFE);
    EXPECT_EQ(head[11], 0x7F);
    EXPECT_EQ(head[15], Xor(head, 15));
    for (int g = 0; g < 1024; ++g) {
      const std::uint8_t* group = f.data() + g * groupBytes;
      for (int s = 0; s < 8; ++s, ++sample) {
        // Slot order 2, 0: channel 2 first.
        const double t = static_cast<double>(sample) / 65536.0;
        EXPECT_NEAR(Sample24(group + 6 * s), 200000.0 * std::sin(2 * M_PI * 128.0 * t), 2.0);
        EXPECT_NEAR(Sample24(group + 6 * s + 3), 1000000.0 * std::sin(2 * M_PI * 64.0 * t), 2.0);
        // Bit s of the group's last byte belongs to sample s, lowest bit first; sample 1000, for
        // example, is bit 0 of group 125.
        EXPECT_EQ((group[48] >> s) & 1, sample % 1000 == 0 ? 1 : 0);
      }
    }
  }
  ASSERT_TRUE(Send(h, Command(0xDD, 3)));
  EXPECT_FALSE(board().IsStreaming(2));
}

TEST_F(SoftwareBoardTest, StreamFaults) {
  board().AddBoard(0);
  board().SetUnpaced(true);
  const DWORD frameBytes = 25 * 1024 + 16;
  struct Case {
    Fault fault;
    // A frame index for three of the faults, but a byte offset into the stream for
    // kShortThenSilence: 25616 + 100 lets one whole frame and 100 bytes through.
    std::int64_t at;
    int goodFrames;    // frames read whole and valid before the fault shows
    bool badHead;      // the next frame's head is wrong
    bool badNumber;    // the next frame skips a number
    DWORD partBytes;   // bytes of the next read when it comes short
  } cases[] = {
      {Fault::kBadHead, 2, 2, true, false, frameBytes},
      {Fault::kBadNumber, 1, 1, false, true, frameBytes},
      {Fault::kShortThenSilence, frameBytes + 100, 1, false, false, 100},
      {Fault::kStall, 2, 2, false, false, 0},
  };
  for (const Case& c : cases) {
    FT_HANDLE h = Open("KT9");
    ASSERT_NE(h, nullptr);
    board().SetFault(0, c.fault, -1, c.at);
    Send(h, Command(0x05, 61, {0x00, 0x80}));
    Receive(h, 62);
    Send(h, Command(0xDE, 4));
    Receive(h, 16);
    for (int i = 0; i < c.goodFrames; ++i) {
      const Bytes f = Receive(h, frameBytes);
      ASSERT_EQ(f.size(), frameBytes);
      EXPECT_EQ(f[25 * 1024], 'K');
      // Numbers are expected from 0 in each case, which relies on the board being closed and
      // opened again between cases.
      EXPECT_EQ(f[25 * 1024 + 3], i);
    }
    const Bytes next = Receive(h, frameBytes);
    ASSERT_EQ(next.size(), c.partBytes) << static_cast<int>(c.fault);
    if (!next.empty() && next.size() == frameBytes) {
      EXPECT_EQ(next[25 * 1024] != 'K', c.badHead);
      EXPECT_EQ(next[25 * 1024 + 3] != c.goodFrames, c.badNumber);
    }
    if (c.partBytes != frameBytes) {
      // After a short read or a stall the stream must stay silent, not resume with the rest of the
      // frame.
      EXPECT_TRUE(Receive(h, frameBytes).empty());
    }
    board().ClearFault(0);
    close_(h);
  }
}

// Paced, the frames come at sample rate / 8192 per second of the clock: none before the
// first frame's time, then one each 125 ms at 65536 Hz.
TEST_F(SoftwareBoardTest, PacedFramesFollowTheClock) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  board().AddBoard(0);
  FT_HANDLE h = Open("KT9");
  // The 50 ms set by Open would end a read before its frame is due at 125 ms; with 0 the read
  // waits for it.
  timeouts_(h, 0, 0);
  Send(h, Command(0x05, 61, {0x48, 0x80}));
  Receive(h, 62);
  Send(h, Command(0xDE, 4));
  Receive(h, 16);
  const std::uint64_t start = clock.SteadyMs();
  const DWORD frameBytes = 25 * 1024 + 16;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(Receive(h, frameBytes).size(), frameBytes);
    // The read slept on the clock up to the frame's time.
    EXPECT_EQ(clock.SteadyMs() - start, static_cast<std::uint64_t>(125 * (frame + 1)));
  }
}

TEST_F(SoftwareBoardTest, AHangingReadReturnsOnlyWhenTheFaultIsClearedOrTheBoardClosed) {
  board().AddBoard(0);
  board().SetUnpaced(true);
  FT_HANDLE h = Open("KT9");
  // Position 1 lets frame 0 through, so the read that hangs is one in the middle of a running
  // stream.
  board().SetFault(0, Fault::kHangingRead, -1, 1);
  Send(h, Command(0x05, 61, {0x00, 0x80}));
  Receive(h, 62);
  Send(h, Command(0xDE, 4));
  Receive(h, 16);
  const DWORD frameBytes = 25 * 1024 + 16;
  ASSERT_EQ(Receive(h, frameBytes).size(), frameBytes);
  std::vector<std::uint8_t> buffer(frameBytes);
  DWORD got = 0;
  FT_STATUS status = FT_OK;
  std::atomic<bool> returned{false};
  std::thread reader([&] {
    status = read_(h, buffer.data(), frameBytes, &got);
    returned = true;
  });
  // Well past the 50 ms time-out the read still waits. Only the flag is looked at while
  // the read runs: the count belongs to the reading thread until it returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Has to stay an EXPECT: an ASSERT would leave the test with the thread still joinable, and its
  // destructor would end the program.
  EXPECT_FALSE(returned);
  // Closing from this thread is what releases the reader; without it the join would wait for good.
  // The status and count are looked at only after the join.
  close_(h);
  reader.join();
  EXPECT_EQ(status, FT_IO_ERROR);
  EXPECT_EQ(got, 0u);
}

TEST_F(SoftwareBoardTest, TheFlashUnlocksOnlyWithTheServiceWord) {
  board().AddBoard(0);
  std::vector<std::uint8_t> flash(528);
  for (std::size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<std::uint8_t>(i * 7);
  board().SetFlash(flash);
  FT_HANDLE h = Open("KT9");
  Send(h, Command(0xAE, 10, {1, 2, 3, 4, 5, 6, 7}));
  Bytes a = Receive(h, 62);
  ASSERT_EQ(a.size(), 62u);
  // Equal first two bytes mean the word was accepted. The same seven bytes are refused here and
  // accepted once SetServiceWord has stored them.
  EXPECT_NE(a[0], a[1]);
  board().SetServiceWord({1, 2, 3, 4, 5, 6, 7});
  Send(h, Command(0xAE, 10, {1, 2, 3, 4, 5, 6, 7}));
  a = Receive(h, 62);
  EXPECT_EQ(a[0], a[1]);
  Send(h, Command(0xFD, 5, {0x10, 0x00}));
  EXPECT_EQ(Receive(h, 528), flash);
  Send(h, Command(0xFE, 5, {0x10, 0x00}));
  std::vector<std::uint8_t> written(528, 0x33);
  // The page follows its command as 528 raw bytes, without the command layout or a checksum.
  Send(h, written);
  EXPECT_EQ(board().GetFlash(), written);
}

}  // namespace
