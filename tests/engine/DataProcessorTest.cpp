/*
 * Checks the common base of the data processors through a minimal subclass, with a module whose
 * clock, block index and faults the tests set by hand. A processor is bound to an output buffer,
 * StartMeasurement fills its header from the module, and the test then plays the part of the
 * analysis by writing averages or a position into it. UpdateProgress, PublishResult and Abort
 * decide whether that header reaches the buffer and whether the processor is done. The later tests
 * cover what happens around a measurement: preparation, speed dependencies, windows, overlap and
 * text export.
 */
#include "engine/DataProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <fstream>
#include <thread>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/TempDir.h"
#include "datamodel/measdef/SampleRates.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"
#include "analysis/fft/TimeWindow.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/signal/Proc.h"
#include "analysis/speed/SpeedSource.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "online/OnlineInterface.h"

namespace {

using m7100::DataBuffer;

// Also appears as text in the expected log line ("id = 7") and file names ("00007.txt"); change
// them together.
constexpr std::uint32_t kItemId = 7;
// A FILETIME count in 100-ns units, so adding 10,000,000 moves the clock on by one second.
constexpr std::uint64_t kStart = 133485408000000000ull;

// The module of a board as far as a processor sees it; the test moves its stream time and block status.
class FakeModul : public ProcessorModul {
 public:
  void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const override {
    time = U64ToFileTime(now);
    blockIndex = block;
  }
  std::uint32_t GetBlockIndex() const override { return block; }
  const ModulBlockStatus& GetBlockStatus() const override { return status; }
  // The index is not checked: channels must stay within 0 to 3.
  double GetDcValue(int channel) const override { return dc[channel]; }
  // Four speeds, indexed by block; an index beyond them reads as standstill instead of running
  // past the array.
  double GetSpeedAt(std::uint32_t index) const override { return index < 4 ? speeds[index] : 0.0; }
  DataBuffer* FindBuffer(std::uint32_t) const override { return nullptr; }

  // Read anew at each call, so a test can move time, block or faults between two calls on the
  // processor.
  std::uint64_t now = kStart;
  std::uint32_t block = 0;
  ModulBlockStatus status;
  double dc[4] = {};
  double speeds[4] = {};
};

// A processor that finishes a result when the test says so; counts its restarts.
class TestProcessor : public DataProcessor {
 public:
  // Succeeds by itself, so a failing PrepareAll in these tests comes from the checks of the base
  // class or from a child.
  bool Prepare(int) override { return true; }
  void Restart() override { ++restarts; }
  void FreeBuffers() override {}
  bool AttachOutputBuffer(DataBuffer*, std::uint32_t&, std::vector<CString>&, std::vector<CString>*) override {
    return true;
  }
  // Counted in samples; the base class divides by the analysis rate to get seconds.
  std::uint64_t GetProgressPosition() const override { return position; }
  using DataProcessor::done_;
  int restarts = 0;
  std::uint64_t position = 0;
};

class CountingCell : public OnlineCell {
 public:
  explicit CountingCell(DataBuffer* watched) : buffer(watched) {}
  void write() override { ++writes; }
  DataBuffer* buffer;
  int writes = 0;
};

// The type goes into the item first, because the factory builds the buffer from it. The EXPECT
// lines only report, so after a failure the caller may receive a null buffer.
std::unique_ptr<DataBuffer> MakeBuffer(MeasType type = kMeasTime, std::uint32_t id = kItemId) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  EXPECT_TRUE(item.node.measurement.definition.SetType(type));
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  EXPECT_NE(buffer, nullptr);
  return buffer;
}

// The buffer is declared before the processor that gets a raw pointer to it, so it is destroyed
// after it. A rate of 1000 Hz makes one sample a millisecond, which the progress tests rely on.
struct Fixture {
  Fixture() {
    buffer = MakeBuffer();
    processor.acChannels = {0, 1};
    processor.BindOutput(buffer.get(), 16, 1000.0);
  }
  std::unique_ptr<DataBuffer> buffer;
  TestProcessor processor;
  FakeModul modul;
};

TEST(DataProcessorPipeline, StartTakesTimeAndSpeedFromTheModulAndClearsTheResult) {
  Fixture f;
  // Five ticks off the default, so a time left over from elsewhere would not match.
  f.modul.now = kStart + 5;
  f.modul.block = 2;
  f.modul.speeds[2] = 1480.0;
  f.processor.SetPlaceSpeedFlag(true);
  // Leftovers of an earlier result; the start has to clear both.
  f.processor.GetHeader().averages = 9;
  f.processor.GetHeader().status = 0x40;
  f.processor.StartMeasurement(&f.modul);
  const MeasHeader& h = f.processor.GetHeader();
  EXPECT_EQ(FileTimeToU64(h.measTime), kStart + 5);
  EXPECT_EQ(FileTimeToU64(h.time), kStart + 5);
  EXPECT_DOUBLE_EQ(h.speed, 1480.0);
  EXPECT_EQ(h.averages, 0u);
  EXPECT_EQ(h.status, 0u);
  EXPECT_FALSE(f.processor.IsDone());
  // Stored places: the first-record flag at byte 81, the module's block index at 95.
  MeasHeader::Bytes bytes;
  h.ToBytes(bytes);
  EXPECT_EQ(bytes[81], 1);  // the first record after the set-up
  EXPECT_EQ(bytes[95], 2);
  EXPECT_EQ(bytes[126], 0);
  // The next start copies the cleared first-record flag.
  f.processor.Stop();
  // Another block index, so the stored byte shows that the module is asked again at each start.
  f.modul.block = 3;
  f.processor.StartMeasurement(&f.modul);
  f.processor.GetHeader().ToBytes(bytes);
  EXPECT_EQ(bytes[81], 0);
  EXPECT_EQ(bytes[95], 3);
}

