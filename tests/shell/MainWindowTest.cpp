// The main window: the module opener and the close requests, key routing (keypad keys, the
// USB connection with the volume eject, edit controls, key-ups and the wheel), the session
// end and power events, the automatic power-off paths, and its pictures in both key styles.

#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "controls/FakeKeypad.h"
#include "controls/JobSteps.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MainMenuDialog.h"
#include "controls/lists/ModalParamDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/widgets/CMyStatusBar.h"
#include "controls/widgets/StatusBarCaption.h"
#include "projects/LongProcess.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/draw/ProgresBar.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "core/log/Logger.h"
#include "core/system/SystemHelpers.h"
#include "boards/BoardProcessValues.h"
#include "platform/base/WinTime.h"
#include "platform/system/VolumeEject.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageQueue.h"
#include "shell/MainWindowScene.h"
#include "platform/base/LastError.h"
#include "settings/TextCatalogue.h"
#include "texts/MeasNames.h"
#include "common/SeenBoxes.h"
#include "shell/ScreenModul.h"

namespace {

using pm::test::HasLine;
using pm::test::HasLineStarting;
using pm::test::MainLogCapture;
using pm::test::MainWindowScene;

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& line : lines) n += line == text ? 1 : 0;
  return n;
}

// ---- Pages ----

TEST_F(MainWindowScene, LeaveRequestsOpenTheLauncherOrCloseTheProgram) {
  enum Start { kOnLauncher, kOnModule };
  enum Result { kLauncher, kModule, kClosed };
  struct Case {
    Start start;
    WPARAM w;
    LPARAM l;
    Result result;
  };
  const Case cases[] = {
      {kOnModule, 0, 16, kLauncher},  // the camera has no page
      {kOnModule, 0, 0, kLauncher},   // a module page goes back
      {kOnLauncher, 0, 0, kClosed},   // from the launcher: the end
      {kOnLauncher, 1, 0, kClosed},   // (1, 0) from anywhere
      {kOnModule, 1, 0, kClosed},
      {kOnLauncher, 0, kPlainModule, kModule},
      {kOnLauncher, 0, 1, kLauncher},  // a row whose page waits for its layer
  };
  for (const Case& c : cases) {
    Make();
    if (c.start == kOnModule) dlg->OpenModule(kPlainModule, CString());
    ui.RunUntilIdle();
    Post(Screen::kLeaveMessage, c.w, c.l);
    const std::string what = std::to_string(c.start) + " " + std::to_string(c.w) + "," + std::to_string(c.l);
    EXPECT_EQ(Closed(), c.result == kClosed) << what;
    if (c.result == kLauncher) {
      EXPECT_NE(dlg->GetLauncher(), nullptr) << what;
      EXPECT_EQ(dlg->GetModulePage(), nullptr) << what;
      EXPECT_EQ(CurrentPage, dlg->GetLauncher()) << what;
    }
    if (c.result == kModule) {
      EXPECT_EQ(dlg->GetLauncher(), nullptr) << what;
      EXPECT_EQ(CurrentPage, dlg->GetModulePage()) << what;
      EXPECT_EQ(GetCurrentModule(), kPlainModule) << what;
    }
    if (c.result == kClosed) {
      EXPECT_TRUE(dlg->IsCleanupDone()) << what;
    }
    Destroy();
  }
}

TEST_F(MainWindowScene, ArgumentRowsGetTheArgumentAndARowWithoutPageLogsIt) {
  Make();
  MainLogCapture log;
  dlg->OpenModule(kArgumentModule, L"Plant A");
  EXPECT_EQ(pages[kArgumentModule].argument, L"Plant A");
  EXPECT_EQ(pages[kArgumentModule].calls, std::vector<std::string>{"enter"});
  dlg->OpenModule(kPlainModule, L"Plant A");
  EXPECT_EQ(pages[kPlainModule].argument, L"");
  // The page it replaced was closed first.
  EXPECT_EQ(pages[kArgumentModule].calls, (std::vector<std::string>{"enter", "close"}));
  dlg->OpenModule(2, L"xyz");
  EXPECT_NE(dlg->GetLauncher(), nullptr);
  EXPECT_EQ(GetCurrentModule(), 2);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, "opening balancer"));
  EXPECT_TRUE(HasLine(lines, "opening stethoscope"));
  EXPECT_TRUE(HasLine(lines, "opening route"));
  EXPECT_TRUE(HasLine(lines, "no page for module 2"));
}

// A page the window system refuses to make: the user is told which page did not open and
// why, over the launcher that came back.
TEST_F(MainWindowScene, APageThatCannotBeMadeIsToldOverTheLauncher) {
  Make();
  g_TextCatalogue.RegisterAll();
  pm::test::ModulePage::Log log;
  CKT9Dlg::RegisterModulePage(kPlainModule, [this, &log](const CString&) -> std::unique_ptr<Screen> {
    // A page whose window stands already cannot be made again.
    auto page = std::make_unique<pm::test::ModulePage>(log, CString());
    EXPECT_TRUE(page->CreatePage(dlg.get()));
    return page;
  });
  std::vector<pm::test::SeenBox> boxes;
  pm::test::ScriptBoxes(ui, boxes);
  dlg->OpenModule(kPlainModule, CString());
  ui.RunUntilIdle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, GetModulCaption(kPlainModule).str() + L" could not be opened.");
  EXPECT_EQ(boxes[0].text, pm::Win32ErrorMessage(ERROR_INVALID_PARAMETER));
  EXPECT_NE(dlg->GetLauncher(), nullptr);
  EXPECT_EQ(CurrentPage, dlg->GetLauncher());
}

