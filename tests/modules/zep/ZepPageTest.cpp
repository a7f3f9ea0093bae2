// The ZEP page with the pump model: opening a project, the four layouts and the keys that
// move between them, the arrow modes, storing a measured block (once, turned by 180° when
// asked, undone when the project refuses it), the header texts, the starts the page
// refuses and the settings dialog's questions.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "boards/Instrument.h"
#include "boards/RecordWriting.h"
#include "common/TempDir.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/CWndFramed.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/RecordPreviewStrip.h"
#include "modules/zep/ZepDialog.h"
#include "settings/InstrumentGlobals.h"
#include "shell/LayerWndRecPreview.h"
#include "ZepPageScene.h"
#include "texts/UnitTexts.h"

namespace {

using zeptest::ZepPageScene;
namespace fs = std::filesystem;

// Builds on the scene's emptied project root, so a test finds only the projects it made itself.
// Results are checked in two places: the page's getters show what it holds in memory, while Stored
// reads the project folder again.
class ZepPage : public ZepPageScene {
 protected:
  // MakeProject closes its project before Enter opens the same folder by its name as the page's
  // start. Passing a start skips the project list, so the model view must exist right afterwards.
  void OpenPump(MeasType type) {
    MakeProject("pump", type);
    Enter(CString(L"pump"));
    ASSERT_NE(Page().GetModelView(), nullptr);
  }
  // The result is in the same coordinates as the page's own GetWindowRect. A caller therefore
  // subtracts the page's top before comparing it with GetWorkRect, which is relative to the page.
  static RECT WindowRect(CWnd* window) {
    RECT rect{};
    window->GetWindowRect(&rect);
    return rect;
  }
  // Opens the folder with a second Project while the page still has its own. A record found here
  // has reached the disc and is not just something the page remembers.
  zep::RecordMap::List Stored(std::uint32_t direction) {
    zep::Project project;
    project.Open((root_ / "pump").wstring());
    return project.GetRecordIndex().FindRecords(direction);
  }
};

TEST_F(ZepPage, TheTileOpensTheListAndAProjectOpensOnItsCurrentDirection) {
  MakeProject("pump", kMeasAps);
  MakeProject("fan", kMeasAps);
  Enter();
  MySelectDlg* list = Page().GetListWindow();
  ASSERT_NE(list, nullptr);
  // The count is exact because SetUp emptied the root. "fan" was made second and is still expected
  // in row 0, so the list does not follow the order of creation.
  ASSERT_EQ(list->GetCellCount(), 2u);
  CString first;
  list->GetRowText(0, first);
  EXPECT_EQ(zeptest::Utf8(first), "fan");
  // No model view exists while the list waits for a choice. View() dereferences that pointer, so
  // it may be used only once a project has been opened.
  EXPECT_EQ(Page().GetModelView(), nullptr);
  Shot("list");

  // The three calls take the place of choosing a row: open the files, close the list without
  // cancelling by key, then let the page build its views. The selection and header checks below
  // rely on the last of them.
  ASSERT_TRUE(Page().OpenProject(L"pump"));
  Page().CloseList(false);
  Page().OnProjectOpened();
  EXPECT_EQ(View().GetSelectedPoint(), 1);
  EXPECT_EQ(Page().GetLayout(), 0);
  EXPECT_EQ(Pane(0), "pump");
  EXPECT_EQ(zeptest::Utf8(Page().GetTitle()), "pump");
  Shot("layout0");
}

TEST_F(ZepPage, AProjectWithoutSettingsWritesThemAndOpensTheDialog) {
  // As the model import leaves it: the model alone.
  fs::create_directories(root_ / "pump");
  // MakeProject is not used here because its Project::Create writes the other project files as
  // well. The folder holds "mesh" and nothing else, so "script" can only come from the page.
  zeptest::WriteJsonFile(root_ / "pump" / "mesh", zeptest::PumpModel());
  bool dialogShown = false;
  // The steps are queued before Enter because the dialog comes up inside that call, which returns
  // only after the dialog is closed. A check placed after Enter would come too late to see it.
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (dynamic_cast<zep::ZepDialog*>(w) != nullptr) dialogShown = true;
    }
    Shot("dialog-on-open");
  });
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"pump"));
  EXPECT_TRUE(dialogShown);
  // The dialog was left with Esc, and the settings file exists all the same: writing it does not
  // depend on how the dialog is answered.
  EXPECT_TRUE(fs::exists(root_ / "pump" / "script"));
}

