/*
 * Runs the record processor against a stub module and a fake board, with real record projects
 * written to a temporary folder. A test attaches and binds a buffer, hands over the module, calls
 * Prepare, which checks the folder, and then UpdateProgress, which makes the project and writes
 * one cycle per call. The module's block number is the clock: the test advances it between calls.
 * The current records folder is global state, so it is set before Prepare and emptied again when a
 * test ends.
 */
#include "engine/DataProcessorRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "boards/RecordTestBoard.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferRecord.h"
#include "common/TempDir.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/ProcessorModul.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectRecorder.h"

namespace {

using pm::test::FakeBoard;
using pm::test::TempDir;

// 2026-12-13 12:00:00.000 as a local file time.
std::uint64_t StartTime() {
  // SYSTEMTIME puts the day of the week between month and day; SystemTimeToFileTime ignores that
  // field, so 0 does for it.
  const SYSTEMTIME t{2026, 12, 0, 13, 12, 0, 0, 0};
  FILETIME f{};
  SystemTimeToFileTime(&t, &f);
  return FileTimeToU64(f);
}

class RecordModul : public ProcessorModul {
 public:
  explicit RecordModul(unsigned acMask) : board(acMask) {}
  void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const override {
    // FILETIME counts in units of 100 ns, so 1250000 is 125 ms a block: block 2 is stamped
    // 12:00:00.250.
    time = U64ToFileTime(StartTime() + block * 1250000ull);
    blockIndex = block;
  }
  std::uint32_t GetBlockIndex() const override { return block; }
  const ModulBlockStatus& GetBlockStatus() const override { return status; }
  double GetDcValue(int) const override { return 0.0; }
  double GetSpeedAt(std::uint32_t) const override { return 0.0; }
  m7100::DataBuffer* FindBuffer(std::uint32_t) const override { return nullptr; }
  RecordBoardModule* GetRecordBoard() override { return &board; }

  FakeBoard board;
  std::uint32_t block = 0;
  ModulBlockStatus status;
};

std::unique_ptr<m7100::DataBuffer> RecordBuffer(const AcqExtraParams& extra = AcqExtraParams()) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 7;
  MeasDef& def = item.node.measurement.definition;
  EXPECT_TRUE(def.SetType(kMeasRecord));
  def.settings.record.extra = extra;
  // Channel 0 is the one the fixture's board mask 0b1 offers as well.
  def.settings.record.recording.acOn[0] = 1;
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  // Tests cast the result to DataBufferRecord without a check of their own; a factory that returns
  // another type shows up here.
  EXPECT_NE(dynamic_cast<m7100::DataBufferRecord*>(buffer.get()), nullptr);
  return buffer;
}

class RecordProcessorSetup : public ::testing::Test {
 protected:
  // The processor is handed a raw pointer, so the tests declare the buffer before the processor
  // and it is destroyed after it. A failed ASSERT leaves this helper only, not the calling test.
  void Attach(DataProcessorRecord& processor, m7100::DataBuffer* buffer) {
    std::uint32_t status = 0;
    std::vector<CString> errors;
    ASSERT_TRUE(processor.AttachOutputBuffer(buffer, status, errors, nullptr));
    processor.BindOutput(buffer, 0, 0.0);
    processor.SetModul(&modul);
  }
  std::wstring Message(const DataProcessorRecord& p) const {
    return p.GetMessages().empty() ? std::wstring() : std::wstring(p.GetMessages()[0].GetString());
  }
  // The folder outlives the fixture because it is global; without the reset the next test would
  // start with the path of a deleted directory.
  void TearDown() override { SetCurrentRecordsFolder(L""); }

  TempDir dir;
  RecordModul modul{0b1};
};