TEST_F(MainWindowScene, CloseWhileMeasuringIsIgnoredAndTheCleanUpRunsOnce) {
  Make();
  dlg->OpenModule(kPlainModule, CString());
  pages[kPlainModule].measuring = true;
  MainLogCapture log;
  Post(WM_CLOSE, 0, 0);
  EXPECT_FALSE(Closed());
  EXPECT_FALSE(dlg->IsCleanupDone());
  pages[kPlainModule].measuring = false;
  Post(WM_CLOSE, 0, 0);
  EXPECT_TRUE(Closed());
  Post(WM_CLOSE, 0, 0);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(CountLines(lines, "WM_CLOSE"), 3);
  EXPECT_EQ(CountLines(lines, "Cleanup"), 1);
  EXPECT_EQ(CountLines(lines, "Saving cfg"), 1);
  EXPECT_EQ(pages[kPlainModule].calls.back(), "close force");
}

TEST_F(MainWindowScene, TheCleanUpStoresTheWindowPlace) {
  GetSettingsStore().WriteInt(L"globals", L"screen x", 5000);  // off the screen
  Make();
  CRect place;
  dlg->GetWindowRect(&place);
  EXPECT_EQ(place.Width(), 1225);
  EXPECT_EQ(place.Height(), 864);
  EXPECT_LE(place.right, 1280);  // moved back onto the screen
  Post(WM_CLOSE, 0, 0);
  SettingsStore reread;
  reread.Init(CString(AppPaths::Get().SettingsFile.c_str()), CString());
  EXPECT_EQ(reread.GetInt(L"globals", L"screen x", -1), place.left);
  EXPECT_EQ(reread.GetInt(L"globals", L"screen y", -1), place.top);
}

// ---- Keys ----

// A module page that shows which keys reach it and how.
class KeyModule : public pm::test::ModulePage {
 public:
  KeyModule(Log& log, std::vector<std::string>& keys) : ModulePage(log, CString()), keys_(keys) {}
  void OnEnter() override { UpdateSoftKeys(); }
  void SetupSoftKeys() override {
    SoftKeyBar& bar = GetSoftKeyBar();
    bar.SetKey(15, nullptr, true, nullptr, &ftEnter_);  // Enter
    bar.SetKey(11, nullptr, true, nullptr, &ftUp_);     // Up
    bar.BindKeyCode(VK_F22, true, &ftF22_);
    bar.BindKeyCode('A', true, &ftLetter_);
  }
  FtionVoid<KeyModule> ftEnter_{this, &KeyModule::Enter, false};
  FtionVoid<KeyModule> ftF22_{this, &KeyModule::F22, false};
  FtionVoid<KeyModule> ftLetter_{this, &KeyModule::Letter, false};
  FtionVoid<KeyModule> ftUp_{this, &KeyModule::Up, false};

 protected:
  void OnKeyDown(UINT key, UINT, UINT) override { keys_.push_back("down " + std::to_string(key)); }
  void OnKeyUp(UINT key, UINT, UINT) override { keys_.push_back("up " + std::to_string(key)); }
  BOOL OnMouseWheel(UINT, short, CPoint) override {
    keys_.push_back("wheel");
    return TRUE;
  }

 private:
  void Enter() { keys_.push_back("page enter"); }
  void F22() { keys_.push_back("page F22"); }
  void Letter() { keys_.push_back("page A"); }
  void Up() { keys_.push_back("page up"); }
  std::vector<std::string>& keys_;
};

class KeyRouting : public MainWindowScene {
 protected:
  void SetUp() override {
    MainWindowScene::SetUp();
    CKT9Dlg::RegisterModulePage(7, [this](const CString&) { return std::make_unique<KeyModule>(pages[7], keys); });
    Make();
    dlg->OpenModule(7, CString());
    ui.RunUntilIdle();
    keys.clear();
  }
  std::vector<std::string> keys;
};

TEST_F(KeyRouting, KeypadKeysAreTheMainWindowsAndPcKeysGoToThePageOnlyAsKeyDowns) {
  MainLogCapture log;
  Key(VK_F22);
  Key(VK_UP);
  EXPECT_EQ(keys, std::vector<std::string>{"page up"});  // no key-up, no F22
  EXPECT_TRUE(HasLine(log.Lines(), "USB Manager: received F22 (code = 10)"));

  // Each of F13 to F19 confirms its code on the keypad link.
  for (int code = 1; code <= 7; ++code) {
    GetUsbManager() = UsbManager();
    GetUsbManager().Register(1, 1);
    MainLogCapture each;
    Key(VK_F13 + static_cast<UINT>(code) - 1);
    EXPECT_TRUE(HasLine(each.Lines(), "USB Manager: confirm " + std::to_string(code))) << code;
  }
  GetUsbManager() = UsbManager();
  ui.AdvanceClock(2000);
  EXPECT_EQ(keys, std::vector<std::string>{"page up"});
}

TEST_F(KeyRouting, AnEditControlKeepsItsLettersButEnterReachesThePage) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 40), dlg->GetModulePage(), 77));
  edit.SetFocus();
  Key('A');
  Key(VK_RETURN);
  EXPECT_EQ(keys, std::vector<std::string>{"page enter"});
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, L"a");
}

TEST_F(KeyRouting, AWheelOutsideTheWindowIsDropped) {
  CRect place;
  dlg->GetWindowRect(&place);
  CRect page;
  dlg->GetModulePage()->GetWindowRect(&page);
  ui.Wheel(POINT{place.left - 5 < 0 ? 5 : place.left - 5, place.bottom + 20}, 120);
  ui.RunUntilIdle();
  EXPECT_TRUE(keys.empty());
  ui.Wheel(page.CenterPoint(), 120);
  ui.RunUntilIdle();
  EXPECT_EQ(keys, std::vector<std::string>{"wheel"});
}

