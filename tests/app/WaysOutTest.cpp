// Every way out at every modal state of every page: each page the program registers is driven
// by its keys into the states it can show (a window over it: a box, a list, a menu, a text
// entry, a settings list, a dialog, a job's progress; or a measurement running), and from each
// state the desktop's close, Home and a termination request are given. Each leads within 2 s
// of the program's clock to the one question or the one end that belongs to it, and starts no
// measurement on the way; a termination answered Yes ends the program. The states are found by
// driving the pages, so a new window a page opens is swept by itself, and a window of a kind
// the sweep does not know fails until it has its row.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "app/ModulePages.h"
#include "modules/analyser/AnalyserExporters.h"
#include "boards/Instrument.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/DlgSelect.h"
#include "controls/lists/MenuDialog.h"
#include "controls/lists/ModalParamDlg.h"
#include "controls/progress/JobProgressDlg.h"
#include "core/MainLogCapture.h"
#include "platform/ui/MessageQueue.h"
#include "shell/MainWindowScene.h"
#include "shell/ScreenLauncher.h"
#include "shell/ScreenModul.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// What the program's start-up installed for its pages, taken away again: the table of pages is
// read while the tests are listed, before any test runs.
void UninstallModulePages() {
  CKT9Dlg::ClearModulePages();
  SetAnalyserExporters(AnalyserExporters());
  GetSettingsDialogs().makeStethoscopePage = nullptr;
}

// The kinds of window a page can open over itself, most derived first.
std::string KindOf(CWnd* wnd) {
  if (dynamic_cast<CMsgDlg*>(wnd) != nullptr) return "box";
  if (dynamic_cast<CTextEditDlg*>(wnd) != nullptr) return "text entry";
  if (dynamic_cast<DlgSelect*>(wnd) != nullptr) return "list";
  if (dynamic_cast<MenuDialog*>(wnd) != nullptr) return "menu";
  if (dynamic_cast<JobProgressDlg*>(wnd) != nullptr) return "progress";
  if (dynamic_cast<ModalParamDlg*>(wnd) != nullptr) return "settings";
  if (dynamic_cast<MyDialog*>(wnd) != nullptr) return "dialog";
  if (dynamic_cast<MyListBox*>(wnd) != nullptr) return "menu list";
  if (dynamic_cast<Screen*>(wnd) != nullptr) return "page";
  return std::string("unknown ") + typeid(*wnd).name();
}

enum class WayOut { kClose, kHome, kTermination };
const char* Name(WayOut way) {
  switch (way) {
    case WayOut::kClose: return "close";
    case WayOut::kHome: return "Home";
    case WayOut::kTermination: return "termination";
  }
  return "";
}

// The keys that lead a page into its states, one after the other from the page as it opened.
const std::vector<std::vector<UINT>>& Paths() {
  static const std::vector<std::vector<UINT>> paths = {
      {VK_RETURN}, {VK_RETURN, VK_RETURN}, {VK_F2}, {VK_F3}, {VK_F4}, {VK_F5}, {VK_F6}, {VK_F7},
      {VK_F8},     {VK_F8, VK_RETURN},     {VK_F9}, {VK_F10}, {VK_F11}, {VK_F5, VK_RETURN},
  };
  return paths;
}

std::string Keys(const std::vector<UINT>& keys) {
  std::string text;
  for (UINT vk : keys) {
    if (!text.empty()) text += " ";
    text += vk == VK_RETURN ? std::string("Return") : "F" + std::to_string(vk - VK_F1 + 1);
  }
  return text;
}

bool IsBoxOpened(const std::string& line) {
  return line.rfind("Box", 0) == 0 && line.size() > 7 && line.compare(line.size() - 7, 7, " opened") == 0;
}

constexpr const wchar_t* kPowerOffQuestion = L"Power off the instrument?";

