/*
 * Checks how a balancing job is written to and read from the file "script" in its folder: the byte
 * layout, a full round trip, and what Load does with damaged files. The damage tests save a good
 * job, patch or cut its bytes at offsets worked out from the layout, and load the result into
 * another job. The layout runs version, settings chunk, two words, runs, trial weights, masses,
 * residuals and tolerances, with counts ahead of the lists. Damage in the version or settings
 * refuses the file unless a backup can replace it; damage further on costs that section and the
 * later ones. In both cases a "script.damaged" is left beside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "AdvJobFixture.h"
#include "balancing/AdvBalancerData.h"
#include "core/io/StreamMem.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/fs/FileOps.h"
#include "platform/base/TextCodec.h"

namespace pm::test {
namespace {

// Copies the bytes because fields lie at unaligned offsets such as 159. The caller must keep
// offset + 4 within the string; nothing is checked here.
std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Two planes, three points, four runs, both solutions of runs 2 and 3 with residuals
// and tolerances, a NaN and undefined values among them.
AdvBalancerData MakeFullJob() {
  AdvBalancerData job = MakeJob(2, 3);
  // The settings are filled in before the runs, so the speeds of about 1500 below are stored as
  // rpm and not converted.
  job.GetSettings().pointChannels = {0, 1, -1};
  job.GetSettings().removeTrialWeight = {1, 0};
  job.GetSettings().keepTemporarily = {1, 0};
  job.GetSettings().amplitudeMode = 2;
  job.GetSettings().speedUnit = m7100::kUnitRpm;
  for (int r = 0; r < 4; ++r)
    SetRunVector(job, r, {Cplx(1.0 + r, 2.0), Cplx(-3.0, 0.5 * r), Cplx(0.25, -4.0 - r)}, 1500.0 + r);
  AdvBalancerRunValue odd;
  odd.amplitude = std::numeric_limits<double>::quiet_NaN();
  job.SetRunValue(3, 1, odd);
  job.SetTrialWeight(1, 10.0, 45.0);
  job.SetTrialWeight(2, 12.5, 270.0);
  // The outer index of these lists is the solution, the inner one the plane or the point. Values
  // depend on the run, so results stored under the wrong run would show: the first residual is 2.0
  // for run 2 and 3.0 for run 3.
  for (int run : {2, 3}) {
    std::vector<std::vector<AdvBalancerMass>> masses{{AdvBalancerMass(1.0 * run, 10.0), AdvBalancerMass(2.0, 20.0)},
                                                     {AdvBalancerMass(1.5, 11.0), AdvBalancerMass(2.5, 21.0)}};
    std::vector<std::vector<AdvBalancerVibration>> residuals(2);
    for (auto& list : residuals)
      for (int j = 0; j < 3; ++j) list.emplace_back(0.1 * j + run, 33.0 * j);
    std::vector<AdvBalancerTolerance> tolerances(2);
    for (auto& t : tolerances)
      for (float p : {5.0f, 10.0f, 20.0f}) t.entries.push_back({0, p, {p * 0.01, p * 0.02, m7100::UndefinedValue()}});
    job.StoreRunResults(run, masses, residuals, tolerances);
  }
  job.SetFlags(0x41);
  return job;
}

TEST(AdvBalancerFileTest, ANewJobSavedAtOnceHasTheDocumentedLayout) {
  TempDir dir;
  AdvBalancerData job;
  ASSERT_EQ(job.SaveAs(dir.wpath()), m7100::NoError);
  const std::string bytes = ReadFileBytes(dir.File("script"));
  ASSERT_EQ(bytes.size(), 203u);
  struct Field {
    std::size_t offset;
    std::uint32_t value;
  };
  // The chunk size 155 at offset 4 counts its own four bytes, so the settings end at 4 + 155 =
  // 159. After two words come run count 0 at 167 and trial weight count 0 at 171. Masses and
  // residuals each have a count of 2 followed by two zeros, one for each run without solutions,
  // and the tolerance count at 199 closes the 203 bytes.
  const Field fields[] = {{0, 1},   {4, 155},  {8, 1},   {12, 1},  {16, 1},   {20, 0},  {24, 36},
                          {28, 5},  {32, 5},   {159, 0}, {163, 0}, {167, 0},  {171, 0}, {175, 2},
                          {179, 0}, {183, 0},  {187, 2}, {191, 0}, {195, 0},  {199, 0}};
  for (const Field& f : fields) EXPECT_EQ(U32At(bytes, f.offset), f.value) << "offset " << f.offset;
  // Remove flag 1 and keep flag 0 at the settings chunk's end.
  EXPECT_EQ(U32At(bytes, 148), 1u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[152]), 1);
  EXPECT_EQ(U32At(bytes, 154), 1u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[158]), 0);
}

// A new job killed at each file call: the next listing of the module folder shows the
// job's folder only when it opens, and the name is free again otherwise.
TEST(AdvBalancerFileTest, ANewJobKilledAtEachCallIsListedOnlyWhenItOpens) {
  TempDir dir(TempDir::Place::Memory);
  const AdvBalancerData full = MakeFullJob();
  const auto create = [&](const std::string& root) {
    // Works on a copy so that each attempt starts from the same job, because SaveAs records the
    // path in the job it saves.
    AdvBalancerData job = full;
    return job.SaveAs(Utf8ToWide(root + "/jobs/Job")) == m7100::NoError;
  };
  const unsigned kills = KillAtEachCall(
      dir.path(), [](const std::string& root) { std::filesystem::create_directories(root + "/jobs"); }, create,
      [&](const KillRun& run) {
        std::vector<WIN32_FIND_DATAW> listing;
        // The listing comes before the checks of the folder, because they describe what is left
        // once the module folder has been listed.
        ASSERT_EQ(ListFolderDropBroken(listing, Utf8ToWide(run.root + "/jobs"), L"", L"*"), m7100::NoError);
        // With killedAt at 0 the job has to be listed, so an empty folder is accepted only after a
        // kill.
        if (run.killedAt == 0) {
          EXPECT_EQ(listing.size(), 1u);
        }
        if (!listing.empty()) {
          AdvBalancerData loaded;
          EXPECT_EQ(loaded.Load(Utf8ToWide(run.root + "/jobs/Job")), m7100::NoError) << "killed at " << run.killedAt;
          ExpectSameJob(full, loaded);
        } else {
          EXPECT_FALSE(Exists(run.root + "/jobs/Job")) << "killed at " << run.killedAt;
          // Saving again under the same name shows that no remains of the interrupted attempt
          // block it.
          EXPECT_TRUE(create(run.root)) << "killed at " << run.killedAt;
        }
      });
  // Guards against a pass in which hardly any call was interrupted and the checks above proved
  // little.
  EXPECT_GE(kills, 5u);
}

TEST(AdvBalancerFileTest, AFullJobComesBackFieldByField) {
  TempDir dir;
  AdvBalancerData job = MakeFullJob();
  ASSERT_EQ(job.SaveAs(dir.wpath()), m7100::NoError);
  AdvBalancerData loaded;
  ASSERT_EQ(loaded.Load(dir.wpath()), m7100::NoError);
  ExpectSameJob(job, loaded);
  EXPECT_EQ(loaded.GetPath(), dir.wpath());
  EXPECT_FALSE(Exists(dir.File("script.damaged")));

  // The residual records: status 0 and four bytes of padding, written as zeros.
  const std::string bytes = ReadFileBytes(dir.File("script"));
  m7100::StreamMem stream;
  std::string copy = bytes;
  stream.Attach(copy.data(), static_cast<std::uint32_t>(copy.size()));
  const std::size_t settingsEnd = 4 + job.GetSettings().ChunkSize();
  // After the settings come two words and the run count, then four runs, each with a point count
  // and three values of 28 bytes: 12 + 4 * 88 = 364 bytes.
  const std::size_t runsEnd = settingsEnd + 8 + 4 + 4 * (4 + 3 * 28);
  const std::size_t trialsEnd = runsEnd + 4 + 2 * 20;
  // Runs 0 and 1 take just a zero solution count each. Runs 2 and 3 have a solution count and two
  // solutions, each a plane count and two masses of 20 bytes: 4 + 8 + 2 * (4 + 2 * 44) = 196
  // bytes.
  const std::size_t massesEnd = trialsEnd + 4 + 2 * 4 + 2 * (4 + 2 * (4 + 2 * 20));
  // Residuals: run count 4, runs 0 and 1 without solutions, run 2 with two of three points.
  EXPECT_EQ(U32At(bytes, massesEnd), 4u);
  // Skips five counts: the runs, the solutions of runs 0, 1 and 2, and the points of the first
  // solution, which the next line finds to be 3. The magnitude starts 8 bytes into the record,
  // after the status and the padding.
  const std::size_t firstRecord = massesEnd + 4 + 4 + 4 + 4 + 4;
  EXPECT_EQ(U32At(bytes, firstRecord - 4), 3u);
  EXPECT_EQ(U32At(bytes, firstRecord), 0u);
  EXPECT_EQ(U32At(bytes, firstRecord + 4), 0u);
  double magnitude = 0;
  std::memcpy(&magnitude, bytes.data() + firstRecord + 8, 8);
  EXPECT_DOUBLE_EQ(magnitude, 2.0);
}

TEST(AdvBalancerFileTest, AnotherVersionIsRefusedAndTheFileLeftAlone) {
  TempDir dir;
  AdvBalancerData job = MakeFullJob();
  ASSERT_EQ(job.SaveAs(dir.wpath()), m7100::NoError);
  std::string bytes = ReadFileBytes(dir.File("script"));
  PutU32(bytes, 0, 2);
  WriteFileBytes(dir.File("script"), bytes);
  // Starts from a filled job so that the comparison with a new one shows that a refused load also
  // empties what was there before.
  AdvBalancerData loaded = MakeFullJob();
  EXPECT_EQ(loaded.Load(dir.wpath()), m7100::BadVersion);
  ExpectSameJob(loaded, AdvBalancerData());
  EXPECT_EQ(ReadFileBytes(dir.File("script")), bytes);
  EXPECT_FALSE(Exists(dir.File("script.damaged")));
}

TEST(AdvBalancerFileTest, PlaneAndPointCountsOutsideTheJobsBoundsAreDamage) {
  struct Case {
    std::uint32_t planes, points;
    bool refused;
  };
  // 9x9 has enough points for its planes, so the plane count alone is refused, while 8x8 still
  // opens. 3x2 is refused for having fewer points than planes; Load does not raise the points as
  // NormalizeSizes does. The accepted cases keep the one-entry channel and flag lists of the saved
  // file, so list lengths differing from the counts are no damage.
  const Case cases[] = {{0, 1, true}, {9, 9, true}, {2, 200, true}, {3, 2, true}, {8, 8, false}, {1, 8, false}};
  for (const Case& c : cases) {
    TempDir dir;
    AdvBalancerData job;
    ASSERT_EQ(job.SaveAs(dir.wpath()), m7100::NoError);
    std::string bytes = ReadFileBytes(dir.File("script"));
    PutU32(bytes, 8, c.planes);
    PutU32(bytes, 12, c.points);
    WriteFileBytes(dir.File("script"), bytes);
    AdvBalancerData loaded;
    const m7100::Ret code = loaded.Load(dir.wpath());
    if (c.refused) {
      EXPECT_EQ(code, m7100::CorruptedData) << c.planes << "x" << c.points;
      EXPECT_TRUE(Exists(dir.File("script.damaged"))) << c.planes << "x" << c.points;
      EXPECT_EQ(loaded.GetPlaneCount(), 1);
    } else {
      EXPECT_EQ(code, m7100::NoError) << c.planes << "x" << c.points;
      EXPECT_EQ(loaded.GetPlaneCount(), static_cast<int>(c.planes));
    }
  }
}

TEST(AdvBalancerFileTest, ADamagedFileGivesWayToItsBackup) {
  TempDir dir;
  AdvBalancerData job = MakeFullJob();
  ASSERT_EQ(job.SaveAs(dir.wpath()), m7100::NoError);
  ASSERT_EQ(job.Save(), m7100::NoError);  // the first file becomes the ".backup"
  // A valid version 1 followed by one byte of the chunk size. The explicit length 5 is needed
  // because the text contains zero bytes, at which the string would otherwise end.
  WriteFileBytes(dir.File("script"), std::string("\x01\x00\x00\x00\x05", 5));
  AdvBalancerData loaded;
  ASSERT_EQ(loaded.Load(dir.wpath()), m7100::NoError);
  ExpectSameJob(job, loaded);
  EXPECT_TRUE(Exists(dir.File("script.damaged")));

  // With neither a file nor a backup in the folder, Load reports that it could not open one. Save
  // on a job that was neither loaded nor saved has no path to write to.
  TempDir empty;
  EXPECT_EQ(loaded.Load(empty.wpath()), m7100::FileDescriptor);
  EXPECT_EQ(AdvBalancerData().Save(), m7100::FileNotSpecified);
}

// Cut at every byte: the head (version and settings) is damage, a cut later loads the
// sections before it whole and keeps a copy of the file.
TEST(AdvBalancerFileTest, AFileCutAtAnyByteOpensWhatItHoldsOrIsRefused) {
  TempDir source;
  AdvBalancerData job = MakeFullJob();
  ASSERT_EQ(job.SaveAs(source.wpath()), m7100::NoError);
  const std::string bytes = ReadFileBytes(source.File("script"));
  const std::size_t head = 4 + job.GetSettings().ChunkSize();
  const std::size_t trialsEnd = head + 8 + 4 + 4 * (4 + 3 * 28) + 4 + 2 * 20;
  // Stops one byte short of the full size, since the whole file is not damaged and would leave no
  // "script.damaged".
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    TempDir dir(TempDir::Place::Memory);
    WriteFileBytes(dir.File("script"), bytes.substr(0, size));
    AdvBalancerData loaded;
    const m7100::Ret code = loaded.Load(dir.wpath());
    ASSERT_TRUE(Exists(dir.File("script.damaged"))) << size;
    // Here the file is moved aside: "script" is gone and "script.damaged" remains. From size head
    // onwards, where the settings are complete, "script" stays byte for byte and the other is a
    // copy.
    if (size < head) {
      EXPECT_NE(code, m7100::NoError) << size;
      EXPECT_FALSE(Exists(dir.File("script"))) << size;
      continue;
    }
    ASSERT_EQ(code, m7100::NoError) << size;
    EXPECT_EQ(ReadFileBytes(dir.File("script")), bytes.substr(0, size)) << size;
    EXPECT_TRUE(loaded.GetSettings() == job.GetSettings()) << size;
    EXPECT_LE(loaded.GetRunCount(), 4) << size;
    // A run cut in the middle is dropped as a whole, so the runs that remain have all three
    // points.
    for (int r = 0; r < loaded.GetRunCount(); ++r) EXPECT_EQ(loaded.GetRuns()[r].size(), 3u) << size;
    if (size > trialsEnd) {
      // Cut inside masses or later: runs and trial weights are whole.
      EXPECT_EQ(loaded.GetRunCount(), 4) << size;
      EXPECT_EQ(loaded.GetTrialWeightCount(), 2) << size;
    }
  }
}

TEST(AdvBalancerFileTest, HugeCountsEndTheirSectionWithoutAllocating) {
  TempDir source;
  AdvBalancerData job = MakeFullJob();
  ASSERT_EQ(job.SaveAs(source.wpath()), m7100::NoError);
  const std::string bytes = ReadFileBytes(source.File("script"));
  const std::size_t head = 4 + job.GetSettings().ChunkSize();
  const std::size_t runCount = head + 8;
  const std::size_t trialCount = runCount + 4 + 4 * (4 + 3 * 28);
  const std::size_t massCount = trialCount + 4 + 2 * 20;
  struct Case {
    const char* what;
    std::size_t offset;
    int runs, trials;
  };
  // The section with the bad count and those after it are lost even if their bytes are intact: a
  // bad run count also costs the trial weights, whereas a bad mass count leaves 4 runs and 2
  // weights.
  const Case cases[] = {{"runs", runCount, 0, 0},
                        {"values of run 0", runCount + 4, 0, 0},
                        {"trial weights", trialCount, 4, 0},
                        {"masses", massCount, 4, 2},
                        {"solutions of run 0", massCount + 4, 4, 2}};
  for (const Case& c : cases) {
    // 0xFFFFFFFF turns into -1 if read as signed. 0x10000000 stays positive, but times the 28
    // bytes of a run value it exceeds 32 bits, so a size check done in 32 bits could be passed by
    // mistake.
    for (std::uint32_t count : {0xFFFFFFFFu, 0x10000000u}) {
      TempDir dir;
      std::string damaged = bytes;
      PutU32(damaged, c.offset, count);
      WriteFileBytes(dir.File("script"), damaged);
      AdvBalancerData loaded;
      ASSERT_EQ(loaded.Load(dir.wpath()), m7100::NoError) << c.what;
      EXPECT_EQ(loaded.GetRunCount(), c.runs) << c.what;
      EXPECT_EQ(loaded.GetTrialWeightCount(), c.trials) << c.what;
      EXPECT_TRUE(Exists(dir.File("script.damaged"))) << c.what;
    }
  }
  // A point channel count beyond the settings chunk damages the head.
  TempDir dir;
  std::string damaged = bytes;
  // Offset 16 lies inside the settings chunk, so unlike the counts above this one makes Load fail
  // instead of returning a shortened job.
  PutU32(damaged, 16, 0xFFFFFFFFu);
  WriteFileBytes(dir.File("script"), damaged);
  AdvBalancerData loaded;
  EXPECT_NE(loaded.Load(dir.wpath()), m7100::NoError);
}

}  // namespace
}  // namespace pm::test
