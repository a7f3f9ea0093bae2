// A person's first route in the real program on a real X server, by the keys xdotool presses
// on its window: the route module from the launcher; "New" in the project list's menu
// proposes Route02 beside Route01 and Route03 and makes "Plant" (with its placeholder on the
// data volume); a machine and a point under the proposed names; in the point's set view
// "New Advanced" and, in the measurement setup dialog, the type spectrum with 400 lines;
// measured on the demonstration source and stored; from the point list the stored record in
// the trend view, driven by the graph window's keys. After the program ended, the project
// reader finds the record with its 400 lines.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "StoredMeasurement.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferSpec.h"
#include "files/ProjectItem.h"
#include "projects/ProjectAnalyser.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

class AnalyserRouteXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Data() const { return fs::path(work_.path()) / "data"; }
  fs::path Routes() const { return Data() / "KT9route"; }
  fs::path Sets() const { return Data() / "KT9analyser"; }
  // The launcher's first tile (Return) opens the analyser on its list of sets.
  bool OpenAnalyserList(const std::string& window) const {
    Press(window, "Return");
    return WaitForLine("opening analyzer", 10000) && WaitForLine("created", 10000);
  }

  // A route of one machine and one point with one overall value (in the analyser's folder a
  // project of two levels).
  void WriteRoute(const std::wstring& name, const fs::path& folder = {}) const {
    const fs::path routes = folder.empty() ? Routes() : folder;
    fs::create_directories(routes / name);
    m7100::ProjectAnalyser project;
    project.InitEmpty();
    ProjectItem items[4];
    const std::uint32_t types[] = {kNodeRoot, kNodeMachine, kNodeMeasPlace, kNodeMeasurement};
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (types[i] == kNodeMeasPlace) items[i].MakeMeasPlace();
      if (types[i] == kNodeMeasurement) items[i].MakeMeasurement();
      items[i].node.nodeType = types[i];
      items[i].id = i + 1;
      items[i].parentId = i == 0 ? 0 : i;
      items[i].SetName(i == 0 ? "Route" : "Item", 0);
      project.AppendItem(items[i]);
    }
    ASSERT_EQ(project.SaveAs(routes.wstring(), name), m7100::NoError);
  }

  // Before the first start: two routes, the demonstration signal on the boards.
  void PrepareWork() const {
    WriteRoute(L"Route01");
    WriteRoute(L"Route03");
    // The save question stays away: the route stores the point itself.
    WriteSettingsWithDemoSource(u"[globals]\r\nask save data=0\r\n");
  }

  bool WaitForRoute(const std::wstring& name, int ms) const { return WaitForPath(Routes() / name / "script", ms); }

  // The program started on the prepared work folder, at the route list (the route icon, right
  // of the analyser's); the window, empty when the start failed.
  std::string StartAtTheRouteList(Program& program) {
    const std::string window = Started(program);
    if (window.empty()) return window;
    Keys(window, {"Right", "Return"});
    EXPECT_TRUE(WaitForLine("opening route", 10000));
    EXPECT_TRUE(WaitForLine("created", 10000)) << "the project list";
    return window;
  }
};