class WaysOut : public MainWindowScene, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MainWindowScene::SetUp();
    savedInstrument_ = GetInstrument();
    savedPlaySpeed_ = GetInstrumentGlobals().recPlaySpeed;
    pictureFolder = L"" PM_SOURCE_DIR L"/data/skins";
    SetFilterCoefFolder(CommittedCoefFolder());
    GetInstrumentGlobals().recPlaySpeed = 0;
    const AppPaths& paths = AppPaths::Get();
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    CKT9Dlg::ClearModulePages();
    InstallModulePages();
  }
  // After the window's start-up, which counts the boards: two boards replay the demonstration.
  static void UseDemoSource() {
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(2, 2);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
  }
  void TearDown() override {
    MainWindowScene::TearDown();
    UninstallModulePages();
    GetInstrument() = savedInstrument_;
    GetInstrumentGlobals().recPlaySpeed = savedPlaySpeed_;
  }

  // What stands over the page now: the innermost window's kind, else "measuring" or nothing.
  std::string StateNow() {
    const auto& loops = pm::MessageQueue::Current().modalLoops;
    for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
      if ((*it)->ended || (*it)->wnd == dlg.get()) continue;
      return KindOf((*it)->wnd);
    }
    if (CurrentPage != nullptr && CurrentPage->IsMeasuring()) return "measuring";
    return "";
  }
  std::vector<std::wstring> BoxTexts() {
    std::vector<std::wstring> texts;
    if (dlg == nullptr || dlg->GetSafeHwnd() == nullptr) return texts;
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true)) {
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) texts.push_back(box->TextLabel().GetStoredText().str());
    }
    return texts;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& line : lines) n += line == text ? 1 : 0;
    return n;
  }
  void ScriptSteps(int steps) {
    for (int i = 0; i < steps; ++i) {
      ui.ScriptCall([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
      ui.ScriptAdvance(25);
    }
  }
  void ScriptTypedKey(UINT vk) {
    ui.ScriptCall([vk] {
      pm::QueueInputKey(vk, true);
      pm::QueueInputKey(vk, false);
    });
  }

  struct Outcome {
    std::string state;          // the state the path led to
    std::uint64_t answeredMs = 0;  // clock from the way out to its question or end; 0: none
    bool questionAsked = false;
    bool ended = false;
    int startsAfter = 0;
    int boxesOpened = 0;
  };

  // The main window runs as in the program, in a loop of its own: windows over the page run
  // inside it. The path is typed, the state taken, the way out given, and 2 s of the clock
  // watched; a termination's question is answered Yes, and the program's end waited for.
  Outcome Try(int number, const std::vector<UINT>& path, WayOut way) {
    Outcome out;
    MainLogCapture log;
    LastLauncherModul = 0;
    Make();
    UseDemoSource();
    dlg->OpenModule(number, CString());
    ui.RunUntilIdle();
    for (UINT vk : path) {
      ScriptTypedKey(vk);
      ScriptSteps(4);
    }
    ScriptSteps(8);
    std::size_t linesAtRequest = 0;
    std::uint64_t requestedAt = 0;
    bool watching = true;
    ui.ScriptCall([&] {
      out.state = StateNow();
      linesAtRequest = log.Lines().size();
      requestedAt = ui.Clock().SteadyMs();
      switch (way) {
        case WayOut::kClose: dlg->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case WayOut::kHome: ScriptNowKey(VK_HOME); break;
        case WayOut::kTermination: dlg->PostMessage(WM_QUERYENDSESSION, 0, 0); break;
      }
    });
    for (int i = 0; i < 2000 / 25 + 80; ++i) {
      ui.ScriptCall([&] {
        if (!watching) return;
        const std::uint64_t since = ui.Clock().SteadyMs() - requestedAt;
        const std::vector<std::wstring> boxes = BoxTexts();
        const bool question = std::find(boxes.begin(), boxes.end(), kPowerOffQuestion) != boxes.end();
        if (Closed()) {
          out.ended = true;
          if (out.answeredMs == 0) out.answeredMs = since == 0 ? 1 : since;
          watching = false;
          return;
        }
        if (way == WayOut::kTermination && question && !out.questionAsked) {
          out.questionAsked = true;
          out.answeredMs = since == 0 ? 1 : since;
          ScriptNowKey(VK_F2);  // Yes
          return;
        }
        // A box opened over a box (a close refused under an open one) leaves the state's kind
        // as it was: its log line tells it came.
        const std::vector<std::string> now = log.Lines();
        const bool boxSince = std::any_of(now.begin() + static_cast<std::ptrdiff_t>(linesAtRequest), now.end(),
                                          [](const std::string& line) { return IsBoxOpened(line); });
        if (way != WayOut::kTermination && out.answeredMs == 0 && (StateNow() != out.state || boxSince)) {
          out.answeredMs = since == 0 ? 1 : since;
        }
      });
      ui.ScriptCall([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
      ui.ScriptAdvance(25);
    }
    RunWithMainLoop();
    const std::vector<std::string> lines = log.Lines();
    for (std::size_t i = linesAtRequest; i < lines.size(); ++i) {
      out.startsAfter += lines[i] == "Starting meas" ? 1 : 0;
      out.boxesOpened += IsBoxOpened(lines[i]) ? 1 : 0;
    }
    dlg->Cleanup();
    ui.RunUntilIdle();
    Destroy();
    ui.RunUntilIdle();
    return out;
  }
  static void ScriptNowKey(UINT vk) {
    pm::QueueInputKey(vk, true);
    pm::QueueInputKey(vk, false);
  }
  // The main window's own loop, as the program runs it; it ends with the script.
  void RunWithMainLoop() {
    ui.RunUntilIdle();
    if (ui.ScriptLeft() == 0) return;
    dlg->RunModalLoop();
    // What the script left undone (the window ended early) runs at the top.
    pm::MessageQueue& q = pm::MessageQueue::Current();
    while (ui.ScriptLeft() > 0 && q.idleHook()) ui.RunUntilIdle();
  }

 private:
  Instrument savedInstrument_;
  std::uint32_t savedPlaySpeed_ = 1;
};

std::vector<int> SweptPages() {
  CKT9Dlg::ClearModulePages();
  InstallModulePages();
  std::vector<int> numbers;
  for (const CKT9Dlg::ModuleRow& row : CKT9Dlg::GetModuleTable()) {
    if (CKT9Dlg::HasModulePage(row.number)) numbers.push_back(row.number);
  }
  UninstallModulePages();
  return numbers;
}

TEST_P(WaysOut, EveryStateOfThePageAnswersTheCloseHomeAndATerminationWithinTwoSeconds) {
  const int number = GetParam();
  std::set<std::string> states;
  int tried = 0;
  for (const std::vector<UINT>& path : Paths()) {
    for (WayOut way : {WayOut::kTermination, WayOut::kClose, WayOut::kHome}) {
      SCOPED_TRACE(testing::Message() << "module " << number << ", keys " << Keys(path) << ", " << Name(way));
      const Outcome out = Try(number, path, way);
      if (out.state.empty()) break;  // the path leads to no state of its own
      states.insert(out.state);
      ++tried;
      EXPECT_EQ(out.state.rfind("unknown", 0), std::string::npos) << "a window of a kind the sweep does not know";
      EXPECT_EQ(out.startsAfter, 0) << "a measurement started after the " << Name(way);
      EXPECT_LE(out.boxesOpened, 1) << "more than one box for one " << Name(way);
      EXPECT_GT(out.answeredMs, 0u) << "nothing answered the " << Name(way) << " in " << out.state;
      EXPECT_LE(out.answeredMs, 2000u) << out.state;
      if (way == WayOut::kTermination) {
        EXPECT_TRUE(out.questionAsked) << out.state;
        EXPECT_TRUE(out.ended) << "Yes did not end the program from " << out.state;
      }
    }
  }
  std::string seen;
  for (const std::string& state : states) seen += " [" + state + "]";
  std::cout << "ways out: module " << number << ": " << tried << " state and way pairs; states:" << seen << "\n";
}

INSTANTIATE_TEST_SUITE_P(Pages, WaysOut, ::testing::ValuesIn(SweptPages()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Module" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace pm::test