// The instrument's volume in a fake mount table, and the eject's commands recorded.
class UsbConnection : public MainWindowScene {
 protected:
  void SetUp() override {
    MainWindowScene::SetUp();
    const std::string byLabel = dir_.File("by-label");
    std::filesystem::create_directory(byLabel);
    std::filesystem::create_symlink("/dev/pmfake2", byLabel + "/KT9_DISC");
    std::ofstream(dir_.File("mountinfo")) << "32 1 8:2 / /media/kt9 rw - vfat /dev/pmfake2 rw\n";
    tables_ = std::make_unique<pm::VolumeTablesScope>(pm::VolumeTables{dir_.File("mountinfo"), byLabel});
    runner_ = pm::SetCommandRunner([this](const std::vector<std::string>& argv) {
      commands.push_back(argv);
      return ejectResult;
    });
    GetUsbManager() = UsbManager();
  }
  void TearDown() override {
    pm::SetCommandRunner(runner_);
    tables_.reset();
    GetUsbManager() = UsbManager();
    MainWindowScene::TearDown();
  }
  int ejectResult = 0;
  std::vector<std::vector<std::string>> commands;

 private:
  pm::test::TempDir dir_;
  std::unique_ptr<pm::VolumeTablesScope> tables_;
  pm::CommandRunner runner_;
};

TEST_F(UsbConnection, FTwentyOnTheLauncherEjectsTheVolume) {
  Make();
  MainLogCapture log;
  Key(VK_F20);
  EXPECT_TRUE(UsbConnected);
  EXPECT_TRUE(dlg->GetPcIndicator().IsWindowVisible());
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front()[0], "udisksctl");
  const std::vector<std::string> lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, "KT9_DISC ejected"));
  EXPECT_TRUE(HasLine(lines, "USB Manager: registering cmd 3, 2"));

  Key(VK_F21);
  EXPECT_FALSE(UsbConnected);
  EXPECT_FALSE(dlg->GetPcIndicator().IsWindowVisible());
  EXPECT_TRUE(HasLine(log.Lines(), "USB Manager: registering cmd 3, 1"));
}

TEST_F(UsbConnection, FTwentyOnAModulePageOnlyShowsTheIndicator) {
  Make();
  dlg->OpenModule(kPlainModule, CString());
  ui.RunUntilIdle();
  MainLogCapture log;
  Key(VK_F20);
  EXPECT_TRUE(dlg->GetPcIndicator().IsWindowVisible());
  EXPECT_TRUE(commands.empty());
  EXPECT_FALSE(HasLineStarting(log.Lines(), "USB Manager: registering cmd"));
}

TEST_F(UsbConnection, AFailedEjectRegistersTheRetryCommandTwoSecondsLater) {
  ejectResult = 1;
  Make();
  MainLogCapture log;
  Key(VK_F20);
  EXPECT_TRUE(HasLine(log.Lines(), "KT9_DISC not ejected"));
  ui.AdvanceClock(1999);
  EXPECT_FALSE(HasLine(log.Lines(), "USB Manager: registering cmd 4, 1"));
  ui.AdvanceClock(1);
  EXPECT_TRUE(HasLine(log.Lines(), "Timer Eject Flash"));
  EXPECT_TRUE(HasLine(log.Lines(), "USB Manager: registering cmd 4, 1"));
}

TEST_F(UsbConnection, TheKeypadLinkRunsOnTimerSixAndItsAnswerConfirmsTheCommand) {
  Make();
  pm::test::FakeKeypad keypad;
  GetUsbManager().Register(3, 2);
  ui.AdvanceClock(1000);
  const std::vector<int> numbers = keypad.Numbers();
  ASSERT_GE(numbers.size(), 6u);
  EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.begin() + 6), (std::vector<int>{7, 7, 3, 3, 2, 2}));
  EXPECT_FALSE(GetUsbManager().IsBusy());
}

// ---- Session end and power ----

