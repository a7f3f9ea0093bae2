/*
 * Builds job files of the old layout byte by byte, runs BalancerConverter on them in a temporary
 * folder and checks the bytes and names it leaves there. OldFile joins a version word, OldSettings
 * and a number of OldRecord blocks; the fixture's Convert writes the result as old.bal and runs
 * the converter. A converted job is then read back through ProjectBalancer, while a refused,
 * failed or cancelled one goes to ExpectUntouched. The fault tests make chosen file calls fail,
 * and the crash test kills the conversion before its file calls and looks at the folder after a
 * repair listing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BalancerFixture.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/fs/FileOps.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"
#include "projects/BalancerConverter.h"
#include "projects/ProjectBalancer.h"

namespace {

using namespace balancer_test;
using m7100::BalancerConverter;
using m7100::ProjectBalancer;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// Version word plus settings block, so the first 128-byte record of an old file starts at byte
// 159.
constexpr std::size_t kOldHeader = 4 + 155;

std::wstring W(const std::string& s) { return pm::Utf8ToWide(s); }

// An old unit: id, prefix, old detector code.
void OldUnitAt(std::string& block, std::size_t offset, std::uint32_t id, std::uint32_t prefix, std::uint32_t detector) {
  // Three 32-bit words make exactly the 12 bytes replaced below, so the block keeps its length and
  // the later offsets stay right.
  Bytes unit;
  unit.U32(id).U32(prefix).U32(detector);
  block.replace(offset, 12, unit.str());
}

// The width written follows the type of the value: 8 bytes go in as a double, a float as 4 bytes
// and anything else as a 32-bit word. A one-byte field must therefore be set by index, as a
// uint8_t passed here would overwrite the three bytes after it.
template <class T>
void PutAt(std::string& block, std::size_t offset, const T& value) {
  Bytes field;
  if constexpr (sizeof(T) == 8) field.F64(static_cast<double>(value));
  else if constexpr (std::is_same_v<T, float>) field.F32(value);
  else field.U32(static_cast<std::uint32_t>(value));
  block.replace(offset, field.size(), field.str());
}

// The old settings block after the version word, from its offset table.
std::string OldSettings(std::uint32_t mode) {
  // Offsets count from the byte after the version word, so the mode at 50 stands at byte 54 of the
  // file. Bytes not set below stay zero.
  std::string block(155, '\0');
  PutAt(block, 50, mode);
  PutAt(block, 54, std::int32_t{1});  // direction
  PutAt(block, 58, std::int32_t{5});  // option: 2 or more reads as 0
  OldUnitAt(block, 62, 5, 5, 2);      // mm/s, detector code 2: peak
  OldUnitAt(block, 74, 14, 4, 0);     // RPM
  OldUnitAt(block, 86, 18, 3, 0);     // kg
  PutAt(block, 98, std::uint32_t{77});
  block[110] = 4;  // averages
  // A float in the old layout; 24.5 has an exact float form, so the test can compare the widened
  // double with ==.
  PutAt(block, 119, 24.5f);
  block[123] = 6;  // positions of plane 1
  return block;
}

// One measurement of one sensor, 128 bytes. The channel byte is sensor + 2, so sensor 0 carries
// channel 2 while the converted channel table gives plane 1 channel 0; a mix-up of the two would
// show.
std::string OldRecord(std::uint8_t sensor, double amplitude, std::uint32_t detector) {
  std::string record(128, '\0');
  record[0] = 0;  // status
  record[1] = 1;  // entered
  // The two halves of the time differ, so swapped low and high words would be noticed.
  PutAt(record, 2, std::uint32_t{0x11223344});
  PutAt(record, 6, std::uint32_t{0x01D5AABB});
  PutAt(record, 10, std::uint32_t{0});
  PutAt(record, 14, std::uint32_t{1});
  record[18] = static_cast<char>(sensor);
  record[19] = static_cast<char>(sensor + 2);
  OldUnitAt(record, 20, 2, 6, detector);  // µm
  OldUnitAt(record, 32, 14, 4, 0);
  OldUnitAt(record, 44, 18, 4, 0);
  PutAt(record, 56, amplitude);
  PutAt(record, 64, 33.0);
  PutAt(record, 72, 1470.0);
  PutAt(record, 80, 12.0);
  PutAt(record, 88, 45.0);
  return record;
}

// Records alternate between sensors 0 and 1, with amplitudes 10, 11, 12 and so on. The first has
// detector code 2 and the rest code 1, which lets one file test two mappings. Two records give 4 +
// 155 + 2 * 128 = 415 bytes.
std::string OldFile(std::uint32_t version, std::uint32_t mode, int records) {
  Bytes file;
  file.U32(version).Append(OldSettings(mode));
  for (int i = 0; i < records; ++i) file.Append(OldRecord(static_cast<std::uint8_t>(i % 2), 10.0 + i, i == 0 ? 2 : 1));
  return file.str();
}

class CancellingListener : public m7100::ILongProcessListener {
 public:
  void OnProgress() override {
    ++reports;
    // The count is raised before the comparison, so the default cancelAtReport of 0 never matches
    // and the listener then merely counts.
    if (cancelAtReport == reports) cancel = true;
  }
  int reports = 0;
  int cancelAtReport = 0;
};

struct BalancerConverterTest : ::testing::Test {
  pm::test::TempDir dir;
  // Overwrites old.bal but leaves a backup from an earlier call in place. A result of 0 does not
  // prove that a job was converted, since a cancelled run gives 0 too.
  int Convert(const std::string& bytes, m7100::ILongProcessListener* listener = nullptr) {
    WriteFileBytes(dir.File("old.bal"), bytes);
    BalancerConverter converter(dir.wpath(), L"old.bal", listener);
    return converter.Run();
  }
  // Nothing but the old file is in the folder, as it was.
  void ExpectUntouched(const std::string& bytes) {
    // Besides the job's bytes this looks for the backup and both temporary names. It fails if an
    // earlier successful conversion left its backup, so such a backup has to be removed first.
    EXPECT_EQ(ReadFileBytes(dir.File("old.bal")), bytes);
    EXPECT_FALSE(FileExists(dir.WFile(L"old.bal.tmp")));
    EXPECT_FALSE(FileExists(dir.WFile(L"old_back.bal01")));
    EXPECT_FALSE(FileExists(dir.WFile(L"old_back.bal01.tmp")));
  }
};

TEST_F(BalancerConverterTest, VersionTwoBecomesVersionFour) {
  const std::string old = OldFile(2, 3, 2);
  CancellingListener listener;
  ASSERT_EQ(Convert(old, &listener), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("old_back.bal01")), old) << "the old file kept under the backup name";
  // Progress is counted in bytes of the old file, here 415, not of the larger converted one.
  EXPECT_EQ(listener.total, old.size());
  EXPECT_EQ(listener.done, old.size());
  EXPECT_EQ(listener.reports, 4) << "start, settings, one per record";

  const std::string converted = ReadFileBytes(dir.File("old.bal"));
  // Version word, settings chunk, two channel chunks of 5 bytes and two records of 271: 864 bytes.
  ASSERT_EQ(converted.size(), 4u + 308u + 2u * 5u + 2u * 271u);
  EXPECT_EQ(U32At(converted, 0), 4u);
  EXPECT_EQ(U32At(converted, 4), 308u);
  // The first channel chunk starts at 4 + 308 = 312 and the second at 317; the channel byte
  // follows the 4-byte length word.
  EXPECT_EQ(converted[312 + 4], 0) << "channel of plane 1";
  EXPECT_EQ(converted[317 + 4], 1) << "channel of plane 2";

  ProjectBalancer job;
  ASSERT_EQ(job.Open(dir.wpath(), L"old.bal"), m7100::NoError);
  const BalancerSettings& s = job.settings;
  EXPECT_EQ(s.mode, 3u);
  EXPECT_EQ(s.rotationDirection, 1u);
  EXPECT_EQ(s.twoValuedOption, 0u);
  EXPECT_EQ(s.amplitudeMode, 1) << "old detector code 2 is peak";
  EXPECT_EQ(s.amplitudeUnit, m7100::kUnitMmPerS);
  EXPECT_EQ(s.speedUnit, m7100::kUnitRpm);
  EXPECT_EQ(s.massUnit, m7100::kUnitKilogram);
  EXPECT_EQ(s.setting32, 77u);
  EXPECT_EQ(s.averageCount, 4u);
  EXPECT_EQ(s.nominalSpeedHz, 24.5);
  EXPECT_EQ(s.fixedPositions1, 6);
  EXPECT_EQ(s.radius1Mm, 0.0) << "fields the old block lacks keep their defaults";
  EXPECT_EQ(s.unbalanceUnit, m7100::kUnitGramMeter);
  // Mode 3 has two planes, so the two old records form one run with sensors 0 and 1.
  ASSERT_EQ(job.RunCount(), 1);
  const BalancerRunRecord& first = *job.GetRunRecord(0, 0);
  EXPECT_EQ(first.entered, 1);
  EXPECT_EQ(first.time.dwLowDateTime, 0x11223344u);
  EXPECT_EQ(first.time.dwHighDateTime, 0x01D5AABBu);
  EXPECT_EQ(first.runKind, 1u);
  EXPECT_EQ(first.channel, 2);
  EXPECT_EQ(first.amplitudeUnit, m7100::kUnitMicrometer);
  EXPECT_EQ(first.detector, 1u) << "old code 2";
  EXPECT_EQ(job.GetRunRecord(0, 1)->detector, 3u) << "old code 1";
  EXPECT_EQ(first.amplitude, 10.0);
  EXPECT_EQ(first.phase, 33.0);
  EXPECT_EQ(first.speed, 1470.0);
  EXPECT_EQ(first.weightMass, 12.0);
  EXPECT_EQ(first.weightAngle, 45.0);
  // The old record has no coefficient, so it must come out as undefined rather than as a zero that
  // looks measured.
  EXPECT_TRUE(m7100::IsUndefined(first.coefficientMagnitude));
  EXPECT_EQ(job.GetRunRecord(0, 1)->sensorIndex, 1);
}

TEST_F(BalancerConverterTest, RecordsCutShortAndOnePlane) {
  // Three whole records and 50 of the 128 bytes of a fourth. The tail is dropped from the
  // converted job instead of making the conversion fail.
  const std::string old = OldFile(1, 1, 3) + OldRecord(0, 9.0, 3).substr(0, 50);
  ASSERT_EQ(Convert(old), 0);
  const std::string converted = ReadFileBytes(dir.File("old.bal"));
  EXPECT_EQ(converted.size(), 4u + 308u + 5u + 3u * 271u) << "the complete records only, one channel chunk";
  const std::string backup = ReadFileBytes(dir.File("old_back.bal01"));
  // The backup still holds the 50 bytes that the converted job left out.
  EXPECT_EQ(backup, old);
  // A second conversion of a file of the same name replaces the one backup.
  ASSERT_EQ(Convert(OldFile(0, 0, 0)), 0);
  EXPECT_FALSE(FileExists(dir.WFile(L"old_back.bal02")));
  // No records is a valid old job: version word, settings and one channel chunk remain.
  EXPECT_EQ(ReadFileBytes(dir.File("old.bal")).size(), 4u + 308u + 5u);
}

TEST_F(BalancerConverterTest, WhatCannotBeConvertedIsLeftAsItIs) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string v2 = OldFile(2, 3, 2);
  const Case cases[] = {
      {"version 3", OldFile(3, 3, 2)},
      {"version 4", OldFile(4, 1, 0)},
      {"mode 4", OldFile(2, 4, 2)},
      {"mode far above 3", OldFile(2, 0x80000000u, 1)},
      {"short settings block", v2.substr(0, 100)},
      {"only the version word", v2.substr(0, 4)},
      {"empty", ""},
  };
  // Convert writes old.bal anew on each pass, so no case depends on the one before. The cases
  // range from versions that are not old to files that end before the settings do.
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.bytes), m7100::Conversion) << c.name;
    ExpectUntouched(c.bytes);
  }
  BalancerConverter missing(dir.wpath(), L"nothing", nullptr);
  EXPECT_EQ(missing.Run(), m7100::Conversion);
  BalancerConverter path(dir.wpath(), L"../old.bal", nullptr);
  EXPECT_EQ(path.Run(), m7100::Conversion);
}

// The file calls that write: unbuffered writes and the buffer flushes of a stream.
unsigned WriteCalls() { return pm::CountedCalls("_write") + pm::CountedCalls("fwrite"); }

TEST_F(BalancerConverterTest, FailedWriteOrMoveLeavesTheOldFile) {
  const std::string old = OldFile(2, 3, 2);
  unsigned writes = 0;
  {
    // A first run without faults counts the writes, which bounds the loop below even if the
    // buffering changes.
    pm::FaultScope faults;
    pm::StartCountingCalls();
    ASSERT_EQ(Convert(old), 0);
    writes = WriteCalls();
  }
  // The counting run succeeded and left a backup, which ExpectUntouched would take for a trace of
  // the failed runs.
  std::filesystem::remove(dir.File("old_back.bal01"));
  // With a count of zero the loop would pass without testing anything.
  ASSERT_GE(writes, 1u);
  for (unsigned nth = 1; nth <= writes; ++nth) {
    pm::FaultScope faults;
    pm::FailCall("_write", nth, 112 /* disc full */);
    pm::FailCall("fwrite", nth, 112);
    EXPECT_EQ(Convert(old), m7100::Conversion) << "write " << nth << " of " << writes << " fails";
    ExpectUntouched(old);
  }
  {
    pm::FaultScope faults;
    // The first move puts the backup in place and the second gives the converted file the job's
    // name. When the second fails, the backup already made must go again, as ExpectUntouched
    // checks.
    pm::FailCall("MoveFileExW", 2, 5 /* access denied */);
    EXPECT_EQ(Convert(old), m7100::Conversion) << "the converted file cannot take the name";
  }
  ExpectUntouched(old);
  {
    pm::FaultScope faults;
    pm::FailCall("MoveFileExW", 1, 5);
    EXPECT_EQ(Convert(old), m7100::Conversion) << "the old file cannot be kept";
  }
  ExpectUntouched(old);
}

