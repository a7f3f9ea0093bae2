#include "boards/SignalSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "boards/Instrument.h"
#include "boards/BoardStatus.h"
#include "boards/BoardTestHelpers.h"
#include "core/MainLogCapture.h"
#include "core/log/Logger.h"
#include "core/text/FileTexts.h"
#include "core/values/FileTimes.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/WinTime.h"

namespace {

using Clock = std::chrono::steady_clock;

// A source whose blocks carry their number in every byte; it ends after limit blocks
// (marking the end of its data when asked) and can hold its reader until released.
class CountingSource : public SignalSource {
 public:
  CountingSource() { name_ = L"TEST"; }
  ~CountingSource() override { StopReading(); }

  bool Connect() override { return true; }
  bool Disconnect() override { return true; }
  bool SetChannels(const ChannelSetup&) override { return true; }
  bool Setup() override { return true; }
  bool StartTransfer(std::uint32_t) override { return StartReading(); }
  bool StopTransfer() override {
    RequestStop();
    return true;
  }
  bool GetBlock(BYTE*& block, std::uint32_t& length) override { return TakeBlock(block, length); }

  std::atomic<int> produced{0};
  std::atomic<int> limit{-1};
  std::atomic<bool> markEnd{false};
  std::atomic<bool> hold{false};
  std::atomic<bool> waitWhenFull{true};
  std::atomic<int> fullCalls{0};
  std::atomic<int> stopWorkMs{0};  // real time the reader spends on its way out
  // The reader makes its first block only once a take has found the ring empty (real
  // time as a guard only).
  std::atomic<bool> afterAnEmptyLook{false};

 protected:
  bool ReadBlock(BYTE* block, std::uint32_t length) override {
    while (hold && running_ != 0) Sleep(2);
    for (int i = 0; i < 10000 && afterAnEmptyLook && pm::CountedCalls(kEmptyRingHook) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (running_ == 0) return false;
    if (limit >= 0 && produced >= limit) {
      if (markEnd) endOfData_ = 1;
      return false;
    }
    std::fill(block, block + length, static_cast<BYTE>(produced.load()));
    ++produced;
    return true;
  }
  bool OnReadingStart() override { return true; }
  void OnReadingStop() override {
    if (stopWorkMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stopWorkMs.load()));
  }
  bool OnInputBufferFull() override {
    ++fullCalls;
    return waitWhenFull;
  }
};

TEST(SignalSourceRing, BoardRingGeometryIsKeptForTheSameGeometry) {
  pm::test::MainLogCapture log;
  CountingSource source;
  source.AllocRing(31744, 100000000, 1000, 0);
  EXPECT_EQ(source.GetBlockCount(), 3153u);
  EXPECT_EQ(source.GetFullThreshold(), 3152u);
  EXPECT_EQ(source.GetRtMax(), 31744u * (3150u + 4u));
  const BYTE* memory = source.GetRingMemory();
  source.AllocRing(31744, 100000000, 1000, 2000);
  EXPECT_EQ(source.GetRingMemory(), memory);
  EXPECT_EQ(source.GetRtMax(), 2000u);
  source.AllocRing(1000, 5000, 0, 0);
  EXPECT_EQ(source.GetBlockCount(), 8u);
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "TEST: alloc (blocklen = 31744, blockcnt = 3153, rtmin = 1000, rtmax = 100120576)"),
            lines.end());
}

