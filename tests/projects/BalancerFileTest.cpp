/*
 * Checks how ProjectBalancer stores a job and what it makes of a file that is old, cut short or
 * damaged. Jobs come from the makers in BalancerFixture.h; SaveBytes stores one as "job" and
 * returns its bytes, the tests patch or cut these, and OpenBytes writes them back under the same
 * name and opens them. Expected offsets are worked out from the chunk sizes: 308 bytes of
 * settings, 5 per channel and 271 per record. Further tests cover the backup, a failed save, the
 * functions that create, copy, clear and delete jobs, and the channel table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "BalancerFixture.h"
#include "common/TempDir.h"
#include "core/fs/Paths.h"
#include "platform/base/FaultHooks.h"
#include "projects/ProjectBalancer.h"

namespace {

using namespace balancer_test;
using m7100::ProjectBalancer;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

constexpr std::size_t kSettingsAt = 4;
// The 308 bytes include the chunk's own length word. Channel chunks start at 312, and the records
// follow at 317 for one plane or 322 for two.
constexpr std::size_t kChannelsAt = kSettingsAt + 308;

struct BalancerFileTest : ::testing::Test {
  pm::test::TempDir dir;
  std::string File(const char* name = "job") const { return dir.File(name); }

  // Saves the job under "job" and gives the file's bytes.
  std::string SaveBytes(ProjectBalancer& job) {
    // Save takes its target from these two members and gives FileNotSpecified without them, so
    // they are set before each save.
    job.folder = dir.wpath();
    job.name = L"job";
    EXPECT_EQ(job.Save(), m7100::NoError);
    return ReadFileBytes(File());
  }
  // Overwrites what SaveBytes stored. A test that expects an error code must have saved just once:
  // a second save leaves a job.backup, which Open would use in place of the damaged file.
  m7100::Ret OpenBytes(ProjectBalancer& job, const std::string& bytes) {
    WriteFileBytes(File(), bytes);
    return job.Open(dir.wpath(), L"job");
  }
};

TEST_F(BalancerFileTest, SavedBytesStandAtTheirOffsets) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job);
  job.settings.rotationDirection = 1;
  job.settings.twoValuedOption = 1;
  // Four different bytes, so a wrong byte order or a shifted offset changes the value read back.
  job.settings.setting32 = 0x01020304;
  job.settings.measurementByte = 9;
  job.settings.fixedPositions1 = 6;
  job.settings.rotorMassKg = 120.5;
  job.settings.radius1Mm = 250.0;
  job.settings.keepFlags = 2;
  job.settings.qualityGrade = 6.3;
  job.settings.correctionByRemoval = 1;
  job.settings.fixedPositions2 = 8;
  job.settings.radius2Mm = 300.0;
  job.settings.angleCounting = 1;
  job.settings.fixedSpeedHz = 24.5;
  job.settings.keepOption2 = 1;
  // Plane 1 gets channel 3 and plane 2 channel 1, unlike the default of channel = plane index, so
  // a table that was not written would be noticed.
  const BalancerChannelEntry channels[2] = {{0, 3}, {0, 1}};
  ASSERT_TRUE(job.SetChannelTable(channels));
  job.SetRunRange(3, 1, 15.0, 75.0);
  job.SetRunPositions(3, 1, 2, 5);
  const int records = static_cast<int>(job.GetRunRecords().size());
  // Six runs of two sensors each.
  ASSERT_EQ(records, 12) << "five runs and the empty one appended after the last";
  const std::string bytes = SaveBytes(job);
  ASSERT_EQ(bytes.size(), 4u + 308u + 2u * 5u + 271u * records);

  struct Word {
    std::size_t offset;
    std::uint32_t value;
    const char* what;
  };
  // Offsets in the tables count from the length word of the settings. A unit is a nested chunk of
  // 36 bytes with its length first, the id at +4 and the prefix at +8. The units at 35, 71 and 107
  // follow each other directly and end at 143, where the rotor mass begins.
  const std::size_t s = kSettingsAt;
  const Word words[] = {
      {0, 4, "version"},           {s + 0, 308, "settings length"}, {s + 4, 2, "mode"},
      {s + 8, 1, "direction"},     {s + 12, 1, "option"},          {s + 16, 0x01020304, "32-bit setting"},
      {s + 20, 3, "detector"},     {s + 35, 36, "amplitude unit"}, {s + 39, 5, "amplitude unit id"},
      {s + 43, 5, "prefix"},       {s + 71 + 4, 14, "speed unit"}, {s + 107 + 4, 18, "mass unit"},
      {s + 186 + 4, 18, "rotor-mass unit"}, {s + 186 + 8, 3, "kg prefix"}, {s + 222 + 4, 2, "radius unit"},
      {s + 267 + 4, 110, "unbalance unit"}, {s + 304, 1, "average count"},
      {kChannelsAt, 5, "channel length"},   {kChannelsAt + 5, 5, "second channel length"},
  };
  for (const Word& w : words) EXPECT_EQ(U32At(bytes, w.offset), w.value) << w.what;
  struct Byte {
    std::size_t offset;
    std::uint8_t value;
    const char* what;
  };
  const Byte singles[] = {{s + 24, 9, "measurement byte"}, {s + 33, 6, "positions 1"}, {s + 34, 1, "count byte"},
                          {s + 159, 2, "keep flags"},      {s + 168, 1, "removal"},    {s + 177, 8, "positions 2"},
                          {s + 258, 1, "angle counting"},  {s + 303, 1, "keep option"}, {kChannelsAt + 4, 3, "channel 1"},
                          {kChannelsAt + 9, 1, "channel 2"}};
  for (const Byte& b : singles) EXPECT_EQ(static_cast<std::uint8_t>(bytes[b.offset]), b.value) << b.what;
  struct Double {
    std::size_t offset;
    double value;
    const char* what;
  };
  const Double doubles[] = {{s + 25, 25.0, "nominal speed"}, {s + 143, 120.5, "rotor mass"}, {s + 151, 250.0, "radius 1"},
                            {s + 160, 6.3, "grade"},         {s + 178, 300.0, "radius 2"},    {s + 259, 24.5, "fixed speed"}};
  // Exact comparison is right here, because a double is stored and read back without any
  // arithmetic.
  for (const Double& d : doubles) EXPECT_EQ(F64At(bytes, d.offset), d.value) << d.what;
  const std::uint64_t time = static_cast<std::uint64_t>(U32At(bytes, s + 173)) << 32 | U32At(bytes, s + 169);
  // Save also puts the stamp into the job in memory; otherwise a job just saved would differ from
  // its own file.
  EXPECT_EQ(time, (static_cast<std::uint64_t>(job.settings.time.dwHighDateTime) << 32) | job.settings.time.dwLowDateTime)
      << "the writer stamps the time it stores";
  EXPECT_NE(time, 0u);

  // Run 3, sensor 1: a correction record with a weight, split angles and positions.
  const BalancerRunRecord& record = *job.GetRunRecord(3, 1);
  // Records lie run by run with the sensors side by side, so run 3, sensor 1 has index 3 * 2 + 1 =
  // 7.
  const std::size_t r = kChannelsAt + 10 + 7 * 271;
  EXPECT_EQ(U32At(bytes, r), 271u);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[r + 4]), 0);  // status
  EXPECT_EQ(U32At(bytes, r + 7), record.time.dwLowDateTime);
  EXPECT_EQ(U32At(bytes, r + 15), 0u);  // laterCorrection
  EXPECT_EQ(U32At(bytes, r + 19), 3u);  // first correction run
  EXPECT_EQ(U32At(bytes, r + 23), 3u);  // detector
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[r + 27]), 1);  // sensor
  // The channel is taken from the table set above, where plane 2 has channel 1.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[r + 28]), 1);  // channel of plane 2
  EXPECT_EQ(U32At(bytes, r + 29 + 4), 5u);   // amplitude unit mm/s
  // Three units of 36 bytes at 29, 65 and 101 end at 137, where the amplitude begins.
  EXPECT_EQ(U32At(bytes, r + 65 + 4), 14u);  // speed unit of the settings
  EXPECT_EQ(U32At(bytes, r + 101 + 8), 3u);  // kg, as the calculation sets
  EXPECT_EQ(F64At(bytes, r + 137), 0.8);
  EXPECT_EQ(F64At(bytes, r + 145), -150.0);
  EXPECT_EQ(F64At(bytes, r + 153), kRpm25Hz);
  EXPECT_EQ(F64At(bytes, r + 161), record.weightMass);
  EXPECT_EQ(F64At(bytes, r + 169), record.weightAngle);
  // The coefficient is a chunk inside the record: length word, magnitude at +4, unit from +20 and
  // the detector as its last word at +56. It ends at 193 + 60 = 253, where the first split angle
  // stands.
  EXPECT_EQ(U32At(bytes, r + 193), 60u) << "coefficient chunk";
  EXPECT_EQ(U32At(bytes, r + 193 + 20 + 4), 5u);
  EXPECT_EQ(U32At(bytes, r + 249), 3u);
  EXPECT_EQ(F64At(bytes, r + 253), 15.0);
  EXPECT_EQ(F64At(bytes, r + 261), 75.0);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[r + 269]), 2);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[r + 270]), 5);
  // Run 2, sensor 0: the coefficient of plane 2 at sensor 1.
  const std::size_t c = kChannelsAt + 10 + 4 * 271 + 193;
  EXPECT_EQ(F64At(bytes, c + 4), job.GetRunRecord(2, 0)->coefficientMagnitude);
  // Rules out that the comparison above merely found two zeros equal.
  EXPECT_GT(F64At(bytes, c + 4), 0.0);
}

TEST_F(BalancerFileTest, TwoPlaneJobComesBackEqual) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job);
  SaveBytes(job);
  ProjectBalancer again;
  ASSERT_EQ(again.Open(dir.wpath(), L"job"), m7100::NoError);
  EXPECT_TRUE(again.IsLoaded());
  EXPECT_EQ(again.name, L"job");
  EXPECT_EQ(again.RunCount(), 6);
  EXPECT_TRUE(again == job);
  EXPECT_EQ(again.GetPlaneChannel(1), 1);
  // A change in one record is seen.
  again.SetRunPositions(4, 0, 1, 2);
  // Shows that operator== looks into the records; without this, the equality after reopening would
  // prove little.
  EXPECT_FALSE(again == job);
}


// A two-plane file cut between the two records of one run holds a record that belongs to
// no whole run. Kept, it would stand as sensor 0 of the next appended run and shift every
// later record by one sensor; it is dropped, and the job goes on in whole runs.
TEST_F(BalancerFileTest, ARecordOfAnUnfinishedRunIsDroppedNotShiftedIntoTheNextRun) {
  ProjectBalancer job;
  MakeTwoPlaneJob(job);
  const std::string bytes = SaveBytes(job);
  // Nine records are four whole runs and sensor 0 of a fifth.
  const std::size_t fourRunsAndOne = kChannelsAt + 2 * 5 + 9 * 271;
  ProjectBalancer again;
  ASSERT_EQ(OpenBytes(again, bytes.substr(0, fourRunsAndOne)), m7100::NoError);
  ASSERT_EQ(again.RunCount(), 4);
  ASSERT_TRUE(again.IsRunComplete(3));
  // A new run takes the place right after the last whole one, which is where the dropped record
  // would have stood.
  ASSERT_TRUE(again.AppendRun());
  ASSERT_EQ(again.RunCount(), 5);
  for (int sensor = 0; sensor < 2; ++sensor) {
    EXPECT_FALSE(again.RecordHasAnyData(4, sensor)) << "the new run starts empty at sensor " << sensor;
    EXPECT_EQ(again.GetRunRecord(4, sensor)->sensorIndex, sensor);
  }
  // Filling both sensors completes run 4, and a fresh empty run is appended after it. That makes
  // six runs, so the saved file has 12 records.
  ASSERT_TRUE(Store(again, 4, 0, kTwo[4][0]));
  ASSERT_TRUE(Store(again, 4, 1, kTwo[4][1]));
  EXPECT_EQ(again.Save(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(File()).size(), kChannelsAt + 2 * 5 + 12 * 271) << "whole runs only: 5 measured, 1 new";
  ProjectBalancer reopened;
  ASSERT_EQ(reopened.Open(dir.wpath(), L"job"), m7100::NoError);
  EXPECT_TRUE(reopened == again);
}
TEST_F(BalancerFileTest, VersionsThreeAndFourOpenOthersAreRefused) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  std::string bytes = SaveBytes(job);

  // The version word is little-endian, so changing its first byte turns version 4 into version 3.
  // The rest of the layout is the same in both.
  bytes[0] = 3;
  ProjectBalancer v3;
  ASSERT_EQ(OpenBytes(v3, bytes), m7100::NoError);
  EXPECT_TRUE(v3 == job);
  ASSERT_EQ(v3.Save(), m7100::NoError);
  EXPECT_EQ(U32At(ReadFileBytes(File()), 0), 4u) << "a version-3 file is saved as version 4";

  struct Case {
    std::uint32_t version;
    m7100::Ret code;
  };
  for (const Case& c : {Case{0, m7100::BadVersionConvertable}, Case{2, m7100::BadVersionConvertable},
                        Case{5, m7100::BadVersion}, Case{0xFFFFFFFF, m7100::BadVersion}}) {
    bytes[0] = static_cast<char>(c.version & 0xFF);
    // Gives 5 as 05 00 00 00 and 0xFFFFFFFF as four FF bytes. This shortcut does not fit other
    // values above 0xFF.
    bytes[1] = bytes[2] = bytes[3] = static_cast<char>(c.version > 0xFF ? 0xFF : 0);
    ProjectBalancer other;
    EXPECT_EQ(OpenBytes(other, bytes), c.code) << c.version;
    EXPECT_EQ(other.RunCount(), 0);
    EXPECT_TRUE(other.name.empty());
    EXPECT_EQ(ReadFileBytes(File()), bytes) << "an old or newer file is left as it is";
    // An unsupported version is not damage: the file keeps its name so that it can still be
    // converted or opened elsewhere.
    EXPECT_FALSE(FileExists(dir.WFile(L"job.damaged")));
  }
}

TEST_F(BalancerFileTest, AverageCountAndDirectionReadAsStored) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  // More than a byte can hold, so the count is stored twice: capped at 255 in the byte at 34 and
  // in full in the word at 304.
  job.settings.averageCount = 300;
  std::string bytes = SaveBytes(job);
  // The cast is needed because char may be signed, and 255 would then compare as -1.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[kSettingsAt + 34]), 255);
  EXPECT_EQ(U32At(bytes, kSettingsAt + 304), 300u);
  ProjectBalancer again;
  ASSERT_EQ(OpenBytes(again, bytes), m7100::NoError);
  // The 32-bit word wins over the capped byte when the chunk has both.
  EXPECT_EQ(again.settings.averageCount, 300u);
  EXPECT_TRUE(again == job);

  // An older settings chunk without the 32-bit count keeps the byte's count.
  std::string older = bytes.substr(0, kSettingsAt + 304) + bytes.substr(kSettingsAt + 308);
  Bytes patch;
  // The length word must be lowered to 304 as well, or the reader would take the first bytes of
  // the channel chunk for the count.
  patch.Append(older).PutU32(kSettingsAt, 304).PutU8(kSettingsAt + 34, 7).PutU32(kSettingsAt + 8, 7);
  ProjectBalancer old;
  ASSERT_EQ(OpenBytes(old, patch.str()), m7100::NoError);
  EXPECT_EQ(old.settings.averageCount, 7u);
  // The stored 7 moves into averageCount, and the byte member does not keep it.
  EXPECT_EQ(old.settings.averageCountByte, 1);
  EXPECT_EQ(old.settings.rotationDirection, 0u) << "a direction above 2 reads as 0";
  EXPECT_EQ(old.RunCount(), job.RunCount()) << "records follow the shorter chunk";
}

TEST_F(BalancerFileTest, ShortRecordKeepsCoefficientDefaults) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  const std::string bytes = SaveBytes(job);
  // Only the initial run, as a 193-byte chunk: everything from the coefficient on is missing.
  const std::size_t r = kChannelsAt + 5;
  Bytes shortFile;
  // With its length set to 193 the shorter record is a valid chunk that ends just before the
  // coefficient. Left at 271, it would count as cut off.
  shortFile.Append(bytes.substr(0, r + 193)).PutU32(r, 193);
  ProjectBalancer again;
  ASSERT_EQ(OpenBytes(again, shortFile.str()), m7100::NoError);
  ASSERT_EQ(again.RunCount(), 1);
  const BalancerRunRecord& record = *again.GetRunRecord(0, 0);
  // Fields in front of the cut come from the file; those checked below it have their defaults.
  EXPECT_EQ(record.amplitude, kOneInitial.amplitude);
  EXPECT_TRUE(m7100::IsUndefined(record.coefficientMagnitude));
  EXPECT_TRUE(m7100::IsUndefined(record.coefficientAngle));
  EXPECT_EQ(record.coefficientUnit, m7100::kUnitMmPerS);
  EXPECT_EQ(record.coefficientDetector, 3u);
  EXPECT_TRUE(m7100::IsUndefined(record.splitAngle1));
  EXPECT_EQ(record.position2, 0);
}

TEST_F(BalancerFileTest, FileCutBetweenRecordsOpensCutInsideFailsAndClears) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  const std::string bytes = SaveBytes(job);
  // 317 + 2 * 271 = 859, the end of the second record.
  const std::size_t twoRuns = kChannelsAt + 5 + 2 * 271;
  struct Case {
    std::size_t length;
    m7100::Ret code;
    int runs;
  };
  const Case cases[] = {
      {twoRuns, m7100::NoError, 2},      // exactly between records
      {twoRuns + 3, m7100::NoError, 2},  // inside the next length word
      {twoRuns + 4, m7100::StructSizeError, 0},   // length word only
      {twoRuns + 150, m7100::StructSizeError, 0}, // inside the doubles
      {twoRuns + 200, m7100::StructSizeError, 0}, // inside the coefficient chunk
      {kChannelsAt + 2, m7100::StructSizeError, 0},  // inside a channel chunk
      {kSettingsAt + 100, m7100::StructSizeError, 0},
      {2, m7100::Eof, 0},  // inside the version word
  };
  // Up to three bytes of a length word count as the end of the file, so 859 + 3 still opens with
  // two runs. From the fourth byte on, the word promises a record that is not there, and the whole
  // open fails.
  for (const Case& c : cases) {
    ProjectBalancer again;
    // A stale folder, which a failed open has to clear.
    again.folder = L"before";
    EXPECT_EQ(OpenBytes(again, bytes.substr(0, c.length)), c.code) << c.length;
    EXPECT_EQ(again.RunCount(), c.runs) << c.length;
    if (c.code != m7100::NoError) {
      EXPECT_TRUE(again.folder.empty() && again.name.empty()) << "a failed open forgets the file";
      // With folder and name cleared, a later save cannot write an empty job over the file that
      // failed to open.
      EXPECT_EQ(again.Save(), m7100::FileNotSpecified);
      EXPECT_EQ(ReadFileBytes(File("job.damaged")), bytes.substr(0, c.length)) << "set aside, not lost";
    }
  }
}

TEST_F(BalancerFileTest, ChunkLengthsThatCannotBeAreDamage) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  const std::string bytes = SaveBytes(job);
  // The last record is damaged, so the reader has already taken in whole runs when it fails and
  // must give them up again.
  const std::size_t lastRecord = bytes.size() - 271;
  struct Case {
    std::size_t offset;
    std::uint32_t length;
  };
  // A length below 4 does not even cover its own length word, and 100000 runs past the end of the
  // file. The pairs at kSettingsAt + 35 and lastRecord + 193 damage nested chunks, a unit and the
  // coefficient, while the outer length stays right.
  const Case cases[] = {{lastRecord, 0},     {lastRecord, 1},          {lastRecord, 3},
                        {lastRecord, 100000}, {kChannelsAt, 2},         {kSettingsAt, 0},
                        {kSettingsAt, 3},     {kSettingsAt + 35, 2},    {lastRecord + 193, 1}};
  for (const Case& c : cases) {
    Bytes damaged;
    damaged.Append(bytes).PutU32(c.offset, c.length);
    ProjectBalancer again;
    EXPECT_EQ(OpenBytes(again, damaged.str()), m7100::StructSizeError) << c.offset << " " << c.length;
    EXPECT_EQ(again.RunCount(), 0);
  }
}

TEST_F(BalancerFileTest, RunsAfterAnIncompleteRunAreDropped) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  std::string bytes = SaveBytes(job);
  ASSERT_EQ(job.RunCount(), 5);
  // The trial run flagged: it stays as the last run, the runs after it go.
  bytes[kChannelsAt + 5 + 271 + 4] = static_cast<char>(BalancerRunRecord::kNoPhase);
  ProjectBalancer again;
  ASSERT_EQ(OpenBytes(again, bytes), m7100::NoError);
  EXPECT_EQ(again.RunCount(), 2);
  EXPECT_EQ(again.GetRunRecord(1, 0)->status, BalancerRunRecord::kNoPhase);
}

TEST_F(BalancerFileTest, DamagedFileGivesWayToItsBackup) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  const std::string first = SaveBytes(job);
  // Changes the last run, so that the second save differs from the first and the test can tell
  // which of them comes back.
  ASSERT_TRUE(job.StoreRunVector(4, 0, Stamp(99), 1, 0.3, 10.0, kRpm25Hz));
  ASSERT_EQ(job.Save(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(File("job.backup")), first);
  // The cut at 100 bytes falls inside the settings, so nothing of this file is usable.
  WriteFileBytes(File(), first.substr(0, 100));
  ProjectBalancer again;
  // Success although the file under the name was damaged: the backup is read in its place, and the
  // caller sees no error code.
  ASSERT_EQ(again.Open(dir.wpath(), L"job"), m7100::NoError);
  EXPECT_EQ(again.RunCount(), 5) << "the backup's runs";
  EXPECT_EQ(ReadFileBytes(File("job.damaged")), first.substr(0, 100));
  EXPECT_EQ(ReadFileBytes(File()), first) << "the backup is put back under the name";
}

TEST_F(BalancerFileTest, FailedSaveKeepsTheOldFile) {
  ProjectBalancer job;
  MakeOnePlaneJob(job);
  const std::string first = SaveBytes(job);
  // Makes the job in memory differ from the stored one, so a file replaced in spite of the failure
  // would show.
  job.TruncateRuns(1);
  pm::FaultScope faults;
  pm::FailCall("WriteFile", 1, 112 /* disc full */);
  EXPECT_NE(job.Save(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(File()), first);
}

