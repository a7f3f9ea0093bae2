// The balancer folder as the page lists it, the texts typed for split angles and
// components, and the averages counter of a plane panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/log/Ret.h"
#include "modules/balancer/BalancerJobRename.h"
#include "modules/balancer/BalancerPlanePanel.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "platform/base/TextCodec.h"

namespace {

namespace fs = std::filesystem;

TEST(BalancerJobFiles, OnlyJobFilesAreListedAndNothingBesideThemIsDeleted) {
  pm::test::TempDir dir;
  const fs::path root = dir.path();
  const std::string longName(50, 'n');
  // "a.b" and the 50-character name show that neither a dot nor a long name keeps a job off the
  // list; it is the particular endings that do.
  for (const std::string& name : {std::string("Balancer01"), std::string("Balancer01.backup"),
                                  std::string("Balancer01.tmp"), std::string("Balancer01.damaged"),
                                  std::string("Old.bck"), std::string("log.err"), std::string("a.b"), longName,
                                  std::string("Balancer02")}) {
    std::ofstream(root / name) << "x";
  }
  fs::create_directories(root / "Sub" / "inner");
  std::vector<std::string> rows;
  // The names are plain ASCII, so narrowing them character by character loses nothing.
  for (const CString& name : ListBalancerJobs(dir.wpath())) rows.push_back(std::string(name.str().begin(), name.str().end()));
  // Sorted as the lists sort, without regard to case.
  EXPECT_EQ(rows, (std::vector<std::string>{"a.b", "Balancer01", "Balancer02", longName}));
  // Listing deletes nothing: the sub-folder and the ".err" file stay.
  EXPECT_TRUE(fs::exists(root / "Sub" / "inner"));
  EXPECT_TRUE(fs::exists(root / "log.err"));
  EXPECT_TRUE(fs::exists(root / "Balancer01.backup"));

  // Deleting a job takes its companions along, and only its own.
  fs::remove(root / "Balancer01");
  // The job file itself is already gone at this point, so the call has to work from the name
  // alone.
  DeleteBalancerCompanions(dir.wpath(), L"Balancer01");
  EXPECT_FALSE(fs::exists(root / "Balancer01.backup"));
  EXPECT_FALSE(fs::exists(root / "Balancer01.tmp"));
  EXPECT_FALSE(fs::exists(root / "Balancer01.damaged"));
  EXPECT_TRUE(fs::exists(root / "Balancer02"));
  // Has a companion's ending but another base name, so deleting Balancer01 must not touch it.
  EXPECT_TRUE(fs::exists(root / "Old.bck"));
}

// The ending has to match exactly and include its dot: "backup" and "x.backup2" are jobs, while
// ".backup", with nothing before the ending, is not.
TEST(BalancerJobFiles, CompanionEndingsAreNoJobs) {
  const struct {
    const wchar_t* name;
    bool job;
  } cases[] = {{L"Balancer01", true},  {L"x.backup", false}, {L"x.tmp", false},   {L"x.damaged", false},
               {L"x.bck", false},      {L"x.err", false},    {L".backup", false}, {L"backup", true},
               {L"x.backup2", true},   {L"", false},         {L"..", false},      {L"a.b", true}};
  for (const auto& c : cases) EXPECT_EQ(IsBalancerJobFileName(c.name), c.job) << std::wstring(c.name).size();
}

// The rename's journal beside the folder at the next start: a rename is finished, or
// undone where the volume refuses the new name; a journal that holds no rename (damaged,
// or naming something outside the folder) moves nothing and goes.
TEST(BalancerJobRename, TheNextStartEndsTheJournaledRenameAndDropsADamagedJournal) {
  struct Case {
    // Three lines, each closed by a newline: the old name, the new name and a digit. With 1 the
    // volume is asked to rename too, with 0 only the local files move. Another digit, a missing
    // line or text after the third makes the journal damaged.
    std::string journal;
    // What the volume callback answers; it has no effect in the cases where the callback is not
    // reached.
    bool volumeTakes;
    const char* endsUnder;
    bool volumeAsked;
  };
  // In the first case the files start as J2 and J2.backup, the volume is asked for J2 to J3 and
  // agrees, and both end under J3. In the second it refuses, so both end under J2.
  const Case cases[] = {
      {"J2\nJ3\n1\n", true, "J3", true},
      {"J2\nJ3\n1\n", false, "J2", true},
      {"J2\nJ3\n0\n", true, "J3", false},  // an undo's: the volume never moved
      {"", true, "J2", false},
      {"J2\nJ3\n", true, "J2", false},
      {"J2\nJ3\n2\n", true, "J2", false},
      {"J2\nJ3\n1\nmore", true, "J2", false},
      {"J2\n../J3\n1\n", true, "J2", false},
      {"J2\nsub/J3\n1\n", true, "J2", false},
      {"J2\n\xff\n1\n", true, "J2", false},
      // Names no job can have: moving by them would hide the job from the list.
      {"J2\nJ2.backup\n1\n", true, "J2", false},
      {"J2\nJ2.tmp\n1\n", true, "J2", false},
      {"J2\nJ2.damaged\n0\n", true, "J2", false},
      {"J2\nJ3.err\n1\n", true, "J2", false},
      {"J2.backup\nJ3\n1\n", true, "J2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.journal);
    pm::test::TempDir dir;
    // The jobs sit one level below the temporary folder so that the journal, named after the
    // folder with ".rename" added, lies beside them and is removed with the rest.
    const fs::path jobs = fs::path(dir.path()) / "jobs";
    fs::create_directories(jobs);
    pm::test::WriteFileBytes((jobs / "J2").string(), "job");
    pm::test::WriteFileBytes((jobs / "J2.backup").string(), "backup");
    pm::test::WriteFileBytes(jobs.string() + ".rename", c.journal);
    bool asked = false;
    FinishBalancerJobRename(jobs.wstring(), [&](const std::wstring& from, const std::wstring& to) {
      asked = true;
      // The names must arrive in the order old, new; a swapped pair would read "J3>J2".
      EXPECT_EQ(from + L">" + to, L"J2>J3");
      return c.volumeTakes;
    });
    EXPECT_EQ(asked, c.volumeAsked);
    std::vector<std::string> names;
    // Both levels are listed and compared as a whole. A journal left behind, or a job moved out by
    // "../J3", would show up as an extra name in the outer folder.
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(jobs)) names.push_back("jobs/" + entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    const std::string name = c.endsUnder;
    EXPECT_EQ(names, (std::vector<std::string>{"jobs", "jobs/" + name, "jobs/" + name + ".backup"}));
    EXPECT_EQ(pm::test::ReadFileBytes((jobs / name).string()), "job");
  }
}

// A rename to a name the job list would not show (a companion's ending) is refused before
// anything moves; the volume is not asked.
TEST(BalancerJobRename, ANameNoJobCanHaveIsRefused) {
  for (const wchar_t* name : {L"J2.tmp", L"J2.backup", L"J3.damaged", L"J3.err", L"J3.bck", L"J3."}) {
    SCOPED_TRACE(pm::WideToUtf8(name));
    pm::test::TempDir dir;
    const fs::path jobs = fs::path(dir.path()) / "jobs";
    fs::create_directories(jobs);
    pm::test::WriteFileBytes((jobs / "J2").string(), "job");
    bool asked = false;
    EXPECT_EQ(RenameBalancerJob(jobs.wstring(), L"J2", name, [&](const std::wstring&, const std::wstring&) {
      // The callback would agree to the rename, so the refusal can only come from the check of the
      // name.
      asked = true;
      return true;
    }), m7100::InvalidName);
    EXPECT_FALSE(asked);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(jobs)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"J2"}));
    // J3 alone passes, which shows that the ending is what gets a name such as "J3.err" refused,
    // and that the name check and the rename agree.
    EXPECT_TRUE(IsBalancerJobName(L"J3") && !IsBalancerJobName(name));
  }
}