TEST(DataProcessorPipeline, SpeedOfTheHeaderFollowsTheMeasuringPlaceFlag) {
  struct Source : SignalAnalysis::SpeedSource {
    const m7100::SpeedSourceParam* GetParams() const override { return nullptr; }
    void FillBlock(bool, double*, std::uint8_t*, unsigned, bool&) override {}
    // The speed carries the index it was asked for: 102 means block 2, 100 means index 0.
    double GetSpeed(unsigned index) const override { return 100.0 + index; }
  };
  struct Case {
    const char* name;
    bool placeSpeed;
    bool source;
    bool modul;
    double expected;
  };
  // An assigned source wins over the module's speed table, and both count only while the measuring
  // place records speed. With neither of them the speed is 0.
  const Case cases[] = {
      {"source at the block index", true, true, true, 102.0},
      {"source without a module: index 0", true, true, false, 100.0},
      {"speed table without a source", true, false, true, 1480.0},
      {"nothing to read", true, false, false, 0.0},
      {"the place records no speed", false, true, true, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.modul.block = 2;
    f.modul.speeds[2] = 1480.0;
    f.processor.SetPlaceSpeedFlag(c.placeSpeed);
    if (c.source) {
      f.processor.SetSpeedSource(9, std::make_shared<Source>());
    }
    f.processor.SetModul(c.modul ? &f.modul : nullptr);
    // No case expects -1, so a speed that was not written at all is told apart from a written 0.
    // Both ways into the header, the refresh and the start, must agree.
    f.processor.GetHeader().speed = -1.0;
    DataProcessor::RefreshListenerSpeed(f.processor);
    EXPECT_DOUBLE_EQ(f.processor.GetHeader().speed, c.expected);
    f.processor.GetHeader().speed = -1.0;
    f.processor.StartMeasurement(c.modul ? &f.modul : nullptr);
    EXPECT_DOUBLE_EQ(f.processor.GetHeader().speed, c.expected);
  }
}

TEST(DataProcessorPipeline, ChildNotDoneBlocksTheStart) {
  Fixture f;
  TestProcessor child;
  child.BindOutput(f.buffer.get(), 16, 0.0);
  f.processor.AddChild(&child);
  // Started on its own, not through the parent, so the parent later meets a child that is still
  // measuring.
  child.StartMeasurement(&f.modul);  // child busy
  ASSERT_FALSE(child.IsDone());
  // The start is refused without an error: the parent simply remains done. Once the child has
  // stopped, the same call starts both.
  f.processor.StartMeasurement(&f.modul);
  EXPECT_TRUE(f.processor.IsDone());
  child.Stop();
  f.processor.StartMeasurement(&f.modul);
  EXPECT_FALSE(f.processor.IsDone());
  EXPECT_FALSE(child.IsDone());  // started with its parent
}

TEST(DataProcessorPipeline, OverloadOnInputOneSetsBitEightUntilTheNextStart) {
  Fixture f;
  // Input numbers and board channels differ here on purpose of the check: channel 3 is input 1,
  // and the status bit must follow the input, not the channel.
  f.processor.acChannels = {2, 3};
  f.processor.StartMeasurement(&f.modul);
  ModulBlockStatus block;
  block.overload[3] = 1;  // board-local channel of input 1
  f.processor.SetBlockContext(block);
  f.processor.SetBlockContext(ModulBlockStatus{});  // sticky for the result
  // A result without averages and with an unchanged status would not be copied into the buffer, so
  // the header needs at least one average for the status to be seen there.
  f.processor.GetHeader().averages = 1;
  f.processor.PublishResult(f.buffer.get(), 0);
  EXPECT_EQ(f.buffer->GetHeader().status, 8u);
  // The start clears the remembered overload; without it the 8 would carry over into the next
  // result.
  f.processor.StartMeasurement(&f.modul);
  f.processor.GetHeader().averages = 1;
  f.processor.PublishResult(f.buffer.get(), 0);
  EXPECT_EQ(f.buffer->GetHeader().status, 0u);
}

TEST(DataProcessorPipeline, StatusWordBitsPerInput) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> ac;
    std::vector<std::uint8_t> dc;
    ModulBlockStatus block;
    std::uint32_t expected;
  };
  // Turns a small setter into a filled block status, so that each row of the table can name just
  // the fields it changes.
  auto status = [](auto set) {
    ModulBlockStatus s;
    set(s);
    return s;
  };
  // The low bits hold faults and overloads side by side. Overloads on inputs 0 to 2 give 4 + 8 +
  // 32 = 0x2c, with 8 for input 1; faults on inputs 0 and 2 give 1 + 16 = 0x11, and input 1 has
  // the 2.
  const Case cases[] = {
      {"overload 0 1 2", {0, 1, 2}, {}, status([](auto& s) { s.overload[0] = s.overload[1] = s.overload[2] = 1; }),
       0x2c},
      {"icp faults", {0, 1, 2}, {}, status([](auto& s) { s.channelFault[0] = s.channelFault[2] = 1; }), 0x11},
      {"a fourth input has no bit", {0, 1, 2, 3}, {}, status([](auto& s) { s.overload[3] = 1; }), 0},
      {"dc fault on input 1", {}, {0, 1}, status([](auto& s) { s.dcFault[1] = 1; }), 2},
      // A clear DC input clears the bit an AC fault set: later sets overwrite earlier ones.
      {"dc overwrites ac", {0}, {1}, status([](auto& s) { s.channelFault[0] = 1; }), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.processor.acChannels = c.ac;
    f.processor.dcChannels = c.dc;
    f.processor.StartMeasurement(&f.modul);
    f.processor.SetBlockContext(c.block);
    // Called directly, so the bits are checked in the processor's header without publishing a
    // result.
    f.processor.UpdateStatusWord();
    EXPECT_EQ(f.processor.GetHeader().status, c.expected);
  }
}

