// Keys typed ahead on every page the program registers, and on the launcher: the same run of
// keys (Start, Stop, Escape, Return, the function keys, the arrows) typed 25 ms apart and typed
// 400 ms apart, each from a page just opened, ends in the same state: the page, its view, the
// open windows over it, whether it measures, the list's row, and how many measurements were
// started. A key typed while a step still runs (a measurement asked to stop) waits for the end
// of that step instead of being lost in it. The pages are those of the program's own module
// table, so a page added to it is swept without a new row here.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "app/DemoPagesScene.h"
#include "app/ModulePages.h"
#include "modules/analyser/AnalyserExporters.h"
#include "boards/Instrument.h"
#include "controls/lists/MyListBox.h"
#include "controls/lists/MySelectDlg.h"
#include "core/MainLogCapture.h"
#include "platform/ui/MessageQueue.h"
#include "shell/MainWindowScene.h"
#include "shell/ScreenLauncher.h"
#include "shell/ScreenModul.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;


struct KeyRun {
  const char* name;
  // Start is pressed first and the page left to measure: the run begins with the measurement
  // running (a Stop typed soon after a Start would end a detection before it found anything,
  // which is the measurement's own pace, not the keys').
  bool measuringFirst;
  std::vector<UINT> keys;
};

const std::vector<KeyRun>& KeyRuns() {
  static const std::vector<KeyRun> runs = {
      {"stop, settings", true, {VK_ESCAPE, VK_F10}},
      {"stop, start", true, {VK_ESCAPE, VK_RETURN}},
      {"stop, leave, open again", true, {VK_ESCAPE, VK_ESCAPE, VK_RETURN}},
      {"stop, menus", true, {VK_ESCAPE, VK_F8, VK_DOWN, VK_ESCAPE, VK_F5, VK_ESCAPE}},
      {"graph keys while measuring", true, {VK_F2, VK_F3, VK_F4, VK_ESCAPE, VK_F3}},
      {"arrows", false, {VK_DOWN, VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_RETURN}},
      {"menus", false, {VK_F8, VK_DOWN, VK_ESCAPE, VK_F7, VK_ESCAPE, VK_F5, VK_DOWN, VK_ESCAPE}},
  };
  return runs;
}

std::string TypeName(const void* object, const std::type_info& type) {
  return object == nullptr ? std::string("none") : std::string(type.name());
}

class TypedAhead : public DemoPagesScene, public ::testing::WithParamInterface<int> {
 protected:
  // A step of the clock; with real time, the measuring threads get a moment first, and more
  // while a page waits for its measurement's end (as a person's pause would give them).
  void ScriptTime(std::uint64_t ms, bool realTime) {
    for (std::uint64_t done = 0; done < ms; done += 25) {
      if (realTime) ui.ScriptCall([] { Rest(); });
      ui.ScriptAdvance(25);
    }
  }
  static void Rest() {
    auto* page = dynamic_cast<ScreenModul*>(CurrentPage);
    const bool waiting = page != nullptr && (page->IsMeasurementEnding() || page->IsMeasRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(waiting ? 20 : 2));
  }
  // A key as the desktop delivers it: it finds its window when the program reaches it.
  void ScriptTypedKey(UINT vk) {
    ui.ScriptCall([vk] {
      pm::QueueInputKey(vk, true);
      pm::QueueInputKey(vk, false);
    });
  }
  // Runs the script: windows opened on the way (a box, a dialog) run their part of it in their
  // own loops; at the top the test's loop hands on the next step once all is handled.
  void RunScript() {
    pm::MessageQueue& q = pm::MessageQueue::Current();
    ui.RunUntilIdle();
    while (ui.ScriptLeft() > 0) {
      if (!q.idleHook()) break;
      ui.RunUntilIdle();
    }
  }

  std::string State(std::size_t startsBefore, const MainLogCapture& log) {
    std::ostringstream out;
    Screen* page = CurrentPage;
    out << "page " << (page == nullptr ? std::string("none") : TypeName(page, typeid(*page)));
    if (page != nullptr) {
      out << ", view " << page->GetViewMode();
      out << ", measuring " << page->IsMeasuring();
      if (MyListBox* menu = page->GetMenuList()) out << ", menu row " << menu->GetCurIndex();
      if (MySelectDlg* list = page->GetListWindow()) out << ", list row " << list->GetCurIndex();
      if (MySelectDlg* list = page->GetSecondList()) out << ", second list row " << list->GetCurIndex();
    }
    if (ScreenLauncher* launcher = dlg->GetLauncher(); launcher != nullptr && page == launcher) {
      out << ", icon " << launcher->GetFocusedIndex();
    }
    out << ", open windows:";
    for (const pm::MessageQueue::ModalLoop* loop : pm::MessageQueue::Current().modalLoops) {
      if (loop->ended) continue;
      out << " " << TypeName(loop->wnd, typeid(*loop->wnd));
    }
    std::size_t starts = 0;
    for (const std::string& line : log.Lines()) starts += line == "Starting meas" ? 1 : 0;
    out << ", measurements started " << (starts - startsBefore);
    return out.str();
  }

