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

  // A route of one machine and one point with one overall value.
  void WriteRoute(const std::wstring& name) const {
    fs::create_directories(Routes() / name);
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
    ASSERT_EQ(project.SaveAs(Routes().wstring(), name), m7100::NoError);
  }

  // Before the first start: two routes, the demonstration signal on the boards.
  void PrepareWork() const {
    WriteRoute(L"Route01");
    WriteRoute(L"Route03");
    // The save question stays away: the route stores the point itself.
    WriteSettingsWithDemoSource(u"[globals]\r\nask save data=0\r\n");
  }

  bool WaitForRoute(const std::wstring& name, int ms) const { return WaitForPath(Routes() / name / "script", ms); }
};

TEST_F(AnalyserRouteXvfb, ANewRouteIsBuiltByKeysMeasuredAndReadBack) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  // The route icon, right of the analyser's.
  Keys(window, {"Right", "Return"});
  ASSERT_TRUE(WaitForLine("opening route", 10000));
  ASSERT_TRUE(WaitForLine("created", 10000)) << "the project list";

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
  const ProjectItem* meas = nullptr;
  for (std::uint32_t id = 0; id < 16; ++id) {
    const ProjectItem* item = project.FindItem(id);
    if (item == nullptr) continue;
    names.emplace_back(item->name);
    if (item->node.nodeType == kNodeMeasurement) meas = item;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Plant", "Machine01", "Point01", "Meas01", "Point02"}));
  ASSERT_NE(meas, nullptr);
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(meas, &project);
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(buffer->Allocate(buffer->GetMeasDef().GetValueCount()));
  ASSERT_TRUE(buffer->OpenFile((Routes() / "Plant" / "data").wstring(), std::wstring()));
  ASSERT_GE(buffer->GetIndex().Entries().size(), 1u);
  ASSERT_TRUE(buffer->ReadRecord(0));
  auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(buffer.get());
  ASSERT_NE(spectrum, nullptr);
  EXPECT_EQ(*spectrum->GetMeasDef().GetLinesPtrConst(), 400);
  EXPECT_GE(spectrum->GetMeasDef().GetValueCount(), 400);
}

}  // namespace
