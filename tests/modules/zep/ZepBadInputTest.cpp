// The ZEP page with what goes wrong: damaged project files, a model that is empty or no model,
// a data file cut inside a record, a stored block the project cannot read, a project of a
// kind the page cannot measure, sensors that changed since the stored blocks, and the page
// left while it measures and animates.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/io/StreamFile.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "platform/base/FaultHooks.h"
#include "ZepPageScene.h"
#include "modules/zep/ZepDialog.h"

namespace {

using zeptest::ZepPageScene;
namespace fs = std::filesystem;

class ZepBadInput : public ZepPageScene {
 protected:
  // "pump" with blocks stored on directions 1 and 2, closed again.
  void PumpWithTwoBlocks() {
    MakeProject("pump", kMeasAps);
    Enter(CString(L"pump"));
    ASSERT_NE(Page().GetModelView(), nullptr);
    Measured(2.0, 30.0);
    Page().SaveRecord();
    Page().OnArrowKey(VK_RIGHT);
    Measured(3.0, 60.0);
    Page().SaveRecord();
    ASSERT_EQ(Page().GetProject().GetIdsWithData(), (std::set<std::uint32_t>{1, 2}));
    Page().OnArrowKey(VK_LEFT);
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
  }
  fs::path DataFile() const { return root_ / "pump" / "data" / "Data_00002.bin"; }
  std::set<int> MeasuredIds() { return View().GetMeasuredIds(); }
  CGraph* Graph() { return Page().GetGraphWindow()->GetGraphList().front().get(); }
  bool PollUntilStopped() {
    return PollUntil([this] { return !Page().IsMeasuring(); }, ScreenModul::kPollMs, 5);
  }
};

TEST_F(ZepBadInput, DamagedSettingsFilesAreSetAsideAndTheirBackupsOpen) {
  PumpWithTwoBlocks();
  for (const char* file : {"zep", "script"}) {
    SCOPED_TRACE(file);
    const fs::path path = root_ / "pump" / file;
    // The version word kept, the rest cut short: a file this program should read, damaged.
    std::string head(4, '\0');
    std::ifstream(path, std::ios::binary).read(head.data(), 4);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << head << "cut";
    std::vector<std::string> seen;
    if (std::string(file) == "script") ui.ScriptCall([this] { Shot("script-from-backup"); });
    AnswerBox(VK_RETURN, seen);
    Enter(CString(L"pump"));
    ASSERT_NE(Page().GetModelView(), nullptr);
    // Told, not only logged.
    EXPECT_EQ(seen, std::vector<std::string>{"Loading backup|" + path.string() + " was damaged; its backup was loaded"});
    EXPECT_TRUE(fs::exists(path.string() + ".damaged"));
    EXPECT_EQ(Page().GetProject().GetMeasItem().node.measurement.definition.type, kMeasAps);
    EXPECT_EQ(MeasuredIds(), (std::set<int>{1, 2}));
    EXPECT_EQ(Pane(1).rfind("1: A = ", 0), 0u) << Pane(1);
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
  }
}

// A damaged "script" without a backup to load: the box gives the damage as the reason (not
// "Bad Version", which is for a file of another version) and says where the file was kept.
TEST_F(ZepBadInput, ADamagedScriptWithoutABackupIsRefusedAsDamagedAndSaysWhereItWasKept) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string caption;
    std::string reason;
  };
  const Case cases[] = {
      {"random bytes", std::string("\x8f\x02\xd1\x7a\x00\x3c\xee\x91\x4b\x17\x22\x90", 12), "Corrupted Data",
       "Corrupted Data"},
      {"0 bytes", "", "End of File", "the file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeProject("pump", kMeasAps);
    const fs::path script = root_ / "pump" / "script";
    fs::remove(script.string() + ".backup");
    std::ofstream(script, std::ios::binary | std::ios::trunc) << c.bytes;
    std::vector<std::string> seen;
    if (c.bytes.empty()) ui.ScriptCall([this] { Shot("script-empty-no-backup"); });
    AnswerBox(VK_RETURN, seen);
    Enter(CString(L"pump"));
    // The box breaks its long line where it must.
    for (std::string& text : seen) std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_EQ(seen, std::vector<std::string>{c.caption + "|" + script.string() + " is damaged (" + c.reason +
                                             "). It was kept as " + script.string() +
                                             ".damaged; no backup could be loaded."});
    EXPECT_EQ(Page().GetModelView(), nullptr);
    EXPECT_EQ(pm::test::ReadFileBytes(script.string() + ".damaged"), c.bytes);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
    fs::remove_all(root_ / "pump");
  }
}

