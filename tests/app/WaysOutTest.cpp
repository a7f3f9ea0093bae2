// Every way out at every modal state of every page: each page the program registers is driven
// by its keys into the states it can show (a window over it: a box, a list, a menu, a text
// entry, a settings list, a dialog, a job's progress; or a measurement running), and from each
// state the desktop's close, Home and a termination request are given. Each leads within 2 s
// of the program's clock to the one question or the one end that belongs to it, and starts no
// measurement on the way; a termination answered Yes ends the program. The states are found by
// driving the pages, so a new window a page opens is swept by itself. The modal windows of the
// code (read from its class definitions) each have a row: the pages whose paths open it, or why
// no path does; a window with no row, a row no page bears out and a window a page opens that its
// row does not name all fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "app/DemoPagesScene.h"
#include "app/ModalWindows.h"
#include "app/ModulePages.h"
#include "app/ProgramDialogs.h"
#include "app/WaysOutTable.h"
#include "common/TempDir.h"
#include "modules/analyser/AnalyserExporters.h"
#include "boards/Instrument.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/DlgSelect.h"
#include "controls/lists/MenuDialog.h"
#include "controls/lists/ModalParamDlg.h"
#include "controls/progress/JobProgressDlg.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/RecordPreviewStrip.h"
#include "modules/analyser/MeasSetupDialogSeam.h"
#include "core/MainLogCapture.h"
#include "platform/ui/MessageQueue.h"
#include "shell/MainWindowScene.h"
#include "shell/ScreenLauncher.h"
#include "shell/ScreenModul.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// The same for the program's dialogs, which the sweep installs as the program does, so that the
// rows of the main menu open what they open in the program.
void UninstallProgramDialogs() {
  GetSettingsDialogs() = SettingsDialogs();
  CGraph::SetPropertiesDialogMaker(nullptr);
  SetRecordPreviewMaker(nullptr);
  SetMeasSetupDialogRunner(nullptr);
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

// The class of a window as the code names it (without namespaces).
std::string ClassOf(CWnd* wnd) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(*wnd).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : typeid(*wnd).name();
  std::free(demangled);
  const std::size_t scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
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

// The rows of the main menu (F11) the sweep chooses, each by Downs from the first: the settings
// and tools every page shares (at most 18 rows; further Downs come round to the first again).
constexpr int kMainMenuRows = 18;

// The keys that lead a page into its states, one after the other from the page as it opened.
const std::vector<std::vector<UINT>>& Paths() {
  static const std::vector<std::vector<UINT>> paths = {
      {VK_RETURN}, {VK_RETURN, VK_RETURN}, {VK_F2}, {VK_F3}, {VK_F4}, {VK_F5}, {VK_F6}, {VK_F7},
      {VK_F8},     {VK_F8, VK_RETURN},     {VK_F9}, {VK_F10}, {VK_F11}, {VK_F5, VK_RETURN},
  };
  static const std::vector<std::vector<UINT>> all = [] {
    std::vector<std::vector<UINT>> list = paths;
    for (int row = 0; row < kMainMenuRows; ++row) {
      std::vector<UINT> keys = {VK_F11};
      keys.insert(keys.end(), static_cast<std::size_t>(row), VK_DOWN);
      keys.push_back(VK_RETURN);
      list.push_back(keys);
    }
    return list;
  }();
  return all;
}

std::string Keys(const std::vector<UINT>& keys) {
  std::string text;
  for (UINT vk : keys) {
    if (!text.empty()) text += " ";
    text += vk == VK_RETURN ? std::string("Return") : vk == VK_DOWN ? std::string("Down") : "F" + std::to_string(vk - VK_F1 + 1);
  }
  return text;
}

bool IsBoxOpened(const std::string& line) {
  return line.rfind("Box", 0) == 0 && line.size() > 7 && line.compare(line.size() - 7, 7, " opened") == 0;
}

constexpr const wchar_t* kPowerOffQuestion = L"Power off the instrument?";
constexpr const char* kDetectionGoesOn = "Detection ended; the measurement starts with its values";

// The harness's clock, but a sleep of a thread other than the window thread (an engine pacing
// a replay in real time, a board waiting for its next block) waits for the window thread's time
// instead of moving it: what the sweep measures from a way out to its answer is the window's
// own time, not that plus what the engine threads slept meanwhile. A sleeper the window thread
// leaves waiting (it is blocked, not sleeping) goes on after a short real-time guard.
class WindowThreadClock final : public pm::Clock {
 public:
  explicit WindowThreadClock(pm::ManualClock& clock) : clock_(clock), windowThread_(std::this_thread::get_id()) {}
  std::uint64_t NowUtcFileTime() const override { return clock_.NowUtcFileTime(); }
  std::uint64_t SteadyMs() const override { return clock_.SteadyMs(); }
  void SleepMs(std::uint32_t ms) override {
    if (std::this_thread::get_id() == windowThread_) {
      clock_.SleepMs(ms);
      return;
    }
    const std::uint64_t wake = clock_.SteadyMs() + ms;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (clock_.SteadyMs() < wake && std::chrono::steady_clock::now() < guard) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

 private:
  static constexpr int kGuardMs = 50;
  pm::ManualClock& clock_;
  const std::thread::id windowThread_;
};

class WaysOut : public DemoPagesScene, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    DemoPagesScene::SetUp();
    InstallProgramDialogs();
    clockScope_.emplace(clock_);
  }
  void TearDown() override {
    DemoPagesScene::TearDown();
    clockScope_.reset();
    UninstallProgramDialogs();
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
  // The windows running modally over the page now, by class (the main window's own loop aside).
  void NoteModalWindows() {
    for (const pm::MessageQueue::ModalLoop* loop : pm::MessageQueue::Current().modalLoops) {
      if (!loop->ended && loop->wnd != dlg.get() && loop->wnd != nullptr) windowsSeen_.insert(ClassOf(loop->wnd));
    }
  }
  void ScriptSteps(int steps) {
    for (int i = 0; i < steps; ++i) {
      ui.ScriptCall([this] {
        NoteModalWindows();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      });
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
    std::set<std::string> windows;  // the modal windows the path opened, by class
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
    windowsSeen_.clear();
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
      NoteModalWindows();
      out.windows = windowsSeen_;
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
      // A detection that ends by itself under a refused close goes on to the measurement it
      // was started for: that start is the user's one. A termination stops it (no such line).
      if (way != WayOut::kTermination) out.startsAfter -= lines[i] == kDetectionGoesOn ? 1 : 0;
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
  WindowThreadClock clock_{ui.Clock()};
  std::set<std::string> windowsSeen_;
  std::optional<pm::ClockScope> clockScope_;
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
  std::set<std::string> windows;
  int tried = 0;
  for (const std::vector<UINT>& path : Paths()) {
    for (WayOut way : {WayOut::kTermination, WayOut::kClose, WayOut::kHome}) {
      SCOPED_TRACE(testing::Message() << "module " << number << ", keys " << Keys(path) << ", " << Name(way));
      const Outcome out = Try(number, path, way);
      windows.insert(out.windows.begin(), out.windows.end());
      if (out.state.empty()) break;  // the path leads to no state of its own
      states.insert(out.state);
      ++tried;
      EXPECT_EQ(out.state.rfind("unknown", 0), std::string::npos) << "a window of a kind the sweep does not know";
      EXPECT_EQ(out.startsAfter, 0) << "a measurement started after the " << Name(way);
      // A long job's summary box (what Export All copied) follows its progress however the
      // progress ended: the job's report, not a box of the way out.
      const int jobReport = out.windows.count("GuiLongProcessDlg") != 0 ? 1 : 0;
      EXPECT_LE(out.boxesOpened, 1 + jobReport) << "more than one box for one " << Name(way);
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
  std::string opened;
  for (const std::string& window : windows) opened += " " + window;
  std::cout << "ways out: module " << number << ": " << tried << " state and way pairs; states:" << seen
            << "; windows:" << opened << "\n";
  // The table says which modal windows this page's paths open: each one opened has its row with
  // this page, and each row with this page was opened.
  std::set<std::string> listed;
  for (const ModalWindowRow& row : ModalWindowRows()) {
    if (std::find(row.pages.begin(), row.pages.end(), number) != row.pages.end()) listed.insert(row.window);
  }
  for (const std::string& window : windows) {
    EXPECT_EQ(listed.count(window), 1u) << window << ": opened by a swept path of this page; its row must name it";
  }
  for (const std::string& window : listed) {
    EXPECT_EQ(windows.count(window), 1u) << window << ": its row names this page, but no swept path opened it";
  }
}

// Every modal window of the code has its row: a page whose swept paths open it, or the reason
// none does; every row names a modal window of the code.
TEST(WaysOutTable, EveryModalWindowOfTheCodeHasARow) {
  const std::vector<fs::path> sources = {fs::path(PM_SOURCE_DIR) / "src"};
  const std::map<std::string, std::string> classes = ModalWindowClasses(sources);
  ASSERT_GT(classes.size(), 40u) << "the sources were read";
  std::string problems;
  for (const std::string& problem : ModalTableProblems(classes, PageClasses(sources), ModalWindowRows())) {
    problems += "\n  " + problem;
  }
  EXPECT_TRUE(problems.empty()) << problems;
}

// The check knows a dialog that is new: one more source file with a class derived from a
// derived dialog is a window with no row, and a row whose class went is reported too.
TEST(WaysOutTable, ANewDialogOrAGoneOneFailsTheTable) {
  TempDir extra;
  {
    std::ofstream out(extra.File("FreshDlg.h"));
    out << "#pragma once\nclass FreshDlg final\n    : public DlgSelectText {\n public:\n  FreshDlg();\n};\n";
  }
  const std::vector<fs::path> sources = {fs::path(PM_SOURCE_DIR) / "src", fs::path(extra.path())};
  std::map<std::string, std::string> classes = ModalWindowClasses(sources);
  const std::map<std::string, std::string> pages = PageClasses(sources);
  std::vector<std::string> problems = ModalTableProblems(classes, pages, ModalWindowRows());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "FreshDlg (FreshDlg.h): a modal window with no row of the sweep");
  classes.erase("CTextEditDlg");
  problems = ModalTableProblems(classes, pages, ModalWindowRows());
  EXPECT_NE(std::find(problems.begin(), problems.end(), "CTextEditDlg: no such modal window in the code"),
            problems.end());
}

INSTANTIATE_TEST_SUITE_P(Pages, WaysOut, ::testing::ValuesIn(SweptPages()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Module" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace pm::test
