/*
 * Exercises a queue that packs pushed blocks into packets, held in memory or as numbered files,
 * and hands them out oldest first. Each test builds a queue on a temporary folder, some after
 * planting files there as if left by an earlier run, then compares popped bytes, folder contents
 * and log messages. A pop only lends a packet: the token it returns has to be released before the
 * next packet comes. Leftover files are sorted out while the queue is constructed, so whatever a
 * test plants or makes fail there must be in place by then.
 */
#include "online/OnlineQueue.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "online/OnlineTestSupport.h"
#include "platform/base/FaultHooks.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

// A block as the producers make it: u32 of its length - 4, then the bytes (here a number
// and filler).
std::vector<std::uint8_t> Block(std::uint32_t number, std::size_t size) {
  // The size must be at least 8, since the two little-endian words overwrite the first eight bytes
  // of the filler. Block(7, 40) starts with 36, 0, 0, 0, 7, 0, 0, 0 and goes on with 32 bytes of
  // 7.
  std::vector<std::uint8_t> b(size, static_cast<std::uint8_t>(number));
  const std::uint32_t words[2] = {static_cast<std::uint32_t>(size - 4), number};
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < 4; ++i) b[4 * w + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
  return b;
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

OnlineQueueCfg Cfg(int limit, int memory, int files) {
  OnlineQueueCfg cfg;
  cfg.packetLimit = limit;
  cfg.memoryPackets = memory;
  cfg.filePackets = files;
  return cfg;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to make comparisons
  // repeatable. The sort is by text, which follows the packet numbers only while they have equally
  // many digits.
  std::sort(names.begin(), names.end());
  return names;
}

class OnlineQueueTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.File("queue"); }
  std::wstring WFolder() const { return dir_.WFile(L"queue"); }
  // Pops and acknowledges; the bytes.
  std::string Take(OnlineQueue& queue) {
    // An empty queue gives token 0 and so an empty string. Otherwise the release matters: without
    // it the next call would get the same packet again.
    std::vector<std::uint8_t> out;
    bool empty = false, lost = false;
    const std::uint64_t token = queue.pop(out, empty, lost);
    if (token != 0) {
      EXPECT_TRUE(queue.releasePacket(token));
    }
    return Bytes(out);
  }

  // Declared before log_, which is initialised from it.
  TempDir dir_;
  online_test::LogCapture log_{dir_};
};

// The order is by number, so 7 becomes 0 and 12 becomes 1, although "12" sorts first as text. The
// empty file 3 goes away with the junk. The limit is far above 70 bytes, yet the two files stay
// separate packets.
TEST_F(OnlineQueueTest, PacketFilesFoundAtStartAreRenumberedSentInOrderAndJunkIsDeleted) {
  std::filesystem::create_directories(Folder() + "/keep.d");
  const std::string a = Bytes(Block(7, 40)), b = Bytes(Block(12, 30));
  WriteFileBytes(Folder() + "/file.packet.12", b);
  WriteFileBytes(Folder() + "/file.packet.7", a);
  WriteFileBytes(Folder() + "/file.packet.3", "");
  WriteFileBytes(Folder() + "/junk.txt", "junk");
  // This number is 2 to the power of 64, one more than 64 bits can hold, so the name is treated as
  // junk and not as a packet.
  WriteFileBytes(Folder() + "/file.packet.18446744073709551616", a);
  {
    OnlineQueue queue(Cfg(100000, 2, 3), false, WFolder());
    EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"file.packet.0", "file.packet.1", "keep.d"}));
    EXPECT_EQ(queue.totalSize(), a.size() + b.size());
    EXPECT_EQ(Take(queue), a);
    EXPECT_EQ(Take(queue), b);
    EXPECT_EQ(Take(queue), "");
  }
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"keep.d"});
  EXPECT_EQ(log_.count("keep.d is a folder"), 1);
}

// A packet file that cannot take its new name is sent under its old one, and new packets are numbered after it, so
// that none of them lands on it.
TEST_F(OnlineQueueTest, APacketFileThatCannotBeRenamedIsKeptUnderItsNameAndCountedPast) {
  const std::string a = Bytes(Block(7, 40));
  std::filesystem::create_directories(Folder());
  WriteFileBytes(Folder() + "/file.packet.7", a);
  // The fault covers only the constructor, where the renaming is done, and is cleared before the
  // push.
  pm::FailCall("MoveFileExW", 1, 5 /* access denied */);
  OnlineQueue queue(Cfg(100, 0, 3), false, WFolder());
  pm::ResetFaults();
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"file.packet.7"});
  EXPECT_EQ(log_.count("file.packet.7 could not be renamed, kept"), 1);
  // With no memory packets and a limit of 100, these 200 bytes need a file of their own, numbered
  // 8 after the kept 7.
  const auto next = Block(8, 200);
  queue.push(next);
  EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"file.packet.7", "file.packet.8"}));
  EXPECT_EQ(Take(queue), a);
  EXPECT_EQ(Take(queue), Bytes(next));
  EXPECT_TRUE(Names(Folder()).empty());
}