TEST(DataProcessorPipeline, RecordProcessorsIgnoreInputFaults) {
  Fixture f;
  // The same overload would set a bit for the other types tried here; for a record the status
  // stays 0.
  f.processor.SetMeasType(kMeasRecord);
  f.processor.StartMeasurement(&f.modul);
  ModulBlockStatus block;
  block.overload[0] = 1;
  f.processor.SetBlockContext(block);
  f.processor.UpdateStatusWord();
  EXPECT_EQ(f.processor.GetHeader().status, 0u);
}

TEST(DataProcessorPipeline, DurationLimitEndsWithElapsedLimitedToTheLimit) {
  Fixture f;
  f.processor.SetDurationLimit(100000000);  // 10 s
  f.processor.StartMeasurement(&f.modul);
  f.processor.GetHeader().averages = 1;  // reached the minimum of 1
  // 45,000,000 ticks are 4.5 s; the header counts whole seconds and cuts this to 4.
  f.modul.now = kStart + 45000000;       // 4.5 s
  f.processor.UpdateProgress();
  EXPECT_FALSE(f.processor.IsDone());
  EXPECT_EQ(f.processor.GetHeader().secondsDone, 4u);
  f.modul.now = kStart + 123000000;  // the block ends at 12.3 s
  // The limit is noticed only when a block arrives, here 2.3 s late. This one call publishes the
  // result with the elapsed time held to 10 s, marks the processor done and restarts it once.
  f.processor.UpdateProgress();
  EXPECT_TRUE(f.processor.IsDone());
  EXPECT_EQ(f.buffer->GetHeader().secondsDone, 10u);
  EXPECT_EQ(f.processor.restarts, 1);
}

TEST(DataProcessorPipeline, WithoutModulADurationLimitEndsAtTheFirstProgress) {
  Fixture f;
  f.processor.SetDurationLimit(100000000);
  // Without a module there is no clock to measure the limit against, so it counts as reached at
  // the first progress and the average collected so far is published.
  f.processor.StartMeasurement(nullptr);
  f.processor.GetHeader().averages = 1;
  f.processor.UpdateProgress();
  EXPECT_TRUE(f.processor.IsDone());
  EXPECT_TRUE(f.buffer->HasData());
}

// The argument tells whether the source came to a regular end. On a regular end only collected
// averages are worth publishing; a failed source leaves a record even when the processor was idle,
// so that a reader sees the abort.
TEST(DataProcessorPipeline, AbortCases) {
  {
    SCOPED_TRACE("idle, failed source: an empty record with 0x8000");
    Fixture f;
    f.modul.now = kStart + 77;
    f.processor.SetModul(&f.modul);
    // Stale on purpose of the check: the empty record must show a speed of 0 and the module's
    // current time, not what the header held before.
    f.processor.GetHeader().speed = 12.0;
    f.processor.Abort(false);
    EXPECT_TRUE(f.buffer->HasData());
    EXPECT_EQ(f.buffer->GetHeader().status, kStatusAborted);
    EXPECT_EQ(f.buffer->GetHeader().averages, 0u);
    EXPECT_DOUBLE_EQ(f.buffer->GetHeader().speed, 0.0);
    EXPECT_EQ(FileTimeToU64(f.buffer->GetHeader().measTime), kStart + 77);
  }
  {
    SCOPED_TRACE("collecting nothing, source finished: nothing");
    Fixture f;
    f.processor.StartMeasurement(&f.modul);
    // Measuring but with no average yet: the buffer stays empty and no restart takes place.
    f.processor.Abort(true);
    EXPECT_FALSE(f.buffer->HasData());
    EXPECT_EQ(f.processor.restarts, 0);
  }
  {
    SCOPED_TRACE("idle, source finished: nothing");
    Fixture f;
    f.processor.Abort(true);
    EXPECT_FALSE(f.buffer->HasData());
  }
  {
    SCOPED_TRACE("averages collected, source finished: 0x10000");
    Fixture f;
    f.processor.StartMeasurement(&f.modul);
    // The averages reached so far survive the abort; only the status tells that the source ended
    // early.
    f.processor.GetHeader().averages = 3;
    f.processor.Abort(true);
    EXPECT_EQ(f.buffer->GetHeader().status, kStatusSourceFinished);
    EXPECT_EQ(f.buffer->GetHeader().averages, 3u);
    EXPECT_TRUE(f.processor.IsDone());
  }
}