// The job is written through a buffer: a few hundred records cost a few writes, not
// several per field.
TEST_F(BalancerConverterTest, WritesThroughABuffer) {
  // The converted job takes 4 + 308 + 2 * 5 + 400 * 271 = 108722 bytes. Even a single write per
  // record would cost 400 calls, far above the limit of 64.
  const std::string old = OldFile(2, 3, 400);
  pm::FaultScope faults;
  pm::StartCountingCalls();
  ASSERT_EQ(Convert(old), 0);
  // The converted job (~110 KB) and its backup copy.
  EXPECT_LE(WriteCalls(), 64u);
}

// Each conversion keeps the old job as the one backup, replacing the backup of an
// earlier conversion rather than adding "_back02", "_back03" ...
TEST_F(BalancerConverterTest, OneBackupWhateverTheRuns) {
  const std::string first = OldFile(2, 3, 2);
  // Differs from the first job in version, mode and number of records, so the backup can be told
  // apart by its bytes.
  const std::string second = OldFile(1, 1, 3);
  ASSERT_EQ(Convert(first), 0);
  ASSERT_EQ(Convert(second), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("old_back.bal01")), second);
  EXPECT_FALSE(FileExists(dir.WFile(L"old_back.bal02")));
  // Counting the files in the folder also catches leftovers under names that the test does not
  // know.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u) << "the job and its backup";
}

