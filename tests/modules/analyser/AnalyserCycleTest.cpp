// The analyser page's measurement cycle on the demonstration source and on recordings:
// what happens to the set and the list when a save fails or is declined, the buffers the
// engine refuses, the text export, the multirecord series, continuous storing and the
// route start.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AnalyserPageScene.h"
#include "RefusingPage.h"
#include "StoredRecords.h"
#include "analyser/RecordFixture.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/entry/CTextEditDlg.h"
#include "core/values/FileTimes.h"
#include "controls/draw/WindowHelpers.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/records/TrendTimer.h"
#include "engine/MeasEngine.h"
#include "files/ItemNames.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "platform/base/FaultHooks.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

using pm::test::RefusingPage;

class AnalyserCycle : public pm::test::AnalyserPageScene {
 protected:
  void TearDown() override {
    EndPlaylist();
    std::filesystem::remove_all(AppPaths::Get().RunupDir);
    std::filesystem::remove_all(AppPaths::Get().RecorderDir);
    TrendTimer::Global().Setup(false, 0, 0, false);
    pm::test::AnalyserPageScene::TearDown();
  }
  // Ends a multirecord run a test may have left: the demonstration source again.
  void EndPlaylist() {
    if (analyser_ && GetCurrentPlaylist() != nullptr) {
      CString text(L"KT9demo.txt");
      analyser_->OnSoundCardCommand(MyCellBox::kNoticeEnter, Screen::kSourceList, kSourceDemo, 0, text);
    }
  }