TEST(DataProcessorPipeline, NoAveragesAndSameStatusOnlyMarksNewData) {
  Fixture f;
  f.processor.StartMeasurement(&f.modul);
  f.processor.GetHeader().averages = 2;
  f.processor.GetHeader().speed = 50.0;
  f.processor.PublishResult(f.buffer.get(), 0);
  ASSERT_DOUBLE_EQ(f.buffer->GetHeader().speed, 50.0);
  // Cleared by hand, so that the flag seen below must come from the next publish.
  f.buffer->SetNewData(false);
  // The start brings the averages back to 0 and the status to 0, the same status the buffer
  // already has. The speed of 60 is there to reveal a copy that should not take place.
  f.processor.StartMeasurement(&f.modul);
  f.processor.GetHeader().speed = 60.0;
  f.processor.PublishResult(f.buffer.get(), 0);
  EXPECT_TRUE(f.buffer->IsNewData());
  EXPECT_DOUBLE_EQ(f.buffer->GetHeader().speed, 50.0);  // contents as they were
  EXPECT_EQ(f.buffer->GetHeader().averages, 2u);
  // A different status is new: the buffer is reset and takes the header.
  f.processor.StartMeasurement(&f.modul);
  // The averages are still 0, but 0x20000 differs from the stored status, so this time the old
  // contents with their 2 averages are replaced.
  f.processor.PublishStatus(f.buffer.get(), 0x20000);
  EXPECT_EQ(f.buffer->GetHeader().status, 0x20000u);
  EXPECT_EQ(f.buffer->GetHeader().averages, 0u);
}

TEST(DataProcessorPipeline, ProgressByTimeShowsZeroUntilAFullBlock) {
  Fixture f;
  // In seconds; at 1000 Hz this is 400 samples.
  f.processor.SetBlockDuration(0.4);
  f.processor.StartMeasurement(&f.modul);
  f.processor.position = 400;  // 0.4 s at 1000 Hz
  f.processor.UpdateProgress();
  EXPECT_EQ(f.processor.GetShownProgressSeconds(), 0);
  EXPECT_DOUBLE_EQ(f.processor.GetProgressSeconds(), 0.4);
  // 1600 samples are 1.6 s, past the first block, so the rounded time is shown from here on.
  f.processor.position = 1600;
  f.processor.UpdateProgress();
  EXPECT_EQ(f.processor.GetShownProgressSeconds(), 2);  // 1.6 rounded
  // Publishes a finished result, so the next start begins a new one for a processor that has
  // already seen a full block.
  f.processor.GetHeader().averages = 1;
  f.processor.PublishResult(f.buffer.get(), 0);
  f.processor.StartMeasurement(&f.modul);
  f.processor.position = 300;
  f.processor.UpdateProgress();
  EXPECT_EQ(f.processor.GetShownProgressSeconds(), 0);  // 0.4 s block rounds to 0
  // The position is still 300 samples, or 0.3 s, so the 3 can only be the rounded block duration
  // of 2.6 s.
  f.processor.SetBlockDuration(2.6);
  f.processor.UpdateProgress();
  EXPECT_EQ(f.processor.GetShownProgressSeconds(), 3);  // block duration once a full block was seen
}

TEST(DataProcessorPipeline, OnlineCellIsWrittenAfterTheLockIsReleased) {
  Fixture f;
  // Tests the lock from inside write(), the moment at which the on-line output would read the
  // buffer.
  class LockProbeCell : public OnlineCell {
   public:
    explicit LockProbeCell(DataBuffer* b) : buffer(b) {}
    void write() override {
      // Another thread must be able to take the lock now.
      std::atomic<bool> got{false};
      // Needs a second thread, because a recursive lock would let the publishing thread in again
      // and prove nothing. If the publisher still held the lock, the join below would not return.
      std::thread other([&] {
        buffer->Lock();
        got = true;
        buffer->Unlock();
      });
      other.join();
      // Read only after the join, when the other thread has surely finished.
      lockFree = got;
      ++writes;
    }
    DataBuffer* buffer;
    bool lockFree = false;
    int writes = 0;
  } cell(f.buffer.get());
  f.processor.SetOnlineCell(&cell, nullptr);
  f.processor.StartMeasurement(&f.modul);
  f.processor.GetHeader().averages = 1;
  f.processor.PublishResult(f.buffer.get(), 0);
  EXPECT_EQ(cell.writes, 1);
  EXPECT_TRUE(cell.lockFree);
}