TEST(BalancerTypedValues, AnAngleMustBeAFiniteNumberAndAComponentOneOfThePositions) {
  const struct {
    const wchar_t* text;
    bool taken;
    double angle;
  } angles[] = {{L"", false, 0},         {L"abc", false, 0},  {L"nan", false, 0},    {L"inf", false, 0},
                {L"1e999", false, 0},    {L"-inf", false, 0}, {L"12.5", true, 12.5}, {L"-30", true, -30},
                {L"0", true, 0},         {L"359.9", true, 359.9}, {L"361", false, 0}, {L"30deg", false, 0}};
  for (const auto& c : angles) {
    // A marker no accepted case uses: refused text must leave the variable at 7, so a caller keeps
    // its earlier angle.
    double angle = 7;
    EXPECT_EQ(JudgeTypedNumber(CString(c.text), kSplitAngleLimits, angle) == TypedNumberVerdict::kTaken, c.taken)
        << CString(c.text).str().size();
    EXPECT_DOUBLE_EQ(angle, c.taken ? c.angle : 7.0);
  }
  const struct {
    const wchar_t* text;
    // The number of positions, which is also the highest one accepted: 12 of 12 and 61 of 61 pass,
    // 13 of 12 does not. Counting starts at 1, so 0 is refused.
    int count;
    bool taken;
  } components[] = {{L"0", 12, false},  {L"99", 12, false}, {L"1", 12, true},   {L"12", 12, true},
                    {L"13", 12, false}, {L"abc", 12, false}, {L"", 12, false},  {L"-1", 12, false},
                    {L"1e999", 12, false}, {L"2.5", 12, false}, {L"1-5", 12, false}, {L"61", 61, true}};
  for (const auto& c : components) {
    // Lies outside every range of positions, so a refused text that still wrote a position would
    // be noticed.
    double component = -5;
    EXPECT_EQ(JudgeTypedNumber(CString(c.text), ComponentLimits(c.count), component) == TypedNumberVerdict::kTaken,
              c.taken)
        << CString(c.text).str().size();
    // For accepted text only the verdict is checked, not the number stored.
    if (!c.taken) {
      EXPECT_EQ(component, -5);
    }
  }
}

// The count shown is held between 0 and the wanted number: 9 of 8 reads "8 / 8" and -1 of 8 reads
// "0 / 8". With one or none wanted the text is empty, whatever the count.
TEST(BalancerPlanePanelText, OneWantedAverageShowsNoCounterAndMoreCountUp) {
  const struct {
    int done, wanted;
    const wchar_t* text;
  } cases[] = {{0, 1, L""}, {1, 1, L""}, {0, 0, L""}, {0, 8, L"0 / 8"}, {3, 8, L"3 / 8"}, {8, 8, L"8 / 8"},
               {9, 8, L"8 / 8"}, {-1, 8, L"0 / 8"}};
  for (const auto& c : cases) {
    EXPECT_EQ(BalancerPlanePanel::FormatAverages(c.done, c.wanted), CString(c.text)) << c.done << "/" << c.wanted;
  }
}

}  // namespace