TEST_F(BalancerFileTest, NamesAndExistingFiles) {
  ProjectBalancer job;
  // Without folder and name there is nowhere to write; the folder alone, as tried next, is not
  // enough either.
  EXPECT_EQ(job.Save(), m7100::FileNotSpecified);
  job.folder = dir.wpath();
  EXPECT_EQ(job.Save(), m7100::FileNotSpecified);
  for (const wchar_t* bad : {L"../job", L"sub/job", L"a\\b"}) {
    // Set again on each pass, because the failed Open at the end of the pass before may have
    // cleared them.
    job.folder = dir.wpath();
    job.name = bad;
    EXPECT_EQ(job.Save(), m7100::InvalidName) << bad;
    EXPECT_EQ(job.Open(dir.wpath(), bad), m7100::InvalidName) << bad;
  }
  EXPECT_EQ(job.Open(dir.wpath(), L"missing"), m7100::FileDescriptor);
  EXPECT_TRUE(job.folder.empty());

  const BalancerSettings settings = TestSettings(3);
  ASSERT_EQ(CreateBalancerProject(dir.wpath(), L"job", settings), m7100::NoError);
  const std::string created = ReadFileBytes(File());
  // A new job has its settings and, for the two planes of mode 3, two channel chunks, but no run:
  // 322 bytes.
  EXPECT_EQ(created.size(), 4u + 308u + 2u * 5u);
  // The second attempt uses another mode, so the comparison that follows would reveal an
  // overwritten file.
  EXPECT_EQ(CreateBalancerProject(dir.wpath(), L"job", TestSettings(4)), m7100::ItemExists);
  EXPECT_EQ(ReadFileBytes(File()), created);
  EXPECT_FALSE(BalancerProjectHasData(dir.wpath(), L"job"));

  ProjectBalancer full;
  MakeTwoPlaneJob(full, 2);
  full.folder = dir.wpath();
  full.name = L"full";
  ASSERT_EQ(full.Save(), m7100::NoError);
  EXPECT_TRUE(BalancerProjectHasData(dir.wpath(), L"full"));
  ASSERT_EQ(CreateBalancerProjectFrom(dir.wpath(), L"copy", L"full"), m7100::NoError);
  ProjectBalancer copy;
  ASSERT_EQ(copy.Open(dir.wpath(), L"copy"), m7100::NoError);
  // The new job takes over the settings of the source and none of its measurements.
  EXPECT_EQ(copy.RunCount(), 0);
  EXPECT_EQ(copy.settings.mode, full.settings.mode);
  EXPECT_EQ(copy.settings.nominalSpeedHz, 25.0);
  EXPECT_EQ(CreateBalancerProjectFrom(dir.wpath(), L"copy", L"full"), m7100::ItemExists);
  EXPECT_EQ(CreateBalancerProjectFrom(dir.wpath(), L"other", L"nothing"), m7100::FileDescriptor);

  ASSERT_EQ(ClearBalancerProjectRuns(dir.wpath(), L"full"), m7100::NoError);
  EXPECT_FALSE(BalancerProjectHasData(dir.wpath(), L"full"));
  // Clearing saves over the existing file, so the runs remain in the backup until the job is
  // deleted.
  EXPECT_TRUE(FileExists(dir.WFile(L"full.backup")));
  ASSERT_EQ(DeleteBalancerProject(dir.wpath(), L"full"), m7100::NoError);
  EXPECT_FALSE(FileExists(dir.WFile(L"full")));
  EXPECT_FALSE(FileExists(dir.WFile(L"full.backup"))) << "no backup brings a deleted job back";
  EXPECT_EQ(DeleteBalancerProject(dir.wpath(), L"full"), m7100::Write);
}