TEST(DataProcessorPipeline, OnlineCellOnlyWithAnInterface) {
  Fixture f;
  // With no interface there is no cell, and the buffer's list of on-line values stays empty even
  // after a result.
  f.processor.CreateOnlineCell(nullptr);  // on-line mode off
  f.processor.StartMeasurement(&f.modul);
  f.processor.GetHeader().averages = 1;
  f.processor.PublishResult(f.buffer.get(), 0);
  EXPECT_TRUE(f.buffer->GetOnlineValues().empty());

  class Logger : public OnlineLogger {
   public:
    void Log(const CString& text) override { lines.emplace_back(text.GetString()); }
    std::vector<std::wstring> lines;
  };
  class Cell : public OnlineCell {
   public:
    // The cell is handed over to the processor, so it reports through pointers to the logger and
    // counter of the interface, where the test can still read them. The interface therefore has to
    // outlive the cell; it is declared before the processor.
    explicit Cell(Logger* l, int* w) : logger(l), writes(w) {}
    void write() override { ++*writes; }
    OnlineLogger* getLogger() override { return logger; }
    Logger* logger;
    int* writes;
  };
  class Interface : public OnlineInterface {
   public:
    std::unique_ptr<OnlineCell> createCell(DataBuffer&) override { return std::make_unique<Cell>(&logger, &writes); }
    Logger logger;
    int writes = 0;
  } onlineInterface;
  class OneValue : public TestProcessor {
   public:
    // CreateOnlineCell makes room for this many values in the output buffer.
    int GetOnlineValueCount() const override { return 2; }
  } processor;
  processor.BindOutput(f.buffer.get(), 4, 0.0);
  processor.CreateOnlineCell(&onlineInterface);
  EXPECT_EQ(f.buffer->GetOnlineValues().size(), 2u);
  // The start logs its line through the logger of the cell, so the cell must have been created
  // before it.
  processor.StartMeasurement(&f.modul);
  processor.GetHeader().averages = 1;
  processor.PublishResult(f.buffer.get(), 0);
  EXPECT_EQ(onlineInterface.writes, 1);
  EXPECT_EQ(onlineInterface.logger.lines,
            (std::vector<std::wstring>{L"Dataprocessor id = 7 is starting measurement"}));
}

TEST(DataProcessorPipeline, AReaderHoldingTheLockSeesNoChangeUntilItReleases) {
  Fixture f;
  f.processor.StartMeasurement(&f.modul);
  f.processor.GetHeader().averages = 4;
  // Taken before the writer starts, so the writer must wait inside PublishResult.
  f.buffer->Lock();
  std::atomic<bool> published{false};
  std::thread writer([&] {
    f.processor.PublishResult(f.buffer.get(), 0);
    published = true;
  });
  // Gives the writer time to reach the lock; without the pause the checks could run before it had
  // tried to publish anything.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(published.load());
  EXPECT_FALSE(f.buffer->HasData());
  // Has to come before the join: the writer waits for this lock and the test would wait for the
  // writer.
  f.buffer->Unlock();
  writer.join();
  EXPECT_EQ(f.buffer->GetHeader().averages, 4u);
}

TEST(DataProcessorPipeline, StopIfBufferRequestsStopsOnCompleteAveraging) {
  Fixture f;
  f.processor.StartMeasurement(&f.modul);
  // A buffer without data counts as complete.
  EXPECT_TRUE(f.processor.StopIfBufferRequests());
  // Stopping on request restarts the processor once, ready for the next measurement.
  EXPECT_EQ(f.processor.restarts, 1);
}

TEST(DataProcessorPipeline, PrepareAllFailsWithoutOutputAndRunsChildren) {
  TestProcessor lonely;
  EXPECT_FALSE(lonely.PrepareAll(nullptr, 0));
  Fixture f;
  TestProcessor child;  // no buffer: fails
  // The parent is bound and would pass alone; one failing child is enough to fail the whole
  // preparation.
  f.processor.AddChild(&child);
  EXPECT_FALSE(f.processor.PrepareAll(nullptr, 0));
  child.BindOutput(f.buffer.get(), 1, 0.0);
  EXPECT_TRUE(f.processor.PrepareAll(nullptr, 0));
}