TEST_F(ZepBadInput, ADataFileCutInsideARecordShowsTheCompleteRecords) {
  PumpWithTwoBlocks();
  fs::resize_file(DataFile(), fs::file_size(DataFile()) - 5);
  Enter(CString(L"pump"));
  ASSERT_NE(Page().GetModelView(), nullptr);
  EXPECT_EQ(MeasuredIds(), (std::set<int>{1}));
  EXPECT_EQ(Pane(1).rfind("1: A = ", 0), 0u) << Pane(1);
  // The page goes on storing after the complete records.
  Page().OnArrowKey(VK_RIGHT);
  EXPECT_EQ(Pane(1), "");
  Measured(4.0, 10.0);
  Page().SaveRecord();
  EXPECT_EQ(MeasuredIds(), (std::set<int>{1, 2}));
}

TEST_F(ZepBadInput, AStoredBlockThatCannotBeReadLeavesTheGraphEmptyWithTheReason) {
  PumpWithTwoBlocks();
  Enter(CString(L"pump"));
  ASSERT_NE(Page().GetModelView(), nullptr);
  // Direction 2's block header claims another length, written under the open page.
  const std::uint64_t at = Page().GetProject().GetRecordTable().at(2).headerPos;
  {
    m7100::StreamFile stream;
    ASSERT_TRUE(stream.OpenReadWrite(DataFile().wstring().c_str()));
    ASSERT_TRUE(stream.SeekBegin(static_cast<std::int64_t>(at)));
    MeasHeader header;
    ASSERT_TRUE(header.Read(stream));
    header.valueCount = 7;
    ASSERT_TRUE(stream.SeekBegin(static_cast<std::int64_t>(at)));
    ASSERT_TRUE(header.Write(stream));
  }
  Page().SetLayout(1);
  Page().OnArrowKey(VK_RIGHT);
  ui.RunUntilIdle();
  EXPECT_FALSE(Page().GetBinder()->GetBuffer()->HasData());
  EXPECT_EQ(zeptest::Utf8(Graph()->recordText), "Compatibility Error");
  EXPECT_EQ(zeptest::Utf8(Graph()->GetStateText()), "No Data - Compatibility Error");
  EXPECT_FALSE(Page().HasUnsavedData());
  Shot("compatibility-error");
  // Back on direction 1 the note is gone and the block shows.
  Page().OnArrowKey(VK_LEFT);
  EXPECT_EQ(zeptest::Utf8(Graph()->recordText), "");
  EXPECT_TRUE(Page().GetBinder()->GetBuffer()->HasData());
}

TEST_F(ZepBadInput, AModelThatIsEmptyOrNoModelLeavesAnEmptyViewAndAUsablePage) {
  for (const char* mesh : {"", "[1, 2, 3]", "{\"vertices\": 5}", "\xff\xfe\x00"}) {
    SCOPED_TRACE(mesh);
    MakeProject("pump", kMeasAps);
    std::ofstream(root_ / "pump" / "mesh", std::ios::binary | std::ios::trunc) << mesh;
    std::vector<std::string> seen;
    AnswerBox(VK_RETURN, seen);
    Enter(CString(L"pump"));
    ASSERT_NE(Page().GetModelView(), nullptr);
    // The broken model is told; the page goes on with the empty one.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("Error while loading model|" + (root_ / "pump" / "mesh").string() + "\n", 0), 0u)
        << seen[0];
    EXPECT_TRUE(View().Model().vertices.empty());
    // Every model key does nothing harmful, and the page still closes to the list.
    for (int mode = 0; mode < 5; ++mode) {
      for (int vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) EXPECT_TRUE(Page().OnArrowKey(vk));
      Page().OnGraphKey1();
    }
    Page().OnGraphKey2();
    Page().OnGraphKey4();
    for (int layout = 0; layout < 4; ++layout) Page().OpenModuleMenu();
    ui.RunUntilIdle();
    Shot("empty-model");
    EXPECT_TRUE(Page().OnStopKey());
    EXPECT_NE(Page().GetListWindow(), nullptr);
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
    fs::remove_all(root_ / "pump");
  }
}

