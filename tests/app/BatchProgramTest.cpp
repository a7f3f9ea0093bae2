// The real program started on a temporary work folder with a project on its command line:
// it measures without a window and exits with the batch's code.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analyser/AnalyserFixture.h"
#include "analyser/RecordFixture.h"
#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"

namespace {

// Starts the program with good and bad arguments and checks the exit code together with the log
// line that explains it. SetUp writes a short record and a project that are both usable, so a test
// spoils just the part it is about. Run adds the program path and the work folder, and Logged
// searches the logs the run left in that folder. None of these runs is expected to finish a
// measurement; they end at a check, at opening or loading, or at a damaged block.
constexpr unsigned kTimeoutMs = 120000;

class BatchProgram : public pm::test::AnalyserFolder {
 protected:
  void SetUp() override {
    records_ = work_.path() + "/data/KT9recorder";
    std::filesystem::create_directories(records_);
    pm::test::RecordShape shape;
    // Two blocks are enough, since the tests that use this record stop before measuring from it.
    shape.blocks = 2;
    ASSERT_TRUE(pm::test::WriteRecord(pm::Utf8ToWide(records_), L"Rec", shape));
    SaveTree(L"Point", pm::test::PointTree());
  }

  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {PM_PROGRAM_PATH, "-workdir:" + work_.path()});
    return pm::test::RunProgram(args, kTimeoutMs, true);
  }
  // Every line of the program's logs, without time stamps.
  std::vector<std::string> LogLines() const { return pm::test::LogFolderLines(work_.path() + "/data/KT9log"); }
  // Compares whole lines and reads the folder afresh on every call, so it must follow the run it
  // asks about.
  bool Logged(const std::string& text) const {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  std::string Record() const { return "-record:" + records_ + "/Rec"; }
  std::string Project(const std::string& name = "Point") const { return "-proj:" + temp.path() + "/" + name; }

  pm::test::TempDir work_;
  std::string records_;
};

TEST_F(BatchProgram, ExitsWithTheCodeOfTheStepThatFailed) {
  SaveTree(L"Locked", pm::test::PointTree());
  pm::test::WriteFileBytes(File("Locked/lock"), "");
  std::filesystem::create_directories(File("Old"));
  // The length is given because the bytes contain zeros; without it the string would end at the
  // first one.
  pm::test::WriteFileBytes(File("Old/script"), std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8));
  ASSERT_EQ(CreateRecorderProject(pm::Utf8ToWide(records_), L"Empty"), m7100::NoError);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* text;
  };
  // Each row breaks one argument and leaves the others usable, so the code can only come from that
  // step. A project name without a folder gives 3, while a full path that cannot be opened gives
  // 4. Id 2 exists but is a measurement, and is refused like an unknown one.
  const Case cases[] = {
      {"no record flag", {Project(), "-id:1"}, 1, "Record path empty"},
      {"nothing at the record path", {"-record:" + temp.path() + "/None", Project(), "-id:1"}, 2,
       "Record could not be opened"},
      {"a record without blocks", {"-record:Empty", Project(), "-id:1"}, 2, "Record could not be opened"},
      {"a project without a folder", {Record(), "-proj:Route1", "-id:1"}, 3, "Project path empty"},
      {"a missing project", {Record(), Project("Nowhere"), "-id:1"}, 4, "Project could not be opened"},
      {"a locked project", {Record(), Project("Locked"), "-id:1"}, 4, "Project could not be opened"},
      {"an old-format project", {Record(), Project("Old"), "-id:1"}, 4, "Project could not be opened"},
      {"an empty record flag", {"-record:", Project(), "-id:1"}, 1, "Record path empty"},
      {"an over-long project path", {Record(), Project(std::string(5000, 'p')), "-id:1"}, 4,
       "Project could not be opened"},
      {"an unknown id", {Record(), Project(), "-id:99"}, 5, "Set could not be loaded"},
      {"a measurement's id", {Record(), Project(), "-id:2"}, 5, "Set could not be loaded"},
      {"an id that is no number", {Record(), Project(), "-id:abc"}, 5, "Set could not be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Several rows expect the same text, so a line left by an earlier row could make a later one
    // pass.
    std::filesystem::remove_all(work_.path() + "/data/KT9log");
    EXPECT_EQ(Run(c.args), c.code);
    EXPECT_TRUE(Logged(std::string("Engine error: ") + c.text));
  }
}

// A script tells a damaged record from a whole one by the exit code.
TEST_F(BatchProgram, ADamagedRecordEndsTheProgramWithCode11) {
  pm::test::RecordShape shape;
  shape.blocks = 4;
  shape.damage = pm::test::RecordShape::Damage::kSign;
  // The log is expected to name the block by this same number.
  shape.damagedBlock = 3;
  ASSERT_TRUE(pm::test::WriteRecord(pm::Utf8ToWide(records_), L"Damaged", shape));
  // The damaged record does open, so it gets a code of its own, apart from the 2 of a record that
  // cannot be opened.
  EXPECT_EQ(Run({"-record:Damaged", Project(), "-id:1"}), 11);
  EXPECT_TRUE(Logged("Record damaged at block 3"));
  EXPECT_TRUE(Logged("Engine error: Record damaged"));
}

TEST_F(BatchProgram, PreparesTheWorkFolderAndTheLogBeforeTheBatch) {
  // Without a record flag the batch stops at its first check, so what is found below was prepared
  // before it. KT9recorder alone proves nothing here, as SetUp already made it.
  EXPECT_EQ(Run({Project(), "-id:1"}), 1);
  for (const char* folder : {"KT9log", "KT9analyser", "KT9balancer", "KT9route", "KT9runup", "KT9recorder", "KT9octave"}) {
    EXPECT_TRUE(std::filesystem::is_directory(work_.path() + "/data/" + folder)) << folder;
  }
  EXPECT_EQ(pm::test::ReadFileBytes(work_.path() + "/data/kt9ver").substr(0, 1), "2");
  EXPECT_TRUE(std::filesystem::exists(work_.path() + "/data/KT9.cfg"));
  const auto lines = LogLines();
  // Fatal, because the next checks index the first two lines.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Panel Mirror started...");
  EXPECT_EQ(lines[1].substr(0, 9), "Version: ");
  for (const auto& entry : std::filesystem::directory_iterator(work_.path() + "/data/KT9log")) {
    // Named after the start time: "%Y_%m_%d_%H_%M_%S".
    EXPECT_EQ(entry.path().filename().string().size(), std::string("2026_12_13_20_05_22_(1).log").size())
        << entry.path().filename();
  }
}

TEST_F(BatchProgram, LogsItsCommandLineAndFindsABareRecordNameInTheRecordsFolder) {
  // The id -1 is taken as an unsigned 32-bit number and wraps to 2^32 - 1 = 4294967295. It is not
  // refused as malformed but matches no item, hence 5.
  EXPECT_EQ(Run({"-record:Rec", Project(), "-id:-1"}), 5);
  EXPECT_TRUE(Logged("pathWorkdir = " + work_.path()));
  EXPECT_TRUE(Logged("pathRecord = Rec"));
  EXPECT_TRUE(Logged("id = 4294967295"));
  // Opening comes before loading the set, so this line proves the bare name was found although the
  // run fails later.
  EXPECT_TRUE(Logged("OpenRecord OK"));
  EXPECT_TRUE(Logged("Engine started (rec: Rec; proj: " + temp.path() + "/Point; id: 4294967295)"));
}

}  // namespace