// A measurement start makes a new source: it takes the ring the last source of that geometry left, as it
// stands (not zero-filled again), while sources alive together never share one, and another geometry gets a
// ring of its own.
TEST(SignalSourceRing, ANewSourceTakesTheLastRingOfItsGeometryAsItStands) {
  pm::test::MainLogCapture log;
  constexpr std::uint32_t kLength = 4133;  // a geometry no other test uses
  constexpr std::uint32_t kTotal = kLength * 40;
  const BYTE* memory = nullptr;
  {
    CountingSource first;
    first.AllocRing(kLength, kTotal, 0, 0);
    memory = first.GetRingMemory();
    ASSERT_NE(memory, nullptr);
    const_cast<BYTE*>(memory)[7] = 0x5A;  // what the last measurement left in the slot
    CountingSource together;
    together.AllocRing(kLength, kTotal, 0, 0);
    EXPECT_NE(together.GetRingMemory(), memory);
  }
  CountingSource next;
  next.AllocRing(kLength, kTotal, 0, 0);
  ASSERT_EQ(next.GetBlockCount(), 43u);
  const BYTE* reused = next.GetRingMemory();
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused[7], 0x5A);
  CountingSource other;
  other.AllocRing(kLength + 1, kTotal, 0, 0);
  EXPECT_NE(other.GetRingMemory(), reused);
  EXPECT_EQ(other.GetRingMemory()[7], 0);
  // The new source's ring works as any: blocks written by its reader come out in order.
  next.limit = 3;
  ASSERT_TRUE(next.StartTransfer(0));
  for (int b = 0; b < 3; ++b) {
    BYTE* block = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(next.GetBlock(block, length));
    EXPECT_EQ(length, kLength);
    EXPECT_EQ(block[7], b);
  }
  next.StopReading();
}

TEST(SignalSourceRing, BlockLengthZeroLeavesNoRingAndNoReader) {
  pm::test::MainLogCapture log;
  BoardConfig board;
  board.status.Init(0);
  CountingSource source;
  source.AttachBoard(&board);
  source.AllocRing(0, 1000, 0, 0);
  EXPECT_EQ(source.GetBlockCount(), 0u);
  EXPECT_FALSE(source.StartReading());
  EXPECT_EQ(board.status.GetError(), BoardStatus::kErrThread);
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TEST: start reading ERROR (begin thread"), lines.end());
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  EXPECT_FALSE(source.TakeBlock(block, length));
}

TEST(SignalSourceRing, BlocksArriveInOrderAndTheReaderWaitsWhenFull) {
  CountingSource source;
  source.AllocRing(64, 64 * 5, 0, 0);  // 8 blocks, 7 fillable
  source.limit = 40;
  source.markEnd = true;
  BoardConfig board;
  board.status.Init(0);
  source.AttachBoard(&board);
  ASSERT_TRUE(source.StartReading());
  while (source.produced < 7) Sleep(1);
  Sleep(20);
  EXPECT_EQ(source.produced, 7);  // the last slot stays free
  EXPECT_GE(source.fullCalls, 1);
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(source.TakeBlock(block, length)) << i;
    ASSERT_EQ(length, 64u);
    EXPECT_EQ(block[0], static_cast<BYTE>(i));
    EXPECT_EQ(block[63], static_cast<BYTE>(i));
  }
  EXPECT_FALSE(source.TakeBlock(block, length));
  EXPECT_TRUE(board.status.IsDataFinished());
}

TEST(SignalSourceRing, AFullRingStopsTheReaderWhenTheSourceSaysSo) {
  CountingSource source;
  source.AllocRing(16, 16 * 2, 0, 0);  // 5 blocks, 4 fillable
  source.waitWhenFull = false;
  ASSERT_TRUE(source.StartReading());
  while (source.IsReading()) Sleep(1);
  EXPECT_EQ(source.produced, 4);
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(source.TakeBlock(block, length));
  EXPECT_FALSE(source.TakeBlock(block, length));
}

TEST(SignalSourceRing, RealTimeStateHasHysteresis) {
  pm::test::MainLogCapture log;
  BoardConfig board;
  board.status.Init(4);
  CountingSource source;
  source.AttachBoard(&board);
  // 13 blocks of 10 bytes; behind real time above 50 bytes of fill, back below 20.
  source.AllocRing(10, 100, 20, 50);
  source.limit = 11;  // one block short of full, so that the reader ends
  ASSERT_TRUE(source.StartReading());
  while (source.IsReading()) Sleep(1);
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  std::vector<bool> behind;
  while (source.TakeBlock(block, length)) behind.push_back(source.IsBehindRealTime());
  // Fill after each take: 100, 90, ... 0 bytes.
  const std::vector<bool> expected = {true, true, true, true, true, true, true, true, true, false, false};
  EXPECT_EQ(behind, expected);
  const auto lines = log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Board_4: error nonRT"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Board_4: RT"), 1);
}