TEST_F(RecordProcessorSetup, FolderChecksNameTheirFolder) {
  auto buffer = RecordBuffer();
  const std::wstring missing = dir.WFile(L"missing");
  const std::wstring blocked = dir.WFile(L"blocked");
  std::filesystem::create_directories(dir.File("blocked/records"));
  const std::wstring itemFolder = MakeItemRecordsPath(blocked, 7);
  // A plain file occupies the path of the item's folder, so creating that folder must fail. The
  // directories above it are made first because a stream does not create them.
  std::ofstream(pm::WideToUtf8(itemFolder)) << "a file where the folder belongs";
  const struct {
    std::wstring folder;
    std::wstring message;
  } cases[] = {{L"", L"rec dir not specified"},
               {missing, missing + L" not exists"},
               {blocked, itemFolder + L" not created"}};
  // Each case gets a new processor, so the first message belongs to that case and not to an
  // earlier one.
  for (const auto& c : cases) {
    DataProcessorRecord processor;
    Attach(processor, buffer.get());
    SetCurrentRecordsFolder(c.folder);
    EXPECT_FALSE(processor.Prepare(0));
    EXPECT_EQ(Message(processor), c.message);
  }
}

// Both buffers carry item id 7 and the module stays at block 0, so both recordings would get the
// same folder and name. The first to run UpdateProgress keeps millisecond 000 and the second moves
// on to 001.
TEST_F(RecordProcessorSetup, TwoStartsInOneMillisecondGetNamesOneMillisecondApart) {
  SetCurrentRecordsFolder(dir.wpath());
  auto first = RecordBuffer();
  auto second = RecordBuffer();
  DataProcessorRecord a;
  DataProcessorRecord b;
  Attach(a, first.get());
  Attach(b, second.get());
  ASSERT_TRUE(a.Prepare(0));
  ASSERT_TRUE(b.Prepare(0));
  a.UpdateProgress();
  b.UpdateProgress();
  ASSERT_NE(a.GetRecorder(), nullptr);
  ASSERT_NE(b.GetRecorder(), nullptr);
  EXPECT_EQ(a.GetRecordFolder(), MakeItemRecordsPath(dir.wpath(), 7));
  EXPECT_EQ(a.GetRecorder()->name, L"2026_12_13_12_00_00_000");
  EXPECT_EQ(b.GetRecorder()->name, L"2026_12_13_12_00_00_001");
  // The definition's trigger and channels went into the project.
  EXPECT_EQ(a.GetRecorder()->GetHeader().requestedChannels.acOn[0], 1);
}

TEST_F(RecordProcessorSetup, AnOwnRecorderSkipsTheFolderChecks) {
  // With no folder set Prepare would end in "rec dir not specified"; it can pass only because the
  // buffer brings its recorder along.
  SetCurrentRecordsFolder(L"");
  ASSERT_EQ(CreateRecorderProject(dir.wpath(), L"own"), m7100::NoError);
  m7100::ProjectRecorder own;
  ASSERT_EQ(own.Open(dir.wpath(), L"own"), m7100::NoError);
  auto buffer = RecordBuffer();
  static_cast<m7100::DataBufferRecord*>(buffer.get())->AttachRecorder(&own);
  DataProcessorRecord processor;
  Attach(processor, buffer.get());
  EXPECT_TRUE(processor.Prepare(0));
  EXPECT_TRUE(processor.GetMessages().empty());
  processor.UpdateProgress();
  EXPECT_EQ(processor.GetRecorder(), &own);
  EXPECT_TRUE(own.HasData());
}

// Channel 0 counts as used because it is recorded, channel 2 because trigger mode 2 watches it.
// Under mode 1 the same triggerChannel value has no effect.
TEST_F(RecordProcessorSetup, LevelTriggerMarksItsChannelUsed) {
  AcqExtraParams extra;
  extra.triggerMode = 2;
  extra.triggerChannel = 2;
  auto buffer = RecordBuffer(extra);
  DataProcessorRecord processor;
  Attach(processor, buffer.get());
  EXPECT_TRUE(processor.UsesAcChannel(0));
  EXPECT_FALSE(processor.UsesAcChannel(1));
  EXPECT_TRUE(processor.UsesAcChannel(2));
  extra.triggerMode = 1;
  auto tacho = RecordBuffer(extra);
  DataProcessorRecord other;
  Attach(other, tacho.get());
  EXPECT_FALSE(other.UsesAcChannel(2));
}

