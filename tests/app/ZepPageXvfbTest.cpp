// The ZEP page in the real program on a real X server, driven by xdotool from the launcher, on
// a fresh work folder with the demonstration source: a machine model on the disc is imported,
// its project set to amplitude and phase in the settings dialog, direction 2 measured and
// stored and drawn as measured, the project closed and reopened on the direction it was left
// on, and the stored block read back from the project folder.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "common/RunProgram.h"
#include "zep/MeshModel.h"
#include "zep/Project.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

class ZepPageXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Projects() const { return fs::path(work_.path()) / "data" / "KT9zep"; }
  fs::path DiscFolder() const { return fs::path(work_.path()) / "PX6_DISC" / "KT9zep"; }

  // "pump": points A, B and C, two edges; directions 1 and 2 on A, 3 on B, 4 on C.
  void WritePumpModel() const {
    MeshModel model;
    model.vertices = {{"A", 0.0, 0.0, 0.0}, {"B", 1.0, 0.0, 0.0}, {"C", 1.0, 1.0, 0.0}};
    model.edges = {{"A", "B"}, {"B", "C"}};
    model.dirs = {{1, "A", 0.0, 0.0}, {2, "A", 1.5707963267948966, 0.0}, {3, "B", 0.0, 0.0}, {4, "C", 0.0, 0.0}};
    Json::Value value;
    model.ToJson(value);
    fs::create_directories(DiscFolder());
    std::ofstream(DiscFolder() / "pump.zep", std::ios::binary)
        << Json::writeString(Json::StreamWriterBuilder(), value);
  }

  // The ZEP tile is the twelfth of the launcher.
  void OpenZepPage(const std::string& window) const {
    std::vector<std::string> keys(11, "Right");
    keys.push_back("Return");
    Keys(window, keys);
    ASSERT_TRUE(WaitForLine("opening zep", 10000));
  }

  static pm::Surface Picture(const std::string& window) {
    return pm::SdlDisplay::ReadWindowFromServer(std::stoull(window));
  }
  // The pixels of the second picture whose colour the first has nowhere: what was drawn in a
  // colour that was not on the screen before.
  static int PixelsOfNewColours(const pm::Surface& before, const pm::Surface& after) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < before.Height(); ++y)
      for (int x = 0; x < before.Width(); ++x) seen.insert(before.PixelAt(x, y));
    int count = 0;
    for (int y = 0; y < after.Height(); ++y)
      for (int x = 0; x < after.Width(); ++x) count += seen.count(after.PixelAt(x, y)) == 0 ? 1 : 0;
    return count;
  }
};