  // Opens the page (a window it opens at once is left with the script's end, as by Escape),
  // types the run with the gap between the keys, lets the page come to rest and tells what it
  // shows then.
  std::string Run(int number, const KeyRun& run, std::uint64_t gapMs) {
    MainLogCapture log;
    // Each run starts where the first did: the launcher focuses the tile the last one left.
    LastLauncherModul = 0;
    Make();
    UseDemoSource();
    if (number != 0) dlg->OpenModule(number, CString());
    ui.RunUntilIdle();
    if (run.measuringFirst) {
      ScriptTypedKey(VK_RETURN);
      ScriptTime(1500, true);
    }
    std::size_t before = 0;
    ui.ScriptCall([&] {
      for (const std::string& line : log.Lines()) before += line == "Starting meas" ? 1 : 0;
    });
    const bool slow = gapMs > 25;
    for (UINT vk : run.keys) {
      ScriptTypedKey(vk);
      ScriptTime(gapMs, slow);
    }
    // At rest: whatever waited for an end has run, and a measurement that ends by itself (one
    // the page started on its own, as the bump test's spectrum pass) has had the time to end,
    // whatever the pace of the keys before it.
    ScriptTime(3000, true);
    for (int step = 0; step < 200; ++step) {
      ui.ScriptCall([] {
        const bool measuring = CurrentPage != nullptr && CurrentPage->IsMeasuring();
        std::this_thread::sleep_for(std::chrono::milliseconds(measuring ? 5 : 0));
      });
      ui.ScriptAdvance(25);
    }
    std::string state;
    ui.ScriptCall([&] { state = State(before, log); });
    RunScript();
    if (std::getenv("PM_TYPED_AHEAD_LOG") != nullptr) {
      std::cout << "---- " << number << " " << run.name << " gap " << gapMs << "\n";
      for (const std::string& line : log.Lines()) std::cout << "  " << line << "\n";
    }
    if (state.empty()) state = State(before, log);
    // The windows left open end with the script; the page closes as at the program's end.
    dlg->Cleanup();
    ui.RunUntilIdle();
    Destroy();
    ui.RunUntilIdle();
    return state;
  }

};

// The module numbers of the table that open a page of their own, and 0 for the launcher.
std::vector<int> PageNumbers() {
  std::vector<int> numbers{0};
  for (const CKT9Dlg::ModuleRow& row : CKT9Dlg::GetModuleTable()) {
    if (CKT9Dlg::HasModulePage(row.number)) numbers.push_back(row.number);
  }
  return numbers;
}

// The pages the program registers at its start.
std::vector<int> SweptPages() {
  CKT9Dlg::ClearModulePages();
  InstallModulePages();
  std::vector<int> numbers = PageNumbers();
  UninstallModulePages();
  return numbers;
}

TEST_P(TypedAhead, EachKeyRunEndsInTheSameStateWhateverTheKeysPace) {
  const int number = GetParam();
  for (const KeyRun& run : KeyRuns()) {
    SCOPED_TRACE(testing::Message() << "module " << number << ", " << run.name);
    const std::string slow = Run(number, run, 400);
    const std::string quick = Run(number, run, 25);
    EXPECT_EQ(quick, slow);
    if (std::getenv("PM_TYPED_AHEAD_STATES") != nullptr) std::cout << number << " " << run.name << ": " << slow << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, TypedAhead, ::testing::ValuesIn(SweptPages()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Launcher") : "Module" + std::to_string(info.param);
                         });

// A page registered under a number the table does not have would be opened by nothing the
// sweep drives: it fails here until the table has its row. The sweep's size is printed for
// the record.
TEST(TypedAheadTable, EveryRegisteredPageHasARowOfTheModuleTable) {
  CKT9Dlg::ClearModulePages();
  InstallModulePages();
  for (int number = -1; number < 256; ++number) {
    if (!CKT9Dlg::HasModulePage(number)) continue;
    EXPECT_NE(CKT9Dlg::FindModuleRow(number), nullptr) << "module " << number << " has a page but no row";
  }
  const std::vector<int> numbers = PageNumbers();
  EXPECT_GT(numbers.size(), 10u);
  std::cout << "typed ahead: " << numbers.size() << " pages (the launcher among them) x " << KeyRuns().size()
            << " key runs\n";
  UninstallModulePages();
}

}  // namespace
}  // namespace pm::test
