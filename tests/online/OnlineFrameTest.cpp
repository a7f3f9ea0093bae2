/*
 * Checks the 32-byte frame of the on-line link: its CRC-32, its one-byte XOR checksum and the
 * server's answers to good and bad requests. The CRC is compared with a plain bitwise routine,
 * first through the default call and then through each way of calculating it that the CPU offers.
 * Requests go straight to OnlineServerFn::answer with a fresh port state and no queue, so no
 * socket takes part.
 */
#include "online/OnlineFrame.h"

#include <random>

#include <gtest/gtest.h>

#include "online/OnlineQueue.h"
#include "online/OnlineServer.h"
#include "online/OnlineTestSupport.h"

namespace {

using online_test::BitwiseCrc32;
using online_test::Request;
using online_test::U32;
using online_test::XorOk;

TEST(OnlineFrame, Crc32MatchesTheCheckValueAndABitwiseRoutine) {
  const std::string check = "123456789";
  EXPECT_EQ(OnlineFrame::crc32(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926U);
  // A length of 0 gives 0 without touching the pointer, which may then be null; an empty packet on
  // the link carries this value too.
  EXPECT_EQ(OnlineFrame::crc32(nullptr, 0), 0U);
  std::mt19937 random(7);
  for (std::size_t n : {1U, 2U, 31U, 255U, 256U, 4097U}) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    EXPECT_EQ(OnlineFrame::crc32(bytes.data(), n), BitwiseCrc32(bytes.data(), n)) << n;
  }
}

// The folding ways take 64 or 128 bytes per step, then 32- and 16-byte groups, then the tables:
// lengths on and beside each step, starting at every offset within a vector register.
TEST(OnlineFrame, Crc32IsTheSameByEveryWayTheCpuRuns) {
  using OnlineFrame::CrcWay;
  std::mt19937 random(11);
  // The 64 spare bytes leave room for shifted starts: the long run below begins at 3 and ends at 3
  // + 1048576.
  std::vector<std::uint8_t> bytes((1U << 20) + 64);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  const std::size_t lengths[] = {15,  16,  17,  31,  32,  33,  63,  64,  65,  79,  80,  95,   96,
                                 112, 127, 128, 129, 144, 159, 160, 191, 192, 255, 256, 257, 1000};
  std::vector<CrcWay> ways = {CrcWay::kTables};
  // The ways are compared as ordered values: a CPU whose widest way is kFolded runs two of them
  // and skips kWideFolded, which it could not execute.
  if (OnlineFrame::widestCrcWay() >= CrcWay::kFolded) ways.push_back(CrcWay::kFolded);
  if (OnlineFrame::widestCrcWay() >= CrcWay::kWideFolded) ways.push_back(CrcWay::kWideFolded);
  for (CrcWay way : ways) {
    for (std::size_t start = 0; start < 32; ++start) {
      for (std::size_t n : lengths) {
        EXPECT_EQ(OnlineFrame::crc32(bytes.data() + start, n, way), BitwiseCrc32(bytes.data() + start, n))
            << "way " << static_cast<int>(way) << " start " << start << " length " << n;
      }
    }
    const std::size_t megabyte = 1U << 20;
    EXPECT_EQ(OnlineFrame::crc32(bytes.data() + 3, megabyte, way), BitwiseCrc32(bytes.data() + 3, megabyte))
        << "way " << static_cast<int>(way);
  }
}

TEST(OnlineFrame, RequestChecksumsOfTheCommandsAreTheXorOfTheSignatureAndCommand) {
  struct Case {
    std::uint8_t command;
    std::uint8_t checksum;
  };
  // The letters BRENK XOR to 0x50 (42^52^45^4E^4B in hex) and the other bytes are zero, so command
  // 5 gives 0x50 ^ 5 = 0x55.
  for (const Case& c : {Case{0, 0x50}, Case{1, 0x51}, Case{2, 0x52}, Case{5, 0x55}}) {
    OnlineFrame::Bytes frame{};
    OnlineFrame::writeSignature(frame);
    frame[OnlineFrame::kCommand] = c.command;
    OnlineFrame::writeChecksum(frame);
    EXPECT_EQ(frame[31], c.checksum) << int(c.command);
    EXPECT_EQ(frame, Request(c.command));
  }
}

// Answers as the client sees them: status, checksum, echoed bytes.
TEST(OnlineFrame, AnswersByStatusWithTheirOwnChecksum) {
  struct Case {
    const char* what;
    OnlineFrame::Bytes request;
    std::uint8_t status;
  };
  OnlineFrame::Bytes badXor = Request(0, 0x11223344);
  badXor[31] ^= 0xFF;
  OnlineFrame::Bytes badSign = Request(0);
  badSign[0] = 'X';
  badSign[31] ^= 'X' ^ 'B';  // its checksum is right, the signature is not
  OnlineFrame::Bytes badSignAndXor = badSign;
  // With both faults the expected status is 1, not 4: the signature decides before the checksum.
  badSignAndXor[31] ^= 1;
  const Case cases[] = {
      {"ping", Request(0, 0x11223344), 0},        {"bad checksum", badXor, 4},
      {"bad signature", badSign, 1},              {"bad signature and checksum", badSignAndXor, 1},
      {"command 4", Request(4), 2},               {"command 200", Request(200), 2},
      {"button", Request(3, 77), 0},
  };
  SetOnlineQueue(nullptr);
  for (const Case& c : cases) {
    OnlinePortState state;
    OnlineFrame::Bytes request = c.request;
    // Byte 18 is left out, since the answer carries its status there.
    for (std::size_t i = 10; i < 18; ++i) request[i] = static_cast<std::uint8_t>(i);  // echoed, not interpreted
    for (std::size_t i = 19; i < 31; ++i) request[i] = static_cast<std::uint8_t>(0xA0 + i);
    if (c.status != 1 && c.status != 4) {
      request[31] = OnlineFrame::computeChecksum(request);
    } else if (c.status == 1) {
      // The bytes filled in above change the checksum, so it is computed anew and the case's own
      // error is put back: stored XOR right value is 0 for the bad signature alone and 1 for the
      // case with both faults.
      request[31] = OnlineFrame::computeChecksum(request) ^ (c.request[31] ^ OnlineFrame::computeChecksum(c.request));
    } else {
      request[31] = OnlineFrame::computeChecksum(request) ^ 0xFF;
    }
    const std::vector<std::uint8_t>* packet = nullptr;
    const OnlineFrame::Bytes answer = OnlineServerFn::answer(request, state, "test", &packet);
    EXPECT_EQ(answer[18], c.status) << c.what;
    EXPECT_TRUE(XorOk(answer)) << c.what;
    // The answer carries the right signature even when the request began with X.
    EXPECT_EQ(std::string(answer.begin(), answer.begin() + 5), "BRENK") << c.what;
    EXPECT_EQ(answer[5], request[5]) << c.what;
    EXPECT_EQ(U32(answer, 6), U32(request, 6)) << c.what;
    for (std::size_t i = 10; i < 31; ++i) {
      if (i != 18) {
        EXPECT_EQ(answer[i], request[i]) << c.what << " byte " << i;
      }
    }
    EXPECT_EQ(packet, nullptr) << c.what;
  }
}

}  // namespace