// A model of random bytes or of none at all loads as the empty model, and the user is told
// why the view is empty; nothing is then measured or stored for the direction 0 the empty
// model leaves selected, which the model does not have.
TEST_F(ZepBadInput, ABrokenModelIsToldAndNothingIsMeasuredOrStoredForADirectionItLacks) {
  const std::string noDirection = "Error|The model has no direction 0.\nNothing is measured or stored for it.";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {{"0 bytes", ""}, {"random bytes", std::string("\x8f\x02\xd1\x7a\x00\x3c\xee\x91\x4b", 9)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeProject("pump", kMeasAps);
    const fs::path mesh = root_ / "pump" / "mesh";
    std::ofstream(mesh, std::ios::binary | std::ios::trunc) << c.bytes;
    std::vector<std::string> seen;
    pm::test::MainLogCapture log;
    ui.ScriptCall([&] { Shot(std::string("broken-model-") + (c.bytes.empty() ? "empty" : "random")); });
    AnswerBox(VK_RETURN, seen);
    Enter(CString(L"pump"));
    ASSERT_NE(Page().GetModelView(), nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("Error while loading model|" + mesh.string() + "\n", 0), 0u) << seen[0];
    const auto lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find("Error while loading model " + mesh.string()) != std::string::npos;
    }));
    EXPECT_EQ(View().GetSelectedPoint(), 0);

    seen.clear();
    ui.ScriptCall([&] { Shot("no-such-direction"); });
    AnswerBox(VK_RETURN, seen);
    Page().OnStartKey();
    ui.RunUntilIdle();
    EXPECT_EQ(seen, std::vector<std::string>{noDirection});
    EXPECT_FALSE(Page().IsMeasuring());

    seen.clear();
    Measured(2.0, 30.0);
    AnswerBox(VK_RETURN, seen);
    Page().SaveRecord();
    ui.RunUntilIdle();
    EXPECT_EQ(seen, std::vector<std::string>{noDirection});
    EXPECT_TRUE(Page().GetProject().GetIdsWithData().empty());
    EXPECT_FALSE(fs::exists(DataFile()));
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
    fs::remove_all(root_ / "pump");
  }
}

