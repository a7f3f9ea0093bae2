/*
 * Runs the disc check on FAT images made with mkfs.fat and against a shell script playing the
 * checker. CheckAndRepairDisk first checks; exit code 1 leads to a repair and then a second check,
 * whose code decides what the user is told. The fixture collects the messages in a list and
 * captures the log, and tests compare both with the exit codes. Message sink and checker program
 * are global settings, which the destructor puts back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"
#include "settings/DiskCheck.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

constexpr const char* kFixed = "PX6_DISC errors found and fixed";
constexpr const char* kNotFixed = "PX6_DISC errors could not be fixed\nPlease format PX6_DISC";

// Matches a part of a line, so the log may put more around the text.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class DiskCheckTest : public ::testing::Test {
 protected:
  DiskCheckTest() {
    g_TextsMessages.BindTexts();
    // Setting a sink returns the one before it, which is kept for the destructor.
    previousSink_ = pm::SetDiskCheckMessageSink(
        [this](const CString& message) { messages_.push_back(pm::WideToUtf8(message.GetString())); });
  }
  ~DiskCheckTest() override {
    // The sink installed above captures this, so it has to be replaced before messages_ is
    // destroyed.
    pm::SetDiskCheckMessageSink(std::move(previousSink_));
    pm::SetDiskCheckProgram("fsck.fat");
  }

  // A fresh FAT volume image of 1 MiB.
  std::string MakeImage(const std::string& name) {
    const std::string path = dir_.File(name);
    // With -C mkfs.fat creates the file itself, and 1024 counts blocks of 1 KiB. EXPECT is used
    // since ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(pm::test::RunProgram({"mkfs.fat", "-C", path, "1024"}, 30000, true), 0);
    return path;
  }

  // Where the copies of the allocation table start, from the boot sector.
  static std::vector<std::size_t> FatOffsets(const std::string& image) {
    // Where char is signed, a byte from 0x80 up would turn negative and spoil the sums below.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(image[i]); };
    // Two-byte fields are stored low byte first: 0x00, 0x02 reads as 0x0200, a sector of 512
    // bytes.
    const std::size_t sectorSize = b(11) | (b(12) << 8);
    const std::size_t reserved = b(14) | (b(15) << 8);
    const std::size_t copies = b(16);
    const std::size_t fatSectors = b(22) | (b(23) << 8);
    std::vector<std::size_t> offsets;
    // The copies follow the reserved sectors back to back. With 1 reserved sector, 2 sectors per
    // table and 512 bytes per sector they start at 512 and 1536.
    for (std::size_t i = 0; i < copies; ++i) offsets.push_back((reserved + i * fatSectors) * sectorSize);
    return offsets;
  }

  // Makes the second copy of the allocation table differ from the first.
  static void SplitFats(const std::string& path) {
    std::string image = ReadFileBytes(path);
    const std::vector<std::size_t> fats = FatOffsets(image);
    // A failed ASSERT leaves just this helper; the calling test goes on with an unchanged image.
    ASSERT_EQ(fats.size(), 2u);
    image[fats[1] + 10] = 0x37;
    WriteFileBytes(path, image);
  }

  static bool FatsEqual(const std::string& path) {
    const std::string image = ReadFileBytes(path);
    const std::vector<std::size_t> fats = FatOffsets(image);
    // The tables adjoin, so the distance between their starts is the length of one.
    const std::size_t length = fats[1] - fats[0];
    return image.compare(fats[0], length, image, fats[1], length) == 0;
  }

  // A checker of ours: records its arguments ("a|b|" per call) and ends with the next
  // code of the list, or as the body says.
  void FakeChecker(const std::vector<int>& codes, const std::string& body = "") {
    std::string list;
    for (int c : codes) list += std::to_string(c) + "\n";
    WriteFileBytes(dir_.File("codes"), list);
    const std::string script = dir_.File("checker");
    // Each run appends its arguments to "calls", executes the body, then takes the first line of
    // "codes" as its exit code and deletes it. With {1, 1, 0} the first two runs end with 1 and
    // the third with 0. The call is recorded before the body, so a run that dies in the body is
    // still counted.
    WriteFileBytes(script, "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s|' \"$a\"; done >> '" + dir_.File("calls") + "'\n"
                           "echo >> '" + dir_.File("calls") + "'\n" + body +
                           "code=$(head -n 1 '" + dir_.File("codes") + "')\n"
                           "sed -i 1d '" + dir_.File("codes") + "'\n"
                           "exit $code\n");
    // The script is started as a program, which needs the execute permission.
    chmod(script.c_str(), 0700);
    pm::SetDiskCheckProgram(script);
  }

  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    const std::string text = ReadFileBytes(dir_.File("calls"));
    std::size_t start = 0;
    // Only text closed by a line feed becomes an entry; an empty file gives no calls.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      calls.push_back(text.substr(start, end - start));
    return calls;
  }

  pm::test::TempDir dir_;
  pm::test::MainLogCapture log_;
  std::vector<std::string> messages_;
  pm::DiskCheckMessageSink previousSink_;
};

TEST_F(DiskCheckTest, ASoundVolumeIsCheckedOnceAndNothingIsShown) {
  const std::string image = MakeImage("sound.img");
  const std::string before = ReadFileBytes(image);
  CheckAndRepairDisk(CString(pm::Utf8ToWide(image).c_str()));
  EXPECT_EQ(messages_, std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(image), before);
  const std::vector<std::string> lines = log_.Lines();
  EXPECT_TRUE(Contains(lines, "Executing check disk (check)..."));
  EXPECT_TRUE(Contains(lines, "Check disk done (code=0)"));
  EXPECT_FALSE(Contains(lines, "(repair)"));
}

TEST_F(DiskCheckTest, DifferingAllocationTablesAreRepairedAndTheUserToldSo) {
  const std::string image = MakeImage("split.img");
  SplitFats(image);
  DWORD code = 0;
  // The false asks for a check without repair; code 1 reports that errors were found.
  ASSERT_TRUE(RunCheckDisk(CString(pm::Utf8ToWide(image).c_str()), false, code));
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(FatsEqual(image));  // a check changes nothing

  CheckAndRepairDisk(CString(pm::Utf8ToWide(image).c_str()));
  EXPECT_EQ(messages_, std::vector<std::string>{kFixed});
  EXPECT_TRUE(FatsEqual(image));
  ASSERT_TRUE(RunCheckDisk(CString(pm::Utf8ToWide(image).c_str()), false, code));
  EXPECT_EQ(code, 0u);
}

TEST_F(DiskCheckTest, AVolumeBeyondRepairAsksForFormatting) {
  const std::string image = MakeImage("broken.img");
  std::string bytes = ReadFileBytes(image);
  // The first 512 bytes hold the boot sector, and without it the checker cannot tell where the
  // tables lie.
  std::fill(bytes.begin(), bytes.begin() + 512, '\0');
  WriteFileBytes(image, bytes);
  CheckAndRepairDisk(CString(pm::Utf8ToWide(image).c_str()));
  EXPECT_EQ(messages_, std::vector<std::string>{kNotFixed});
}

TEST_F(DiskCheckTest, AnEmptyDriveRunsNothing) {
  FakeChecker({0});
  DWORD code = 77;
  EXPECT_FALSE(RunCheckDisk(CString(), false, code));
  CheckAndRepairDisk(CString());
  // One message comes from each of the two calls above, and neither gets as far as starting the
  // checker.
  EXPECT_EQ(messages_, (std::vector<std::string>{"ChkDsk Error:\nbad argument", "ChkDsk Error:\nbad argument"}));
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_FALSE(Contains(log_.Lines(), "Executing"));
}

TEST_F(DiskCheckTest, AMissingCheckerIsReported) {
  pm::SetDiskCheckProgram(dir_.File("no-such-checker"));
  CheckAndRepairDisk(CString(L"/dev/null"));
  // 2 is the system's code for a file that does not exist.
  const std::string expected = "KT9ChkDsk Error:\ncannot process chkdsk (error code = 2)";
  EXPECT_EQ(messages_, std::vector<std::string>{expected});
  EXPECT_TRUE(Contains(log_.Lines(), "cannot process chkdsk (error code = 2)"));
}

// Code 0 ends the matter after one call, and 2 or 8 is reported as a failed call with no repair
// tried. Code 1 starts the repair, whose own code of 1 or 0 makes no difference; the third run
// decides, with 0 for success and 1 or 4 for failure.
TEST_F(DiskCheckTest, TheCheckersExitCodesDecideWhatFollows) {
  struct Case {
    std::vector<int> codes;
    std::vector<std::string> messages;
    std::size_t calls;
  } cases[] = {
      {{0}, {}, 1},
      {{2}, {"KT9ChkDsk Error:\ncannot call chkdsk.exe"}, 1},
      {{8}, {"KT9ChkDsk Error:\ncannot call chkdsk.exe"}, 1},
      {{1, 1, 0}, {kFixed}, 3},
      {{1, 0, 0}, {kFixed}, 3},
      {{1, 1, 1}, {kNotFixed}, 3},
      {{1, 1, 4}, {kNotFixed}, 3},
  };
  // No such file is created, since the script merely records the path.
  const std::string volume = dir_.File("volume.img");
  for (const Case& c : cases) {
    // The trace number is ten times the count of codes plus the last code: {1, 1, 4} shows as 34.
    SCOPED_TRACE(c.codes.size() * 10 + c.codes.back());
    messages_.clear();
    // The script appends, so calls of the previous case must be emptied out.
    WriteFileBytes(dir_.File("calls"), "");
    FakeChecker(c.codes);
    CheckAndRepairDisk(CString(pm::Utf8ToWide(volume).c_str()));
    EXPECT_EQ(messages_, c.messages);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), c.calls);
    // To fsck.fat, -n means check without writing and -a means repair without asking.
    EXPECT_EQ(calls[0], "-n|" + volume + "|");
    if (c.calls == 3) {
      EXPECT_EQ(calls[1], "-a|" + volume + "|");
      EXPECT_EQ(calls[2], "-n|" + volume + "|");
    }
  }
}

TEST_F(DiskCheckTest, ThePathReachesTheCheckerAsOneArgumentAndNoShellSeesIt) {
  // Had a shell parsed the path, the semicolon and $(...) would have run touch and left the files
  // looked for below.
  const std::string image = MakeImage("KT9 disc; touch pwned $(touch pwned2).img");
  CheckAndRepairDisk(CString(pm::Utf8ToWide(image).c_str()));
  EXPECT_EQ(messages_, std::vector<std::string>{});
  EXPECT_TRUE(Contains(log_.Lines(), "Check disk done (code=0)"));
  struct stat info {};
  EXPECT_NE(stat(dir_.File("pwned").c_str(), &info), 0);
  EXPECT_NE(stat("pwned", &info), 0);
  EXPECT_NE(stat("pwned2", &info), 0);
}

TEST_F(DiskCheckTest, ACheckerKilledByASignalGivesNoCodeAndNoRepair) {
  // The script kills itself after recording the call and before its exit line, so there is no exit
  // code, although the list would have led to a repair.
  FakeChecker({1, 1, 0}, "kill -KILL $$\n");
  CheckAndRepairDisk(CString(pm::Utf8ToWide(dir_.File("volume.img")).c_str()));
  EXPECT_EQ(messages_, std::vector<std::string>{"KT9ChkDsk Error:\ncannot obtain exit code"});
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(DiskCheckTest, AMountedVolumeIsCheckedThroughItsMountPointButNotRepaired) {
  const std::string image = MakeImage("mounted.img");
  const std::string mountInfo = dir_.File("mountinfo");
  // The mount table writes a space in a path as \040, so the mount point must be decoded before it
  // matches "KT9 DISC".
  WriteFileBytes(mountInfo, "36 35 98:0 / /media/KT9\\040DISC rw,noatime master:1 - vfat " + image + " rw\n");
  pm::VolumeTablesScope tables(pm::VolumeTables{mountInfo, dir_.File("no-labels")});

  // The mount point stands for its device: the checker sees the image, which is sound.
  CheckAndRepairDisk(CString(L"/media/KT9 DISC/"));
  EXPECT_EQ(messages_, std::vector<std::string>{});
  EXPECT_TRUE(Contains(log_.Lines(), "Check disk done (code=0)"));

  FakeChecker({1, 1, 0});
  // The path is given without its final slash this time and must still find the same mount.
  CheckAndRepairDisk(CString(L"/media/KT9 DISC"));
  // Had the repair been run, the codes 1, 1, 0 would have led to the success message; a mounted
  // volume stops after the first check.
  EXPECT_EQ(messages_, std::vector<std::string>{kNotFixed});
  EXPECT_EQ(Calls(), std::vector<std::string>{"-n|" + image + "|"});
}

}  // namespace
