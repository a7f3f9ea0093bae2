// The main window's start-up: the imports from the data volume (empty files remove, patterns,
// skins, a bearing table that does not convert), the first page from the setting "open",
// the wait after a cold start, the disc-space warning and the one power-management start.

#include <gtest/gtest.h>

#include "controls/draw/WindowHelpers.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinTime.h"
#include "shell/MainWindowScene.h"

namespace {

using pm::test::HasLine;
using pm::test::MainLogCapture;
using pm::test::MainWindowScene;
using pm::test::WriteTextFile;

namespace fs = std::filesystem;

fs::path P(const std::wstring& path) { return fs::path(path); }

class Startup : public MainWindowScene {
 protected:
  // Answers the next box with Enter, noting whether a window with the text was up.
  void AnswerBox(const CString& text, bool& seen) {
    ui.ScriptCall([this, text, &seen] { seen = seen || FindChildWindow(dlg.get(), text) != nullptr; });
    ui.ScriptKey(VK_RETURN);
  }
};

TEST_F(Startup, TheVolumeImportsTakeWhatTheUserPlacedThere) {
  const AppPaths& paths = pm::test::WorkLayout();
  const std::wstring disc = paths.FlashDiscDir;
  // An installed icons file and an empty one on the volume: the installed one goes.
  WriteTextFile(JoinPath(paths.DataDir, L"icons.json"), R"({"hidden": {"route": true}})");
  WriteTextFile(JoinPath(disc, L"icons.json"), "");
  WriteTextFile(JoinPath(disc, L"night.col"), "scheme 1");
  WriteTextFile(JoinPath(disc, L"day.col"), "scheme 2");
  WriteTextFile(JoinPath(disc, L"SKIN1/skin.cfg"), "first skin");
  WriteTextFile(JoinPath(disc, L"SKIN2/skin.cfg"), "second skin");
  WriteTextFile(JoinPath(paths.DataBmpDir, L"old.bmp"), "old skin");
  WriteTextFile(JoinPath(disc, L"BearTable.csv"), "this is no bearing table\n\"x\";;;\n");

  bool bearingBox = false;
  bool importBox = false;
  for (int i = 0; i < 3; ++i) {
    ui.ScriptCall([&] {
      bearingBox = bearingBox || FindChildWindow(dlg.get(), L"Could not convert bearing database") != nullptr;
      importBox = importBox || FindChildWindow(dlg.get(), L"Import OK") != nullptr;
    });
    ui.ScriptKey(VK_RETURN);
  }
  MainLogCapture log;
  Make();
  EXPECT_TRUE(bearingBox);
  EXPECT_TRUE(importBox);

  EXPECT_FALSE(fs::exists(P(JoinPath(paths.DataDir, L"icons.json"))));
  EXPECT_FALSE(fs::exists(P(JoinPath(disc, L"icons.json"))));
  EXPECT_TRUE(fs::exists(P(JoinPath(paths.ColorsDir, L"night.col"))));
  EXPECT_TRUE(fs::exists(P(JoinPath(paths.ColorsDir, L"day.col"))));
  EXPECT_FALSE(fs::exists(P(JoinPath(disc, L"night.col"))));
  // The first skin folder replaced the user skin and left the volume; the second waits.
  EXPECT_TRUE(fs::exists(P(JoinPath(paths.DataBmpDir, L"skin.cfg"))));
  EXPECT_FALSE(fs::exists(P(JoinPath(paths.DataBmpDir, L"old.bmp"))));
  EXPECT_FALSE(fs::exists(P(JoinPath(disc, L"SKIN1"))));
  EXPECT_TRUE(fs::exists(P(JoinPath(disc, L"SKIN2/skin.cfg"))));
  EXPECT_FALSE(fs::exists(P(paths.DataBmpDir + L".tmp")));
  // A table that does not convert stays for another try.
  EXPECT_TRUE(fs::exists(P(JoinPath(disc, L"BearTable.csv"))));
  const std::vector<std::string> lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, "Imports from KT9_DISC..."));
  EXPECT_TRUE(HasLine(lines, "Clearing KT9_DISC..."));
  for (const wchar_t* folder : {L"KT9analyser", L"KT9balancer", L"KT9route", L"KT9runup"}) {
    EXPECT_TRUE(fs::is_directory(P(JoinPath(disc, folder))));
  }
}