TEST_F(ZepBadInput, AProjectOfAnotherKindHasNoGraphAndTheSettingsAreTheWayOut) {
  MakeProject("pump", kMeasAps);
  // The measurement item rewritten as a time waveform, as another program could leave it.
  {
    zep::Project project;
    project.Open((root_ / "pump").wstring());
    ProjectItem place = project.GetPlaceItem();
    ProjectItem meas = project.GetMeasItem();
    ASSERT_TRUE(meas.node.measurement.definition.SetType(kMeasTime));
    project.Close();
    std::string head(8, '\0');
    std::ifstream(root_ / "pump" / "script", std::ios::binary).read(head.data(), 8);
    m7100::StreamFile stream;
    ASSERT_TRUE(stream.Create((root_ / "pump" / "script").wstring().c_str()));
    ASSERT_TRUE(stream.Write(head.data(), 8));
    ASSERT_TRUE(place.Write(stream) && meas.Write(stream));
  }
  Enter(CString(L"pump"));
  ASSERT_NE(Page().GetModelView(), nullptr);
  EXPECT_EQ(Page().GetProject().GetMeasItem().node.measurement.definition.type, kMeasTime);
  EXPECT_EQ(Page().GetBinder(), nullptr);
  Page().SetLayout(2);
  Page().UpdateSoftKeys();
  EXPECT_FALSE(KeyEnabled(3));
  EXPECT_FALSE(KeyEnabled(4));
  Page().OnStartKey();
  EXPECT_FALSE(Page().IsMeasuring());
  Page().SaveRecord();
  EXPECT_FALSE(Page().GetProject().HasDataFolder());
  Shot("other-kind");

  // The settings offer the three kinds; taking amplitude and phase makes the page whole.
  MeasurementSetup aps = Page().GetProject().GetMeasItem().node.measurement;
  ASSERT_TRUE(aps.definition.SetType(kMeasAps));
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* d = dynamic_cast<zep::ZepDialog*>(w)) d->SetMeasurementSetup(aps, d->GetSettings(), true);
  });
  ui.ScriptKey(VK_LEFT);
  Page().OpenToolsMenu();
  ASSERT_NE(Page().GetBinder(), nullptr);
  Page().SetLayout(2);
  Measured(1.0, 5.0);
  Page().SaveRecord();
  EXPECT_EQ(Page().GetProject().GetIdsWithData(), (std::set<std::uint32_t>{1}));
}

TEST_F(ZepBadInput, SensorChangesSinceTheStoredBlocksWarnAndAProjectWithoutDataComparesNothing) {
  UseDemonstrationSource();
  MakeProject("pump", kMeasAps);
  Enter(CString(L"pump"));
  AcSensor* sensor = GetInstrument().GetAcSensor(0);
  ASSERT_NE(sensor, nullptr);

  // No "data" yet: another unit is no reason to refuse.
  sensor->unit = m7100::Unit{8, m7100::kNoPrefix};
  const int exhausted = ui.ScriptExhaustedCount();
  Page().OnStartKey();
  EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted) << "a box was shown";
  ASSERT_TRUE(Page().IsMeasuring());
  ASSERT_TRUE(PollUntilStopped());  // one block ends the measurement
  ASSERT_TRUE(Page().HasUnsavedData());
  Page().SaveRecord();
  ASSERT_FALSE(Page().GetProject().GetChannels().empty());

  struct Case {
    const char* name;
    float sensitivity;
    BYTE icp;
    UINT answer;
    bool measures;
  };
  const float stored = sensor->sensitivity;
  const BYTE storedIcp = sensor->icp;
  const Case cases[] = {{"sensitivity, stopped", stored * 2, storedIcp, VK_ESCAPE, false},
                        {"icp, run", stored, static_cast<BYTE>(storedIcp == 0 ? 1 : 0), VK_RETURN, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sensor->sensitivity = c.sensitivity;
    sensor->icp = c.icp;
    std::vector<std::string> seen;
    std::vector<std::string> buttons;
    ui.ScriptCall([&] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) buttons.push_back(std::to_string(box->GetAnswers()));
    });
    AnswerBox(c.answer, seen);
    Page().StartMeasurement();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("Warning|", 0), 0u) << seen[0];
    EXPECT_NE(seen[0].find(c.icp != storedIcp ? "icp changed" : "sensitivity changed"), std::string::npos) << seen[0];
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0], std::to_string(CMsgDlg::kRunMeas | CMsgDlg::kStopMeas));
    EXPECT_EQ(Page().IsMeasuring(), c.measures);
    ASSERT_TRUE(PollUntilStopped());
  }
}