TEST_F(BalancerConverterTest, CancelLeavesNoTrace) {
  const std::string old = OldFile(2, 3, 4);
  CancellingListener listener;
  listener.cancel = true;  // left over: Init clears it
  // Report 1 is the start, report 2 the settings and report 3 the first record, so the stop falls
  // after 159 + 128 = 287 bytes.
  listener.cancelAtReport = 3;
  EXPECT_EQ(Convert(old, &listener), 0);
  ExpectUntouched(old);
  EXPECT_EQ(listener.done, kOldHeader + 128u) << "stopped after the record in hand";
}

// Killed before any of its file calls, the conversion leaves the old job or the
// converted one under the job's name, whole; a repair listing of the folder takes
// neither away, and the next conversion (when the old one is there) succeeds.
TEST(BalancerConverterCrash, OldOrConvertedJobAtEveryInstant) {
  const std::string old = OldFile(2, 3, 3);
  std::string converted;
  {
    // An undisturbed conversion in a folder of its own gives the size that a whole converted job
    // must have.
    pm::test::TempDir reference;
    WriteFileBytes(reference.File("old.bal"), old);
    ASSERT_EQ(BalancerConverter(reference.wpath(), L"old.bal", nullptr).Run(), 0);
    converted = ReadFileBytes(reference.File("old.bal"));
  }
  pm::test::TempDir dir(pm::test::TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [&](const std::string& root) {
        std::filesystem::create_directories(root);
        WriteFileBytes(root + "/old.bal", old);
        // A bystander that is no valid job; it shows that neither the conversion nor the repair
        // listing touches other files.
        WriteFileBytes(root + "/other.bal", "another job");
      },
      [](const std::string& root) { return BalancerConverter(W(root), L"old.bal", nullptr).Run() == 0; },
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        std::vector<WIN32_FIND_DATAW> listing;
        // The listing runs before the job is read, so the checks below judge the folder as repair
        // leaves it.
        EXPECT_EQ(ListFolderRepair(listing, W(run.root), L"*"), m7100::NoError) << where;
        // The converted job holds a time of its making: it is known by its version and size.
        const std::string job = ReadFileBytes(run.root + "/old.bal");
        const bool isConverted = job.size() == converted.size() && U32At(job, 0) == 4u;
        EXPECT_TRUE(job == old || isConverted) << where << ": " << job.size() << " bytes";
        // A killedAt of 0 marks the run that was not killed, where the old job is no longer an
        // acceptable result.
        if (run.killedAt == 0) {
          EXPECT_TRUE(isConverted);
        }
        EXPECT_EQ(ReadFileBytes(run.root + "/other.bal"), "another job") << where;
        ProjectBalancer opened;
        const m7100::Ret code = opened.Open(W(run.root), L"old.bal");
        // If the old job is still there, a second conversion must get past whatever the killed one
        // left behind. If the converted job has the name, the backup must already be whole,
        // because it is put in place first.
        if (job == old) {
          EXPECT_EQ(code, m7100::BadVersionConvertable) << where;
          EXPECT_EQ(BalancerConverter(W(run.root), L"old.bal", nullptr).Run(), 0) << where;
          EXPECT_EQ(ReadFileBytes(run.root + "/old.bal").size(), converted.size()) << where;
          EXPECT_EQ(ProjectBalancer().Open(W(run.root), L"old.bal"), m7100::NoError) << where;
        } else {
          EXPECT_EQ(code, m7100::NoError) << where;
          EXPECT_EQ(ReadFileBytes(run.root + "/old_back.bal01"), old) << where;
        }
        for (const auto& entry : std::filesystem::directory_iterator(run.root)) {
          EXPECT_FALSE(entry.path().string().ends_with(".err")) << where << ": " << entry.path();
        }
      });
  // Guards against a run in which hardly any call was intercepted and the checks above proved
  // little.
  EXPECT_GE(kills, 8u);
}

// The index is the old code: 2 becomes 1, 3 becomes 2, and the other codes tried, 4 and 5
// included, become 3.
TEST(OldBalancerDetectorTest, Mapping) {
  const int expected[] = {3, 3, 1, 2, 3, 3};
  for (std::uint32_t code = 0; code < 6; ++code) EXPECT_EQ(MapOldBalancerDetector(code), expected[code]) << code;
}

}  // namespace
