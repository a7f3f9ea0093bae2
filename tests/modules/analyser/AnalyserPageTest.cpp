/*
 * Drives the analyser page as a user would, from project list to graphs, measurement, saving and
 * closing, and checks what the lists, soft keys and files on disk show afterwards. Enter builds
 * the page for a module id, and resetting analyser_ destroys it, so one test can walk through
 * several pages in turn. Keys, characters and calls are queued on the ui script before the step
 * that opens a dialog, because that step comes back after the dialog has been answered.
 * Measurements move on with the test clock: AdvanceClock steps it by poll periods, and RunToEnd
 * carries a run through to its finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "StoredRecords.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/SoftKeyBar.h"
#include "core/MainLogCapture.h"
#include "engine/MeasEngine.h"
#include "graphs/window/CGraphWnd.h"
#include "settings/texts/TextsMessages.h"

namespace {

namespace fs = std::filesystem;

class AnalyserPage : public pm::test::AnalyserPageScene {
 protected:
  AnalyserPage() = default;
  // Hands style and window size on to the scene, so that a derived fixture can run the page in
  // another look.
  AnalyserPage(int style, int width, int height) : AnalyserPageScene(style, width, height) {}
  // The caption of the message box open when the script gets there, answered with the key.
  void Answer(UINT key, std::vector<std::string>& seen) {
    // Queued ahead of the key, so the caption is read while the box is still open. The vector is
    // held by reference and must outlive the script. With no message box open nothing is added, so
    // an empty vector means that no question came.
    ui.ScriptCall([this, &seen] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) seen.push_back(pm::test::Narrow(box->CaptionLabel().GetStoredText()));
    });
    ui.ScriptKey(key);
  }
  // Compares the text as well as the window type, so a notice with another message does not count
  // as the closing notice.
  bool ClosingNoticeShown() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* notice = dynamic_cast<CNotifyWnd*>(w); notice != nullptr && notice->GetText() == g_TextsMessages.Closing)
        return true;
    }
    return false;
  }
  static std::size_t Records(const std::wstring& folder, const std::wstring& name, std::uint32_t id) {
    return pm::test::StoredRecords(folder, name, id);
  }
};

TEST_F(AnalyserPage, TheModuleIdPicksTheListAndAHandedOverNameSkipsIt) {
  Enter(2);
  EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  EXPECT_EQ(Current(), "Route01");
  // The old page has to go before the next Enter, so that each case starts from a fresh one.
  analyser_.reset();
  Enter(1, L"Set01");  // opens: the set is shown at once
  EXPECT_EQ(ListId(), 0);
  EXPECT_NE(Page().GetGraphWindow(), nullptr);
  analyser_.reset();
  std::vector<std::string> seen;
  // The failure box opens inside Enter, so its answer must be waiting before the call.
  Answer(VK_RETURN, seen);
  Enter(1, L"Missing");  // fails: told, then the list
  EXPECT_EQ(seen, (std::vector<std::string>{"Cannot open (Missing)"}));
  EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  // A locked project is not opened either.
  analyser_.reset();
  // The empty file is enough to lock the project. The same set opened a few lines above, so the
  // lock alone makes the difference here.
  std::ofstream(fs::path(AppPaths::Get().AnalyserDir) / "Set01" / "lock") << "";
  Answer(VK_RETURN, seen);
  Enter(1, L"Set01");
  // The vector still holds the caption for the missing project, hence the look at its last entry.
  EXPECT_EQ(seen.back(), "Cannot open (Set01)");
  EXPECT_FALSE(Page().HasProject());
  EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The graph's zoom keys (F3) on a set with data, then Escape back to the project list: the
// keys shown are those of the project list, the view-mode keys of the graph (Backspace, Tab)
// gone with the graph, as they are when the list is opened without a graph before it.
TEST_F(AnalyserPage, EscapeFromTheZoomKeysShowsTheProjectListsKeys) {
  SoftKeyBar& bar = GetSoftKeyBar();
  // Takes a snapshot of the bar as text: an enabled key 6 labelled Set reads "6 Set", a disabled
  // one "6 Set-", followed by the pair labels. Comparing two snapshots therefore compares labels
  // and enabled states at once.
  const auto shown = [&bar] {
    std::vector<std::string> keys;
    for (int key = 0; key < SoftKeyBar::kKeyCount; ++key) {
      keys.push_back(std::to_string(key) + " " + pm::test::Narrow(bar.GetKeyText(key)) +
                     (bar.IsKeyIndexEnabled(key) ? "" : "-"));
    }
    for (int pair = 0; pair < SoftKeyBar::kPairCount; ++pair) {
      keys.push_back("pair " + pm::test::Narrow(bar.GetLabelText(pair)));
    }
    return keys;
  };
  Enter(1);
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  // The reference comes from a list that had no graph before it, so leftovers of a graph would
  // show up as a difference.
  const std::vector<std::string> listKeys = shown();
  analyser_.reset();

  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  for (auto& buffer : *Page().GetCore().GetActualSetItems()) {
    pm::test::GiveValues(*buffer, FILETIME{0x16677f80u, 0x01da6bc2u});
  }
  // The values were put into the buffers from outside the page, so the keys are brought up to date
  // before the snapshot.
  Page().UpdateSoftKeys();
  const std::vector<std::string> graphKeys = shown();
  Page().OnKey(VK_F3, 0);
  ui.RunUntilIdle();
  // Proves that F3 really changed the bar; otherwise the final comparison would say nothing about
  // leaving the zoom keys.
  ASSERT_NE(shown(), graphKeys) << "the zoom keys";
  Page().OnKey(VK_ESCAPE, 0);
  ui.RunUntilIdle();
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  EXPECT_EQ(shown(), listKeys);
}

TEST_F(AnalyserPage, MeasuresASetLiveAndSavesIt) {
  pm::test::MainLogCapture log;
  Enter(1);
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  Shot("project-list");
  Choose(L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);  // the set view
  EXPECT_EQ(ListId(), 0);
  EXPECT_EQ(KeyText(6), "Set");
  EXPECT_EQ(KeyText(8), "Meas");
  EXPECT_EQ(KeyText(9), "MENU");

  // Enter starts: the temperature is asked first.
  for (wchar_t c : std::wstring(L"12.5")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
  ASSERT_TRUE(Page().IsMeasuring());
  ASSERT_NE(Page().GetEngine(), nullptr);
  ui.AdvanceClock(ScreenModul::kPollMs);
  Shot("set-view-measuring");
  Page().OnRestart(false);  // a start while measuring does nothing
  RunToEnd();
  Shot("set-view-measured");
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Meas stopped"), lines.end());

  // "Save Data" is enabled and saves.
  MyListBox menu;
  Page().FillModuleMenu(&menu);
  // Stays false when the menu has no row 29, so a missing command fails the test just as a
  // disabled one does.
  bool saveEnabled = false;
  for (UINT i = 0; i < menu.GetCellCount(); ++i) {
    if (menu.GetCell(i)->id == 29) saveEnabled = menu.GetCell(i)->canTakeFocus != 0;
  }
  EXPECT_TRUE(saveEnabled);
  CString text;
  Page().OnModuleMenu(0, 29, text);
  EXPECT_FALSE(Page().GetCore().ActualSetModified());

  // The project read again holds one record per measurement.
  const std::wstring folder = AppPaths::Get().AnalyserDir;
  // A second project object reads the files back, so the checks rest on what was saved and not on
  // what the page still holds in memory.
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open(folder, L"Set01", true), m7100::NoError);
  for (std::uint32_t id : {2u, 3u, 4u}) {
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(project.FindItem(id), &project);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->Allocate(buffer->GetMeasDef().GetValueCount()));
    ASSERT_TRUE(buffer->OpenFile((fs::path(folder) / "Set01" / "data").wstring(), std::wstring()));
    ASSERT_EQ(buffer->GetIndex().Entries().size(), 1u) << id;
    ASSERT_TRUE(buffer->ReadRecord(0)) << id;
    if (auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(buffer.get())) {
      const double* values = spectrum->GetValues();
      const std::uint32_t count = static_cast<std::uint32_t>(spectrum->GetMeasDef().GetValueCount());
      ASSERT_GT(count, 100u);
      // The search starts at index 1 to leave out the constant part in index 0. Subtracting
      // values, not values + 1, keeps the result an index into the whole array.
      const std::uint32_t peak = static_cast<std::uint32_t>(std::max_element(values + 1, values + count) - values);
      // One line is 800 / 3200 = 0.25 Hz wide, so the accepted 20 to 55 Hz are the indexes 80 to
      // 220. A peak at index 100, for instance, gives 25 Hz.
      const double hertz = peak * 800.0 / 3200.0;
      EXPECT_GE(hertz, 20.0);
      EXPECT_LE(hertz, 55.0);
      for (std::uint32_t i = 0; i < count; ++i) ASSERT_TRUE(std::isfinite(values[i])) << i;
    } else {
      // The cast is unchecked: it relies on the items 2 to 4 being either spectra or static
      // values. An id with another kind of buffer needs its own branch.
      const double value = static_cast<m7100::DataBufferStatic*>(buffer.get())->GetValue();
      EXPECT_TRUE(std::isfinite(value)) << id;
      // Item 4 holds the temperature typed at the start, so its exact value is known; the other
      // static value is measured and can merely be expected to be positive.
      if (id == 4) {
        EXPECT_DOUBLE_EQ(value, 12.5);
      } else {
        EXPECT_GT(value, 0.0);
      }
    }
  }
}

TEST_F(AnalyserPage, TheRouteMeasuresAtOnceSavesAndAsksBeforeOverwriting) {
  GetInstrumentGlobals().routeSave = true;
  GetInstrumentGlobals().routeGraphVisibility = false;  // the item list stays up while measuring
  Enter(2);
  Choose(L"Route01");
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
  Choose(L"Pump");
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
  EXPECT_NE(Page().GetRoutePreview(), nullptr);
  Shot("route-item-list");
  Choose(L"P01");  // starts at once
  ASSERT_TRUE(Page().IsMeasuring());
  RunToEnd();
  const std::wstring folder = AppPaths::Get().RouteDir;
  EXPECT_EQ(Current(), "P02");  // stored, and the next point is current
  EXPECT_FALSE(Page().GetCore().ActualSetModified());

  // Measuring P01 again asks before overwriting; Always Continue is not asked again.
  std::vector<std::string> seen;
  // One answer is queued for the two repeats below: the first uses it up, and the second has to
  // run without a question.
  Answer(VK_F4, seen);  // Always Continue
  Choose(L"P01");
  RunToEnd();
  Choose(L"P01");
  RunToEnd();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "Meas point already contains data");
  EXPECT_EQ(seen.size(), 1u);
  // One record from the first run and one from each repeat: confirming the overwrite adds a record
  // and leaves the earlier ones in the file.
  EXPECT_EQ(Records(folder, L"Route01", 4), 3u);
}

TEST_F(AnalyserPage, EveryModeAttachesTheRoutePreviewBelowTheRootOnly) {
  const AppPaths& paths = AppPaths::Get();
  const struct {
    int module;
    std::wstring folder;
  } cases[] = {{1, paths.AnalyserDir}, {2, paths.RouteDir}, {9, paths.OctaveDir}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    // The same tree goes into each module's folder, so the three passes differ in the module id
    // alone.
    WriteProject(c.folder, L"Tree", pm::test::Route01());
    Enter(c.module, L"Tree");
    ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
    EXPECT_EQ(Current(), "Pump");
    EXPECT_EQ(Page().GetRoutePreview(), nullptr);  // the root's own list
    Choose(L"Pump");
    ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
    EXPECT_NE(Page().GetRoutePreview(), nullptr);
    // The page goes before its folder is deleted, so that no open project is left on the files.
    analyser_.reset();
    fs::remove_all(fs::path(c.folder) / "Tree");
  }
}

// Right (OK) opens a place in graphs and never starts a measurement; on other rows it
// descends, even where Enter would start the route.
TEST_F(AnalyserPage, OkOnARowOpensOrDescendsAndNeverMeasures) {
  GetInstrumentGlobals().routeGraphVisibility = true;
  WriteProject(AppPaths::Get().AnalyserDir, L"Tree", pm::test::Route01());
  // Selects the row, sends Right and lets the ui go idle before looking, so that a start set off
  // by the key would have shown by then.
  auto ok = [this](const wchar_t* row) {
    Page().GetListWindow()->SelectByText(row);
    EXPECT_TRUE(Page().HandleKey(VK_RIGHT, 0));
    ui.RunUntilIdle();
    EXPECT_FALSE(Page().IsMeasuring()) << pm::test::Narrow(row);
  };
  const struct {
    int module;
    // The same place behaves differently: in the route P01 is one more step down and Spectrum
    // opens the graphs, while in the analyser P01 opens them itself.
    const wchar_t* project;
    std::vector<const wchar_t*> rows;  // the last one opens the graphs
  } cases[] = {{2, L"Route01", {L"Pump", L"P01", L"Spectrum"}}, {1, L"Tree", {L"Pump", L"P01"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    Enter(c.module, c.project);
    // Runs over all rows but the last. Writing i + 1 < size, not i < size - 1, avoids the unsigned
    // wrap-around for an empty list.
    for (std::size_t i = 0; i + 1 < c.rows.size(); ++i) {
      ok(c.rows[i]);
      ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList) << pm::test::Narrow(c.rows[i]);
      EXPECT_EQ(std::string(Page().GetCore().GetNode()->name), pm::test::Narrow(c.rows[i]));
    }
    ok(c.rows.back());
    EXPECT_EQ(ListId(), 0);
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    EXPECT_FALSE(Page().IsMeasuring());
    analyser_.reset();
  }
}

TEST_F(AnalyserPage, StopKeysAndExitWalkBackThroughTheViews) {
  Enter(2);
  Choose(L"Route01");
  Choose(L"Pump");
  GetInstrumentGlobals().routeGraphVisibility = true;
  Page().GetListWindow()->SelectByText(L"P01");
  // Opening the place in graphs without measuring: the route starts at once, so stop it.
  Choose(L"P01");
  if (Page().IsMeasuring()) {
    // The stop key has two meanings: during a measurement it ends the run and leaves the graphs
    // up, and when idle it leaves the graphs, as the second call below shows.
    EXPECT_TRUE(Page().OnStopKey());
    RunToEnd();
  }
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  EXPECT_TRUE(Page().OnStopKey());  // idle: back to the item list
  EXPECT_EQ(ListId(), ScreenModulAnalyser::kItemList);
  EXPECT_EQ(Current(), "P02");  // the row after the place
  EXPECT_TRUE(Page().Exit());   // with a project: to the project list, the project selected
  EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  EXPECT_EQ(Current(), "Route01");
  EXPECT_FALSE(Page().HasProject());
}

TEST_F(AnalyserPage, ClosingAProjectShowsTheClosingNoticeAndGivesTheWindowBack) {
  Enter(2);
  Choose(L"Route01");
  ASSERT_TRUE(Page().HasProject());
  // Setting a sink returns the one before it. The page's own sink is taken out this way so that
  // the wrapper below can still call it.
  const AnalyzerCore::BusySink pageSink = AnalyzerCore::SetBusySink(nullptr);
  ASSERT_TRUE(pageSink);
  // Both flags start at the opposite of what is expected, so a sink that is never called fails the
  // test.
  bool noticeShown = false;
  bool inputTaken = true;
  AnalyzerCore::SetBusySink([&](bool shown) {
    // The page's sink runs first, so the notice is up and the window disabled by the time they are
    // looked at.
    pageSink(shown);
    // The call that ends the busy state must not overwrite what was seen while the notice was up.
    if (!shown) return;
    noticeShown = ClosingNoticeShown();
    inputTaken = main.IsWindowEnabled() != FALSE;
    Shot("closing-notice");
  });
  EXPECT_TRUE(Page().Exit());
  // The wrapper refers to locals of this test, so the page's sink goes back before they end.
  AnalyzerCore::SetBusySink(pageSink);
  EXPECT_FALSE(Page().HasProject());
  EXPECT_TRUE(noticeShown);
  EXPECT_FALSE(inputTaken);
  EXPECT_NE(main.IsWindowEnabled(), FALSE);
  EXPECT_FALSE(ClosingNoticeShown());
}

TEST_F(AnalyserPage, CancellingSaveDataKeepsViewSetAndProject) {
  GetInstrumentGlobals().askSaveData = true;
  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  // Filling the buffers makes the set count as modified without a measurement, which is what
  // brings up the question on leaving.
  for (auto& buffer : *Page().GetCore().GetActualSetItems()) pm::test::GiveValues(*buffer, pm::test::Time(7));
  ASSERT_TRUE(Page().GetCore().ActualSetModified());
  std::vector<std::string> seen;
  Answer(VK_ESCAPE, seen);
  // The key counts as handled even though the question is cancelled and the view stays.
  EXPECT_TRUE(Page().OnStopKey());
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_NE(Page().GetGraphWindow(), nullptr);
  EXPECT_TRUE(Page().HasProject());
  EXPECT_TRUE(Page().GetCore().ActualSetModified());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserPage, AHandEnteredPointBuildsNoEngineAndIsStoredAtOnce) {
  GetInstrumentGlobals().routeSave = true;
  GetInstrumentGlobals().routeGraphVisibility = false;
  Enter(2);
  Choose(L"Route01");
  Choose(L"Pump");
  // The typed value takes the place of a measurement at this point, so it is queued before Choose
  // opens the entry.
  for (wchar_t c : std::wstring(L"21")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  Choose(L"P03");
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  // No save command is given: with routeSave on, the entered value goes to the file by itself.
  EXPECT_EQ(Records(AppPaths::Get().RouteDir, L"Route01", 10), 1u);
  Page().StopMeasurement();  // idle: nothing happens
  EXPECT_EQ(ListId(), ScreenModulAnalyser::kItemList);
}

TEST_F(AnalyserPage, APageDestroyedWhileMeasuringStopsItsEngineFirst) {
  Enter(1, L"Set01");
  // Escaping the prompt does not call off the start; the measurement runs without a temperature.
  ui.ScriptKey(VK_ESCAPE);  // the temperature is not entered
  EXPECT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  ui.AdvanceClock(ScreenModul::kPollMs);
  analyser_.reset();  // timer 2 pending, the engine running
  // Runs the clock well past the next poll, so that a timer left behind would fire after the page
  // is gone.
  ui.AdvanceClock(5 * ScreenModul::kPollMs);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserPage, AProjectFolderMarkedBrokenIsDroppedFromTheList) {
  const fs::path broken = fs::path(AppPaths::Get().AnalyserDir) / "Broken";
  fs::create_directories(broken);
  // The file marks the folder by being there; it has no content. Building the list then removes
  // the whole folder from disk, not just its row.
  std::ofstream(broken / "error.kt9") << "";
  Enter(1);
  std::vector<std::string> rows;
  for (UINT i = 0; i < Page().GetListWindow()->GetCellCount(); ++i) {
    CString text;
    Page().GetListWindow()->GetRowText(i, text);
    rows.push_back(pm::test::Narrow(text));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Set01"}));
  EXPECT_FALSE(fs::exists(broken));
}

// The classic look while measuring: the progress line spans the whole status bar above the
// graphs, as in the new look.
class AnalyserPageClassic : public AnalyserPage {
 protected:
  // Style 1 selects the classic look, in a window of 1140 by 800.
  AnalyserPageClassic() : AnalyserPage(1, 1140, 800) {}
};

TEST_F(AnalyserPageClassic, TheMeasuringProgressSpansTheStatusBar) {
  Enter(1);
  Choose(L"Set01");
  for (wchar_t c : std::wstring(L"12.5")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
  ASSERT_TRUE(Page().IsMeasuring());
  // One poll period lets the page show progress before the status bar is measured.
  ui.AdvanceClock(ScreenModul::kPollMs);
  Shot("classic-set-view-measuring");
  CRect bar;
  Page().StatusBar().GetWindowRect(&bar);
  CRect page;
  Page().GetWindowRect(&page);
  // Both rectangles are in screen coordinates, so their edges compare directly. Left and right are
  // enough for the width; the height is left open.
  EXPECT_EQ(bar.left, page.left);
  EXPECT_EQ(bar.right, page.right);
  // Brings the measurement to its end, so that the fixture is not torn down in the middle of a
  // run.
  RunToEnd();
}

}  // namespace
