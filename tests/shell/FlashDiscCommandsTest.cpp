// Command files in the root of the data volume (the work folder's stand-in): the order,
// the questions, the run as an argument vector, the reported exit code and the deletion.

#include "shell/FlashDiscCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/draw/WindowHelpers.h"
#include "core/MainLogCapture.h"
#include "core/fs/DataVolume.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"
#include "shell/ScreenScene.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// Writes its arguments, one a line, beside itself, and ends with that code.
std::string Script(const std::string& output, int code) {
  return "printf '%s\\n' \"$0\" \"$@\" > \"$1/" + output + "\"\nexit " + std::to_string(code) + "\n";
}

class FlashDiscCommands : public DialogScene {
 protected:
  void SetUp() override {
    DialogScene::SetUp();
    SetTryExternalFlash(false);
    root_ = pm::WideToUtf8(WorkLayout().FlashDiscDir);
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    fs::remove_all(root_);
    DialogScene::TearDown();
  }

  // The index of the first log line holding the text; -1 when none does.
  int LineOf(const std::string& text) const {
    const std::vector<std::string> lines = log_.Lines();
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
  }

  std::string root_;
  MainLogCapture log_;
};

TEST_F(FlashDiscCommands, OfferedInCharacterOrderRunWithSeparateArgumentsAndDeletedOnRequest) {
  WriteFileBytes(root_ + "/OnStartup2.bat", Script("args2.txt", 0));
  WriteFileBytes(root_ + "/OnStartup10 x.bat", Script("args10.txt", 3));
  WriteFileBytes(root_ + "/OnStartup1.cmd", Script("cmd.txt", 0));  // another pattern
  // "OnStartup10 x.bat" comes first: run it (Yes), OK the result, keep it (No).
  ui.ScriptKey(VK_RETURN);
  ui.ScriptKey(VK_RETURN);
  ui.ScriptKey(VK_ESCAPE);
  // "OnStartup2.bat": do not run it (No), delete it (Yes).
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_RETURN);
  RunFlashDiscCommands(L"OnStartup*.bat");
  EXPECT_EQ(ui.ScriptLeft(), 0u);

  const AppPaths& paths = WorkLayout();
  EXPECT_EQ(ReadFileBytes(root_ + "/args10.txt"), root_ + "/OnStartup10 x.bat\n" + root_ + "\n" +
                                                      pm::WideToUtf8(paths.DataDir) + "\n" +
                                                      pm::WideToUtf8(paths.RootDir) + "\n");
  EXPECT_FALSE(fs::exists(root_ + "/args2.txt"));
  EXPECT_FALSE(fs::exists(root_ + "/cmd.txt"));
  EXPECT_TRUE(fs::exists(root_ + "/OnStartup10 x.bat"));
  EXPECT_FALSE(fs::exists(root_ + "/OnStartup2.bat"));

  const int found10 = LineOf("\"OnStartup10 x.bat\" found");
  const int returned = LineOf("\"OnStartup10 x.bat\" returned 3");
  const int found2 = LineOf("\"OnStartup2.bat\" found");
  const int skipped = LineOf("\"OnStartup2.bat\" not executed");
  const int deleting = LineOf("Deleting \"OnStartup2.bat\"");
  const int deleted = LineOf("Successfully deleted");
  EXPECT_TRUE(found10 >= 0 && found10 < returned && returned < found2 && found2 < skipped && skipped < deleting &&
              deleting < deleted)
      << found10 << " " << returned << " " << found2 << " " << skipped << " " << deleting << " " << deleted;
  EXPECT_EQ(LineOf("Deleting \"OnStartup10 x.bat\""), -1);
}

TEST_F(FlashDiscCommands, AFailedDeletionIsLoggedAndShownAndTheNextFileStillComes) {
  WriteFileBytes(root_ + "/OnButtonA.cmd", "exit 0\n");
  WriteFileBytes(root_ + "/OnButtonB.cmd", "exit 0\n");
  pm::FaultScope faults;
  pm::FailCall("DeleteFileW", 1, ERROR_ACCESS_DENIED);
  std::vector<bool> errorShown;
  ui.ScriptKey(VK_ESCAPE);  // A: not run
  ui.ScriptKey(VK_RETURN);  // A: delete, which fails
  ui.ScriptCall([&] { errorShown.push_back(FindChildWindow(&main, L"Error while deleting") != nullptr); });
  ui.ScriptKey(VK_RETURN);  // OK
  ui.ScriptKey(VK_ESCAPE);  // B: not run
  ui.ScriptKey(VK_RETURN);  // B: delete
  RunFlashDiscCommands(L"OnButton*.cmd");
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(errorShown, std::vector<bool>{true});
  EXPECT_GE(LineOf("Error while deleting (5: "), 0);
  EXPECT_TRUE(fs::exists(root_ + "/OnButtonA.cmd"));
  EXPECT_FALSE(fs::exists(root_ + "/OnButtonB.cmd"));
}

TEST_F(FlashDiscCommands, NoMatchingFileAsksNothing) {
  WriteFileBytes(root_ + "/OnButton1.cmd", "exit 0\n");
  RunFlashDiscCommands(L"OnStartup*.cmd");
  EXPECT_EQ(LineOf("found"), -1);
  EXPECT_TRUE(fs::exists(root_ + "/OnButton1.cmd"));
}

}  // namespace
}  // namespace pm::test