TEST_F(BalancerFileTest, ChannelTable) {
  ProjectBalancer job;
  job.settings.mode = 2;
  const BalancerChannelEntry entries[2] = {{0, 2}, {0, 2}};
  // SetChannelTable fills a table that ResizeChannelTable has made; it does not create one.
  EXPECT_FALSE(job.SetChannelTable(entries)) << "no table yet";
  // Without a table each plane counts with its own default channel, so two planes give 2.
  EXPECT_EQ(job.DistinctChannelCount(), 2);
  job.ResizeChannelTable(2);
  EXPECT_EQ(job.GetPlaneChannel(1), 1);
  EXPECT_EQ(job.DistinctChannelCount(), 2);
  EXPECT_FALSE(job.SetChannelTable(nullptr));
  ASSERT_TRUE(job.SetChannelTable(entries));
  // Both planes now read channel 2, which counts once.
  EXPECT_EQ(job.DistinctChannelCount(), 1);
  EXPECT_EQ(job.GetChannelEntry(2), nullptr);
  // A plane out of range gives channel 0, whereas GetChannelEntry answers a bad index with a null
  // pointer.
  EXPECT_EQ(job.GetPlaneChannel(-1), 0);
  job.ResizeChannelTable(2);
  // Were the table made anew, plane 0 would be back at its default channel 0.
  EXPECT_EQ(job.GetPlaneChannel(0), 2) << "a table of the same count stays";
}

}  // namespace