TEST(DataProcessorPrepare, DescriptorsComeFromTheChannelDescriptionAndTheFinalFlagIsCleared) {
  Fixture f;
  // Listed against the channel order, so the descriptors show that they follow the inputs:
  // descriptor 0 is channel 2 with 12.5, descriptor 1 is channel 1 with 10.
  f.processor.acChannels = {2, 1};
  f.processor.dcChannels = {3};
  RecordingSetup recording;
  recording.acSensors[1].sensitivity = 10.0f;
  recording.acSensors[2].sensitivity = 12.5f;
  recording.dcSensors[3].offset = 7.0f;
  ChannelStreamManager streams;
  streams.channelDescription = &recording;
  // Makes the buffer final first, otherwise the cleared flag after PrepareAll would prove nothing.
  f.buffer->MarkNewData();
  ASSERT_TRUE(f.buffer->IsFinal());
  ASSERT_TRUE(f.processor.PrepareAll(&streams, 0));
  EXPECT_FALSE(f.buffer->IsFinal());
  ASSERT_EQ(f.buffer->GetAcChannelDescriptors().size(), 2u);
  EXPECT_EQ(f.buffer->GetAcChannelDescriptor(0).sensitivity, 12.5f);
  EXPECT_EQ(f.buffer->GetAcChannelDescriptor(1).sensitivity, 10.0f);
  ASSERT_EQ(f.buffer->GetDcChannelDescriptors().size(), 1u);
  EXPECT_EQ(f.buffer->GetDcChannelDescriptor(0).offset, 7.0f);
  // The lists are emptied first: fewer inputs leave no stale descriptors behind.
  f.processor.acChannels = {1};
  f.processor.dcChannels = {};
  ASSERT_TRUE(f.processor.PrepareAll(&streams, 0));
  ASSERT_EQ(f.buffer->GetAcChannelDescriptors().size(), 1u);
  EXPECT_EQ(f.buffer->GetAcChannelDescriptor(0).sensitivity, 10.0f);
  EXPECT_TRUE(f.buffer->GetDcChannelDescriptors().empty());
}

TEST(DataProcessorPrepare, OrientationOfTwoProbes) {
  struct Case {
    float a;
    float b;
    std::size_t inputs;
    bool positive;
  };
  // The positions are angles in degrees. The difference b - a is brought into the range above -180
  // up to and including 180, and the orientation is positive when it is greater than 0: from -170
  // to 170 it is 340, which becomes -20 and is negative. Equal positions give 0, which is not
  // positive.
  const Case cases[] = {
      {0, 90, 2, true},     {90, 0, 2, false},    {170, -170, 2, true},  // -340 is +20
      {-170, 170, 2, false}, {350, 10, 2, true},  // -10 and 10
      {0, 180, 2, true},    {10, 190, 2, true},   // -180 is brought to 180
      {0, 0, 2, false},     {0, 90, 3, false},    // only a pair has an orientation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.inputs);
    Fixture f;
    // The third input leaves the two positions as they are, so only the number of inputs can turn
    // the result.
    f.processor.acChannels = c.inputs == 2 ? std::vector<std::uint8_t>{0, 1} : std::vector<std::uint8_t>{0, 1, 2};
    RecordingSetup recording;
    recording.acSensors[0].position = c.a;
    recording.acSensors[1].position = c.b;
    ChannelStreamManager streams;
    streams.channelDescription = &recording;
    ASSERT_TRUE(f.processor.PrepareAll(&streams, 0));
    EXPECT_EQ(f.processor.IsOrientationPositive(), c.positive);
  }
}

TEST(DataProcessorPrepare, TooManyValuesFailInsteadOfTheAllocation) {
  Fixture f;
  // The limit itself is still allowed; one more fails. BindOutput accepts any count, the check
  // comes in PrepareAll.
  f.processor.BindOutput(f.buffer.get(), DataProcessor::kMaxValueCount, 0.0);
  EXPECT_TRUE(f.processor.PrepareAll(nullptr, 0));
  f.processor.BindOutput(f.buffer.get(), DataProcessor::kMaxValueCount + 1, 0.0);
  EXPECT_FALSE(f.processor.PrepareAll(nullptr, 0));
  f.processor.BindOutput(f.buffer.get(), 0xFFFFFFFFu, 0.0);
  EXPECT_FALSE(f.processor.PrepareAll(nullptr, 0));
}

TEST(DataProcessorHelpers, UsesSpeedOfComparesBufferIdsOnly) {
  struct Case {
    const char* name;
    int otherCellId;       // 0: no other-cell parameter
    std::uint32_t givenId;  // 0: no speed source given
    bool expected;
  };
  // The other processor writes to buffer 8, so id 8 is a match and id 9 belongs to a third buffer.
  // A dependency can come from the output's own speed parameter or from the id given with the
  // speed source.
  const Case cases[] = {
      {"other cell names it", 8, 0, true},
      {"other cell names a third buffer", 9, 0, false},
      {"given the source of that buffer", 0, 8, true},
      {"given the source of a third buffer", 0, 9, false},
      {"no speed source", 0, 0, false},
  };
  struct Source : SignalAnalysis::SpeedSource {
    const m7100::SpeedSourceParam* GetParams() const override { return nullptr; }
    void FillBlock(bool, double*, std::uint8_t*, unsigned, bool&) override {}
    double GetSpeed(unsigned) const override { return 0.0; }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    auto otherBuffer = MakeBuffer(kMeasSpectrum, 8);
    TestProcessor other;
    other.BindOutput(otherBuffer.get(), 1, 0.0);
    if (c.otherCellId != 0) {
      // Create returns the base type; the cast holds because the kind asked for is the other-cell
      // parameter.
      auto param = m7100::SpeedSourceParam::Create(m7100::kSpeedSourceOtherCell);
      static_cast<m7100::SpeedSourceOtherCellParam&>(*param).sourceId = static_cast<std::uint32_t>(c.otherCellId);
      f.buffer->GetItem().node.measurement.speedSource = std::move(param);
    }
    if (c.givenId != 0) {
      f.processor.SetSpeedSource(c.givenId, std::make_shared<Source>());
    }
    EXPECT_EQ(f.processor.UsesSpeedOf(other), c.expected);
    // The other processor has neither a parameter nor a source, so the relation must not be seen
    // from its side.
    EXPECT_FALSE(other.UsesSpeedOf(f.processor));
  }
}

