// The main window's start-up: the imports from the data volume (empty files remove, patterns,
// skins, a bearing table that does not convert), the first page from the setting "open",
// the wait after a cold start, the disc-space warning, the question about an old project on
// the volume, the one power-management start and brand 3's start picture.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "boards/Instrument.h"
#include "core/instrument/BearingDatabase.h"
#include "common/TempDir.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/layout/AppearanceSetup.h"
#include "settings/texts/TextsDialogs.h"
#include "platform/base/Clock.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"
#include "platform/ui/FullRepaint.h"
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

// A database file that is no database leaves the volume, so that the start does not complain
// about it again; one that could not be written here stays for another try.
TEST_F(Startup, ABearingDatabaseThatDoesNotInstallLeavesTheVolumeUnlessTheWriteFailed) {
  const AppPaths& paths = pm::test::WorkLayout();
  const std::wstring disc = paths.FlashDiscDir;
  const std::wstring source = JoinPath(disc, L"bdx01.kt9");
  Make();
  struct Case {
    bool damaged;  // else a sound database whose target place is taken by a folder
    int code;
    bool kept;
  };
  for (const Case& c : {Case{true, BearingDatabase::kInvalidFile, false}, Case{false, BearingDatabase::kWriteError, true}}) {
    fs::remove_all(P(paths.BearingDbFile));
    if (c.damaged) {
      WriteTextFile(source, "this is no bearing database");
    } else {
      BearingDatabase sound;
      ASSERT_TRUE(sound.Write(source));
      fs::create_directories(P(JoinPath(paths.BearingDbFile, L"taken")));
    }
    CString caption;
    caption.Format(L"%s (%d)", g_TextsBearingSettingsDlg.Error, c.code);
    bool box = false;
    AnswerBox(caption, box);
    dlg->ConvertBearingDatabase(disc);
    ui.RunUntilIdle();
    EXPECT_TRUE(box) << c.code;
    EXPECT_EQ(fs::exists(P(source)), c.kept) << c.code;
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << c.code;
  }
  fs::remove_all(P(paths.BearingDbFile));
  fs::remove(P(source));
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

// On a large volume short of space the start-up asks about each old project. The question
// stands alone: the notice "Checking PX6_DISC" that was up while the volume was prepared is
// gone, so no narrower framed box shows around the question.
TEST_F(Startup, TheQuestionAboutAnOldProjectHasNoNoticeBehindIt) {
  const AppPaths& paths = pm::test::WorkLayout();
  const fs::path project = P(paths.FlashDiscDir) / "KT9analyser" / "OldPlant";
  WriteTextFile((project / "script").wstring(), "old");
  // 400 days before the clock the start-up reads.
  const auto seconds = static_cast<time_t>(pm::NowUtcFileTime() / 10000000 - 11644473600LL - 400LL * 24 * 3600);
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (project / "script").c_str(), times, 0), 0);
  const std::string volume = pm::WideToUtf8(paths.FlashDiscDir);
  const pm::DiskSpaceScope space([volume](const std::string& path, pm::DiskSpace& figures) {
    figures.total = 64ull << 30;
    figures.freeToCaller = figures.totalFree = path.rfind(volume, 0) == 0 ? figures.total / 100 : figures.total / 2;
    return true;
  });
  std::wstring caption;
  std::vector<std::wstring> notices;
  ui.ScriptCall([&] {
    ui.RunUntilIdle();
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true)) {
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) caption = box->CaptionLabel().GetStoredText().str();
      if (auto* notice = dynamic_cast<CNotifyWnd*>(w)) {
        CString text;
        notice->GetWindowText(text);
        notices.push_back(text.str());
      }
    }
    Shot("startup-old-project-question");
    // Nothing stale around it either: the screen is what a full repaint draws.
    const CRect stale = pm::ScreenDifferenceFromFullRepaint();
    EXPECT_TRUE(stale.IsRectEmpty()) << stale.left << "," << stale.top << " " << stale.Width() << "x" << stale.Height();
  });
  ui.ScriptKey(VK_F3);  // No: the project stays
  Make();
  EXPECT_EQ(caption, L"Delete \"Analyzer/OldPlant\" from PX6_DISC?");
  EXPECT_TRUE(notices.empty()) << pm::WideToUtf8(notices.front());
  EXPECT_TRUE(fs::exists(project));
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

namespace {

// Brand 3's start picture: shown by the main window's paint for 2000 ms on the test's clock in
// instrument mode with the new look; the other brands, the desktop, the old look and a missing
// picture start without it.
class StartPicture : public MainWindowScene {
 protected:
  static constexpr COLORREF kLeft = RGB(200, 30, 120);
  static constexpr COLORREF kRight = RGB(30, 160, 200);
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 90;

  // The harness's clock, with every sleep reported before it passes.
  class WatchedClock : public pm::Clock {
   public:
    WatchedClock(pm::ManualClock& inner, std::function<void(std::uint32_t)> onSleep)
        : inner_(inner), onSleep_(std::move(onSleep)) {}
    std::uint64_t NowUtcFileTime() const override { return inner_.NowUtcFileTime(); }
    std::uint64_t SteadyMs() const override { return inner_.SteadyMs(); }
    void SleepMs(std::uint32_t ms) override {
      onSleep_(ms);
      inner_.SleepMs(ms);
    }

   private:
    pm::ManualClock& inner_;
    std::function<void(std::uint32_t)> onSleep_;
  };

