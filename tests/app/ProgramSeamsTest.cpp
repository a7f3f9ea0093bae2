// The program's own start-up installs every seam through which a lower layer reaches what
// only the program has. Each seam is checked by what it changes for the user: an error or a
// disc check message shown in a box (and, on a thread without windows, kept as a log line),
// channel names that carry the board letter on a two-board instrument, and the replayed
// record's name saved as the settings' source mode.
//
// The start-up runs in this process, as main() runs it: a batch run on a temporary work folder
// (the mode that needs no display), whose record opens and whose project does not exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analyser/RecordFixture.h"
#include "app/CKT9App.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/Messages.h"
#include "settings/DiskCheck.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "texts/ChannelTexts.h"

namespace {

namespace fs = std::filesystem;

// The program started once for the suite (the start-up runs once per process, as in the
// program): two boards in the settings, a record "Rec" to replay.
class ProgramSeams : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new pm::test::TempDir();
    const fs::path data = fs::path(work_->path()) / "data";
    fs::create_directories(data / "KT9recorder");
    pm::test::WriteFileBytes((data / "KT9.cfg").string(),
                             "\xFF\xFE" + pm::WideToUtf16LEBytes(L"[globals]\r\nnum hw boards=2\r\n"));
    pm::test::RecordShape shape;
    shape.blocks = 2;
    recordWritten_ = pm::test::WriteRecord((data / "KT9recorder").wstring(), L"Rec", shape);
    const std::string args[] = {"panelmirror", "-workdir:" + work_->path(),
                                "-record:" + (data / "KT9recorder" / "Rec").string(),
                                "-proj:" + work_->path() + "/Nowhere", "-id:1"};
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    app_ = new CKT9App();
    app_->InitInstance(static_cast<int>(argv.size()), argv.data());
  }
  static void TearDownTestSuite() {
    // As main() ends the program: the log the start-up opened is closed.
    MainLog.CloseFile();
    delete app_;
    delete work_;
  }
  void SetUp() override {
    ASSERT_TRUE(recordWritten_);
    // The batch opened the record and stopped at the missing project.
    ASSERT_EQ(app_->ExitInstance(), 4);
  }

  // The log lines that begin so.
  static int LoggedLines(const std::string& start) {
    const std::vector<std::string> lines = pm::test::LogFolderLines(work_->path() + "/data/KT9log");
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
  }

  static pm::test::TempDir* work_;
  static CKT9App* app_;
  static bool recordWritten_;
};

pm::test::TempDir* ProgramSeams::work_ = nullptr;
CKT9App* ProgramSeams::app_ = nullptr;
bool ProgramSeams::recordWritten_ = false;

// On a thread with windows the message waits in a box for the user's OK; elsewhere it stays a
// log line.
struct ShownMessage {
  const char* seam;
  std::function<void()> show;
  const char* logLine;  // the beginning of what a thread without windows keeps of it
};

TEST_F(ProgramSeams, ErrorsAndDiscCheckMessagesAreShownInABoxOnTheWindowsThread) {
  const ShownMessage cases[] = {
      {"error box", [] { utils::UtilsError(L"Cannot convert", CString()).Show(); },
       "Message box: Cannot convert: "},
      {"disc check messages",
       [] {
         DWORD code = 0;
         RunCheckDisk(CString(), false, code);
       },
       "ChkDsk Error:"},
  };
  for (const ShownMessage& c : cases) {
    SCOPED_TRACE(c.seam);
    const int logged = LoggedLines(c.logLine);
    {
      pm::UiHarness ui;
      CWnd main;
      ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0));
      pm::SetMainWindow(&main);
      ui.ScriptKey(VK_RETURN);
      c.show();
      EXPECT_EQ(ui.ScriptLeft(), 0u) << "no box took the user's OK";
      EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
      pm::SetMainWindow(nullptr);
      main.DestroyWindow();
    }
    EXPECT_EQ(LoggedLines(c.logLine), logged) << "the box was only logged";
    c.show();
    EXPECT_EQ(LoggedLines(c.logLine), logged + 1) << "a thread without windows keeps the log line";
  }
}

TEST_F(ProgramSeams, ChannelNamesCarryTheBoardLetterOfATwoBoardInstrument) {
  EXPECT_EQ(GetBoardCounts().boardCount, 2);
  EXPECT_EQ(FormatChannelName(2, 1).str(), L"AC B7");
}

TEST_F(ProgramSeams, TheSavedSourceModeNamesTheReplayedRecord) {
  GetSettingsStore().SaveSourceMode();
  EXPECT_EQ(GetInstrumentGlobals().sourceModeText.str(), L"Rec");
}

}  // namespace