TEST_F(OnlineQueueTest, ATornLastBlockIsCutBackToTheLastWholeBlock) {
  const std::string whole = Bytes(Block(1, 100)) + Bytes(Block(2, 60));
  // The length word of this block promises 500 bytes but only 77 are there, so the first file
  // keeps 100 + 60 = 160 of its 237 bytes.
  const std::string torn = Bytes(Block(3, 500)).substr(0, 77);
  std::filesystem::create_directories(Folder());
  WriteFileBytes(Folder() + "/file.packet.0", whole + torn);
  WriteFileBytes(Folder() + "/file.packet.1", torn);  // nothing whole: deleted
  OnlineQueue queue(Cfg(100000, 0, 3), false, WFolder());
  EXPECT_EQ(ReadFileBytes(Folder() + "/file.packet.0"), whole);
  EXPECT_EQ(Take(queue), whole);
  EXPECT_EQ(queue.totalSize(), 0U);
  EXPECT_EQ(log_.count("cut from 237 to 160 bytes"), 1);
}

TEST_F(OnlineQueueTest, BlocksGoToMemoryBelowTheLimitAndToFilesAtIt) {
  OnlineQueue queue(Cfg(1000, 1, 4), false, WFolder());
  const auto big = Block(1, 1000), small = Block(2, 400), small2 = Block(3, 500);
  queue.push(big);     // at the limit: a file packet takes it whole
  queue.push(small);   // memory
  queue.push(small2);  // 400 + 500 < 1000: same memory packet
  queue.push(small);   // full: a file packet (the one memory packet is in use)
  // The sum is 1000 + 400 + 500 + 400. The memory packet counts towards it but has no file, so
  // files 0 and 1 hold the first and the last push.
  EXPECT_EQ(queue.totalSize(), 2300U);
  EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"file.packet.0", "file.packet.1"}));
  // Packets come back in the order they were begun, whether they lie in memory or in a file.
  EXPECT_EQ(Take(queue), Bytes(big));
  EXPECT_EQ(Take(queue), Bytes(small) + Bytes(small2));
  EXPECT_EQ(Take(queue), Bytes(small));
  EXPECT_TRUE(Names(Folder()).empty());
}

TEST_F(OnlineQueueTest, ADataLoggerQueueWritesEveryBlockToFiles) {
  // Ten bytes would easily fit a memory packet; the true passed here is what sends them to a file.
  OnlineQueue queue(Cfg(100000, 10, 2), true, WFolder());
  queue.push(Block(1, 10));
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"file.packet.0"});
}

TEST_F(OnlineQueueTest, PopKeepsOnePacketInTransitUntilItsOwnTokenReleasesIt) {
  OnlineQueue queue(Cfg(1000, 2, 2), false, WFolder());
  std::vector<std::uint8_t> out, again;
  // lost starts out true to prove that pop writes it even when it has nothing to give.
  bool empty = false, lost = true;
  EXPECT_EQ(queue.pop(out, empty, lost), 0U);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(empty);
  EXPECT_FALSE(lost);

  // Together the two blocks would make 1200 bytes, over the limit of 1000, so they land in
  // separate packets.
  queue.push(Block(1, 600));
  queue.push(Block(2, 600));  // the first packet is ready, the second being filled
  const std::uint64_t token = queue.pop(out, empty, lost);
  EXPECT_NE(token, 0U);
  EXPECT_FALSE(empty);
  EXPECT_EQ(queue.totalSize(), 600U);  // the packet in transit is not counted
  EXPECT_EQ(queue.pop(again, empty, lost), token);
  EXPECT_EQ(again, out);
  EXPECT_FALSE(queue.releasePacket(token + 1));
  EXPECT_FALSE(queue.releasePacket(0));
  EXPECT_TRUE(queue.isInTransit(token));
  EXPECT_TRUE(queue.releasePacket(token));
  EXPECT_FALSE(queue.releasePacket(token));  // twice releases once
  // A packet still being filled can be popped too; it needs no later push to close it.
  EXPECT_EQ(Take(queue), Bytes(Block(2, 600)));
  EXPECT_EQ(queue.totalSize(), 0U);
}