TEST_F(MainWindowScene, TwoShutdownQueriesAskOnceAndYesClosesWithOneCleanUp) {
  Make();
  MainLogCapture log;
  EXPECT_EQ(dlg->SendMessage(WM_QUERYENDSESSION, 0, 0), 0);
  EXPECT_EQ(dlg->SendMessage(WM_QUERYENDSESSION, 0, 0), 0);
  // The question is the box's text under an empty caption.
  std::vector<std::pair<CString, CString>> boxes;
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true))
      if (auto* box = dynamic_cast<CMsgDlg*>(w))
        boxes.emplace_back(box->CaptionLabel().GetStoredText(), box->TextLabel().GetStoredText());
  });
  ui.ScriptKey(VK_F2);  // Yes
  ui.RunUntilIdle();
  EXPECT_TRUE(Closed());
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(CountLines(lines, "Power Off Question"), 1);
  EXPECT_TRUE(HasLine(lines, "Power Off Question: answered yes"));
  EXPECT_EQ(CountLines(lines, "Cleanup"), 1);
  EXPECT_EQ(boxes, (std::vector<std::pair<CString, CString>>{{CString(), CString(L"Power off the instrument?")}}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  // After the clean-up the system may go on.
  EXPECT_NE(dlg->SendMessage(WM_QUERYENDSESSION, 0, 0), 0);
}

TEST_F(MainWindowScene, NoLetsTheNextQueryAskAgain) {
  Make();
  MainLogCapture log;
  dlg->SendMessage(WM_QUERYENDSESSION, 0, 0);
  ui.ScriptKey(VK_F3);  // No
  ui.RunUntilIdle();
  EXPECT_FALSE(Closed());
  EXPECT_FALSE(dlg->IsPowerOffQuestionPending());
  dlg->SendMessage(WM_QUERYENDSESSION, 0, 0);
  ui.ScriptKey(VK_F3);
  ui.RunUntilIdle();
  EXPECT_EQ(CountLines(log.Lines(), "Power Off Question: answered no"), 2);
}

TEST_F(MainWindowScene, EndSessionSavesOnlyWhenTheSessionReallyEnds) {
  Make();
  MainLogCapture log;
  Post(WM_ENDSESSION, 0, 0);
  EXPECT_FALSE(dlg->IsCleanupDone());
  EXPECT_FALSE(HasLine(log.Lines(), "Saving cfg"));
  Post(WM_ENDSESSION, 1, 0);
  EXPECT_TRUE(dlg->IsCleanupDone());
  EXPECT_TRUE(HasLine(log.Lines(), "Saving cfg"));
  EXPECT_TRUE(HasLine(log.Lines(), "WM_ENDSESSION wParam=1 lParam=0 "));
}

TEST_F(MainWindowScene, ResumeFromStandBySetsTheWakeTick) {
  Make();
  ui.AdvanceClock(12345);
  LastWakeTick = 0;
  Post(WM_POWERBROADCAST, 4, 0);
  EXPECT_EQ(LastWakeTick.load(), 0u);
  Post(WM_POWERBROADCAST, 7, 0);
  EXPECT_EQ(LastWakeTick.load(), GetTickCount());
  LastWakeTick = 0;
}

// ---- Automatic power-off and shutdown paths ----

TEST_F(MainWindowScene, TheCountDownShowsItsSecondsAndThenClosesTheProgram) {
  Make();
  dlg->StartAutoPowerOff(3, 100);
  ui.AdvanceClock(100);
  ASSERT_NE(dlg->GetShutdownNotice(), nullptr);
  EXPECT_EQ(dlg->GetShutdownNotice()->GetSecondLine(), L"3 s");
  ui.AdvanceClock(1000);
  EXPECT_EQ(dlg->GetShutdownNotice()->GetSecondLine(), L"2 s");
  ui.AdvanceClock(1000);
  EXPECT_EQ(dlg->GetShutdownNotice()->GetSecondLine(), L"1 s");
  EXPECT_FALSE(Closed());
  MainLogCapture log;
  ui.AdvanceClock(1000);
  EXPECT_EQ(dlg->GetShutdownNotice(), nullptr);
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(HasLine(log.Lines(), "WM_AUTOSHUTDOWN"));
  EXPECT_TRUE(dlg->IsCleanupDone());
}

TEST_F(MainWindowScene, AKeyCancelsTheCountDownButCapsLockDoesNot) {
  Make();
  dlg->StartAutoPowerOff(5, 100);
  ui.AdvanceClock(100);
  ASSERT_NE(dlg->GetShutdownNotice(), nullptr);
  Key(VK_CAPITAL);
  EXPECT_NE(dlg->GetShutdownNotice(), nullptr);
  const int launcherFocus = dlg->GetLauncher()->GetFocusedIndex();
  Key(VK_RIGHT);  // cancels and is not passed on
  EXPECT_EQ(dlg->GetShutdownNotice(), nullptr);
  EXPECT_EQ(dlg->GetLauncher()->GetFocusedIndex(), launcherFocus);
  ui.AdvanceClock(10000);
  EXPECT_FALSE(Closed());
  Key(VK_RIGHT);  // now an ordinary key again
  EXPECT_EQ(dlg->GetLauncher()->GetFocusedIndex(), launcherFocus + 1);
  // Caps Lock's toggle belongs to the thread's keyboard, not to the window: off again for
  // the tests that type letters after this one.
  Key(VK_CAPITAL);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x01, 0);
}

TEST_F(MainWindowScene, TheShutdownTimeoutIsBlockedByTheTerminatingShortcut) {
  std::vector<bool> requests;
  const pm::ShutdownAction saved = pm::SetShutdownAction(nullptr);
  Make();
  pm::SetShutdownAction([&](bool reboot) {
    requests.push_back(reboot);
    return true;
  });
  ShutdownBlocked = true;
  MainLogCapture log;
  dlg->SetTimer(CKT9Dlg::kShutdownTimeoutTimer, 10);
  ui.AdvanceClock(10);
  dlg->KillTimer(CKT9Dlg::kShutdownTimeoutTimer);
  std::vector<std::string> lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, "Shutdown timeout"));
  EXPECT_TRUE(HasLine(lines, "System shutdown"));
  EXPECT_TRUE(HasLine(lines, "Shutdown blocked"));
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(dlg->IsShutdownStarted());
  ShutdownBlocked = false;
  dlg->TryShutdown(true);
  EXPECT_EQ(requests, std::vector<bool>{true});
  pm::SetShutdownAction(saved);
}

TEST_F(MainWindowScene, BatteryLowAndReadProgressNotices) {
  Make();
  Post(CKT9Dlg::kReadProgressMessage, 30, 0);
  ASSERT_NE(dlg->GetProgressNotice(), nullptr);
  ASSERT_NE(dlg->GetProgressNotice()->GetBar(), nullptr);
  EXPECT_EQ(dlg->GetProgressNotice()->GetBar()->GetPos(), 70);
  Post(CKT9Dlg::kMeasStoppedMessage, 0, 1);
  EXPECT_EQ(dlg->GetProgressNotice(), nullptr);
  Post(CKT9Dlg::kBatteryLowMessage, 0, 0);
  EXPECT_EQ(dlg->GetBatteryNotice(), nullptr);
  EXPECT_FALSE(Closed());
  Post(CKT9Dlg::kBatteryLowMessage, 1, 0);
  ASSERT_NE(dlg->GetBatteryNotice(), nullptr);
  EXPECT_TRUE(Closed());  // the automatic shutdown saved and closed
}