TEST_F(ZepPage, TheLayoutsShareTheWorkAreaKeepTheZoomAndOnlyActiveChangesResetTheKeyLayer) {
  OpenPump(kMeasAps);
  // The graph window's page count is in the header only where the graph is shown.
  auto graphPage = [this] { return zeptest::Utf8(Page().StatusBar().GetPane(0).rightText); };
  EXPECT_EQ(graphPage(), "") << "the project opens on the model alone";
  const RECT work = Page().GetWorkRect();
  // Layouts 1 and 2 split the work area at half its height, so the model's bottom and the graph's
  // top are the same coordinate.
  const LONG middle = (work.top + work.bottom) / 2;
  struct Case {
    int layout;
    bool modelShown;
    LONG modelBottom;
    bool graphShown;
    LONG graphTop;
    bool graphActive;
  };
  // A 0 in the column of a hidden window is a filler, as the edges are compared only for windows
  // that are shown. Layouts 1 and 2 have the same geometry and differ only in which window is
  // active.
  const Case cases[] = {{0, true, work.bottom, false, 0, false},
                        {1, true, middle, true, middle, false},
                        {2, true, middle, true, middle, true},
                        {3, false, 0, true, work.top, true}};
  RECT pageRect{};
  Page().GetWindowRect(&pageRect);
  // Zoomed once before the loop, so that each layout change after it has a scale other than the
  // opening one to preserve.
  View().Zoom(1.5);
  const double zoomed = View().GetScale();
  int previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    Page().SelectViewMode(1);
    ASSERT_TRUE(Page().OpenModuleMenu());
    ui.RunUntilIdle();
    // The menu key goes one layout on from the previous case: 0 to 1 in the first pass, and 2 to 3
    // in the last. SetLayout then puts the page on the case's own layout, which in the first pass
    // means going back to 0.
    EXPECT_EQ(Page().GetLayout(), (previous + 1) % 4);
    Page().SetLayout(c.layout);
    ui.RunUntilIdle();
    EXPECT_EQ(Page().GetModelFrame()->IsWindowVisible() != FALSE, c.modelShown);
    EXPECT_EQ(Page().GetGraphWindow()->IsWindowVisible() != FALSE, c.graphShown);
    if (c.modelShown) {
      EXPECT_EQ(WindowRect(Page().GetModelFrame()).bottom - pageRect.top, c.modelBottom);
    }
    if (c.graphShown) {
      EXPECT_EQ(WindowRect(Page().GetGraphWindow()).top - pageRect.top, c.graphTop);
    }
    EXPECT_EQ(Page().IsGraphActive(), c.graphActive);
    EXPECT_EQ(Page().IsModelViewActive(), !c.graphActive);
    EXPECT_EQ(graphPage(), c.graphShown ? "Graph 1 / 1" : "");
    // The user's zoom stays: a layout is a place on the page, not a new view of the model.
    EXPECT_DOUBLE_EQ(View().GetScale(), zoomed);
    Shot("layout" + std::to_string(c.layout));
    previous = c.layout;
  }
  // From 3 (graph active) to 0 (model active) resets the layer; 0 to 1 keeps it.
  Page().SelectViewMode(1);
  Page().SetLayout(0);
  EXPECT_EQ(Page().GetViewMode(), 0);
  Page().SelectViewMode(1);
  Page().SetLayout(1);
  EXPECT_EQ(Page().GetViewMode(), 1);
  // Four presses from layout 1 run through 2, 3, 0 and 1, which includes the wrap from 3 to 0 that
  // the loop above does not reach.
  for (int i = 0; i < 4; ++i) Page().OpenModuleMenu();
  EXPECT_EQ(Page().GetLayout(), 1);
  // A number outside 0 to 3 is ignored. It is neither clamped to 3 nor wrapped, as 7 % 4 would
  // also give 3.
  Page().SetLayout(7);
  EXPECT_EQ(Page().GetLayout(), 1);
}