TEST(DataProcessorHelpers, ProceduresRunInTheOrderAdded) {
  // Writes its number into a shared list, which makes the order of the calls visible. The steps
  // are locals passed by address and are declared before the fixture, so they outlive the
  // processor that runs them.
  struct Step : SignalAnalysis::Proc {
    Step(std::vector<int>& l, int n) : log(l), id(n) {}
    void Run() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
  };
  std::vector<int> log;
  Step first(log, 1);
  Step second(log, 2);
  Fixture f;
  f.processor.RunProcs();
  EXPECT_TRUE(log.empty());
  f.processor.AddProc(&first);
  f.processor.AddProc(&second);
  // The procedures stay registered after a run, so the second call repeats the same sequence.
  f.processor.RunProcs();
  f.processor.RunProcs();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 2}));
}

TEST(DataProcessorHelpers, WindowOfASettingCountsFromThePretrigger) {
  Fixture f;
  f.processor.GetHeader().proc25 = 2;  // two pre-trigger samples
  const double period = 0.001;        // a sample per millisecond
  // A window without coefficients is rectangular; it is turned into an empty list so that all
  // kinds can be compared alike.
  auto coefs = [](const TimeWindow& w) {
    return w.GetCoefs() == nullptr ? std::vector<double>{} : std::vector<double>(w.GetCoefs(), w.GetCoefs() + w.GetCount());
  };
  // Shift and length are in milliseconds, here equal to samples. For the transient window with
  // shift 1 and length 3 the gate opens at 2 + 1 = 3 and closes at 3 + 3 = 6; both ends are
  // included, so four coefficients are 1.
  auto built = [&](std::uint32_t kind, float shift, float length) {
    m7100::WindowSetting setting;
    setting.kind = kind;
    setting.shift = shift;
    setting.length = length;
    TimeWindow window;
    // Three coefficients instead of eight, so a window that InitWindow left untouched would show
    // at once, also in the rectangular case.
    window.InitHanning(3);  // whatever was there before
    f.processor.InitWindow(window, setting, 8, period);
    return coefs(window);
  };
  EXPECT_TRUE(built(m7100::WindowSetting::kRectangular, 1, 3).empty());
  // The gate opens 1 ms after the two pre-trigger samples and stays open 3 ms.
  EXPECT_EQ(built(m7100::WindowSetting::kTransient, 1, 3), (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 0}));
  // With shift 0 the decay starts right at index 2, behind the two pre-trigger samples. Each step
  // multiplies by the same factor, about 0.473 for a length of 4, so four samples later the value
  // is 0.473 to the power of 4, or 0.05.
  const std::vector<double> exponential = built(m7100::WindowSetting::kExponential, 0, 4);
  ASSERT_EQ(exponential.size(), 8u);
  EXPECT_EQ(exponential[1], 0.0);
  EXPECT_EQ(exponential[2], 1.0);
  const double factor = m7100::ExponentialWindowFactor(4);
  EXPECT_NEAR(exponential[6], std::pow(factor, 4), 1e-12);
  EXPECT_NEAR(exponential[6], 0.05, 1e-9);  // falls to 5 % over the decay length
  TimeWindow flatTop;
  flatTop.InitFlatTop(8);
  EXPECT_EQ(built(m7100::WindowSetting::kFlatTop, 0, 0), coefs(flatTop));
  TimeWindow hanning;
  hanning.InitHanning(8);
  EXPECT_EQ(built(m7100::WindowSetting::kHanning, 0, 0), coefs(hanning));
  EXPECT_EQ(built(9, 0, 0), coefs(hanning));  // an unknown kind
  // Guards the comparisons above: if both windows were equal, they could not tell which kind was
  // built.
  EXPECT_NE(coefs(flatTop), coefs(hanning));
}

TEST(DataProcessorHelpers, OverlapAppliesOnlyInTheFreeAndTriggeredModes) {
  struct Case {
    std::uint32_t mode;
    std::uint8_t expected;
  };
  auto buffer = MakeBuffer(kMeasSpectrum);
  const std::uint8_t overlap = 50;
  ASSERT_TRUE(buffer->GetMeasDef().SetOverlap(&overlap));
  TestProcessor processor;
  processor.BindOutput(buffer.get(), 16, 1000.0);
  // The overlap of 50 stays in the buffer's definition throughout; only the mode in the header
  // changes, and it is read at each call.
  for (const Case& c : {Case{0, 50}, Case{1, 50}, Case{2, 50}, Case{3, 0}, Case{4, 0}}) {
    SCOPED_TRACE(c.mode);
    processor.GetHeader().proc20 = c.mode;
    EXPECT_EQ(processor.GetOverlapPercent(), c.expected);
  }
  // Without an output there is no definition to read an overlap from, so the answer is 0.
  TestProcessor unbound;
  EXPECT_EQ(unbound.GetOverlapPercent(), 0);
}