TEST(SignalSourceRing, AnEmptyRingAlwaysCountsAsRealTime) {
  BoardConfig board;
  board.status.Init(0);
  CountingSource source;
  source.AttachBoard(&board);
  source.AllocRing(10, 100, 0, 0);
  source.limit = 0;
  board.status.SetRealTime(true);
  ASSERT_TRUE(source.StartReading());
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  EXPECT_FALSE(source.TakeBlock(block, length));
  EXPECT_FALSE(board.status.IsRealTimeLost());
  EXPECT_FALSE(board.status.IsDataFinished());  // ended without marking the end of its data
}

TEST(SignalSourceRing, AWaitingTakeEndsSoonAfterTheReaderAndAtOnceAfterStopReading) {
  CountingSource source;
  source.AllocRing(16, 160, 0, 0);
  source.hold = true;
  ASSERT_TRUE(source.StartReading());
  std::atomic<bool> result{true};
  std::atomic<bool> done{false};
  std::thread consumer([&] {
    BYTE* block = nullptr;
    std::uint32_t length = 0;
    result = source.TakeBlock(block, length);
    done = true;
  });
  Sleep(200);
  EXPECT_FALSE(done);
  const auto stop = Clock::now();
  source.StopReading();
  consumer.join();
  EXPECT_FALSE(result);
  EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(600));

  // A reader that ends on its own: the take gives up within about a second.
  source.hold = false;
  source.limit = source.produced.load();
  CountingSource other;
  other.AllocRing(16, 160, 0, 0);
  other.hold = true;
  ASSERT_TRUE(other.StartReading());
  std::thread ender([&] {
    Sleep(100);
    other.limit = 0;
    other.hold = false;
  });
  const auto start = Clock::now();
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  EXPECT_FALSE(other.TakeBlock(block, length));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1600));
  ender.join();
}

// A stop request (a board's termination) ends at once a take that waits for data and a reader
// that waits for space in a full ring, instead of after their waits' time-outs (1 s and 5 s).
TEST(SignalSourceRing, AStopRequestEndsAWaitingTakeAndAReaderWaitingForSpaceAtOnce) {
  CountingSource waiting;
  waiting.AllocRing(16, 160, 0, 0);
  waiting.hold = true;
  ASSERT_TRUE(waiting.StartReading());
  std::atomic<bool> result{true};
  std::atomic<bool> done{false};
  std::thread consumer([&] {
    BYTE* block = nullptr;
    std::uint32_t length = 0;
    result = waiting.TakeBlock(block, length);
    done = true;
  });
  Sleep(50);
  EXPECT_FALSE(done);
  auto stop = Clock::now();
  ASSERT_TRUE(waiting.StopTransfer());
  consumer.join();
  EXPECT_FALSE(result);
  EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(500));

  CountingSource full;
  full.AllocRing(16, 16 * 2, 0, 0);  // 5 blocks, 4 fillable
  ASSERT_TRUE(full.StartReading());
  while (full.fullCalls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = Clock::now();
  ASSERT_TRUE(full.StopTransfer());
  while (full.IsReading() && Clock::now() - stop < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(1000));
}