TEST_F(RecordProcessorSetup, AProjectThatCannotBeMadeEndsWithAWriteError) {
  SetCurrentRecordsFolder(dir.wpath());
  auto buffer = RecordBuffer();
  DataProcessorRecord processor;
  Attach(processor, buffer.get());
  // Prepare runs before the fault is set, so the failure falls on making the project and not on
  // the folder checks.
  ASSERT_TRUE(processor.Prepare(0));
  {
    pm::FaultScope faults;
    pm::FailCall("CreateDirectoryW", 1, 5, 1000);
    processor.UpdateProgress();
  }
  EXPECT_EQ(modul.board.writeErrors, 1);
  EXPECT_TRUE(processor.IsDone());
  processor.UpdateProgress();  // no second attempt
  // The second UpdateProgress ran outside the fault scope, where a new attempt could have
  // succeeded and left a recorder here.
  EXPECT_EQ(processor.GetRecorder(), nullptr);
}

TEST_F(RecordProcessorSetup, RecordsCyclesUntilTheLengthAndCountsAnAverage) {
  SetCurrentRecordsFolder(dir.wpath());
  AcqExtraParams extra;
  // 0.5 / 60 * 0.5 minutes is 0.25 s, and 250 ms / 125 ms gives the two cycles expected below.
  extra.lengthMinutes = 0.5f / 60.0f * 0.5f;  // a quarter second: two 125 ms blocks
  auto buffer = RecordBuffer(extra);
  DataProcessorRecord processor;
  Attach(processor, buffer.get());
  ASSERT_TRUE(processor.Prepare(0));
  int cycles = 0;
  // The bound of 10 ends the loop even if the processor never reports that it is done.
  while (!processor.IsDone() && cycles < 10) {
    // The increment comes after the read, so the cycles run on blocks 0 and 1.
    modul.block = static_cast<std::uint32_t>(cycles++);
    processor.UpdateProgress();
    EXPECT_EQ(processor.GetHeader().averages, 1u);
  }
  EXPECT_EQ(cycles, 2);
  EXPECT_TRUE(processor.IsCompleted());
  EXPECT_EQ(modul.board.writeErrors, 0);
}

}  // namespace

namespace {

// This test stands outside the fixture and therefore repeats the attach steps and empties the
// records folder itself. Block 0 is written normally, then writing fails for block 1. The
// recording ends at once but still counts as completed, since the first block is usable.
TEST(RecordProcessorDisc, AFullDiscEndsTheRecordingWithAWriteErrorAndKeepsWhatWasWritten) {
  TempDir dir;
  SetCurrentRecordsFolder(dir.wpath());
  RecordModul modul(0b1);
  auto buffer = RecordBuffer();
  DataProcessorRecord processor;
  std::uint32_t status = 0;
  std::vector<CString> errors;
  ASSERT_TRUE(processor.AttachOutputBuffer(buffer.get(), status, errors, nullptr));
  processor.BindOutput(buffer.get(), 0, 0.0);
  processor.SetModul(&modul);
  ASSERT_TRUE(processor.Prepare(0));
  processor.UpdateProgress();
  {
    pm::FaultScope faults;
    pm::FailCall("_write", 1, 112, 1000);
    modul.block = 1;
    processor.UpdateProgress();
  }
  EXPECT_EQ(modul.board.writeErrors, 1);
  EXPECT_TRUE(processor.IsDone());
  EXPECT_TRUE(processor.IsCompleted());
  ASSERT_NE(processor.GetRecorder(), nullptr);
  // A separate recorder opens the project from disk, so the count shows what reached the file and
  // not what the processor holds in memory.
  m7100::ProjectRecorder reader;
  ASSERT_EQ(reader.Open(processor.GetRecordFolder(), processor.GetRecorder()->name), m7100::NoError);
  EXPECT_EQ(reader.BlockCount(), 1);
  SetCurrentRecordsFolder(L"");
}

}  // namespace