// A measuring page that counts the ends of its measurement.
class EndingModule : public ScreenModul {
 public:
  explicit EndingModule(int& ended) : ended_(ended) {}
  void Close(bool) override {}
  CString GetTitle() override { return L"Module"; }
  void SetupSoftKeys() override {}
  void SetupButtons() override {}
  void UpdateHeader() override {}
  void StopMeasurement() override {}
  void OnMeasStopped() override { ++ended_; }

 private:
  int& ended_;
};

// An engine that ended by itself reaches the measuring page shown; the launcher, which does
// not measure, only loses the progress notice.
TEST_F(MainWindowScene, AnEndedMeasurementReachesTheMeasuringPage) {
  int ended = 0;
  CKT9Dlg::RegisterModulePage(6, [&ended](const CString&) { return std::make_unique<EndingModule>(ended); });
  Make();
  Post(CKT9Dlg::kMeasStoppedMessage, 0, 1);
  EXPECT_EQ(ended, 0);
  dlg->OpenModule(6, CString());
  ui.RunUntilIdle();
  Post(CKT9Dlg::kReadProgressMessage, 30, 0);
  Post(CKT9Dlg::kMeasStoppedMessage, 0, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(dlg->GetProgressNotice(), nullptr);
}

// ---- Close requests and keys under modal windows ----

// A measuring page whose first key tells its state, as a page's Start and Stop keys do.
class StatefulModule : public ScreenModul {
 public:
  void Close(bool) override {}
  CString GetTitle() override { return L"Module"; }
  bool IsMeasuring() override { return measuring; }
  void SetupSoftKeys() override {
    GetSoftKeyBar().SetKeyLabel(0, measuring ? L"Stop" : L"Start", true, nullptr, nullptr);
  }
  void SetupButtons() override {}
  void UpdateHeader() override {}
  void StopMeasurement() override {}
  void OnMeasStopped() override {
    measuring = false;
    UpdateSoftKeys();
  }
  bool measuring = true;
};

// The caption and text of every box open.
std::vector<std::pair<std::wstring, std::wstring>> OpenBoxes(CWnd& main) {
  std::vector<std::pair<std::wstring, std::wstring>> boxes;
  for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
    if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
      boxes.emplace_back(box->CaptionLabel().GetStoredText().str(), box->TextLabel().GetStoredText().str());
    }
  }
  return boxes;
}

// A measuring page that counts the requests to stop; its measurement ends when the test says,
// with a box, as a page's end may show one.
class StoppedModule : public ScreenModul {
 public:
  void Close(bool) override {}
  CString GetTitle() override { return L"Module"; }
  bool IsMeasuring() override { return measuring; }
  void SetupSoftKeys() override {}
  void SetupButtons() override {}
  void UpdateHeader() override {}
  void StopMeasurement() override { ++stops; }
  void OnMeasStopped() override {
    measuring = false;
    ShowMessage(L"Module", L"Measurement saved");
  }
  bool measuring = true;
  int stops = 0;
};