TEST_F(ZepPage, TheArrowModesCycleAndSkipDirectionsAndFlagsWhileAnimating) {
  OpenPump(kMeasAps);
  std::vector<int> modes;
  for (int i = 0; i < 5; ++i) {
    Page().OnGraphKey1();
    modes.push_back(Page().GetArrowMode());
  }
  // The page starts in mode 0, so the first press gives 1 and the fifth comes back to 0.
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 4, 0}));

  Measured(2.0, 30.0);
  Page().SaveRecord();
  Page().OnGraphKey2();  // starts the animation of the stored block
  ASSERT_TRUE(Page().IsAnimating());
  modes.clear();
  for (int i = 0; i < 4; ++i) {
    Page().OnGraphKey1();
    modes.push_back(Page().GetArrowMode());
  }
  // While the shape moves, the press after mode 3 gives 1, so modes 4 and 0 are left out of the
  // cycle.
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 1}));
  Page().OnGraphKey2();
  EXPECT_FALSE(Page().IsAnimating());
  EXPECT_TRUE(View().GetPointsVisible());
}

// The still model names its directions (numbers, "R" on a reference) so that the user sees
// which one is selected; the animated shape shows the moving model alone.
TEST_F(ZepPage, DirectionsAreLabelledExceptWhileTheShapeIsAnimated) {
  OpenPump(kMeasAps);
  EXPECT_TRUE(View().GetShowDirectionLabels());
  Shot("labelled");
  Measured(2.0, 30.0);
  Page().SaveRecord();
  Page().OnGraphKey2();
  ASSERT_TRUE(Page().IsAnimating());
  EXPECT_FALSE(View().GetShowDirectionLabels());
  Page().OnGraphKey2();
  ASSERT_FALSE(Page().IsAnimating());
  EXPECT_TRUE(View().GetShowDirectionLabels());
}

// A replayed record's strip lives in the graph window; the page hands it over as its
// preview, so that the graph view's record key can give the strip the keys.
TEST_F(ZepPage, AReplayedRecordsStripIsThePagesPreview) {
  // The instrument and its globals are shared by the whole test program, so the destructor puts
  // them back even when an ASSERT ends the test early. Its body runs before the member dir is
  // destroyed, so the instrument has left the record by the time the folder's owner goes.
  struct Replay {
    Replay() {
      GetInstrumentGlobals().recPreview = 4;
      SetRecordPreviewMaker(MakeRecordPreviewStrip);
      pm::test::WriteRecord(dir.wpath(), L"replay", 8, 0b1);
      ok = GetInstrument().SetRecSource(dir.wpath(), L"replay", 0);
    }
    ~Replay() {
      GetInstrument().SetHwSource();
      SetRecordPreviewMaker(nullptr);
      GetInstrumentGlobals().recPreview = 0;
    }
    pm::test::TempDir dir;
    bool ok = false;
  } replay;
  ASSERT_TRUE(replay.ok);
  OpenPump(kMeasAps);
  // A project opens in layout 0 with the graph hidden. Layout 2 shows the graph window and makes
  // it active, so the soft keys read below belong to the graph.
  Page().SetLayout(2);
  ui.RunUntilIdle();
  ASSERT_NE(Page().GetGraphWindow()->GetRecordPreview(), nullptr);
  EXPECT_NE(Page().GetPreview(), nullptr);
  Page().UpdateSoftKeys();
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(0));
  Shot("replay-strip");
}

TEST_F(ZepPage, ThePanStepGrowsWithHeldKeys) {
  // The count is how often the key has repeated: 4 still gives the small step of 10, 5 is the
  // first to give 30, and 10 gives 50. A single press therefore moves by 10, which the soft-key
  // test further down sees in the vertical shift.
  for (const auto& [count, step] : std::vector<std::pair<int, int>>{{0, 10}, {4, 10}, {5, 30}, {10, 50}}) {
    EXPECT_EQ(ZepPanStep(count), step) << count;
  }
}