TEST_F(Startup, ACopyThatFailsKeepsTheSourceOnTheVolume) {
  const AppPaths& paths = pm::test::WorkLayout();
  const std::wstring disc = paths.FlashDiscDir;
  // The target folder's place is taken by a file: nothing can be copied into it.
  WriteTextFile(paths.TemplatesDir, "not a folder");
  WriteTextFile(JoinPath(disc, L"bal1_templ.rtf"), "{\\rtf1 template}");
  ui.ScriptKey(VK_RETURN);
  Make();
  EXPECT_TRUE(fs::exists(P(JoinPath(disc, L"bal1_templ.rtf"))));
  EXPECT_FALSE(fs::is_directory(P(paths.TemplatesDir)));
  fs::remove(P(paths.TemplatesDir));
}

TEST_F(Startup, TheSettingOpenChoosesTheFirstPage) {
  struct Case {
    const wchar_t* open;
    int module;  // 0: the launcher
    const wchar_t* argument;
  };
  const Case cases[] = {
      {L"Route/xyz", 2, L"xyz"},
      {L"/route//Plant A/", 2, L"Plant A"},
      {L"BALANCER", 4, L""},
      {L"camera", 0, L""},
      {L"", 0, L""},
      {L"\x01junk/\x7f", 0, L""},
  };
  CString argument;
  CKT9Dlg::RegisterModulePage(2, [&argument](const CString& a) {
    argument = a;
    static pm::test::ModulePage::Log log;
    return std::make_unique<pm::test::ModulePage>(log, a);
  });
  for (const Case& c : cases) {
    argument = L"-";
    GetInstrumentGlobals().open = c.open;
    Make();
    if (c.module == 0) {
      EXPECT_NE(dlg->GetLauncher(), nullptr) << pm::WideToUtf8(c.open);
    } else {
      EXPECT_EQ(GetCurrentModule(), c.module) << pm::WideToUtf8(c.open);
      EXPECT_NE(dlg->GetModulePage(), nullptr) << pm::WideToUtf8(c.open);
      const CString& got = c.module == 2 ? argument : pages[c.module].argument;
      EXPECT_EQ(got, c.argument) << pm::WideToUtf8(c.open);
    }
    Destroy();
  }
}

TEST_F(Startup, AColdStartWaitsThreeSecondsAndARunningComputerDoesNot) {
  Make();
  struct Case {
    std::uint64_t uptime;
    std::uint64_t after;
    const char* line;
  };
  const Case cases[] = {
      {10000, 13000, "uptime = 10000 miliseconds - sleep 3000 miliseconds"},
      {3600000, 3600000, "uptime = 3600000 miliseconds - no sleep"},
      {29999, 32999, "uptime = 29999 miliseconds - sleep 3000 miliseconds"},
      {30000, 30000, "uptime = 30000 miliseconds - no sleep"},
  };
  for (const Case& c : cases) {
    ui.Clock().SetSteadyMs(c.uptime);
    MainLogCapture log;
    dlg->StartWait();
    EXPECT_EQ(GetTickCount(), c.after) << c.line;
    EXPECT_TRUE(HasLine(log.Lines(), c.line)) << c.line;
  }
}

TEST_F(Startup, ADiscMoreThanEightyPercentFullIsWarnedOnce) {
  usedPercent = 81;
  bool warned = false;
  AnswerBox(L"81% of disc is full.\nLonger measurements not available.", warned);
  Make();
  EXPECT_TRUE(warned);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  // 80 % and an unknown figure show nothing: no box waits for a script.
  dlg->WarnFullDisc(80);
  dlg->WarnFullDisc(-1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(Startup, PowerManagementStartsOnceAndThePcIndicatorWaitsHidden) {
  MainLogCapture log;
  Make();
  int starts = 0;
  for (const std::string& line : log.Lines()) starts += line == "Initializing power management" ? 1 : 0;
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(HasLine(log.Lines(), "CKT9Dlg::OnInitDialog"));
  EXPECT_NE(dlg->GetPcIndicator().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(dlg->GetPcIndicator().IsWindowVisible());
}

}  // namespace
