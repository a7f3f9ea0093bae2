/*
 * Checks the text report of a job both as the string that Build returns and as the file that Write
 * leaves on disk. One filled job is compared byte for byte with a stored file, and one without
 * runs shows where the head ends. The remaining tests give Write places it cannot use, and check
 * the code it returns and that what was there before is unchanged.
 */
#include "balancing/AdvBalancerTextReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AdvJobFixture.h"
#include "common/TempDir.h"
#include "core/fs/UtilsError.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace pm::test {
namespace {

// The text catalogue is global, so it is filled once before the first test of the suite and
// emptied after the last, leaving nothing behind for other suites in the same program.
class AdvBalancerTextReportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }
};

// Two planes, three points, the trial weight of plane 2 kept; runs 0 to 3, run 2 with
// both solutions, run 3 measured without a result.
AdvBalancerData MakeReportJob() {
  AdvBalancerData job = MakeJob(2, 3);
  // One entry per plane, counted from 0: the second entry is 0, which keeps the weight of plane 2.
  job.GetSettings().removeTrialWeight = {1, 0};
  job.GetSettings().angleCounting = 1;
  SetRunVector(job, 0, {Cplx(3, 1), Cplx(-1, 2), Cplx(0.5, -2)}, 24.5);
  SetRunVector(job, 1, {Cplx(4, 2), Cplx(-2, 3), Cplx(1.5, -1)}, 25.0);
  SetRunVector(job, 2, {Cplx(2, 3), Cplx(0, 2.5), Cplx(-0.5, -3)}, 25.0);
  SetRunVector(job, 3, {Cplx(0.2, 0.1), Cplx(-0.1, 0.2)}, 25.0);  // point C not measured
  job.SetTrialWeight(1, 5.0, 0.0);
  job.SetTrialWeight(2, 6.0, 90.0);
  // The masses are written by hand, one inner list per solution with one mass per plane, so the
  // report does not depend on what the solver would find. The two tables after them stay empty.
  job.StoreRunResults(2, {{AdvBalancerMass(1.25, 10.0), AdvBalancerMass(2.5, 200.0)},
                          {AdvBalancerMass(1.3, 12.0), AdvBalancerMass(2.4, 190.0)}},
                      {}, {});
  return job;
}

TEST_F(AdvBalancerTextReportTest, TheReportMatchesItsGoldenFile) {
  TempDir dir;
  AdvBalancerData job = MakeReportJob();
  const std::wstring project = dir.WFile(L"Rotor 7");
  // Saving comes first because it makes the project's script file, whose time is set next; setting
  // the time before would fail or be overwritten by the save.
  ASSERT_EQ(job.SaveAs(project), m7100::NoError);
  // 2026-03-14 09:26:53 UTC, 10:26:53 in the tests' zone.
  std::filesystem::last_write_time(dir.File("Rotor 7/script"),
                                   std::filesystem::file_time_type::clock::from_sys(
                                       std::chrono::sys_seconds{std::chrono::seconds{1773480413}}));
  // The folder is not made here: Write has to create it.
  const std::wstring out = dir.WFile(L"out");
  ASSERT_EQ(AdvBalancerTextReport::Write(out, L"Rotor 7", job, 1), m7100::NoError);
  const std::string written = ReadFileBytes(dir.File("out/Rotor 7.txt"));
  const std::string golden = ReadFileBytes(std::string(PM_TEST_DATA_DIR) + "/report-golden.txt");
  EXPECT_EQ(written, golden);
}

TEST_F(AdvBalancerTextReportTest, AJobWithoutRunsGivesTheHeadOnly) {
  AdvBalancerData job = MakeJob(2, 2);
  job.GetSettings().removeTrialWeight = {0, 1};
  const std::string text = AdvBalancerTextReport::Build(L"R", job, 3);
  const std::string tail = "\r\nRemove Trial Weight\r\nPlane 1: no\r\nPlane 2: yes\r\n\r\n";
  // If the text were shorter than the tail, the subtraction below would wrap around and substr
  // would throw instead of reporting a failed check.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);  // lines 1 to 9, one per plane
  EXPECT_EQ(text.find("Balancing Speed: - Hz\r\n") != std::string::npos, true) << text;
}

TEST_F(AdvBalancerTextReportTest, BadPlacesAreRefusedAndAFailedWriteKeepsTheOldReport) {
  TempDir dir;
  AdvBalancerData job = MakeReportJob();
  struct Case {
    std::wstring folder, name;
    m7100::Ret code;
  };
  const Case cases[] = {{L"", L"R", m7100::InvalidPath},
                        {dir.wpath(), L"a/b", m7100::InvalidName},
                        {dir.wpath(), L"..", m7100::InvalidName},
                        {dir.wpath(), L".", m7100::InvalidName},
                        {dir.wpath(), L"", m7100::InvalidName}};
  for (const Case& c : cases) EXPECT_EQ(AdvBalancerTextReport::Write(c.folder, c.name, job, 3), c.code);
  // A refusal must come before anything is created, so no folder, report or temporary file may be
  // left from the five calls.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  ASSERT_EQ(AdvBalancerTextReport::Write(dir.wpath(), L"R", job, 3), m7100::NoError);
  const std::string first = ReadFileBytes(dir.File("R.txt"));
  // A folder under the ".tmp" name makes the new content impossible to write.
  std::filesystem::create_directory(dir.File("R.txt.tmp"));
  // A job of another size gives another text, so even a partly replaced report would differ from
  // the first one.
  AdvBalancerData other = MakeJob(1, 1);
  EXPECT_NE(AdvBalancerTextReport::Write(dir.wpath(), L"R", other, 3), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("R.txt")), first);
}

// A file where the folder belongs: refused as a folder that cannot be made, with the reason
// the user is shown, and the file left as it was.
TEST_F(AdvBalancerTextReportTest, AFileWhereTheFolderBelongsIsToldAsAFolderNotCreated) {
  TempDir dir;
  const std::filesystem::path file = dir.File("protocols");
  // The stream is a temporary and closes at the end of the statement, so the content is on disk
  // before Write looks at the path.
  std::ofstream(file) << "x";
  utils::UtilsError why;
  EXPECT_EQ(AdvBalancerTextReport::Write(file.wstring(), L"R", MakeReportJob(), 3, &why), m7100::DirNotCreated);
  // Three parts are expected in this order: the general message, the folder asked for, and the
  // reason with the path that stands in the way. Here both paths are the same.
  EXPECT_EQ(why.Join(L"|").str(),
            L"Directory not created|" + file.wstring() + L"|" + file.wstring() + L" is a file where a folder belongs");
  EXPECT_EQ(ReadFileBytes(file), "x");
}

}  // namespace
}  // namespace pm::test