TEST_F(OnlineQueueTest, LossIsCountedReportedOnceAndLoggedAtGrowingSteps) {
  // 2 memory + 3 file packets of 100 000 bytes hold 5 x 99 blocks of 1000 bytes (a memory
  // packet never reaches its limit, a file packet takes 100); the rest is lost.
  OnlineQueue queue(Cfg(100000, 2, 3), false, WFolder());
  const auto block = Block(9, 1000);
  // A hundredth block would bring a memory packet to exactly 100 000 bytes, which must stay below
  // the limit, while a file packet may reach it. That makes 198 + 300 = 498 blocks.
  const int held = 2 * 99 + 3 * 100;
  for (int i = 0; i < held; ++i) queue.push(block);
  EXPECT_EQ(log_.count("memory lost"), 0);
  queue.push(block);
  EXPECT_EQ(log_.count("memory lost 1000 bytes"), 1);  // the first loss at once
  // In all 199 502 blocks are lost, or 199 502 000 bytes. Eight messages fit amounts counted anew
  // after each message: they add up to 127 001 000, and a further 128 000 000 is not reached.
  for (int i = 0; i < 200000 - held - 1; ++i) queue.push(block);
  // Then after 1 000 000, 2 000 000, 4 000 000, ... lost bytes.
  const std::string text = log_.text();
  EXPECT_EQ(log_.count("memory lost 1000000 bytes"), 1);
  EXPECT_EQ(log_.count("memory lost 2000000 bytes"), 1);
  EXPECT_EQ(log_.count("memory lost 4000000 bytes"), 1);
  EXPECT_EQ(log_.count("memory lost 8000000 bytes"), 1);
  EXPECT_EQ(log_.count("memory lost 16000000 bytes"), 1);
  EXPECT_EQ(log_.count("memory lost 32000000 bytes"), 1);
  EXPECT_EQ(log_.count("memory lost 64000000 bytes"), 1);
  EXPECT_EQ(log_.count("memory lost"), 8);

  std::vector<std::uint8_t> out;
  bool empty = false, lost = false;
  // The first pop after a loss carries the flag and clears it, so the second one reports false.
  std::uint64_t token = queue.pop(out, empty, lost);
  EXPECT_TRUE(lost);
  queue.releasePacket(token);
  token = queue.pop(out, empty, lost);
  EXPECT_FALSE(lost);
  queue.releasePacket(token);
}

TEST_F(OnlineQueueTest, APacketThatCannotBeReadThreeTimesIsDroppedAsLost) {
  // Without memory packets both blocks go to files, and 2000 bytes against a limit of 1000 keep
  // the second block out of the first file.
  OnlineQueue queue(Cfg(1000, 0, 3), false, WFolder());
  queue.push(Block(1, 2000));
  queue.push(Block(2, 50));
  // The first packet's file vanishes under the queue; its read finds fewer bytes.
  std::filesystem::resize_file(Folder() + "/file.packet.0", 10);
  std::vector<std::uint8_t> out;
  bool empty = false, lost = false;
  // A failed read leaves the packet at the head of the queue, so these three pops all try the same
  // file; the third failure drops it and lets the next packet through.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(queue.pop(out, empty, lost), 0U) << i;
    EXPECT_TRUE(out.empty());
  }
  EXPECT_EQ(log_.count("file.packet.0 unreadable, dropped"), 1);
  const std::uint64_t token = queue.pop(out, empty, lost);
  EXPECT_TRUE(lost);
  EXPECT_EQ(Bytes(out), Bytes(Block(2, 50)));
  EXPECT_TRUE(queue.releasePacket(token));
}

TEST_F(OnlineQueueTest, AnUndeletableEntryIsLoggedAndTheQueueStillStarts) {
  // Deleting an entry needs write permission on its folder, which mode 0555 takes away. Root is
  // not bound by that, so the expected error would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root deletes anything";
  std::filesystem::create_directories(Folder());
  WriteFileBytes(Folder() + "/junk.txt", "x");
  ::chmod(Folder().c_str(), 0555);
  {
    OnlineQueue queue(Cfg(1000, 1, 1), false, WFolder());
    EXPECT_EQ(log_.count("junk.txt error - could not delete file"), 1);
  }
  ::chmod(Folder().c_str(), 0755);
}

}  // namespace