TEST_F(ZepBadInput, AnErrorOfTheProjectIsLoggedWithItsCodeSourceAndLine) {
  MakeProject("pump", kMeasAps);
  Enter(CString(L"pump"));
  Page().SetLayout(2);
  Measured(2.0, 30.0);
  Page().GetBinder()->GetHeader().itemId = 99;  // a block of another item
  pm::test::MainLogCapture log;
  std::vector<std::string> seen;
  AnswerBox(VK_RETURN, seen);
  Page().SaveRecord();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("Compatibility Error|", 0), 0u) << seen[0];
  const std::vector<std::string> lines = log.Lines();
  const auto found = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("ZEP ERROR: ") != std::string::npos; });
  ASSERT_NE(found, lines.end());
  const std::string& line = *found;
  EXPECT_NE(line.find("ZEP ERROR: code: 27detail: "), std::string::npos) << line;
  const std::size_t file = line.find(" file: zep_project line: ");
  ASSERT_NE(file, std::string::npos) << line;
  EXPECT_GT(std::stoi(line.substr(file + 25)), 0) << line;
}

TEST_F(ZepBadInput, LeavingThePageWhileItMeasuresOrAnimatesEndsBoth) {
  UseDemonstrationSource();
  MakeProject("pump", kMeasAps);
  Enter(CString(L"pump"));
  Measured(2.0, 30.0);
  Page().SaveRecord();
  Page().OnGraphKey2();
  ASSERT_TRUE(Page().IsAnimating());
  Page().Close(true);
  EXPECT_FALSE(Page().IsAnimating());
  Page().DestroyWindow();
  page_.reset();

  Enter(CString(L"pump"));
  Page().OnArrowKey(VK_RIGHT);
  ASSERT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  Page().Close(true);
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(Page().GetEngine(), nullptr);
  Page().DestroyWindow();
  page_.reset();
  ui.AdvanceClock(1000);  // no timer of the page is left to fire
  // The measured block was not stored; the stored one is intact.
  zep::Project project;
  project.Open((root_ / "pump").wstring());
  EXPECT_EQ(project.GetIdsWithData(), (std::set<std::uint32_t>{1}));
}

// A write that fails while the page stores its state is told in a box and stops nothing
// that follows: the settings key still opens the dialog, and closing still stores the
// graph's window after the view state failed to be written.
TEST_F(ZepBadInput, AFailedStoreIsToldAndWhatFollowsStillRuns) {
  // A frequency response: its graph has a window the page stores.
  MakeProject("pump", kMeasFrf);
  Enter(CString(L"pump"));
  ASSERT_NE(Page().GetBinder(), nullptr);
  // The graph's window is the project's again from here on (as after a measurement's start).
  Page().ResetPointView();
  m7100::WindowSetting* window = Page().GetBinder()->GetBuffer()->GetMeasDef().GetWindowPtr();
  ASSERT_NE(window, nullptr);
  const std::uint32_t kind =
      window->kind == m7100::WindowSetting::kFlatTop ? m7100::WindowSetting::kHanning : m7100::WindowSetting::kFlatTop;
  window->kind = kind;
  std::vector<std::string> seen;
  bool dialog = false;
  {
    pm::FaultScope faults;
    pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
    AnswerBox(VK_RETURN, seen);
    ui.ScriptCall([&] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (dynamic_cast<zep::ZepDialog*>(w) != nullptr) dialog = true;
    });
    ui.ScriptKey(VK_ESCAPE);
    Page().OpenToolsMenu();
    ui.RunUntilIdle();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(ui.ScriptLeft(), 0u);

  // Another direction selected and the window changed again; the view state's write fails.
  window->kind = kind == m7100::WindowSetting::kFlatTop ? m7100::WindowSetting::kRectangular
                                                         : m7100::WindowSetting::kHanning;
  const std::uint32_t stored = window->kind;
  Page().OnArrowKey(VK_RIGHT);
  seen.clear();
  {
    pm::FaultScope faults;
    pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
    AnswerBox(VK_RETURN, seen);
    Page().Close(true);
    ui.RunUntilIdle();
  }
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  Page().DestroyWindow();
  page_.reset();
  zep::Project project;
  project.Open((root_ / "pump").wstring());
  const m7100::WindowSetting* kept = project.GetMeasItem().node.measurement.definition.GetWindowPtrConst();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->kind, stored);
}

}  // namespace
