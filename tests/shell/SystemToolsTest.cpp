// The device-tool runner with its log file, and the user-account lookup.

#include "shell/SystemTools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "platform/system/UserAccounts.h"

namespace pm::test {
namespace {

// GoogleTest builds this fixture anew for each test, so the scratch directory and the captured log
// lines are not shared between tests.
class SystemTools : public ::testing::Test {
 protected:
  // Returns whole log lines that contain the text anywhere, in log order. Nothing clears the
  // capture during a test, so later counts include the lines of earlier calls.
  std::vector<std::string> Matching(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& line : log_.Lines())
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  }

  TempDir dir_;
  MainLogCapture log_;
};

TEST_F(SystemTools, TheDeviceToolWritesIntoANewLogFileOnly) {
  const std::string tool = dir_.File("devcon");
  // The script makes each effect visible by itself: its arguments on stdout, a line on stderr, a
  // marker file beside itself that proves it ran, and the unusual exit code 4.
  WriteFileBytes(tool, "#!/bin/sh\necho \"args: $*\"\necho problem >&2\ntouch \"$0.ran\"\nexit 4\n");
  ::chmod(tool.c_str(), 0755);
  const std::wstring toolPath = dir_.WFile(L"devcon");
  RunDevcon(CString(dir_.wpath().c_str()), L"boot", toolPath.c_str());
  EXPECT_EQ(ReadFileBytes(dir_.File("boot_(usb).log")), "args: driverfiles *usb*\nproblem\n");
  EXPECT_EQ(Matching("Devcon: exit code = 4").size(), 1u);

  // Run again under the same name: the log exists, the tool is not started.
  std::filesystem::remove(tool + ".ran");
  // The marker was removed just before, so its absence afterwards shows that the second call
  // stopped at the existing log.
  RunDevcon(CString(dir_.wpath().c_str()), L"boot", toolPath.c_str());
  EXPECT_EQ(Matching("Devcon: Error while creating file").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(tool + ".ran"));

  RunDevcon(CString(dir_.wpath().c_str()), L"other", nullptr);
  RunDevcon(CString(dir_.wpath().c_str()), L"other", dir_.WFile(L"missing").c_str());
  EXPECT_EQ(Matching("Devcon: devcon is NULL").size(), 1u);
  EXPECT_EQ(Matching("Devcon: devcon path not exists").size(), 1u);
  // Both calls above failed on the tool path, and neither left a log file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("other_(usb).log")));
}

TEST_F(SystemTools, AccountsAreListedUntilTheNameIsFound) {
  WriteFileBytes(dir_.File("passwd"),
                 "root:x:0:0:root:/root:/bin/bash\n"
                 "anna:x:1000:1000::/home/anna:/bin/bash\n"
                 "service:x:1001:1001::/home/service:/bin/bash\n"
                 "zoe:x:1002:1002::/home/zoe:/bin/bash\n");
  pm::SetPasswordFile(dir_.File("passwd"));
  EXPECT_TRUE(ListUserAccounts(L"service"));
  // The listing stops at the match, so zoe is not logged.
  EXPECT_EQ(Matching("User Account: "), (std::vector<std::string>{"User Account: anna", "User Account: service"}));
  EXPECT_FALSE(ListUserAccounts(L"Service"));  // exact, case-sensitive
  // Two lines from the first call plus anna, service and zoe from the second, which finds no match
  // and runs to the end.
  EXPECT_EQ(Matching("User Account: ").size(), 5u);
  EXPECT_EQ(Matching("Enumerating user accounts").size(), 2u);
  pm::SetPasswordFile("");
}

}  // namespace
}  // namespace pm::test