  // The captions of the boxes open when the script gets there, each answered with its key.
  void Answer(UINT key) {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) seen.push_back(pm::test::Narrow(box->CaptionLabel().GetStoredText()));
    });
    ui.ScriptKey(key);
  }
  static std::size_t Records(const std::wstring& folder, const std::wstring& name, std::uint32_t id) {
    return pm::test::StoredRecords(folder, name, id);
  }
  // Opens the route at the machine's point list.
  void OpenPump() {
    Enter(2);
    Choose(L"Route01");
    Choose(L"Pump");
    ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
  }
  void EnterRefusing(int module, const CString& project) {
    SetCurrentModule(module);
    refusing_ = new RefusingPage(project);
    analyser_.reset(refusing_);
    ASSERT_TRUE(analyser_->CreatePage(&main));
    analyser_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  CGraph* GraphOf(std::uint32_t id) {
    for (const auto& graph : Page().GetGraphWindow()->GetGraphList())
      if (graph->GetBuffer() != nullptr && graph->GetBuffer()->GetItem().id == id) return graph.get();
    return nullptr;
  }
  // Polls until one buffer of the set holds values, or with every=true all of them (a slow build
  // can be stopped between the first and the last result). Real time is a guard only.
  void RunToFirstResult(bool every = false) {
    for (int round = 0; round < 2000 && Page().IsMeasuring() && !SetHasData(every); ++round) {
      ui.AdvanceClock(ScreenModul::kPollMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(SetHasData(every));
  }
  // Waits for the engine's first result without the page's poll: the page only notices an
  // ended measurement (and moves a multirecord series on) at a poll, so the measurement is
  // still the first record's when this returns, however slow the machine.
  void WaitForFirstResultUnpolled() {
    for (int round = 0; round < 6000 && !SetHasData(false); ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(SetHasData(false));
  }
  bool SetHasData(bool every) {
    for (auto& buffer : *Page().GetCore().GetActualSetItems())
      if (pm::test::HasDataLocked(Page(), *buffer) != every) return !every;
    return every;
  }
  std::size_t StoredRuns(const std::wstring& folder) {
    std::size_t runs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) runs += entry.is_directory() && entry.path().filename() != "data";
    return runs;
  }

  Texts seen;
  RefusingPage* refusing_ = nullptr;
};

// ---- Saving at the end of a route measurement

TEST_F(AnalyserCycle, ASaveThatFailsKeepsTheSetTheViewAndTheRow) {
  GetInstrumentGlobals().routeSave = true;
  for (bool graphs : {false, true}) {
    SCOPED_TRACE(graphs ? "route graphs shown" : "item list kept");
    seen.clear();
    GetInstrumentGlobals().routeGraphVisibility = graphs;
    OpenPump();
    Choose(L"P01");
    ASSERT_TRUE(Page().IsMeasuring());
    Answer(VK_RETURN);  // "Writing error"
    {
      pm::FaultScope faults;
      for (const char* call : {"_wfopen_s", "_wsopen_s", "CreateFileW"}) pm::FailCall(call, 1, 112, 100000);
      RunToEnd();
    }
    EXPECT_EQ(seen, Texts{"Writing error"});
    ASSERT_NE(Page().GetCore().GetActualSetItems(), nullptr);  // the values are still there
    EXPECT_TRUE(Page().GetCore().ActualSetModified());
    EXPECT_EQ(Page().GetGraphWindow() != nullptr, graphs);
    if (!graphs) {
      EXPECT_EQ(Current(), "P01");  // the list was not rebuilt or moved on
    }
    EXPECT_EQ(Records(AppPaths::Get().RouteDir, L"Route01", 4), 0u);
    // Once the disc takes it again, Save Data stores what was measured.
    EXPECT_TRUE(Page().SaveResults());
    EXPECT_EQ(Records(AppPaths::Get().RouteDir, L"Route01", 4), 1u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
    std::filesystem::remove_all(AppPaths::Get().RouteDir);
    WriteProject(AppPaths::Get().RouteDir, L"Route01", pm::test::Route01());
  }
}

TEST_F(AnalyserCycle, WithoutRouteSaveTheSetIsAskedForBeforeItCloses) {
  GetInstrumentGlobals().routeSave = false;
  GetInstrumentGlobals().routeGraphVisibility = false;
  GetInstrumentGlobals().askSaveData = true;
  struct Case {
    UINT key;
    const char* answer;
    bool setKept;
    const char* current;
    std::size_t stored;
  };
  const Case cases[] = {
      {VK_ESCAPE, "Cancel", true, "P01", 0},  // nothing lost, nothing moved
      {VK_F4, "No", false, "P02", 0},         // dropped on request
      {VK_RETURN, "Yes", false, "P02", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    seen.clear();
    OpenPump();
    Choose(L"P01");
    ASSERT_TRUE(Page().IsMeasuring());
    Answer(c.key);
    RunToEnd();
    EXPECT_EQ(seen, Texts{pm::test::Narrow(g_TextsMessages.SaveData)});
    EXPECT_EQ(Page().GetCore().GetActualSetItems() != nullptr, c.setKept);
    EXPECT_EQ(Current(), c.current);
    EXPECT_EQ(Records(AppPaths::Get().RouteDir, L"Route01", 4), c.stored);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    GetInstrumentGlobals().askSaveData = false;
    analyser_.reset();
    GetInstrumentGlobals().askSaveData = true;
    std::filesystem::remove_all(AppPaths::Get().RouteDir);
    WriteProject(AppPaths::Get().RouteDir, L"Route01", pm::test::Route01());
  }
}

TEST_F(AnalyserCycle, TheRecordStatusBoxesNameTheFaultAndCancelSkipsTheSave) {
  struct Case {
    const char* name;
    std::uint32_t status;
    double speed;
    Texts boxes;
  };
  const Case cases[] = {
      {"clean", 0, 0.0, {}},
      {"stream", m7100::kStatusStreamError, 0.0, {"Stream error"}},
      {"overload", 0x01, 0.0, {"overload"}},
      {"no speed", m7100::kStatusLowSpeed, 0.0, {"No speed"}},
      {"low speed", m7100::kStatusLowSpeed, 12.5, {"Low speed"}},
      {"high speed", m7100::kStatusHighSpeed, 0.0, {"High speed"}},
      {"overload at low speed", 0x01 | m7100::kStatusLowSpeed, 0.0, {"overload", "No speed"}},
  };
  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  std::uint32_t tick = 10;
  for (const Case& c : cases) {
    for (bool cancel : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (cancel ? ", cancelled" : ""));
      seen.clear();
      const std::size_t before = Records(AppPaths::Get().AnalyserDir, L"Set01", 3);
      for (auto& buffer : *Page().GetCore().GetActualSetItems()) {
        if (buffer->GetItem().id != 3) continue;  // the RMS value was measured
        pm::test::GiveValues(*buffer, pm::test::Time(tick));
        buffer->GetLiveHeader().status = c.status;
        buffer->GetLiveHeader().speed = c.speed;
      }
      ++tick;
      // Every box but the last takes OK; the last one the answer of the case.
      for (std::size_t i = 0; i < c.boxes.size(); ++i) Answer(cancel && i + 1 == c.boxes.size() ? VK_ESCAPE : VK_RETURN);
      Page().CheckRecordStatusAndSave();
      EXPECT_EQ(seen, c.boxes);
      const bool skipped = cancel && !c.boxes.empty();
      EXPECT_EQ(Page().GetCore().ActualSetModified(), skipped);
      EXPECT_EQ(Records(AppPaths::Get().AnalyserDir, L"Set01", 3), before + (skipped ? 0 : 1));
      EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
      if (skipped) Page().SaveResults();  // the values were kept for Save Data
    }
  }
}

// The boxes take their texts from the language catalogue, as every other message does.
TEST_F(AnalyserCycle, TheRecordStatusBoxesTakeTheCatalogueTexts) {
  struct Swap {
    CString* text;
    CString kept;
  } swaps[] = {{&g_TextsError.Stream, g_TextsError.Stream},
               {&g_TextsError.Overload, g_TextsError.Overload},
               {&g_TextsError.NoSpeed, g_TextsError.NoSpeed},
               {&g_TextsError.HiSpeed, g_TextsError.HiSpeed}};
  struct Restore {
    Swap* first;
    Swap* last;
    ~Restore() {
      for (Swap* swap = first; swap != last; ++swap) *swap->text = swap->kept;
    }
  } restore{std::begin(swaps), std::end(swaps)};
  *swaps[0].text = L"Datenstrom gestoert";
  *swaps[1].text = L"Uebersteuert";
  *swaps[2].text = L"Keine Drehzahl";
  *swaps[3].text = L"Drehzahl zu hoch";
  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  for (auto& buffer : *Page().GetCore().GetActualSetItems()) {
    if (buffer->GetItem().id != 3) continue;
    pm::test::GiveValues(*buffer, pm::test::Time(10));
    buffer->GetLiveHeader().status = m7100::kStatusStreamError | 0x01 | m7100::kStatusLowSpeed;
    buffer->GetLiveHeader().speed = 0.0;
  }
  for (int i = 0; i < 3; ++i) Answer(VK_RETURN);
  Page().CheckRecordStatusAndSave();
  EXPECT_EQ(seen, (Texts{"Datenstrom gestoert", "Uebersteuert", "Keine Drehzahl"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// ---- Starting and stopping

TEST_F(AnalyserCycle, AStartWhileMeasuringAndAStopWhileIdleChangeNothing) {
  Enter(1, L"Set01");
  Page().StopMeasurement();  // idle
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_NE(Page().GetGraphWindow(), nullptr);
  EXPECT_TRUE(Page().HasProject());
  ui.ScriptKey(VK_ESCAPE);  // the temperature is not entered
  EXPECT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  MeasEngine* engine = Page().GetEngine();
  Page().OnRestart(false);
  Page().OnRestart(true);
  EXPECT_EQ(Page().GetEngine(), engine);  // the same engine measures on, nothing asked
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  RunToEnd();
}

TEST_F(AnalyserCycle, AHandEnteredValueIsAskedWithItsGraphSelectedAndNamed) {
  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  ASSERT_EQ(Page().GetGraphWindow()->GetGraphList().size(), 3u);
  Page().GetGraphWindow()->SelectGraph(0);
  // The spectrum is not to be measured this time: only the RMS value and the temperature.
  GraphOf(2)->GetBuffer()->GetItem().node.measurement.valid = 0;
  std::vector<std::wstring> labels;
  UINT selectedWhileAsked = 0;
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) {
        for (CWnd* c : ListChildWindows(entry, nullptr, nullptr, true))
          if (auto* label = dynamic_cast<MyStaticDisplay*>(c)) labels.push_back(label->GetStoredText().str());
      }
    }
    selectedWhileAsked = Page().GetGraphWindow()->GetSelectedId();
    Shot("manual-value-of-a-graph");
  });
  for (const wchar_t* c = L"21.5"; *c; ++c) ui.ScriptChar(*c);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(Page().OnStartKey());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Temp (Graph3)"), labels.end());
  EXPECT_EQ(selectedWhileAsked, 4u);
  EXPECT_EQ(Page().GetGraphWindow()->GetSelectedId(), 4u);
  EXPECT_TRUE(pm::test::HasDataLocked(Page(), *GraphOf(4)->GetBuffer()));
  if (Page().IsMeasuring()) RunToEnd();

  // The RMS value unmarked too: nothing is left to acquire, so the value is taken at once, no
  // measurement starts and no box says there is nothing to measure.
  GraphOf(3)->GetBuffer()->GetItem().node.measurement.valid = 0;
  for (const wchar_t* c = L"22"; *c; ++c) ui.ScriptChar(*c);
  ui.ScriptKey(VK_RETURN);
  Page().OnStartKey();
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);  // an unscripted box would count
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_DOUBLE_EQ(static_cast<m7100::DataBufferStatic*>(GraphOf(4)->GetBuffer())->GetValue(), 22.0);
  EXPECT_TRUE(Page().GetCore().ActualSetModified());
  if (Page().IsMeasuring()) RunToEnd();
}

TEST_F(AnalyserCycle, RefusedGraphsShowTheReasonAndOnlySomeAsk) {
  struct Case {
    int boards;
    bool added;
    std::uint32_t code;
    const char* graphText;
    const char* box;  // nullptr: no box
  };
  const Case cases[] = {
      {1, false, 0, "No Error", nullptr},
      {2, false, 3, "Invalid channels setting", nullptr},
      {1, false, 3, "Invalid channels setting", "Error (Graph 2)"},
      {2, false, 0, "No Error", "Error (Graph 2)"},
      {1, false, 4, "Invalid sensor setting", "Error (Graph 2)"},
      {2, false, 12, "Unknown Error", "Error (Graph 2)"},
      {1, true, 0, "", "Warning (Graph 2)"},
  };
  for (const Case& c : cases) {
    for (bool stop : {false, true}) {
      if (c.box == nullptr && stop) continue;
      SCOPED_TRACE(std::to_string(c.boards) + " boards, code " + std::to_string(c.code) + (stop ? ", Stop Meas" : ""));
      seen.clear();
      GetInstrument().InitCnt(c.boards, c.boards);
      MeasureOncePerStart();
      for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
      AcSensor sensor = *GetInstrument().GetAcSensorConfig(0);
      sensor.unit = pm::test::Set01()[1].node.measurement.definition.GetUnitOrDefault();
      GetInstrument().SetAcSensorConfig(0, &sensor);
      EnterRefusing(1, L"Set01");
      ASSERT_NE(Page().GetGraphWindow(), nullptr);
      refusing_->answers[3] = {c.added, c.code};  // the RMS value, the second graph
      ui.ScriptKey(VK_ESCAPE);                   // the temperature is not entered
      if (c.box != nullptr) Answer(stop ? VK_ESCAPE : VK_RETURN);
      EXPECT_TRUE(Page().OnStartKey());
      EXPECT_EQ(seen, c.box != nullptr ? Texts{c.box} : Texts{});
      EXPECT_EQ(pm::test::Narrow(GraphOf(3)->GetStatusText()), c.graphText);
      EXPECT_EQ(Page().IsMeasuring(), !stop);  // the spectrum measures unless stopped
      if (!c.added) {
        EXPECT_EQ(pm::test::Narrow(GraphOf(3)->GetStateText()), c.graphText);
      }
      if (Page().IsMeasuring()) RunToEnd();
      EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
      refusing_->answers.clear();
      analyser_.reset();
    }
  }
}

TEST_F(AnalyserCycle, AChannelTheBoardsDoNotHaveIsMarkedInItsGraphOnTwoBoards) {
  std::vector<ProjectItem> items = pm::test::Set01();
  const std::uint8_t missing = 8;  // two boards of two channels: 0 to 3
  ASSERT_TRUE(items[2].node.measurement.definition.SetChannel(&missing));
  WriteProject(AppPaths::Get().AnalyserDir, L"Set01", items);
  Enter(1, L"Set01");
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  ui.AdvanceClock(ScreenModul::kPollMs);
  Shot("set-view-refused-graph");
  RunToEnd();
  EXPECT_EQ(pm::test::Narrow(GraphOf(3)->GetStateText()), "Invalid channels setting");
  EXPECT_TRUE(GraphOf(2)->GetBuffer()->HasData());  // the others measured
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserCycle, TheTextExportFolderHoldsOnlyThisMeasurement) {
  const fs::path txt = fs::path(AppPaths::Get().DataDir) / "txt";
  struct Case {
    bool on;
    bool failCreate;
    bool folderAfter;
    Texts boxes;
  };
  const Case cases[] = {
      {false, false, false, {}},
      {true, false, true, {}},
      {true, true, false, {"Txt Export Error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + std::to_string(c.failCreate));
    seen.clear();
    fs::create_directories(txt);
    std::ofstream(txt / "old.txt") << "of the measurement before";
    GetInstrumentGlobals().txtExport = c.on;
    Enter(1, L"Set01");
    ui.ScriptKey(VK_ESCAPE);
    for (std::size_t i = 0; i < c.boxes.size(); ++i) Answer(VK_RETURN);
    {
      pm::FaultScope faults;
      if (c.failCreate) pm::FailCall("CreateDirectoryW", 1, 5, 100);
      EXPECT_TRUE(Page().OnStartKey());
    }
    EXPECT_EQ(seen, c.boxes);
    EXPECT_EQ(Page().IsMeasuring(), !c.failCreate);
    EXPECT_FALSE(fs::exists(txt / "old.txt"));
    EXPECT_EQ(fs::exists(txt), c.folderAfter);
    if (Page().IsMeasuring()) RunToEnd();
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
  }
}

TEST_F(AnalyserCycle, EmptyMeasuresOnlyTheGraphsWithoutValuesAndAllMeasuresEvery) {
  GetInstrumentGlobals().routeSave = true;
  GetInstrumentGlobals().routeGraphVisibility = true;
  const std::wstring folder = AppPaths::Get().RouteDir;
  struct Case {
    UINT key;
    const char* answer;
    std::size_t rmsRecords;
  };
  for (const Case& c : {Case{VK_RETURN, "EMPTY", 1}, Case{VK_ESCAPE, "ALL", 2}}) {
    SCOPED_TRACE(c.answer);
    seen.clear();
    fs::remove_all(folder);
    WriteProject(folder, L"Route01", pm::test::Route01());
    pm::test::StoreOneRecord(folder, L"Route01", 6, 8);  // P02: its RMS value stored, its spectrum empty
    OpenPump();
    Answer(VK_RETURN);  // the point holds data: Continue
    Answer(c.key);
    Choose(L"P02");
    EXPECT_EQ(seen, (Texts{"Meas point already contains data", "Meassure ALL or EMPTY measurements only?"}));
    ASSERT_TRUE(Page().IsMeasuring());
    RunToEnd();
    EXPECT_EQ(Records(folder, L"Route01", 7), 1u);
    EXPECT_EQ(Records(folder, L"Route01", 8), c.rmsRecords);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
  }
}

// ---- Recording

TEST_F(AnalyserCycle, ARecordingMeasuredOnThePageIsStoredInTheProjectAndPlaysBack) {
  ProjectItem recording = pm::test::Measurement(2, 1, "Rec", kMeasRecord);
  RecordSettings& settings = recording.node.measurement.definition.settings.record;
  settings.recording = ChannelSetup();
  settings.recording.acOn[0] = settings.recording.acOn[1] = 1;
  settings.extra.lengthMinutes = 2.0f / 60.0f;
  WriteProject(AppPaths::Get().AnalyserDir, L"Rec01", {pm::test::Item(1, 0, kNodeMeasPlace, "Rec01"), recording});
  Enter(1, L"Rec01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  EXPECT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  RunToEnd();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  analyser_.reset();

  const fs::path folder = MakeItemRecordsPath((fs::path(AppPaths::Get().AnalyserDir) / "Rec01").wstring(), 2);
  std::vector<std::wstring> names;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  ASSERT_EQ(names.size(), 1u);
  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(folder.wstring(), names[0]));
  EXPECT_EQ(player.GetReplaySetup().channels.AcChannelCount(), 2);
  // Two seconds of whole blocks: the block that reaches the length ends the recording, and
  // the first block may carry the frame taken before the start.
  const std::int64_t block = player.BlockDuration();
  ASSERT_GT(block, 0);
  const std::int64_t twoSeconds = 20000000;
  const std::int64_t whole = (twoSeconds + block - 1) / block;
  EXPECT_GE(player.BlockCount(), whole);
  EXPECT_LE(player.BlockCount(), whole + 1);
  player.Close();
}

// ---- Multirecord series

TEST_F(AnalyserCycle, AMultirecordRunSavesEachRecordAndStopEndsItAfterTheCurrentOne) {
  const std::wstring records = AppPaths::Get().RecorderDir;
  std::filesystem::create_directories(records);
  pm::test::RecordShape shape;
  shape.blocks = 24;
  ASSERT_TRUE(pm::test::WriteRecord(records, L"rec1", shape));
  shape.frequency = 45.0;
  ASSERT_TRUE(pm::test::WriteRecord(records, L"rec2", shape));
  // A set of one RMS value: each record is measured whole within its length.
  const std::vector<ProjectItem> items = {pm::test::Item(1, 0, kNodeMeasPlace, "Multi"), pm::test::RmsOfAc0(2, 1)};
  WriteProject(AppPaths::Get().AnalyserDir, L"Multi", items);
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "to the end");
    seen.clear();
    Enter(1, L"Multi");
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    CString text;
    Page().OnSoundCardCommand(MyCellBox::kNoticeEnter, Screen::kSourceList, 7, 0, text);
    ASSERT_NE(GetCurrentPlaylist(), nullptr);
    Answer(VK_RETURN);  // "Multirecord done"
    EXPECT_TRUE(Page().OnStartKey());
    ASSERT_TRUE(Page().IsMeasuring());
    if (stop) {
      WaitForFirstResultUnpolled();
      EXPECT_TRUE(Page().OnStopKey());
    }
    RunToEnd();
    EXPECT_EQ(seen, Texts{"Multirecord done"});
    EXPECT_EQ(Records(AppPaths::Get().AnalyserDir, L"Multi", 2), stop ? 1u : 2u);
    EXPECT_FALSE(Page().GetCore().ActualSetModified());
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    EndPlaylist();
    analyser_.reset();
    fs::remove_all(fs::path(AppPaths::Get().AnalyserDir) / "Multi");
    WriteProject(AppPaths::Get().AnalyserDir, L"Multi", items);
  }
}

// ---- Continuous storing

TEST_F(AnalyserCycle, ARunupSetStoresContinuouslyAndStartsANewRunWhenTheFilesAreFull) {
  const std::vector<ProjectItem> items = {pm::test::Item(1, 0, kNodeMeasPlace, "Run"), pm::test::RmsOfAc0(2, 1)};
  WriteProject(AppPaths::Get().RunupDir, L"Run", items);
  Enter(3, L"Run");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  EXPECT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  TrendTimer& timer = TrendTimer::Global();
  EXPECT_TRUE(timer.IsEnabled());
  const std::wstring project = (fs::path(AppPaths::Get().RunupDir) / "Run").wstring();
  // The first run opens at the first poll after the first result.
  RunToFirstResult();
  ui.AdvanceClock(ScreenModul::kPollMs);
  const std::size_t runs = StoredRuns(project);
  ASSERT_EQ(runs, 1u);
  // The files are full: at the next poll the page opens the next run. A run that got no
  // record is removed when it ends, so the first one must hold one before it is split; and
  // runs are named by the second of the engine's last tick, which must have moved on.
  const FILETIME first = timer.GetLast();
  auto ready = [&] { return timer.GetWriteCount() > 0 && FileTimeDiffSeconds(timer.GetCurrent(), first) >= 1.0; };
  for (int round = 0; round < 2000 && !ready(); ++round) {
    ui.AdvanceClock(ScreenModul::kPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(ready());
  ASSERT_EQ(StoredRuns(project), runs);
  timer.AddWrite(timer.GetByteTotal() + (std::uint64_t{10001} << 20));
  ASSERT_TRUE(timer.IsPointDue());
  ui.AdvanceClock(ScreenModul::kPollMs);
  EXPECT_FALSE(timer.IsPointDue());
  EXPECT_EQ(StoredRuns(project), runs + 1);
  EXPECT_TRUE(Page().IsMeasuring());
  EXPECT_TRUE(Page().OnStopKey());
  RunToEnd();
  EXPECT_FALSE(timer.IsEnabled());
}

TEST_F(AnalyserCycle, OnlyTheRouteTriggerByteMakesAPointMeasureContinuously) {
  GetInstrumentGlobals().routeSave = true;
  GetInstrumentGlobals().routeGraphVisibility = true;
  GetInstrumentGlobals().routeForward = false;
  // Boards and points as made by default: their trigger mode is 1.
  for (int b = 0; b < GetInstrument().GetBoardRecordCount(); ++b) {
    GetInstrument().GetMeasSettings(b)->options.triggerMode = MeasPlaceOptions().triggerMode;
  }
  for (std::uint8_t byte : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(int{byte});
    std::vector<ProjectItem> items = pm::test::Route01();
    for (ProjectItem& item : items) {
      if (item.node.nodeType != kNodeMeasPlace) continue;
      item.node.measPlace.options.triggerMode = MeasPlaceOptions().triggerMode;
      item.node.measPlace.routeTriggerMode = byte;
    }
    std::filesystem::remove_all(AppPaths::Get().RouteDir);
    WriteProject(AppPaths::Get().RouteDir, L"Route01", items);
    GetInstrument().GetMeasSettings(0)->routeTriggerMode = byte;
    OpenPump();
    // Twice: the second start measures with the setup the first one stored in the point.
    for (int run = 0; run < 2; ++run) {
      seen.clear();
      if (run == 1) Answer(VK_RETURN);  // the point holds data: Continue
      Choose(L"P01");
      EXPECT_EQ(seen, run == 1 ? Texts{"Meas point already contains data"} : Texts{});
      ASSERT_TRUE(Page().IsMeasuring());
      EXPECT_EQ(TrendTimer::Global().IsEnabled(), byte == 1);
      EXPECT_EQ(Page().GetCore().IsContinuousMode(), byte == 1);
      if (byte == 1) {
        RunToFirstResult(true);  // the second run's start asks nothing about filled and empty graphs
        EXPECT_TRUE(Page().IsMeasuring());  // measures on until stopped
        EXPECT_TRUE(Page().OnStopKey());
      }
      RunToEnd();
      EXPECT_FALSE(TrendTimer::Global().IsEnabled());
      ASSERT_TRUE(Page().OnStopKey());  // back to the item list
      ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
    }
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
  }
}

// ---- The route start

TEST_F(AnalyserCycle, TheRouteStartsAtOnceWithOrWithoutGraphs) {
  GetInstrumentGlobals().routeSave = true;
  for (bool graphs : {false, true}) {
    SCOPED_TRACE(graphs);
    GetInstrumentGlobals().routeGraphVisibility = graphs;
    OpenPump();
    if (graphs) ui.ScriptKey(VK_RETURN);  // P01 holds the data of the first round: Continue
    Choose(L"P01");
    EXPECT_TRUE(Page().IsMeasuring());
    EXPECT_EQ(Page().GetGraphWindow() != nullptr, graphs);
    EXPECT_EQ(ListId(), graphs ? 0 : ScreenModulAnalyser::kItemList);
    RunToEnd();
    EXPECT_EQ(Records(AppPaths::Get().RouteDir, L"Route01", 4), graphs ? 2u : 1u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
  }
}

}  // namespace
