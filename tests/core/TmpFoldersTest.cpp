// The clean-up of record folders left unfinished: only entries holding "tmp" go, each with
// its log lines, and a failed deletion does not stop the others.

#include "core/fs/TmpFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "platform/base/FaultHooks.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

TEST(TmpFolders, OnlyEntriesHoldingTmpAreDeletedWhole) {
  TempDir dir;
  MainLogCapture log;
  fs::create_directories(dir.File("A/tmp/part"));
  WriteFileBytes(dir.File("A/data"), "123");
  fs::create_directories(dir.File("B"));
  WriteFileBytes(dir.File("B/data"), "456");
  fs::create_directories(dir.File("C"));
  WriteFileBytes(dir.File("C/tmp"), "");  // a file named tmp marks it too
  WriteFileBytes(dir.File("D"), "a plain file");
  fs::create_directories(dir.File("E/x/tmp"));  // deeper down does not count
  DeleteTmpFolders(dir.wpath());
  EXPECT_FALSE(fs::exists(dir.File("A")));
  EXPECT_FALSE(fs::exists(dir.File("C")));
  EXPECT_TRUE(fs::exists(dir.File("B/data")));
  EXPECT_TRUE(fs::exists(dir.File("D")));
  EXPECT_TRUE(fs::exists(dir.File("E/x/tmp")));
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.find("Deleting tmp directory") != std::string::npos) lines.push_back(line);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Deleting tmp directory " + dir.File("A") + "...OK"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Deleting tmp directory " + dir.File("C") + "..."), lines.end());
}

TEST(TmpFolders, AFailedDeletionIsLoggedAndTheWalkGoesOn) {
  TempDir dir;
  MainLogCapture log;
  fs::create_directories(dir.File("A/tmp"));
  fs::create_directories(dir.File("B/tmp"));
  pm::FaultScope faults;
  pm::FailCall("RemoveDirectoryW", 1, 5, 1000);  // no folder can be removed
  DeleteTmpFolders(dir.wpath());
  int errors = 0;
  for (const std::string& line : log.Lines())
    if (line.find("...ERROR (") != std::string::npos && line.find("ERROR ()") == std::string::npos) ++errors;
  EXPECT_EQ(errors, 2);
  DeleteTmpFolders(dir.wpath() + L"/missing");  // nothing to walk, nothing logged beyond
}

}  // namespace
}  // namespace pm::test