TEST_F(AnalyserRouteXvfb, ANewRouteIsBuiltByKeysMeasuredAndReadBack) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = StartAtTheRouteList(program);
  ASSERT_FALSE(window.empty());

  // The project list's menu: "New" proposes Route02; the typed name replaces it.
  // The characters a name may not hold are left out as they are typed.
  Keys(window, {"F8", "Return"});
  Type(window, "Pl:a/n*t");
  Screenshot(window, "analyser", "route-name-entry-xvfb");
  Press(window, "Return");
  ASSERT_TRUE(WaitForRoute(L"Plant", 10000));
  EXPECT_FALSE(fs::exists(Routes() / "Route02"));
  EXPECT_TRUE(fs::is_regular_file(fs::path(work_.path()) / "PX6_DISC" / "KT9route" / "Plant" / "script.kt9"));

  // Into the route; a machine and in it a point, each under the proposed name.
  Keys(window, {"Return", "F8", "Return", "Return"});
  Keys(window, {"Return", "F8", "Return", "Return"});
  // The point list of a route's machine: its path above its title, for a look.
  Screenshot(window, "analyser", "route-point-list-xvfb");
  // Enter on the point opens its set view; the tools menu's "New Advanced" (second row)
  // asks the name (Meas01 proposed) and opens the setup dialog.
  Keys(window, {"Return", "F10", "Down", "Return", "Return"});
  // The header names the dialog: "Edit Measurement", not the tools menu's title.
  Screenshot(window, "analyser", "route-new-advanced-setup-xvfb");
  // The first row is the type: "spectrum" follows "overall"; the ninth row then is Lines,
  // whose list offers 400 two rows below the 1 600 proposed; F2 saves.
  Keys(window, {"Return", "Down", "Return"});
  Keys(window, {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"});
  Keys(window, {"Return", "Down", "Down", "Return", "F2"});
  // Start; the route stores the point when the measurement ends.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  ASSERT_TRUE(WaitForPath(Routes() / "Plant" / "data", 20000));
  ASSERT_TRUE(WaitForLine("Meas stopped", 20000));
  // The graph's zoom keys, then Escape to the point list: its keys, none of the zoom's.
  Keys(window, {"F3", "Escape"});
  Screenshot(window, "analyser", "route-point-list-after-zoom-xvfb");
  // A second point below the measured one; back on the first, its menu's "View Trend" (the
  // eighth row) shows the stored record in the graph window, whose keys stand at once: the
  // arrows and Escape after it are the graphs' (the trend view goes back to the actual values),
  // never the closed list's.
  Keys(window, {"F8", "Return", "Return", "Up"});
  Keys(window, {"F8", "Down", "Down", "Down", "Down", "Down", "Down", "Down"});
  Screenshot(window, "analyser", "route-point-menu-view-trend-xvfb");
  Keys(window, {"Return", "Down", "Up", "Left"});
  Screenshot(window, "analyser", "route-view-trend-keys-xvfb");
  Keys(window, {"Escape"});
  Screenshot(window, "analyser", "route-view-trend-back-to-actual-xvfb");
  Keys(window, {"Escape"});
  // Back to the launcher, whose shortcut ends the program.
  Keys(window, {"Escape", "Escape", "Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);

  // The route read back: Machine01 / Point01 / Meas01, a spectrum of 400 lines with a record,
  // and the empty Point02.
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open(Routes().wstring(), L"Plant", true), m7100::NoError);
  std::vector<std::string> names;
  for (std::uint32_t id = 0; id < 16; ++id)
    if (const ProjectItem* item = project.FindItem(id)) names.emplace_back(item->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Plant", "Machine01", "Point01", "Meas01", "Point02"}));
  std::unique_ptr<m7100::DataBuffer> buffer = pm::test::OpenMeasurementRecords(project, Routes() / "Plant");
  ASSERT_NE(buffer, nullptr);
  ASSERT_GE(buffer->GetIndex().Entries().size(), 1u);
  ASSERT_TRUE(buffer->ReadRecord(0));
  auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(buffer.get());
  ASSERT_NE(spectrum, nullptr);
  EXPECT_EQ(*spectrum->GetMeasDef().GetLinesPtrConst(), 400);
  EXPECT_GE(spectrum->GetMeasDef().GetValueCount(), 400);
}

// The limits of a point's overall value, from the set view's tools menu: the header names the
// dialog ("Limits") while it runs, also after a key in it, and the route's header is back after
// Escape. A box a menu command raises ("Clear Data" asks first) stands over the page's header,
// not over the caption of the menu that closed. The screenshots show each step; the page's
// tests read those texts.
TEST_F(AnalyserRouteXvfb, TheLimitsDialogAndAMenuCommandsBoxStandUnderTheirOwnCaptions) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = StartAtTheRouteList(program);
  ASSERT_FALSE(window.empty());
  // Route01 opens at its point's set view, where Enter measures the overall value.
  Keys(window, {"Return", "Return", "Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  ASSERT_TRUE(WaitForLine("Meas stopped", 20000));
  Screenshot(window, "analyser", "route-set-view-before-limits-xvfb");
  // The tools menu: New Basic, New Advanced, Copy, Info, Edit, then Limits.
  Keys(window, {"F10", "Down", "Down", "Down", "Down", "Down"});
  Screenshot(window, "analyser", "route-tools-menu-limits-xvfb");
  Press(window, "Return");
  ASSERT_TRUE(WaitForLine("Settings opened", 10000)) << "the limits dialog";
  // A key in the dialog (the type's choices open); the header still reads "Limits".
  Keys(window, {"Down"});
  Screenshot(window, "analyser", "route-limits-dialog-xvfb");
  Press(window, "Escape");
  ASSERT_TRUE(WaitForLine("Settings closed", 10000));
  Screenshot(window, "analyser", "route-limits-closed-xvfb");
  // The set's menu: Notices, Clear Data (asks), ...
  const int boxes = CountNewLinesStarting("Box");
  Keys(window, {"F8", "Down", "Return"});
  ASSERT_TRUE(WaitFor([&] { return CountNewLinesStarting("Box") > boxes; }, 10000)) << "the Clear Data question";
  Screenshot(window, "analyser", "route-clear-data-question-xvfb");
  Press(window, "F3");  // No: the data stay
  Screenshot(window, "analyser", "route-clear-data-answered-xvfb");
  Keys(window, {"Escape", "Escape", "Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// A project name of 100 characters in the analyser's project list: it is cut to its column,
// and every row keeps its level note (L2) in sight; the screenshot shows the list.
TEST_F(AnalyserRouteXvfb, ALongProjectNameLeavesEveryRowItsNote) {
  WriteRoute(L"Line", Sets());
  WriteRoute(std::wstring(100, L'W'), Sets());
  WriteRoute(L"Plant", Sets());
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(OpenAnalyserList(window));
  Keys(window, {"Down"});
  Screenshot(window, "analyser", "project-list-long-name-xvfb");
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// Quick keys on the analyser's set list, sent 25 ms apart: F8 (the list's menu), Down, Escape
// (the menu closes), Return (the project opens) and Escape (it closes). Each key waits for the
// step before it, so the project is opened and closed once and the list stands again with the
// project selected; the page answers the keys after them: Return opens the project again,
// Escape closes it, Escape leaves for the launcher, where the shortcut ends the program.
TEST_F(AnalyserRouteXvfb, QuickKeysOpenAndCloseAProjectAndThePageAnswersAfterThem) {
  WriteRoute(L"Plant", Sets());
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(OpenAnalyserList(window));
  pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
  pm::test::RunProgram(
      {"xdotool", "key", "--window", window, "--delay", "25", "F8", "Down", "Escape", "Return", "Escape"}, 10000,
      true);
  Settle(window);
  EXPECT_EQ(CountNewLines("project \"Plant\" opened"), 1);
  EXPECT_EQ(CountNewLines("ScreenModulAnalyser::CloseProject end (Plant)"), 1);
  Screenshot(window, "analyser", "quick-keys-list-again-xvfb");

  Press(window, "Return");
  EXPECT_EQ(CountNewLines("project \"Plant\" opened"), 2);
  Screenshot(window, "analyser", "quick-keys-opened-again-xvfb");
  Press(window, "Escape");
  EXPECT_EQ(CountNewLines("ScreenModulAnalyser::CloseProject end (Plant)"), 2);
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