// The reader may count its last block and end between the take's look at the empty ring
// and its look at the reader: that block is still taken. The take is held between the two
// looks until the reader has ended.
TEST(SignalSourceRing, TheLastBlockOfAReaderThatEndsWhileTheTakeLooksIsTaken) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  pm::FaultScope faults;
  CountingSource source;
  source.AllocRing(16, 160, 0, 0);
  source.limit = 1;
  source.afterAnEmptyLook = true;
  pm::StallCall(SignalSource::kEmptyRingHook, 1, 1000);
  ASSERT_TRUE(source.StartReading());
  std::thread release([&] {
    for (int i = 0; i < 10000 && source.IsReading(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    clock.AdvanceMs(1000);
  });
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  const bool taken = source.TakeBlock(block, length);
  release.join();
  EXPECT_FALSE(source.IsReading());
  ASSERT_TRUE(taken);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(block[0], 0);
  EXPECT_FALSE(source.TakeBlock(block, length));
}

// A stop waits for the reader's own end: while the reader still works on its way out
// (a board's stop command and drain, timed by the same clock), the waiting must not run a
// test clock ahead, or the reader's own time limits would run out early.
TEST(SignalSourceRing, AStopWaitsForTheReaderWithoutRunningTheClockAhead) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  CountingSource source;
  source.AllocRing(16, 160, 0, 0);
  source.stopWorkMs = 300;
  ASSERT_TRUE(source.StartReading());
  while (source.fullCalls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::uint64_t before = clock.SteadyMs();
  const auto stop = Clock::now();
  source.StopReading();
  EXPECT_FALSE(source.IsReading());
  EXPECT_GE(Clock::now() - stop, std::chrono::milliseconds(250));
  EXPECT_LT(clock.SteadyMs() - before, 100u);
}

// The dump's name for a local time: "Data_<time>_<source name>.bin" in the log folder.
std::string DumpName(const FILETIME& local, const char* source) {
  SYSTEMTIME t{};
  FileTimeToSystemTime(&local, &t);
  char name[80];
  std::snprintf(name, sizeof name, "Data_%04d_%02d_%02d_%02d_%02d_%02d_%s.bin", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, source);
  return name;
}

TEST(SignalSourceRing, TheRawDumpCarriesTheSourcesNameAndNeverReplacesAFile) {
  const std::string logDir = WideToUtf8(pm::test::WorkLayout().LogDir.c_str());
  std::filesystem::create_directories(logDir);
  GetLogSwitches().logData = true;
  const FILETIME now = GetLocalFileTime();
  std::vector<std::string> taken;
  for (int s = 0; s < 3; ++s) {
    taken.push_back(logDir + "/" + DumpName(FileTimeAddSeconds(s, now), "TEST"));
    pm::test::WriteFileBytes(taken.back(), "old");
  }
  auto run = [] {
    CountingSource source;
    source.AllocRing(8, 80, 0, 0);
    source.limit = 3;
    source.StartReading();
    while (source.IsReading()) Sleep(1);
  };
  run();
  for (const std::string& file : taken) EXPECT_EQ(pm::test::ReadFileBytes(file), "old");
  for (const std::string& file : taken) std::filesystem::remove(file);

  run();
  GetLogSwitches().logData = false;
  int dumps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(logDir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Data_", 0) != 0 || name.find("_TEST.bin") == std::string::npos) continue;
    ++dumps;
    EXPECT_EQ(pm::test::ReadFileBytes(entry.path().string()), std::string(8, '\0') + std::string(8, '\1') + std::string(8, '\2'));
    std::filesystem::remove(entry.path());
  }
  EXPECT_EQ(dumps, 1);
}

TEST(SignalSourceRing, NativeRatesAndSetupSupport) {
  CountingSource source;
  for (std::int32_t rate : {32768, 65536, 196608}) EXPECT_TRUE(source.IsNativeRate(rate));
  for (std::int32_t rate : {0, 32000, 44100, 131072, 250000}) EXPECT_FALSE(source.IsNativeRate(rate));
  EXPECT_EQ(source.GetMaxRate(), 32768);
  EXPECT_TRUE(source.IsSetupSupported(ChannelSetup{}));
  EXPECT_FALSE(source.AttachBoard(nullptr));
}

}  // namespace