TEST_F(ZepPageXvfb, AModelFromTheDiscIsMeasuredAndStoredFromTheTile) {
  WriteSettingsWithDemoSource();
  WritePumpModel();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());

  // The ZEP tile: the model comes in as the project "pump", listed.
  OpenZepPage(window);
  ASSERT_TRUE(WaitForPath(Projects() / "pump" / "mesh", 10000));
  ASSERT_TRUE(WaitForLine("created", 10000)) << "the list after the import";
  Screenshot(window, "zep", "flow-list");

  // Enter opens it; without settings yet they are written and the dialog opens.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForPath(Projects() / "pump" / "script", 10000));
  ASSERT_TRUE(WaitForLine("Settings opened", 10000));
  Screenshot(window, "zep", "flow-settings");
  // The type row first: its choices are amplitude and phase, orders, frequency response (the
  // current one); Up twice takes the first. F2 saves.
  Keys(window, {"Return"});
  Keys(window, {"Up", "Up", "Return"});
  Screenshot(window, "zep", "flow-settings-type10");
  Keys(window, {"F2"});
  Screenshot(window, "zep", "flow-model");
  // Direction 1 selected, nothing measured: the colours of an unmeasured model.
  const pm::Surface unmeasured = Picture(window);

  // Direction 2 (Right), measured (Enter): one block, which ends the measurement by itself;
  // then stored (F6, "Save").
  Keys(window, {"Right", "Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  ASSERT_TRUE(WaitForLine("Meas stopped", 20000));
  Screenshot(window, "zep", "flow-measured");
  Keys(window, {"F5"});  // the 180° switch on and off again: the stored phase is the measured one
  Keys(window, {"F5"});
  Keys(window, {"F6"});
  Screenshot(window, "zep", "flow-stored");

  // Back on direction 1 the stored direction 2 is drawn in the measured directions' colour,
  // a colour the unmeasured model did not show.
  Keys(window, {"Left"});
  Screenshot(window, "zep", "flow-measured-dirs");
  EXPECT_GE(PixelsOfNewColours(unmeasured, Picture(window)), 10);

  // Esc closes the project to the list; the project keeps the direction it was left on.
  Keys(window, {"Escape"});
  Screenshot(window, "zep", "flow-list-again");
  {
    zep::Project closed;
    closed.Open((Projects() / "pump").wstring());
    EXPECT_EQ(closed.GetSettings().currentPoint, 1u);
  }

  // Enter reopens it on direction 1; Right shows the stored block of direction 2 and its
  // entry in the header.
  Keys(window, {"Return"});
  Screenshot(window, "zep", "flow-reopened");
  Keys(window, {"Right"});
  Screenshot(window, "zep", "flow-reopened-stored");
  // F3 plays the stored shape: the selected point's dot leaves the model with the start (the
  // check of every frame against a full repaint holds); F3 again stops it and brings it back.
  Keys(window, {"F3"});
  Screenshot(window, "zep", "flow-animating");
  Keys(window, {"F3"});
  Screenshot(window, "zep", "flow-animation-stopped");
  Keys(window, {"Escape"});

  zep::Project project;
  project.Open((Projects() / "pump").wstring());
  EXPECT_EQ(project.GetMeasItem().node.measurement.definition.type, static_cast<MeasType>(kMeasAps));
  EXPECT_EQ(project.GetIdsWithData(), (std::set<std::uint32_t>{2}));
  EXPECT_EQ(project.GetSettings().currentPoint, 2u);
  const zep::RecordMap::List& stored = project.GetRecordIndex().FindRecords(2);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(std::isfinite(stored[0].amplitude) && stored[0].amplitude > 0.0) << stored[0].amplitude;
  EXPECT_TRUE(std::isfinite(stored[0].frequency) && stored[0].frequency > 0.0) << stored[0].frequency;

  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// A new user's first visit: the work folder `make run` makes holds the shipped frame on the
// data volume, the first entry imports it as the project "Frame" (and takes it off the
// volume), and the opened model labels its directions.
TEST_F(ZepPageXvfb, ANewWorkFolderOffersTheShippedFrame) {
  const fs::path fresh = fs::path(work_.path()) / "fresh";
  ASSERT_EQ(pm::test::RunProgram({"bash", std::string(PM_SOURCE_DIR) + "/scripts/new-work-folder.sh", fresh.string()},
                                 20000, true),
            0);
  fs::copy(fresh, work_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove_all(fresh);
  ASSERT_TRUE(fs::exists(DiscFolder() / "Frame.zep"));
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());

  OpenZepPage(window);
  ASSERT_TRUE(WaitForPath(Projects() / "Frame" / "mesh", 10000));
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(DiscFolder() / "Frame.zep"); }, 10000));
  ASSERT_TRUE(WaitForLine("created", 10000)) << "the list after the import";
  Screenshot(window, "zep", "new-user-list");

  // Enter opens it; its settings are written and shown first, F2 keeps them.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForPath(Projects() / "Frame" / "script", 10000));
  ASSERT_TRUE(WaitForLine("Settings opened", 10000));
  Keys(window, {"F2"});
  Screenshot(window, "zep", "new-user-model");
  Keys(window, {"Right"});
  Screenshot(window, "zep", "new-user-direction2");

  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
