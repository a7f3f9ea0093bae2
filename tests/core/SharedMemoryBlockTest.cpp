/*
 * Exercises a named shared memory block guarded by a named mutex, both within this process and
 * against a helper program, because a dead owner or an abandoned lock needs a second process that
 * can be killed. The block is a 12-byte header of in-use flag, capacity and data length, followed
 * by the payload. The fixture picks a unique name, reads or forges the raw bytes underneath the
 * class and gathers handles for cleanup. Peers answer through exit codes and files in the
 * temporary folder. A peer that stays must have reported ready before a test relies on what it
 * holds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MainLogCapture.h"
#include "common/TempDir.h"
#include "core/ipc/SharedMemoryBlock.h"
#include "platform/base/FileMapping.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Mutex.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

namespace {

using pm::test::ReadFileBytes;
using Bytes = std::vector<BYTE>;

// Upper limit in milliseconds for waiting on a peer, so that a hung one fails its test instead of
// blocking the run.
constexpr DWORD kLongMs = 10000;

// Writes the lowest byte first whatever the host's byte order: 1000, or 0x3E8, becomes E8 03 00
// 00.
void PutLe32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

Bytes HeaderBytes(DWORD inUse, DWORD capacity, DWORD length) {
  Bytes bytes(12);
  PutLe32(&bytes[0], inUse);
  PutLe32(&bytes[4], capacity);
  PutLe32(&bytes[8], length);
  return bytes;
}

class SharedMemoryBlockTest : public ::testing::Test {
 protected:
  SharedMemoryBlockTest() {
    // Shared by all fixtures of the process, so that each test gets a name of its own.
    static std::atomic<int> counter{0};
    // Carries the test process's id, so that parallel runs never meet.
    name_ = "test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  }
  ~SharedMemoryBlockTest() override {
    // Handles are closed before the names are removed. The removals may find nothing, as many
    // tests have already released the block; they matter after a killed owner, which cleans up
    // nothing itself.
    for (HANDLE h : handles_) CloseHandle(h);
    pm::DeleteSharedObject(BlockObject().c_str());
    pm::DeleteSharedObject(MutexObject().c_str());
  }

  // These two names must match what SharedMemoryBlock derives from name_, since the fixture opens
  // the objects directly.
  std::string BlockObject() const { return "Global\\SharedBrenkData-" + name_; }
  std::string MutexObject() const { return "Global\\SharedBrenkMutex-" + name_; }

  // The whole block as another program sees it.
  Bytes RawBlock() const {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, BlockObject().c_str());
    if (!mapping) return {};
    struct stat info {};
    // The view does not tell its length, so the object's exact size comes from fstat. Comparing
    // the whole block then also catches a wrong size, not just wrong content.
    const int fd = shm_open(pm::SharedObjectName(BlockObject().c_str()).c_str(), O_RDONLY, 0);
    fstat(fd, &info);
    close(fd);
    const auto* view = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    Bytes bytes(view, view + info.st_size);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return bytes;
  }

  // A block written by hand, as a careless or hostile program might leave it; this
  // process answers for it.
  void ForgeBlock(std::size_t size, const Bytes& header) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       static_cast<DWORD>(size), BlockObject().c_str());
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The header must not be longer than the size asked for; the caller cuts it to fit.
    std::memcpy(view, header.data(), header.size());
    UnmapViewOfFile(view);
    // Kept open after the function returns, and stored before the next assertion so that a failure
    // there does not leak it.
    handles_.push_back(mapping);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, MutexObject().c_str());
    ASSERT_NE(mutex, nullptr);
    // The tag names the owner's process. With this live process in it, the block does not count as
    // abandoned, and the header alone decides whether Open succeeds.
    pm::SetMutexTag(mutex, GetCurrentProcessId());
    handles_.push_back(mutex);
  }

  HANDLE StartPeer(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {PM_SHM_PEER};
    argv.insert(argv.end(), args.begin(), args.end());
    HANDLE process = pm::StartProcess(argv);
    if (process) handles_.push_back(process);
    return process;
  }

  // Runs the peer to its end: its exit code, -1 when it did not end in time.
  int RunPeer(const std::vector<std::string>& args) {
    HANDLE process = StartPeer(args);
    DWORD code = 0;
    // The order matters: the exit code is only meaningful once the wait has confirmed that the
    // process ended.
    if (!process || WaitForSingleObject(process, kLongMs) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
      return -1;
    return static_cast<int>(code);
  }

  // Starts a peer that stays; true once it has said it is ready.
  HANDLE StartStayingPeer(std::vector<std::string> args) {
    // StartPeer adds a handle for each peer, so the count gives every ready file a different name.
    const std::string ready = dir_.File("ready-" + std::to_string(handles_.size()));
    args.push_back(ready);
    HANDLE process = StartPeer(args);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongMs);
    while (process && ReadFileBytes(ready) != "ready") {
      // Gives up when the time is over or the peer has already ended, so a peer that fails at
      // startup does not cost the full wait.
      if (std::chrono::steady_clock::now() > until || WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return nullptr;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return process;
  }

  static void Kill(HANDLE process) {
    TerminateProcess(process, 1);
    // Termination is not immediate. Without this wait the next step could still find the owner
    // alive or the mutex held.
    WaitForSingleObject(process, kLongMs);
  }

  std::string ReadByPeer() {
    const std::string out = dir_.File("read.out");
    const int code = RunPeer({"read", name_, out});
    // A failed read is returned as text such as "exit 10", so one comparison covers both content
    // and exit code.
    return code == 0 ? ReadFileBytes(out) : "exit " + std::to_string(code);
  }

  std::string name_;
  pm::test::TempDir dir_;
  pm::test::MainLogCapture log_;
  std::vector<HANDLE> handles_;
};

TEST_F(SharedMemoryBlockTest, ANewBlockHasItsHeaderAndZeroedPayloadAndIsSeenByAnotherProcess) {
  SharedMemoryBlock owner(name_);
  ASSERT_TRUE(owner.Create(8));
  // 12 header bytes and a capacity of 8 make 20, with data length 0 and every payload byte zero.
  Bytes expected = HeaderBytes(1, 8, 0);
  expected.resize(20, 0);
  EXPECT_EQ(RawBlock(), expected);

  SharedMemoryBlock peer(name_);
  ASSERT_TRUE(peer.Open(SharedMemoryBlock::kReadWrite, false));
  EXPECT_EQ(peer.GetCapacity(), 8u);
  EXPECT_EQ(peer.IsInUse(), 1u);
  EXPECT_EQ(ReadByPeer(), "");

  ASSERT_TRUE(owner.Write("hello", 5));
  EXPECT_EQ(ReadByPeer(), "hello");
  EXPECT_EQ(RunPeer({"write", name_, "world!"}), 0);
  char buffer[100];
  // n carries the room in the buffer into Read and the number of bytes delivered out of it.
  DWORD n = sizeof buffer;
  ASSERT_TRUE(owner.Read(buffer, n));
  EXPECT_EQ(std::string(buffer, n), "world!");
  EXPECT_EQ(owner.GetDataLength(), 6u);
}

TEST_F(SharedMemoryBlockTest, WritesBeyondTheCapacityFailAndReadsGiveWhatWasWritten) {
  SharedMemoryBlock owner(name_);
  ASSERT_TRUE(owner.Create(8));
  ASSERT_TRUE(owner.Write("12345", 5));
  EXPECT_FALSE(owner.Write("123456789", 9));
  // The refused write changed nothing: the length still belongs to "12345".
  EXPECT_EQ(owner.GetDataLength(), 5u);

  struct Case {
    DWORD room;
    // A buffer that is too small gets the first bytes and the read still succeeds, even with no
    // room at all.
    std::string expected;
  } cases[] = {{100, "12345"}, {5, "12345"}, {3, "123"}, {0, ""}};
  for (const Case& c : cases) {
    char buffer[100] = {};
    DWORD n = c.room;
    ASSERT_TRUE(owner.Read(buffer, n));
    EXPECT_EQ(std::string(buffer, n), c.expected) << c.room;
  }
}

TEST_F(SharedMemoryBlockTest, AfterTheOwnersReleaseThePeersFindNothing) {
  auto owner = std::make_unique<SharedMemoryBlock>(name_);
  ASSERT_TRUE(owner->Create(8));
  ASSERT_TRUE(owner->Write("abc", 3));
  SharedMemoryBlock peer(name_);
  ASSERT_TRUE(peer.Open(SharedMemoryBlock::kReadWrite, false));

  EXPECT_TRUE(owner->Release());
  // Both names are gone (until someone opens the mutex by its name again).
  EXPECT_FALSE(owner->Exists());
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, BlockObject().c_str()), nullptr);
  // False here means there was no such name left to delete.
  EXPECT_FALSE(pm::DeleteSharedObject(MutexObject().c_str()));
  EXPECT_EQ(RunPeer({"read", name_, dir_.File("x")}), 10);
  SharedMemoryBlock late(name_);
  EXPECT_FALSE(late.Open(SharedMemoryBlock::kReadWrite, false));
  // A peer that had it open sees it released.
  char buffer[8];
  DWORD n = sizeof buffer;
  EXPECT_FALSE(peer.Read(buffer, n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(peer.Write("x", 1));
  EXPECT_EQ(peer.GetPayload(), nullptr);

  // The owner's destructor removes the names as well.
  ASSERT_TRUE(owner->Create(4));
  owner.reset();
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, BlockObject().c_str()), nullptr);
  EXPECT_FALSE(pm::DeleteSharedObject(MutexObject().c_str()));
}

TEST_F(SharedMemoryBlockTest, TheCapacityOfALiveOwnersBlockNeverChanges) {
  HANDLE peer = StartStayingPeer({"own", name_, "8", "peer"});
  ASSERT_NE(peer, nullptr);
  SharedMemoryBlock second(name_);
  EXPECT_FALSE(second.Create(16));
  // With the same capacity Create attaches to the live block and keeps its content, as the read of
  // "peer" below shows. A different capacity is refused, because the owner is still using the old
  // layout.
  ASSERT_TRUE(second.Create(8));  // joins it
  char buffer[8];
  DWORD n = sizeof buffer;
  ASSERT_TRUE(second.Read(buffer, n));
  EXPECT_EQ(std::string(buffer, n), "peer");
  Kill(peer);
}

TEST_F(SharedMemoryBlockTest, EveryOperationOnANameWithoutABlockFailsAtOnce) {
  SharedMemoryBlock block(name_);
  // A mutex held elsewhere would make any locking operation wait: none may lock.
  HANDLE held = StartStayingPeer({"hold-lock", name_});
  ASSERT_NE(held, nullptr);
  char buffer[4];
  DWORD n = sizeof buffer;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(block.Exists());
  EXPECT_FALSE(block.Open(SharedMemoryBlock::kRead, false));
  EXPECT_FALSE(block.Open(SharedMemoryBlock::kReadWrite, true));
  EXPECT_EQ(block.IsInUse(), 0u);
  EXPECT_EQ(block.GetCapacity(), 0u);
  EXPECT_EQ(block.GetDataLength(), 0u);
  EXPECT_EQ(block.GetPayload(), nullptr);
  EXPECT_FALSE(block.Write("x", 1));
  EXPECT_FALSE(block.Read(buffer, n));
  // All the calls together must take less than one lock timeout. A single one that waited for the
  // held mutex would use it up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(NamedMutex::kWaitLimitMs));
  Kill(held);
}

TEST_F(SharedMemoryBlockTest, APeerKilledWhileHoldingTheMutexLeavesItTakenAtOnce) {
  SharedMemoryBlock owner(name_);
  ASSERT_TRUE(owner.Create(8));
  HANDLE peer = StartStayingPeer({"hold-lock", name_});
  ASSERT_NE(peer, nullptr);
  // Short, so that the refusal comes quickly; the log message searched for below contains this
  // number.
  owner.GetMutex().SetWaitLimit(50);
  EXPECT_FALSE(owner.Write("busy", 4));  // held by the live peer: not for ever
  Kill(peer);
  owner.GetMutex().SetWaitLimit(0);  // no waiting at all: the dead holder's lock is ours at once
  EXPECT_TRUE(owner.Write("free", 4));
  EXPECT_EQ(ReadByPeer(), "free");
  const std::vector<std::string> lines = log_.Lines();
  bool notFree = false, takenOver = false;
  for (const std::string& line : lines) {
    notFree = notFree || line.find("not free after 50 ms") != std::string::npos;
    takenOver = takenOver || line.find("abandoned by its holder, taken over") != std::string::npos;
  }
  EXPECT_TRUE(notFree);
  EXPECT_TRUE(takenOver);
}

TEST_F(SharedMemoryBlockTest, ABlockWhoseOwnerDiedCountsAsReleasedAndIsReplaced) {
  HANDLE peer = StartStayingPeer({"own", name_, "8", "left", });
  ASSERT_NE(peer, nullptr);
  Kill(peer);
  SharedMemoryBlock block(name_);
  // The shared object outlives the killed process, so the name is still found. Its owner is dead,
  // though, so it cannot be opened and reads as not in use.
  EXPECT_TRUE(block.Exists());
  EXPECT_FALSE(block.Open(SharedMemoryBlock::kReadWrite, false));
  EXPECT_EQ(block.IsInUse(), 0u);
  EXPECT_EQ(ReadByPeer(), "exit 10");

  // Unlike a live owner's block, this one may change capacity. The new block is 12 + 16 = 28
  // bytes, and nothing of the old payload remains.
  ASSERT_TRUE(block.Create(16));
  Bytes expected = HeaderBytes(1, 16, 0);
  expected.resize(28, 0);
  EXPECT_EQ(RawBlock(), expected);
  ASSERT_TRUE(block.Write("new", 3));
  EXPECT_EQ(ReadByPeer(), "new");
}

TEST_F(SharedMemoryBlockTest, LyingHeadersAreNotTrusted) {
  struct Case {
    const char* what;
    std::size_t size;
    Bytes header;
    bool opens;
    // The capacity must fit in the object after the 12 header bytes. 0xFFFFFFF8 + 12 wraps to 4 in
    // 32 bits and would seem to fit in 20, so the sum must not be done that way. A length of 100
    // is cut to the capacity of 8, and a capacity of 4 holds even where the object has 64 payload
    // bytes.
    DWORD readable;  // bytes a read of 100 gives
  } cases[] = {
      {"capacity beyond the object", 12 + 8, HeaderBytes(1, 1000, 4), false, 0},
      {"capacity that wraps in 32 bits", 12 + 8, HeaderBytes(1, 0xFFFFFFF8u, 4), false, 0},
      {"length beyond the capacity", 12 + 8, HeaderBytes(1, 8, 100), true, 8},
      {"capacity below the object", 12 + 64, HeaderBytes(1, 4, 4), true, 4},
      {"object smaller than a header", 8, HeaderBytes(1, 0, 0), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes header = c.header;
    // The object of 8 bytes has no room for a full header, so only its first 8 bytes are written.
    header.resize(std::min(header.size(), c.size));
    ForgeBlock(c.size, header);
    SharedMemoryBlock peer(name_);
    ASSERT_EQ(peer.Open(SharedMemoryBlock::kReadWrite, false), c.opens);
    if (c.opens) {
      char buffer[100];
      DWORD n = sizeof buffer;
      ASSERT_TRUE(peer.Read(buffer, n));
      EXPECT_EQ(n, c.readable);
      EXPECT_EQ(peer.GetDataLength(), c.readable);
      // One byte more than the capacity, 9 or 5 here, must still be refused.
      EXPECT_FALSE(peer.Write(buffer, c.readable + 1));
    }
    for (HANDLE h : handles_) CloseHandle(h);
    // Cleared so that the destructor does not close the same handles again. The block's name goes
    // too, so that the next case creates an object of its own size.
    handles_.clear();
    pm::DeleteSharedObject(BlockObject().c_str());
  }
}

TEST_F(SharedMemoryBlockTest, AReadOnlyViewIsNeverWrittenAndAReleasedBlockReopensOnlyOnRequest) {
  SharedMemoryBlock owner(name_);
  ASSERT_TRUE(owner.Create(8));
  SharedMemoryBlock reader(name_);
  ASSERT_TRUE(reader.Open(SharedMemoryBlock::kRead, false));
  EXPECT_FALSE(reader.Write("x", 1));
  EXPECT_EQ(reader.GetAccess(), SharedMemoryBlock::kRead);

  // A peer's release clears the flag but leaves the names to the owner.
  SharedMemoryBlock peer(name_);
  ASSERT_TRUE(peer.Open(SharedMemoryBlock::kReadWrite, false));
  EXPECT_TRUE(peer.Release());
  EXPECT_TRUE(owner.Exists());
  EXPECT_EQ(owner.IsInUse(), 0u);
  EXPECT_FALSE(reader.Open(SharedMemoryBlock::kRead, false));
  EXPECT_FALSE(reader.Open(SharedMemoryBlock::kRead, true));  // cannot set it through a read view
  // The second argument asks to set the in-use flag again on a released block, which takes a
  // writable view.
  ASSERT_TRUE(peer.Open(SharedMemoryBlock::kReadWrite, true));
  EXPECT_EQ(peer.IsInUse(), 1u);
  EXPECT_NE(peer.GetPayload(), nullptr);
}

}  // namespace