TEST(DataProcessorHelpers, TimeProgressOnlyWithAnAnalysisRate) {
  auto buffer = MakeBuffer();
  TestProcessor processor;
  // A rate of 0 gives no way to turn samples into seconds, so the request to show time is ignored.
  processor.BindOutput(buffer.get(), 16, 0.0);
  processor.EnableTimeProgress();
  EXPECT_FALSE(buffer->IsProgressByTime());
  processor.BindOutput(buffer.get(), 16, 1000.0);
  processor.EnableTimeProgress();
  EXPECT_TRUE(buffer->IsProgressByTime());
  buffer->SetProgressSeconds(5);
  processor.BindOutput(buffer.get(), 16, 1000.0);  // a new set-up clears the buffer's count-down
  EXPECT_FALSE(buffer->IsProgressByTime());
  EXPECT_EQ(buffer->GetProgressSeconds(), 0);
}

TEST(DataProcessorExport, NamesAndValueLines) {
  // Declared before the fixture, so the processor and its open export file are gone before the
  // folder is removed.
  pm::test::TempDir dir;
  Fixture f;
  const CString folder(dir.wpath().c_str());
  ASSERT_TRUE(f.processor.ExportTxt(folder));
  const double values[] = {1.5, -2e-7, 123456789.0};
  // Each value is written with six significant digits and padded to 32 characters plus a newline:
  // "1.5" takes 29 blanks, "-2e-07" takes 26.
  f.processor.WriteTxtValues(values, 3);
  const std::string expected = std::string("1.5") + std::string(29, ' ') + "\n" + "-2e-07" + std::string(26, ' ') +
                               "\n" + "1.23457e+08" + std::string(21, ' ') + "\n";
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("00007.txt")), expected);
  // The file always holds the latest values only, from its start.
  const double fewer[] = {4.0};
  f.processor.WriteTxtValues(fewer, 1);
  // 33 bytes are one full line, the 32 characters and the newline, and so cover the single value
  // written last.
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("00007.txt")).substr(0, 33), "4" + std::string(31, ' ') + "\n");
  // The optional index counts from 0 and appears in the name counted from 1, so 2 becomes the
  // prefix 003.
  ASSERT_TRUE(f.processor.ExportTxt(folder, 2));
  std::ifstream selected(dir.File("003_00007.txt"));
  EXPECT_TRUE(selected.good());
  EXPECT_FALSE(f.processor.ExportTxt(CString(L"/nonexistent-folder-of-test")));
}

TEST(DataProcessorHelpers, ChannelsFmaxAndOverall) {
  Fixture f;
  f.processor.acChannels = {1, 3};
  f.processor.dcChannels = {2};
  EXPECT_TRUE(f.processor.UsesAcChannel(3));
  EXPECT_FALSE(f.processor.UsesAcChannel(2));
  EXPECT_TRUE(f.processor.UsesDcChannel(2));
  EXPECT_FALSE(f.processor.UsesDcChannel(1));
  float fmax = 0.0f;
  int rate = 0;
  ASSERT_TRUE(SampleRateToFmax(65536, fmax, rate));
  // Top sample rates have a fixed 3200; for the others the value is an eighth of the fmax that
  // belongs to the rate.
  EXPECT_DOUBLE_EQ(DataProcessor::FmaxForRate(65536), IsTopSampleRate(65536) ? 3200.0 : fmax * 0.125);
  const double values[] = {3.0, -4.0, 1.0};
  // Kind 1 takes the largest value with its sign: 3.0 wins although -4.0 is larger in magnitude.
  f.processor.SetOnlineValueKind(1);
  EXPECT_DOUBLE_EQ(f.processor.ComputeOverallValue(values, 3).first, 3.0);
  // Kind 0 is the root of the sum of squares, corrected by the window's bandwidth factor: 9 + 16 +
  // 1 = 26 before the division. An empty list gives 0.
  f.processor.SetOnlineValueKind(0);
  const double bandwidth = f.buffer->GetMeasDef().GetWindowBandwidthFactor();
  EXPECT_DOUBLE_EQ(f.processor.ComputeOverallValue(values, 3).first, std::sqrt(26.0 / bandwidth));
  EXPECT_EQ(f.processor.ComputeOverallValue(values, 0).first, 0.0);
}

TEST(DataProcessorExport, FormatAssertion) {
  std::vector<CString> messages;
  // Adds one finished line to the list, joining the text with the file name and line number it was
  // given.
  DataProcessor::FormatAssertion(messages, CString(L"null buffer"), "MeasEngine", 883);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(std::wstring(messages[0].GetString()), L"null buffer, file: MeasEngine, line: 883");
}

}  // namespace