TEST_F(ZepPage, TwoStoresAfterOneMeasurementWriteOneRecordAndTheSwitchNegatesThePhase) {
  OpenPump(kMeasAps);
  Page().SetLayout(2);
  Measured(2.0, 30.0);
  ASSERT_TRUE(Page().HasUnsavedData());
  Page().UpdateSoftKeys();
  EXPECT_EQ(KeyText(3), "180°\nOn");
  EXPECT_TRUE(KeyEnabled(4));
  SoftKey(3);
  EXPECT_TRUE(Page().IsPhaseShiftOn());
  EXPECT_EQ(KeyText(3), "180°\nOff");
  EXPECT_EQ(KeyText(4), "Save\n180°");
  EXPECT_EQ(Note(), "Phase shift 180°");
  Shot("phase-shift");
  SoftKey(4);
  // Storing goes from layout 2 to 1: the windows stay where they are and the model becomes active.
  // The phase switch goes off with it, so the next block is not turned unless the user asks again.
  EXPECT_EQ(Page().GetLayout(), 1);
  EXPECT_FALSE(Page().IsPhaseShiftOn());
  EXPECT_FALSE(Page().HasUnsavedData());
  // With the model active, key 3 is the blink key. The graph has to be active again before its
  // phase and save keys can be read.
  Page().SetLayout(2);
  Page().UpdateSoftKeys();
  EXPECT_EQ(KeyText(3), "180°\nOn");
  EXPECT_FALSE(KeyEnabled(4));
  Page().SaveRecord();  // nothing unsaved: nothing written

  const zep::RecordMap::List stored = Stored(1);
  ASSERT_EQ(stored.size(), 1u);
  // The buffer holds degrees and the record radians, hence the factor 180/π. The switch turns 30°
  // by half a circle to -150°, about -2.618 rad; it does not mirror it to -30°.
  EXPECT_NEAR(stored[0].phase * 57.29577951308232, -150.0, 1e-9);
  EXPECT_DOUBLE_EQ(stored[0].amplitude, 2.0);
  zep::Project project;
  project.Open((root_ / "pump").wstring());
  EXPECT_EQ(project.GetIdsWithData(), (std::set<std::uint32_t>{1}));
}