// A termination request while a page measures is kept: the page is asked once to stop, as its
// Stop key asks it; the question waits while the page still measures and while the box of its
// end stands, and comes after it.
TEST_F(MainWindowScene, ATerminationWhileMeasuringStopsThePageAndAsksOnceItHasEnded) {
  StoppedModule* page = nullptr;
  CKT9Dlg::RegisterModulePage(kPlainModule, [&page](const CString&) {
    auto made = std::make_unique<StoppedModule>();
    page = made.get();
    return made;
  });
  Make();
  dlg->OpenModule(kPlainModule, CString());
  ui.RunUntilIdle();
  ASSERT_NE(page, nullptr);
  MainLogCapture log;
  EXPECT_EQ(dlg->SendMessage(WM_QUERYENDSESSION, 0, 0), 0);
  ui.RunUntilIdle();
  ui.AdvanceClock(2000);
  EXPECT_EQ(page->stops, 1);
  EXPECT_TRUE(dlg->IsPowerOffQuestionPending());
  EXPECT_FALSE(HasLine(log.Lines(), "Power Off Question"));
  std::vector<std::vector<std::pair<std::wstring, std::wstring>>> seen;
  ui.ScriptAdvance(2000);  // time goes on under the page's box
  ui.ScriptCall([&] { seen.push_back(OpenBoxes(*dlg)); });
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] { seen.push_back(OpenBoxes(*dlg)); });
  ui.ScriptKey(VK_F3);  // No
  page->OnMeasStopped();
  ui.AdvanceClock(2000);
  using Boxes = std::vector<std::pair<std::wstring, std::wstring>>;
  EXPECT_EQ(seen, (std::vector<Boxes>{{{L"Module", L"Measurement saved"}}, {{L"", L"Power off the instrument?"}}}));
  EXPECT_EQ(page->stops, 1);
  EXPECT_FALSE(dlg->IsPowerOffQuestionPending());
  EXPECT_EQ(CountLines(log.Lines(), "Power Off Question: answered no"), 1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// While a page measures, Home answers as the window's close does: the box that says to stop the
// measurement first, instead of a key that does nothing.
TEST_F(MainWindowScene, HomeWhileMeasuringRefusesWithTheBoxOfTheWindowsClose) {
  StoppedModule* page = nullptr;
  CKT9Dlg::RegisterModulePage(kPlainModule, [&page](const CString&) {
    auto made = std::make_unique<StoppedModule>();
    page = made.get();
    return made;
  });
  Make();
  dlg->OpenModule(kPlainModule, CString());
  ui.RunUntilIdle();
  ASSERT_NE(page, nullptr);
  page->UpdateSoftKeys();
  std::map<std::string, std::vector<std::pair<std::wstring, std::wstring>>> shown;
  const std::vector<std::pair<std::string, std::function<void()>>> ways = {
      {"close", [this] { dlg->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Home", [] { pm::QueueInputKey(VK_HOME, true); pm::QueueInputKey(VK_HOME, false); }},
  };
  for (const auto& [name, give] : ways) {
    ui.ScriptCall([&, name = name] {
      shown[name] = OpenBoxes(*dlg);
      page->measuring = false;  // the box stands while the page measures
    });
    ui.ScriptAdvance(500);
    give();
    ui.RunUntilIdle();
    page->measuring = true;
  }
  EXPECT_FALSE(shown["close"].empty());
  EXPECT_EQ(shown["Home"], shown["close"]);
  EXPECT_FALSE(Closed());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The desktop's close button while a box is open is answered with a box that says what to do,
// and neither the program nor the box under it ends; once the boxes are gone it closes.
TEST_F(MainWindowScene, TheDesktopCloseUnderAModalWindowSaysWhatToDoAndEndsNothing) {
  Make();
  dlg->OpenModule(kPlainModule, CString());
  ui.RunUntilIdle();
  std::vector<std::pair<std::wstring, std::wstring>> shown;
  ui.ScriptCall([this] { dlg->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
  ui.ScriptCall([this, &shown] {
    shown = OpenBoxes(*dlg);
    Shot("close-under-a-box");
  });
  ui.ScriptCall([this] { dlg->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });  // again, with the answer open
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([this] {
    EXPECT_FALSE(Closed());
    EXPECT_EQ(OpenBoxes(*dlg).size(), 1u) << "the box under the answer stays";
  });
  ui.ScriptKey(VK_RETURN);
  MainLogCapture log;
  ShowMessage(L"Settings", L"A box of the page");
  ui.RunUntilIdle();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      std::make_pair(std::wstring(L"Warning"), std::wstring(L"Close the open window first."))),
            shown.end());
  EXPECT_FALSE(Closed());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(CountLines(log.Lines(), "WM_CLOSE: a modal window is open"), 2);
  EXPECT_EQ(CountLines(log.Lines(), "Cleanup"), 0);
  Post(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(Closed());
}

// A page whose closing step shows a window of its own (a changed job copied to the volume under
// its progress).
class ClosingStepModule : public pm::test::ModulePage {
 public:
  explicit ClosingStepModule(pm::test::ModulePage::Log& log) : pm::test::ModulePage(log, CString()) {}
  void Close(bool force) override {
    pm::test::ModulePage::Close(force);
    ShowMessage(L"Module", L"Copying the job");
  }
};

// One click on the desktop's close brings two requests: the second, arriving while the program's
// own closing shows a window, finds the program closing and shows nothing more.
TEST_F(MainWindowScene, ASecondCloseDuringTheClosingStepsShowsNoBoxAndTheProgramEndsOnce) {
  CKT9Dlg::RegisterModulePage(kPlainModule, [this](const CString&) {
    return std::make_unique<ClosingStepModule>(pages[kPlainModule]);
  });
  Make();
  dlg->OpenModule(kPlainModule, CString());
  ui.RunUntilIdle();
  MainLogCapture log;
  std::vector<std::pair<std::wstring, std::wstring>> shown;
  ui.ScriptCall([this] { dlg->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
  ui.ScriptAdvance(100);
  ui.ScriptCall([this, &shown] { shown = OpenBoxes(*dlg); });
  ui.ScriptKey(VK_RETURN);
  Post(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(shown, (std::vector<std::pair<std::wstring, std::wstring>>{{L"Module", L"Copying the job"}}));
  EXPECT_TRUE(Closed());
  EXPECT_EQ(CountLines(log.Lines(), "Cleanup"), 1);
  EXPECT_TRUE(HasLine(log.Lines(), "WM_CLOSE: the program is already closing"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A page whose measurement's end asks for a value in an entry, as a detection asks for the line
// frequency: it measures until the entry is answered, and a value typed there starts the next
// measurement.
class AskingModule : public StoppedModule {
 public:
  void OnMeasStopped() override {
    CTextEditDlg entry(L"Line frequency", L"", 16, CString(), true, CString());
    const int answer = static_cast<int>(entry.DoModal());
    if (entryResult != nullptr) *entryResult = answer;
    measuring = false;
    if (answer == MyDialog::kOk) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"Starting meas");
      measuring = true;
    }
  }
  int* entryResult = nullptr;  // the test's, which outlives the page
};

// A termination request while the page waits in such an entry ends the entry as a cancel, so
// the page measures nothing more, and asks within 2 s instead of after the user has answered a
// window the request made pointless; Yes ends the program.
TEST_F(MainWindowScene, ATerminationUnderAnOpenWindowEndsItAndAsksWithinTwoSeconds) {
  AskingModule* page = nullptr;
  CKT9Dlg::RegisterModulePage(kPlainModule, [&page](const CString&) {
    auto made = std::make_unique<AskingModule>();
    page = made.get();
    return made;
  });
  Make();
  dlg->OpenModule(kPlainModule, CString());
  ui.RunUntilIdle();
  ASSERT_NE(page, nullptr);
  int entryResult = 0;
  page->entryResult = &entryResult;
  MainLogCapture log;
  std::uint64_t requestedAt = 0;
  std::uint64_t askedAt = 0;
  std::vector<std::pair<std::wstring, std::wstring>> atQuestion;
  // The main window's own loop, as the program runs it; the entry opens inside it.
  ui.ScriptCall([&] { page->OnMeasStopped(); });
  ui.ScriptCall([&] {
    requestedAt = ui.Clock().SteadyMs();
    dlg->PostMessage(WM_QUERYENDSESSION, 0, 0);
  });
  for (int step = 0; step < 2000 / 25; ++step) {
    ui.ScriptAdvance(25);
    ui.ScriptCall([&] {
      if (askedAt != 0 || OpenBoxes(*dlg).empty()) return;
      askedAt = ui.Clock().SteadyMs();
      atQuestion = OpenBoxes(*dlg);
      pm::QueueInputKey(VK_F2, true);  // Yes
      pm::QueueInputKey(VK_F2, false);
    });
  }
  // A hand that answers the entry after all types 25 and Return.
  ui.ScriptChar(L'2');
  ui.ScriptChar(L'5');
  ui.ScriptKey(VK_RETURN);
  dlg->RunModalLoop();
  EXPECT_EQ(entryResult, MyDialog::kCancel) << "the entry ended as a cancel";
  ASSERT_NE(askedAt, 0u) << "no question within 2 s";
  EXPECT_LE(askedAt - requestedAt, 2000u);
  EXPECT_EQ(atQuestion, (std::vector<std::pair<std::wstring, std::wstring>>{{L"", L"Power off the instrument?"}}));
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(HasLine(log.Lines(), "Starting meas"));
  EXPECT_TRUE(HasLine(log.Lines(), "Power Off Question: the open windows end first"));
  EXPECT_EQ(CountLines(log.Lines(), "Cleanup"), 1);
}

// The focus window lies inside the window (or is it).
bool FocusInside(CWnd& window) {
  for (CWnd* w = CWnd::FromHandle(::GetFocus()); w != nullptr; w = w->GetParent()) {
    if (w == &window) return true;
  }
  return false;
}

// A job that runs until it is cancelled.
class UntilCancelledJob : public m7100::LongProcess {
 public:
  UntilCancelledJob() : m7100::LongProcess(nullptr) {}
  int Run() override {
    while (!GetListener()->cancel.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    return 0;
  }
};

// The open modal window of the kind below the refusal box.
template <class Window>
Window* OpenWindowOf(CWnd& main) {
  for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
    if (auto* found = dynamic_cast<Window*>(w); found != nullptr && found->IsWindowVisible()) return found;
  }
  return nullptr;
}

// A refused desktop close under any kind of modal window gives that window its keys back, and
// the caption of the status bar stays the window's: the next Escape reaches it and closes it.
TEST_F(MainWindowScene, ARefusedCloseGivesTheKeysAndTheCaptionBackToTheModalWindowUnderIt) {
  struct Kind {
    const char* name;
    // Runs the window modally; the script below drives it.
    std::function<void()> run;
    // The window that must hold the focus.
    std::function<CWnd*()> window;
    // Keys that close it after the Escape (progress: Yes to its question).
    std::vector<UINT> after;
  };
  std::vector<Kind> kinds;
  kinds.push_back({"box", [] { ShowMessage(L"Settings", L"A box of the page"); },
                   [this] { return static_cast<CWnd*>(OpenWindowOf<CMsgDlg>(*dlg)); }, {}});
  kinds.push_back({"text-entry",
                   [] {
                     CTextEditDlg edit(L"Name", L"Pump", 20, CString(), false);
                     MyDialog::DoModal(edit);
                   },
                   [this] { return static_cast<CWnd*>(OpenWindowOf<CTextEditDlg>(*dlg)); }, {}});
  kinds.push_back({"parameter-list",
                   [] {
                     ModalParamDlg list;
                     list.DoModal(false);
                   },
                   [this] { return static_cast<CWnd*>(OpenWindowOf<ModalParamDlg>(*dlg)); }, {}});
  static const std::vector<MainMenuEntry> entries = {{1, 1, 1}, {6, 1, 1}};
  kinds.push_back({"menu",
                   [] {
                     MainMenuDialog menu(&entries);
                     menu.DoModal();
                   },
                   [this] { return static_cast<CWnd*>(OpenWindowOf<MainMenuDialog>(*dlg)); }, {}});
  kinds.push_back({"progress",
                   [] {
                     UntilCancelledJob job;
                     GuiLongProcessDlg progress;
                     progress.SetProcess(L"Copying", &job);
                     progress.DoModal();
                   },
                   [this] { return static_cast<CWnd*>(OpenWindowOf<GuiLongProcessDlg>(*dlg)); }, {VK_F2}});
  // Outside the loop: a step left when the progress dialog closed before it stays harmless.
  CWnd* window = nullptr;
  HWND windowHwnd = nullptr;
  bool focusBack = false;
  CString caption;
  bool captionShown = false;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Make();
    ASSERT_NE(CurrentStatusBarNew, nullptr);
    const int exhaustedBefore = ui.ScriptExhaustedCount();
    window = nullptr;
    windowHwnd = nullptr;
    focusBack = false;
    caption.Empty();
    captionShown = false;
    ui.ScriptCall([&] {
      window = kind.window();
      windowHwnd = window != nullptr ? window->GetSafeHwnd() : nullptr;
    });
    ui.ScriptCall([this] { dlg->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
    ui.ScriptCall([&] { ASSERT_EQ(OpenBoxes(*dlg).size(), kind.name == std::string("box") ? 2u : 1u); });
    ui.ScriptKey(VK_RETURN);  // OK to the refusal
    ui.ScriptCall([&] {
      focusBack = window != nullptr && FocusInside(*window);
      caption = CurrentStatusBarNew->GetTitle();
      captionShown = CurrentStatusBarNew->IsWindowVisible() != FALSE;
      Shot(std::string("after-a-refused-close-") + kind.name);
    });
    ui.ScriptKey(VK_ESCAPE);
    for (UINT key : kind.after) ui.ScriptKey(key);
    if (!kind.after.empty()) {
      // The cancelled job ends on its worker, and the dialog closes when it hears so.
      ui.ScriptCall([&] {
        if (CWnd* open = CWnd::FromHandle(windowHwnd)) {
          EXPECT_TRUE(pm::test::WaitForPosted(*open, GuiLongProcessDlg::kJobEndedMessage));
        }
      });
    }
    {
      StatusBarCaption shown(L"Basic Settings");
      kind.run();
    }
    ui.RunUntilIdle();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(focusBack) << "the window under the refusal has the focus again";
    EXPECT_EQ(ui.ScriptExhaustedCount(), exhaustedBefore) << "Escape reached the window and closed it";
    EXPECT_EQ(caption, L"Basic Settings");
    EXPECT_TRUE(captionShown);
    EXPECT_FALSE(Closed());
    Destroy();
  }
}

// A close refused while measuring says so in a sentence; the measurement ends under the box,
// and when the box closes the page shows its idle keys, not the measuring ones.
TEST_F(MainWindowScene, TheKeysFollowAMeasurementThatEndedUnderTheCloseBox) {
  StatefulModule* page = nullptr;
  CKT9Dlg::RegisterModulePage(6, [&page](const CString&) {
    auto made = std::make_unique<StatefulModule>();
    page = made.get();
    return made;
  });
  Make();
  dlg->OpenModule(6, CString());
  ui.RunUntilIdle();
  ASSERT_NE(page, nullptr);
  page->UpdateSoftKeys();
  ASSERT_EQ(GetSoftKeyBar().GetKeyText(0), L"Stop");
  std::vector<std::pair<std::wstring, std::wstring>> shown;
  ui.ScriptCall([this, &shown] {
    shown = OpenBoxes(*dlg);
    dlg->PostMessage(CKT9Dlg::kMeasStoppedMessage, 0, 1);
  });
  ui.ScriptKey(VK_RETURN);
  Post(WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::make_pair(std::wstring(L"Measuring"), std::wstring(L"Stop the measurement first.")));
  EXPECT_FALSE(Closed());
  EXPECT_FALSE(page->measuring);
  EXPECT_EQ(GetSoftKeyBar().GetKeyText(0), L"Start");
  Shot("keys-after-the-close-box");
}

// A page that tells the test when its object is gone.
class CountedPage : public pm::test::ModulePage {
 public:
  CountedPage(Log& log, bool& deleted) : ModulePage(log, CString()), deleted_(deleted) { deleted_ = false; }
  ~CountedPage() override { deleted_ = true; }

 private:
  bool& deleted_;
};

// The page is left while its code waits under a modal window (Home in a dialog of a chain, the
// program ended from a box): the window ends as cancelled, and when it returns the page's code
// finds the page's window gone and its object still there; the object goes once no modal window
// runs, and the page shown then has the focus.
TEST_F(MainWindowScene, APageLeftUnderAModalWindowStandsUntilTheWindowReturns) {
  constexpr int kCountedModule = 7;
  bool deleted = false;
  CountedPage* page = nullptr;
  CKT9Dlg::RegisterModulePage(kCountedModule, [&](const CString&) {
    auto made = std::make_unique<CountedPage>(pages[kCountedModule], deleted);
    page = made.get();
    return made;
  });
  struct Case {
    const char* name;
    std::function<void(CKT9Dlg&)> leave;
    bool launcherAfter;
  };
  const Case cases[] = {
      {"leave", [](CKT9Dlg& main) { main.PostMessage(Screen::kLeaveMessage, 0, 0); }, true},
      {"another module", [](CKT9Dlg& main) { main.PostMessage(Screen::kLeaveMessage, 0, kPlainModule); }, false},
      {"clean-up", [](CKT9Dlg& main) { main.Cleanup(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    dlg->OpenModule(kCountedModule, CString());
    ui.RunUntilIdle();
    ASSERT_NE(page, nullptr);
    ui.ScriptCall([&] { c.leave(*dlg); });
    const int answer = ShowYesNoMessage(L"Settings?", CString());
    EXPECT_NE(answer, CMsgDlg::kYes);
    EXPECT_NE(answer, CMsgDlg::kNo);
    EXPECT_NE(dlg->GetModulePage(), page) << "the page was left meanwhile";
    EXPECT_FALSE(deleted) << "the page's object stands when the box returns";
    if (!deleted) {
      EXPECT_EQ(page->GetSafeHwnd(), nullptr) << "and its window is gone";
    }
    ui.RunUntilIdle();
    EXPECT_TRUE(deleted) << "no modal window runs: the page's object is gone";
    if (c.launcherAfter) {
      ASSERT_NE(dlg->GetLauncher(), nullptr);
      EXPECT_EQ(CurrentPage, dlg->GetLauncher());
      EXPECT_GE(dlg->GetLauncher()->GetFocusedIndex(), 0) << "a tile has the focus";
    }
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    Destroy();
    page = nullptr;
  }
}

// ---- Pictures ----

TEST_F(MainWindowScene, TheMainWindowWithTheLauncherInTheNewStyle) {
  Make();
  ASSERT_NE(dlg->GetLauncher(), nullptr);
  EXPECT_GT(dlg->GetLauncher()->GetIconCount(), 0);
  EXPECT_EQ(dlg->GetLauncher()->GetFocusedIndex(), 0);
  Shot("launcher-style-2");
}

class ClassicMainWindow : public MainWindowScene {
 protected:
  ClassicMainWindow() : MainWindowScene(1) {}
};

TEST_F(ClassicMainWindow, TheMainWindowWithTheLauncherInTheClassicStyle) {
  Make();
  ASSERT_NE(dlg->GetLauncher(), nullptr);
  EXPECT_FALSE(SoftKeyMode);
  Shot("launcher-style-1");
}

}  // namespace