  void SetUp() override {
    MainWindowScene::SetUp();
    savedBrand_ = GetInstrument().brand;
    savedCode_ = GetInstrument().brandCode;
    pictureFolder = pictures_.wpath();
  }
  void TearDown() override {
    MainWindowScene::TearDown();
    GetInstrument().brand = savedBrand_;
    GetInstrument().brandCode = savedCode_;
  }

  // Two colour halves, so that the place and the size of the drawn picture show.
  void WritePicture() {
    pm::Surface picture(kWidth, kHeight, pm::OpaqueArgb(kLeft));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = kWidth / 2; x < kWidth; ++x) picture.SetPixelAt(x, y, pm::OpaqueArgb(kRight));
    }
    ASSERT_EQ(pm::SaveImageFile(picture, JoinPath(pictures_.wpath(), CKT9Dlg::kSplashPicture), pm::ImageFormat::Png),
              pm::ImageError::None);
  }

  // The window's client pixels at a client point of the capture taken during the wait.
  COLORREF ShownAt(int x, int y) const {
    return shown_.ColorAt(x + clientOffset_.x, y + clientOffset_.y);
  }

  // Runs the start-up; the picture shown during a 2000 ms sleep is kept (and saved).
  void Start(const std::string& shotName) {
    WatchedClock clock(ui.Clock(), [this, shotName](std::uint32_t ms) {
      sleeps_.push_back(ms);
      if (ms != 2000 || !dlg) return;
      shown_ = ui.Capture(*dlg);
      CRect window;
      dlg->GetWindowRect(&window);
      CPoint origin(0, 0);
      dlg->ClientToScreen(&origin);
      clientOffset_ = CPoint(origin.x - window.left, origin.y - window.top);
      const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "main-window";
      std::filesystem::create_directories(dir);
      EXPECT_EQ(pm::SaveImageFile(shown_, (dir / (shotName + ".png")).wstring(), pm::ImageFormat::Png),
                pm::ImageError::None);
    });
    pm::ClockScope scope(clock);
    Make();
  }

  pm::test::TempDir pictures_;
  std::vector<std::uint32_t> sleeps_;
  pm::Surface shown_;
  CPoint clientOffset_;

 private:
  std::uint8_t savedBrand_ = 0;
  CString savedCode_;
};

TEST_F(StartPicture, OnlyBrandThreeInInstrumentModeWithTheNewLookShowsIt) {
  struct Case {
    const char* what;
    int brand;
    const wchar_t* storedCode;  // a code stored before the start-up
    bool instrumentMode;
    int style;
    bool picture;
    bool loads;
    bool shows;
    const wchar_t* codeAfter;
  };
  const Case cases[] = {
      {"brand 3", 3, L"", true, 2, true, true, true, L"MRV"},
      {"brand 2", 2, L"", true, 2, true, false, false, L"PT"},
      {"no brand", 0, L"", true, 2, true, false, false, L""},
      {"brand 3 code only", 1, L"MRV", true, 2, true, true, true, L"MRV"},
      {"brand 3 on the desktop", 3, L"", false, 2, true, false, false, L"MRV"},
      {"brand 3 in the old look", 3, L"", true, 1, true, false, false, L"MRV"},
      {"brand 3 without the picture", 3, L"", true, 2, false, true, false, L"MRV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(std::filesystem::path(pictures_.wpath()) / CKT9Dlg::kSplashPicture);
    if (c.picture) WritePicture();
    GetInstrument().brand = static_cast<std::uint8_t>(c.brand);
    GetInstrument().brandCode = c.storedCode;
    GetInstrumentGlobals().virtualUseWindow = !c.instrumentMode;
    GetSettingsStore().WriteInt(L"globals", L"facelift", c.style);
    sleeps_.clear();
    shown_ = pm::Surface();
    MainLogCapture log;
    std::string shot = std::string("splash-") + c.what;
    std::replace(shot.begin(), shot.end(), ' ', '-');
    Start(shot);

    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(HasLine(lines, "KT9Dlg: Loading splash..."), c.loads);
    EXPECT_EQ(HasLine(lines, "KT9Dlg: Showing splash..."), c.shows);
    const bool waited = std::find(sleeps_.begin(), sleeps_.end(), 2000u) != sleeps_.end();
    EXPECT_EQ(waited, c.shows);
    if (c.loads && !c.shows) {
      EXPECT_TRUE(pm::test::HasLineStarting(lines, "Error loading picture "));
    }
    EXPECT_EQ(GetInstrument().GetBrandCode(), c.codeAfter);
    // Whatever happened, the start-up went on to the first page.
    EXPECT_NE(dlg->GetLauncher(), nullptr);
    if (c.shows) {
      ASSERT_FALSE(shown_.IsEmpty());
      // At its own size at the top left of the page area.
      const CRect page(PageArea);
      EXPECT_EQ(ShownAt(page.left, page.top), kLeft);
      EXPECT_EQ(ShownAt(page.left + kWidth / 2 - 1, page.top + kHeight - 1), kLeft);
      EXPECT_EQ(ShownAt(page.left + kWidth / 2, page.top), kRight);
      EXPECT_EQ(ShownAt(page.left + kWidth - 1, page.top + kHeight - 1), kRight);
      EXPECT_NE(ShownAt(page.left + kWidth, page.top), kRight);
      EXPECT_NE(ShownAt(page.left, page.top + kHeight), kLeft);
    }
    Destroy();
  }
}

}  // namespace