TEST_F(ZepPage, AStoreTheProjectRefusesLeavesBufferSwitchAndFlagAsTheyWere) {
  OpenPump(kMeasAps);
  Page().SetLayout(2);
  Measured(2.0, 30.0);
  // The definition has one value per block, so a count of 5 makes the project refuse the record.
  // The arrays are untouched, which lets the test repair the block later by putting the count
  // back.
  Page().GetBinder()->GetHeader().valueCount = 5;  // a block that does not fit the definition
  Page().Toggle180();
  std::vector<std::string> seen;
  // Queued before SaveRecord because the error box is modal: SaveRecord returns only after the
  // scripted Enter has closed it.
  AnswerBox(VK_RETURN, seen);
  Page().SaveRecord();
  ASSERT_EQ(seen.size(), 1u);
  // The turn must be taken back exactly after a refusal. If -150° stayed in the buffer with the
  // switch still on, the next store would turn it a second time and write 30°.
  EXPECT_EQ(Page().GetBinder()->GetArrayConst(1)[0], 30.0);
  EXPECT_TRUE(Page().IsPhaseShiftOn());
  EXPECT_TRUE(Page().HasUnsavedData());
  // Holds when the data file is missing or when no record is listed for direction 1, so a file
  // without a record does not count as a store.
  EXPECT_FALSE(fs::exists(root_ / "pump" / "data" / "Data_00002.bin") && !Stored(1).empty());

  // Mended, the same block stores with the right sign.
  Page().GetBinder()->GetHeader().valueCount = 1;
  Page().SaveRecord();
  const zep::RecordMap::List stored = Stored(1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NEAR(stored[0].phase * 57.29577951308232, -150.0, 1e-9);
}

TEST_F(ZepPage, WithoutABoardRecordTheDefaultPlaceIsStored) {
  OpenPump(kMeasAps);
  // Replaced after the page has opened, so just the store has to do without a board. The null
  // settings checked next are what makes it fall back to the default place.
  GetInstrument() = Instrument();
  ASSERT_EQ(GetInstrument().GetMeasSettings(0), nullptr);
  Measured(1.0, 10.0);
  Page().SaveRecord();
  EXPECT_EQ(Stored(1).size(), 1u);
}

TEST_F(ZepPage, TheHeaderShowsTheFirstStoredEntryAndNoteInPrecedence) {
  OpenPump(kMeasAps);
  Measured(2.0, 30.0);
  Page().SaveRecord();
  Page().UpdateHeader();
  const std::string entry = Pane(1);
  // rfind with position 0 looks at the start of the text alone, so this is a test for the prefix:
  // direction number, point name, then the amplitude.
  EXPECT_EQ(entry.rfind("1: A = ", 0), 0u) << entry;
  // The amplitude's unit names its detection, as the graph of the same block does.
  const std::string detection =
      zeptest::Utf8(FormatDetectionV(static_cast<int>(Page().GetBinder()->GetAmplitudeMode(0))));
  // With an empty detection text the search below would look for a blank and a comma and no longer
  // say anything about the unit.
  ASSERT_FALSE(detection.empty());
  EXPECT_NE(entry.find(" " + detection + ", P = "), std::string::npos) << entry;
  EXPECT_NE(entry.find("P = +30.0°"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Hz"), std::string::npos) << entry;
  // Direction 2 has no record, so the entry pane becomes empty and does not go on showing the
  // values of direction 1.
  Page().OnArrowKey(VK_RIGHT);
  EXPECT_EQ(View().GetSelectedPoint(), 2);
  EXPECT_EQ(Pane(1), "");

  struct Case {
    bool hide;
    bool blink;
    const char* note;
  };
  // Both switches can be on at once, but the pane has room for one note: the last row shows that
  // hiding wins over blinking.
  const Case cases[] = {{false, false, ""},
                        {false, true, "Unmeasured directions are blinking."},
                        {true, false, "Measured directions are hidden."},
                        {true, true, "Measured directions are hidden."}};
  for (const Case& c : cases) {
    View().SetSelectUnmeasuredOnly(c.hide);
    View().SetBlinkUnmeasured(c.blink);
    Page().UpdateHeader();
    EXPECT_EQ(Note(), c.note) << c.hide << c.blink;
  }
  Shot("header-notes");
}

TEST(ZepEntryText, ValuesThatAreNotFiniteShowTheNoValueText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double a, p, f;
  };
  // The cases put a bad value in each place in turn and then in all three. Searching for "inf"
  // also catches "-inf", and the prefix must survive since the direction number is always known.
  for (const Case& c : {Case{nan, 0.5, 50.0}, Case{1.0, nan, 50.0}, Case{1.0, 0.5, inf}, Case{inf, -inf, nan}}) {
    const std::string text = zeptest::Utf8(FormatZepEntry(3, c.a, L"mm/s", c.p, c.f));
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("3: A = ", 0), 0u) << text;
  }
}

TEST_F(ZepPage, ModelKeysFollowTheLayerAndTheHighlightedName) {
  OpenPump(kMeasAps);
  Page().UpdateSoftKeys();
  EXPECT_EQ(KeyText(0), "Fit");
  EXPECT_EQ(KeyText(1), "Start\nAnimation");
  EXPECT_EQ(KeyText(2), "Enter\nDirection");
  EXPECT_EQ(KeyText(3), "Blink\nOn");
  EXPECT_EQ(KeyText(4), "Hide\nOn");
  EXPECT_EQ(KeyText(6), "View");
  EXPECT_EQ(KeyText(8), "ZEP\nSettings");
  EXPECT_TRUE(KeyEnabled(12));
  SoftKey(3);
  EXPECT_EQ(KeyText(3), "Blink\nOff");
  SoftKey(4);
  EXPECT_EQ(KeyText(4), "Hide\nOff");
  EXPECT_EQ(Note(), "Measured directions are hidden.");

  // Another name highlighted: the direction keys wait and Enter takes that name's direction.
  SoftKey(14);
  // Highlighting a name does not select its direction, so the two can differ. While they do, keys
  // 12 and 13 are off.
  ASSERT_TRUE(View().SelectedNameDiffers());
  EXPECT_FALSE(KeyEnabled(12));
  EXPECT_FALSE(KeyEnabled(13));
  // The first Start press is used up by taking over the highlighted name's direction and returns
  // false. No measurement begins, so the user sees the new direction before starting it.
  EXPECT_FALSE(Page().OnStartKey());
  EXPECT_FALSE(View().SelectedNameDiffers());
  EXPECT_NE(View().GetSelectedPoint(), 1);
  EXPECT_FALSE(Page().IsMeasuring());

  SoftKey(5);
  EXPECT_EQ(Page().GetViewMode(), 1);
  EXPECT_EQ(zeptest::Utf8(GetSoftKeyBar().GetLabelText(0)), "Zoom");
  const double scale = View().GetScale();
  SoftKey(0);
  // The zoom key multiplies the present scale by 1.5, so the expectation is relative to the value
  // read just before the press.
  EXPECT_DOUBLE_EQ(View().GetScale(), scale * 1.5);
  const double shiftY = View().GetShiftY();
  SoftKey(2);
  EXPECT_DOUBLE_EQ(View().GetShiftY(), shiftY - 10.0);
}

TEST_F(ZepPage, TheReferenceDirectionOfAFrequencyResponseIsNotMeasured) {
  OpenPump(kMeasFrf);
  // The project opens on direction 1, which is the reference in a frequency response. The notice
  // depends on this starting point.
  ASSERT_EQ(View().GetSelectedPoint(), 1);
  // The notice's one button closes it with Esc, and with Enter as well.
  for (UINT key : {VK_ESCAPE, VK_RETURN}) {
    SCOPED_TRACE(key);
    std::vector<std::string> seen;
    AnswerBox(key, seen);
    // The key counts as handled although nothing is measured: true means that Start was dealt
    // with, not that a measurement runs.
    EXPECT_TRUE(Page().OnStartKey());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Reference direction selected."), std::string::npos) << seen[0];
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    EXPECT_FALSE(Page().IsMeasuring());
  }
  ASSERT_FALSE(Page().GetGraphWindow()->GetGraphList().empty());
  // The averages text is off while the reference is selected, as no averaging happens there, and
  // comes back on the move to direction 2.
  EXPECT_FALSE(Page().GetGraphWindow()->GetGraphList().front()->averagesTextOn);
  Page().OnArrowKey(VK_RIGHT);
  EXPECT_TRUE(Page().GetGraphWindow()->GetGraphList().front()->averagesTextOn);
}

TEST_F(ZepPage, AnotherSensorUnitRefusesTheStartWithItsLine) {
  OpenPump(kMeasAps);
  Measured(1.0, 0.0);
  // Set before the store, so that the project keeps unit 1 for this channel. The sensor is
  // switched to unit 8 afterwards, and the start finds the two apart.
  Page().GetBinder()->GetChannel(0).unit = m7100::Unit{1, m7100::kNoPrefix};
  Page().SaveRecord();
  ASSERT_FALSE(Page().GetProject().GetChannels().empty());
  AcSensor* sensor = GetInstrument().GetAcSensor(0);
  ASSERT_NE(sensor, nullptr);
  sensor->unit = m7100::Unit{8, m7100::kNoPrefix};
  std::vector<std::string> seen;
  AnswerBox(VK_ESCAPE, seen);
  Page().StartMeasurement();
  ASSERT_EQ(seen.size(), 1u);
  // AnswerBox joins caption and text with "|", so this prefix proves that the whole caption is
  // "Error".
  EXPECT_EQ(seen[0].rfind("Error|", 0), 0u) << seen[0];
  EXPECT_NE(seen[0].find("unit changed"), std::string::npos) << seen[0];
  EXPECT_FALSE(Page().IsMeasuring());
}

TEST_F(ZepPage, OnlyIncompatibleSettingsAskAndNoLeavesProjectAndViews) {
  OpenPump(kMeasAps);
  Measured(1.0, 0.0);
  Page().SaveRecord();
  // The pointer serves as the window's identity: if it is unchanged after the dialog, the graph
  // window was not built anew.
  CGraphWnd* graph = Page().GetGraphWindow();

  // The scale alone: no question, the graph window stays.
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* d = dynamic_cast<zep::ZepDialog*>(w)) d->CheckValue(L"0.3", zep::ZepDialog::kVibrationScaleRow);
  });
  // Left ends the dialog with its values taken, in contrast to Esc. The edit has to be queued
  // ahead of it.
  ui.ScriptKey(VK_LEFT);
  Page().OpenToolsMenu();
  EXPECT_DOUBLE_EQ(Page().GetProject().GetSettings().vibrationScale, 0.3);
  EXPECT_EQ(Page().GetGraphWindow(), graph);

  // Another type with stored data: the question; No keeps everything.
  for (UINT answer : {static_cast<UINT>(VK_ESCAPE), static_cast<UINT>(VK_RETURN)}) {
    // The order of the answers matters. Esc keeps the data, so the second pass is asked again;
    // Enter removes the data folder, and after that a new type would have nothing to ask about.
    MeasurementSetup orders = Page().GetProject().GetMeasItem().node.measurement;
    ASSERT_TRUE(orders.definition.SetType(kMeasOrda));
    ui.ScriptCall([&] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* d = dynamic_cast<zep::ZepDialog*>(w)) d->SetMeasurementSetup(orders, d->GetSettings(), true);
    });
    ui.ScriptKey(VK_LEFT);
    std::vector<std::string> seen;
    // The queue follows the boxes: fill in the dialog, accept it, take the picture while the
    // question is up, then note its text and answer it. A step out of place would act on the wrong
    // box.
    ui.ScriptCall([&] { Shot("param-changed"); });
    AnswerBox(answer, seen);
    Page().OpenToolsMenu();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Parameters was changed"), std::string::npos) << seen[0];
    if (answer == VK_ESCAPE) {
      EXPECT_EQ(Page().GetProject().GetMeasItem().node.measurement.definition.type, kMeasAps);
      EXPECT_EQ(Page().GetGraphWindow(), graph);
      EXPECT_TRUE(Page().GetProject().HasDataFolder());
    } else {
      EXPECT_EQ(Page().GetProject().GetMeasItem().node.measurement.definition.type, kMeasOrda);
      EXPECT_FALSE(Page().GetProject().HasDataFolder());
      // Accepting replaces the binder too, as the old one has the layout of the former type.
      // Pointers to it taken before the dialog must not be used after this.
      ASSERT_NE(Page().GetBinder(), nullptr);
      EXPECT_NE(dynamic_cast<zep::BinderOrda*>(Page().GetBinder()), nullptr);
    }
  }
}

}  // namespace

namespace {

// A frequency response of 3 200 lines measured on the math source (four channels at its full
// rate): a range the instrument offers measures, a range between its steps (2 000 Hz) is
// refused before anything runs, with the setting named, and the page is left as it was.
TEST_F(ZepPage, AFrequencyResponseRangeTheInstrumentDoesNotOfferIsRefusedByName) {
  struct Case {
    float high;
    bool measures;
  };
  for (const Case& c : {Case{2000.0f, false}, Case{1600.0f, true}, Case{3200.0f, true}}) {
    SCOPED_TRACE(c.high);
    GetInstrument() = Instrument();
    // A default Instrument has no board, so InitCnt must come before boards[0] is given its
    // source. Starting from a new one in each pass keeps the previous case's state out.
    GetInstrument().InitCnt(1, 1);
    GetInstrument().boards[0].SetMathSource();
    const fs::path folder = root_ / "pump";
    fs::remove_all(folder);
    MakeProject("pump", kMeasFrf);
    {
      // The inner scope ends this Project before the page opens the same folder. It replaces the
      // 200 Hz and 400 lines that MakeProject wrote with the case's range and 3200 lines.
      zep::Project project;
      project.Open(folder.wstring());
      MeasurementSetup setup = project.GetMeasItem().node.measurement;
      const std::int32_t lines = 3200;
      setup.definition.SetHighFrequency(&c.high);
      setup.definition.SetLines(&lines);
      project.SetMeasurementSetup(setup);
    }
    Enter(CString(L"pump"));
    ASSERT_NE(Page().GetModelView(), nullptr);
    Page().SetLayout(1);
    // Direction 1 is the reference, where Start would show its notice and never get as far as
    // checking the range.
    Page().OnArrowKey(VK_RIGHT);
    ASSERT_EQ(View().GetSelectedPoint(), 2);
    std::vector<std::string> seen;
    // Queued for the refused range alone: where the measurement starts no box comes, and the
    // unused steps would show up in the ScriptLeft check.
    if (!c.measures) AnswerBox(VK_RETURN, seen);
    EXPECT_TRUE(Page().OnStartKey());
    EXPECT_EQ(Page().IsMeasuring(), c.measures);
    // Start moves from layout 1 to 2 for a refused range as well, so the layout does not tell
    // whether a measurement runs.
    EXPECT_EQ(Page().GetLayout(), 2);
    if (c.measures) {
      EXPECT_TRUE(seen.empty());
    } else {
      // Comparing the whole vector checks three things at once: one box was shown, its caption is
      // "Error", and its text names the setting.
      EXPECT_EQ(seen, std::vector<std::string>{"Error|Range[Hz]: invalid value"});
      EXPECT_EQ(Page().GetEngine(), nullptr);
      EXPECT_FALSE(Page().HasUnsavedData());
    }
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    // The same order as in TearDown: close, destroy, then release. It is done here because each
    // pass enters the page anew, and the reset leaves TearDown no page to close a second time.
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
  }
}

}  // namespace
