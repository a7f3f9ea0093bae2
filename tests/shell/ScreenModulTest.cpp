// The module page base: the detection phase of a start, the typed entry of a detected
// value, pause and resume, the poll timer, the keys while the progress notice is up and the
// export to the instrument disc.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "buffers/signals/DataBufferSpec.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/progress/ProcessorsDlg.h"
#include "platform/base/FaultHooks.h"
#include "projects/Processor.h"
#include "core/fs/AppPaths.h"
#include "analysis/FilterTestHelpers.h"
#include "boards/BoardProcessValues.h"
#include "controls/keys/UsbManager.h"
#include "analysis/filters/FilterCoefs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/ProcessorSetup.h"
#include "graphs/live/CGraphOctave.h"
#include "settings/InstrumentGlobals.h"
#include "common/TempDir.h"
#include "shell/ModulScene.h"
#include "shell/SpeedDetectionSetup.h"
#include "dialogs/FrequencyUnits.h"

namespace fs = std::filesystem;

namespace pm::test {
namespace {

// The first AC channel carries a current clamp, so the line frequency can be detected.
void CurrentClampOnChannel0() {
  AcSensor clamp = *GetInstrument().GetAcSensorConfig(0);
  clamp.unit = m7100::kUnitAmpere;
  clamp.sensitivity = 100.0f;
  GetInstrument().SetAcSensorConfig(0, &clamp);
}

// The demonstration source of every board plays the 50 Hz profile of the engine's tests.
void DemonstrationSource() {
  SetFilterCoefFolder(CommittedCoefFolder());
  // A keypad command left over from an earlier page would hold the boards' connect.
  GetUsbManager() = UsbManager();
  KeypadBusy::SetBusy(false);
  const fs::path demo(AppPaths::Get().GetDemoPath());
  fs::create_directories(demo);
  fs::copy_file(fs::path(PM_TEST_DATA_DIR).parent_path() / "engine" / "fifty.txt", demo / "fifty.txt",
                fs::copy_options::overwrite_existing);
  for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"fifty.txt"));
}

class ModulTest : public ModulScene {
 protected:
  void TearDown() override {
    ModulScene::TearDown();
    // The work folder is the process's: other pages list the demonstration files.
    fs::remove(fs::path(AppPaths::Get().GetDemoPath()) / "fifty.txt");
  }
  // Polls until the detection has ended by itself (real time as a guard only).
  void RunDetectionToItsEnd() {
    for (int round = 0; round < 400 && modul.IsMeasRunning(); ++round) {
      ui.AdvanceClock(ScreenModul::kPollMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

// The octave graphs hide their peak holds while a page's engine exists: the slot sets the
// flag, deleting the engine or the page clears it, a page without an engine leaves it alone.
TEST_F(ModulTest, TheEngineSlotTellsTheOctaveGraphsWhetherAMeasurementRuns) {
  OpenModul();
  auto engine = [] {
    return std::make_unique<MeasEngine>(
        ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits});
  };
  CGraphOctave::SetMeasurementRunning(false);
  modul.SetEngine(nullptr);
  EXPECT_FALSE(CGraphOctave::IsMeasurementRunning());
  modul.SetEngine(engine());
  EXPECT_TRUE(CGraphOctave::IsMeasurementRunning());
  modul.DeleteEngine();
  EXPECT_FALSE(CGraphOctave::IsMeasurementRunning());
  {
    ModulPage other;
    other.SetEngine(engine());
    EXPECT_TRUE(CGraphOctave::IsMeasurementRunning());
    {
      ModulPage without;
    }
    EXPECT_TRUE(CGraphOctave::IsMeasurementRunning()) << "a page without an engine clears nothing";
  }
  EXPECT_FALSE(CGraphOctave::IsMeasurementRunning()) << "the page went with its engine";
}

TEST_F(ModulTest, StartMeasDecidesWhetherADetectionRunsFirst) {
  OpenModul();
  CurrentClampOnChannel0();
  DemonstrationSource();
  struct Case {
    const char* name;
    std::vector<DataBufferHolder> list;
    bool askSpeed;
    double givenSpeed;
    bool result;
    bool engine;
    int cleanups;
  };
  std::vector<Case> cases;
  {
    Case c{"plain spectrum, nothing asked", {}, false, 0.0, false, false, 1};
    c.list.push_back(OfType(kMeasSpectrum));
    cases.push_back(std::move(c));
  }
  {
    Case c{"KOVAN with a given speed", {}, false, 25.0, false, false, 1};
    c.list.push_back(OfType(kMeasKovan));
    cases.push_back(std::move(c));
  }
  {
    Case c{"both MCA values unset", {}, false, 0.0, true, true, 0};
    c.list.push_back(Mcsa(0.0f, 0.0f));
    cases.push_back(std::move(c));
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    modul.cleanups = 0;
    modul.polls = 0;
    MeasList list;
    for (DataBufferHolder& h : c.list) list.push_back(h.Get());
    EXPECT_EQ(modul.StartMeas(list, c.askSpeed, false, c.givenSpeed), c.result);
    ASSERT_EQ(modul.GetEngine() != nullptr, c.engine) << ::testing::PrintToString(modul.engineMessages);
    EXPECT_EQ(modul.IsMeasRunning(), c.engine);
    EXPECT_EQ(modul.cleanups, c.cleanups);
    if (c.engine) {
      SpeedDetectionSetup* setup = modul.GetDetectionSetup();
      const MeasList detections = setup->GetDefinitions();
      ASSERT_EQ(detections.size(), 2u);
      EXPECT_EQ(detections[0]->GetMeasDef().type, kMeasSpeed);
      EXPECT_EQ(detections[1]->GetMeasDef().type, kMeasSpectrum);
      EXPECT_EQ(detections[1]->GetMeasDef().GetHighFrequency(), 800.0);
      ASSERT_NE(setup->GetNotice(), nullptr);
      EXPECT_EQ(setup->GetNotice()->GetText(), L"Line Frequency and Speed Detection");
      EXPECT_EQ(setup->GetNotice()->GetBar(), nullptr);
      // The poll runs every 125 ms.
      ui.AdvanceClock(124);
      EXPECT_EQ(modul.polls, 0);
      ui.AdvanceClock(1);
      EXPECT_EQ(modul.polls, 1);
      // The page goes while its detection runs: engine, set-up and notice go with it.
      modul.DestroyWindow();
      ui.AdvanceClock(500);
      EXPECT_EQ(modul.polls, 1);
    } else {
      EXPECT_EQ(modul.GetDetectionSetup(), nullptr);
      EXPECT_EQ(modul.GetDetectedSpeed().value, c.givenSpeed);
    }
  }
}

TEST_F(ModulTest, AnEngineStepThatFailsShowsItsLinesAndLeavesNothingRunning) {
  OpenModul();
  CurrentClampOnChannel0();
  DemonstrationSource();
  for (ScreenModul::EngineStep step : {ScreenModul::EngineStep::kOpen, ScreenModul::EngineStep::kAddBuffer,
                                       ScreenModul::EngineStep::kEndInitialisation}) {
    SCOPED_TRACE(static_cast<int>(step));
    modul.failAt = step;
    modul.polls = 0;
    DataBufferHolder mcsa = Mcsa(20.0f, 0.0f);
    std::vector<std::string> seen;
    Look(L"Line frequency could not be detected", seen);
    ui.ScriptKey(VK_RETURN);
    EXPECT_TRUE(modul.StartMeas({mcsa.Get()}, false, false, 0.0));
    EXPECT_EQ(seen, std::vector<std::string>{"Line frequency could not be detected"});
    EXPECT_EQ(modul.GetEngine(), nullptr);
    EXPECT_FALSE(modul.IsMeasRunning());
    ui.AdvanceClock(1000);
    EXPECT_EQ(modul.polls, 0);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

// The line frequency of the demonstration source's 50 Hz profile, measured as a 0-800 Hz
// spectrum of the current: the strongest peak is confirmed (Enter) or the choice cancelled.
TEST_F(ModulTest, ADetectionOnTheDemonstrationSourceRestartsWithTheConfirmedPeak) {
  OpenModul();
  CurrentClampOnChannel0();
  DemonstrationSource();
  for (bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    modul.restarts.clear();
    DataBufferHolder mcsa = Mcsa(24.0f, 0.0f);
    ASSERT_TRUE(modul.StartMeas({mcsa.Get()}, false, false, 0.0));
    ASSERT_TRUE(modul.IsMeasRunning());
    std::vector<std::string> seen;
    Look(L"Line frequency entry required [Hz]", seen);
    ui.ScriptCall([&] {  // the ended detection's notice must not stay behind the question
      SpeedDetectionSetup* setup = modul.GetDetectionSetup();
      if (setup != nullptr && setup->GetNotice() != nullptr) seen.push_back("the detection's notice");
    });
    ui.ScriptKey(confirm ? VK_RETURN : VK_ESCAPE);
    RunDetectionToItsEnd();
    EXPECT_FALSE(modul.IsMeasRunning());
    EXPECT_EQ(modul.GetEngine(), nullptr);
    EXPECT_EQ(modul.stopped, confirm ? 1 : 2);
    EXPECT_EQ(seen, std::vector<std::string>{"Line frequency entry required [Hz]"});
    const DetectedValue& line = modul.GetDetectedLineFrequency();
    EXPECT_TRUE(line.needed);
    if (confirm) {
      EXPECT_NEAR(line.value, 50.0, 1.0);
      EXPECT_EQ(modul.restarts, std::vector<bool>{true});
    } else {
      EXPECT_EQ(line.value, 0.0);
      EXPECT_TRUE(modul.restarts.empty());
    }
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

// Both values detected; the line frequency's choice is cancelled, so the speed is not asked
// for at all (its detection would otherwise show its own box).
TEST_F(ModulTest, ALineFrequencyLeftUnsetLeavesTheSpeedUnasked) {
  OpenModul();
  CurrentClampOnChannel0();
  DemonstrationSource();
  DataBufferHolder mcsa = Mcsa(0.0f, 0.0f);
  ASSERT_TRUE(modul.StartMeas({mcsa.Get()}, false, false, 0.0));
  std::vector<std::string> seen;
  Look(L"Line frequency entry required [Hz]", seen);
  ui.ScriptKey(VK_ESCAPE);
  RunDetectionToItsEnd();
  EXPECT_FALSE(modul.IsMeasRunning());
  EXPECT_EQ(seen, std::vector<std::string>{"Line frequency entry required [Hz]"});
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(modul.GetDetectedLineFrequency().value, 0.0);
  EXPECT_FALSE(modul.GetDetectedSpeed().measured);
  EXPECT_TRUE(modul.restarts.empty());
}

// A KOVAN measurement without any channel that gives velocity or displacement: the channel
// choice fails inside the preparation, which tells "Improper sensor" under the speed caption;
// nothing is measured and the page may not start.
TEST_F(ModulTest, AKovanSpeedWithoutAVibrationSensorIsReportedNotThrown) {
  OpenModul();
  DemonstrationSource();
  for (int channel = 0; channel < GetInstrument().GetAcChannelCount(); ++channel) {
    AcSensor clamp = *GetInstrument().GetAcSensorConfig(channel);
    clamp.unit = m7100::kUnitAmpere;
    GetInstrument().SetAcSensorConfig(channel, &clamp);
  }
  DataBufferHolder kovan = OfType(kMeasKovan);
  std::vector<std::string> seen;
  Look(L"Speed could not be detected", seen);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(modul.StartMeas({kovan.Get()}, false, false, 0.0));
  EXPECT_EQ(seen, std::vector<std::string>{"Speed could not be detected"});
  EXPECT_EQ(modul.GetEngine(), nullptr);
  EXPECT_TRUE(modul.GetDetectedSpeed().needed);
  EXPECT_EQ(modul.GetDetectedSpeed().value, 0.0);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ModulTest, TheTypedEntryTakesTheTypedValueUpToAThousandHertz) {
  OpenModul();
  struct Case {
    const wchar_t* typed;  // null: cancel
    bool accepted;
    double value;
    bool refusedFirst;  // a message that refuses it, then the entry again (cancelled)
  };
  // Text that is no number and a frequency of 0 would end a start with nothing measured: they
  // are refused as a value too large is, and so is a negative one or one with more after it.
  const Case cases[] = {
      {L"1000", true, 1000.0, false}, {L"1000.001", false, 0.0, true}, {L"-50", false, 0.0, true},
      {L"50Hz", false, 0.0, true},    {L"abc", false, 0.0, true},      {L"0", false, 0.0, true},
      {L"50", true, 50.0, false},     {nullptr, false, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed != nullptr ? Narrow(c.typed) : std::string("cancel"));
    std::vector<std::string> seen;
    if (c.typed != nullptr) {
      Type(c.typed);
      ui.ScriptKey(VK_RETURN);
    } else {
      ui.ScriptKey(VK_ESCAPE);
    }
    if (c.refusedFirst) {
      Look(L"Enter the line frequency [Hz]", seen);
      ui.ScriptKey(VK_RETURN);  // the message
      Look(L"Enter the line frequency [Hz]", seen);
      ui.ScriptKey(VK_ESCAPE);  // the entry again
    }
    DetectedValue value;
    value.value = 7.0;
    EXPECT_EQ(EnterDetectedValue(false, value, false), c.accepted);
    EXPECT_DOUBLE_EQ(value.value, c.value);
    EXPECT_EQ(seen.size(), c.refusedFirst ? 1u : 0u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

// The entry proposes the stored frequency in the configured unit, and taking it as it stands
// keeps the frequency, in every frequency unit.
TEST_F(ModulTest, TheTypedEntryProposesTheValueInTheFrequencyUnit) {
  OpenModul();
  for (const FrequencyUnitCase& unit : kFrequencyUnitCases) {
    SCOPED_TRACE(Narrow(unit.text));
    const ConfiguredFrequencyUnit configured(unit.id);
    const CString proposed = std::to_wstring(25 * unit.perHz).c_str();
    std::vector<std::string> seen;
    Look(proposed.GetString(), seen);
    ui.ScriptKey(VK_RETURN);
    DetectedValue value;
    value.value = 25.0;
    EXPECT_TRUE(EnterDetectedValue(false, value, false));
    EXPECT_DOUBLE_EQ(value.value, 25.0);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

TEST_F(ModulTest, PauseTogglesTheEngineAndDoesNothingWithoutOne) {
  OpenModul();
  EXPECT_FALSE(modul.TogglePause());
  CurrentClampOnChannel0();
  DemonstrationSource();
  DataBufferHolder mcsa = Mcsa(24.0f, 0.0f);
  ASSERT_TRUE(modul.StartMeas({mcsa.Get()}, false, false, 0.0));
  ASSERT_NE(modul.GetEngine(), nullptr);
  EXPECT_FALSE(modul.GetEngine()->IsPaused());
  EXPECT_FALSE(modul.TogglePause());
  EXPECT_TRUE(modul.GetEngine()->IsPaused());
  EXPECT_FALSE(modul.TogglePause());
  EXPECT_FALSE(modul.GetEngine()->IsPaused());
}

TEST_F(ModulTest, ThePollKeepsItsPeriodOnTheManualClock) {
  OpenModul();
  MeasProgressUi* progress = MeasProgressUi::Create(&modul.StatusBar(), false, false);
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast);
    modul.polls = 0;
    progress->SetScreen(&modul, fast);
    ui.AdvanceClock(1000);
    EXPECT_EQ(modul.polls, fast ? 40 : 8);
    modul.KillTimer(ScreenModul::kPollTimer);
  }
  MeasProgressUi::Destroy();
}

TEST_F(ModulTest, TheProgressKeysOfferContinueAndStop) {
  OpenModul();
  EXPECT_FALSE(modul.SetMeasProgressKeys());
  MeasProgressUi* progress = MeasProgressUi::Create(&modul.StatusBar(), false, false);
  progress->ShowNotifyWnd(L"Measuring");
  SoftKeyBar& bar = GetSoftKeyBar();
  for (int key = 0; key < SoftKeyBar::kKeyCount; ++key) bar.SetKeyLabel(key, L"x", true, nullptr, &modul.ftNothing);
  ASSERT_TRUE(modul.SetMeasProgressKeys());
  EXPECT_EQ(bar.GetKeyText(0), L"Continue");
  EXPECT_EQ(bar.GetKeyText(1), L"Stop\nMeas");
  EXPECT_EQ(bar.GetKeyCallback(0), &modul.ftContinue);
  EXPECT_EQ(bar.GetKeyCallback(15), &modul.ftContinue);
  EXPECT_EQ(bar.GetKeyCallback(1), &modul.ftStop);
  EXPECT_EQ(bar.GetKeyCallback(10), &modul.ftStop);
  for (int key : {0, 1, 10, 15}) EXPECT_TRUE(bar.IsKeyIndexEnabled(key)) << key;
  for (int key : {2, 3, 4, 5, 6, 7, 8, 9, 11, 14, 12, 13, 18, 17, 16}) {
    EXPECT_FALSE(bar.IsKeyIndexEnabled(key)) << key;
    EXPECT_EQ(bar.GetKeyCallback(key), nullptr) << key;
    EXPECT_TRUE(bar.GetKeyText(key).IsEmpty()) << key;
  }
  // Continue closes the notice.
  EXPECT_TRUE(modul.CloseMeasProgress());
  EXPECT_FALSE(progress->HasNotifyWnd());
  EXPECT_FALSE(modul.CloseMeasProgress());
  MeasProgressUi::Destroy();
}

// The export job's closing pause runs on the test's clock and so moves it on: a job that
// ends before the interface thread has looked would have its box closed by the first poll
// unseen. Its first folder waits for the clock's first poll step instead (the interface
// thread makes no folder meanwhile).
void HoldTheJobUntilTheFirstPoll(pm::UiHarness& ui) {
  ui.ScriptCall([] { pm::StallCall("CreateDirectoryW", 1, ProcessorsDlg::kPollMs); });
}

TEST_F(ModulTest, ExportLeavesOutBadCharactersRefusesTakenNamesAndOffersTheNextNumber) {
  OpenModul();
  const fs::path folder = fs::path(work_.path()) / "KT9analyser";
  fs::create_directories(folder / "Pump01");
  fs::create_directories(folder / "Pump02");
  fs::create_directories(folder / "Taken");
  DataBufferHolder item = OfType(kMeasSpectrum);
  GiveRecord(*item.Get());
  std::vector<std::string> seen;
  Look(L"Pump03", seen);
  // Characters no file name may hold are left out as they are typed, as in every name entry:
  // what is left is judged, here a name that is taken.
  Type(L"Ta/k*e:n");
  ui.ScriptKey(VK_RETURN);
  Look(L"Item exists", seen);
  ui.ScriptKey(VK_RETURN);
  Type(L"../Pump03");
  pm::FaultScope faults;
  HoldTheJobUntilTheFirstPoll(ui);
  ui.ScriptKey(VK_RETURN);
  // The job's dialog polls its worker every 200 ms; it is looked for in every round.
  bool progressShown = false;
  for (int i = 0; i < 12; ++i) {
    ui.ScriptCall([&] {
      if (FindChildWindow(&main, L"Exporting") != nullptr) progressShown = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    ui.ScriptAdvance(200);
  }
  modul.ExportBuffers(folder.wstring(), L"Exporting", item.Get(), L"Pump");
  EXPECT_EQ(seen, (std::vector<std::string>{"Pump03", "Item exists"}));
  EXPECT_TRUE(progressShown);
  EXPECT_EQ(DataFiles(folder / "Pump03"), 1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The export from a page goes to the data volume (here the work folder's stand-in, made
// anew when missing) into its analyser folder, under the volume's new name in the title.
TEST_F(ModulTest, ExportItemWritesIntoTheAnalyserFolderOfTheDataVolume) {
  OpenModul();
  const fs::path root(AppPaths::Get().FlashDiscDir);
  ASSERT_FALSE(root.empty());
  fs::remove_all(root);
  DataBufferHolder item = OfType(kMeasSpectrum);
  GiveRecord(*item.Get());
  std::vector<std::string> seen;
  Look(L"Pump01", seen);
  pm::FaultScope faults;
  HoldTheJobUntilTheFirstPoll(ui);
  ui.ScriptKey(VK_RETURN);
  // The progress dialog stays until its first poll after the job ended; it is looked for
  // in every round.
  bool progressShown = false;
  for (int i = 0; i < 12; ++i) {
    ui.ScriptCall([&] {
      if (FindChildWindow(&main, L"Exporting to PX6_DISC...") != nullptr) progressShown = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    ui.ScriptAdvance(200);
  }
  modul.ExportItem(item.Get(), L"Pump");
  EXPECT_EQ(seen, std::vector<std::string>{"Pump01"});
  EXPECT_TRUE(progressShown);
  EXPECT_EQ(DataFiles(root / "KT9analyser" / "Pump01"), 1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  fs::remove_all(root / "KT9analyser");
}

// An export killed after its project took the name, before it was declared whole, left it
// marked; with no volume at the next start nothing repaired it. The name is not refused as
// taken: the export replaces the marked leftover with the whole project.
TEST_F(ModulTest, AnExportTakesTheNameOfAMarkedLeftoverOfAKilledOne) {
  OpenModul();
  const fs::path root(AppPaths::Get().FlashDiscDir);
  ASSERT_FALSE(root.empty());
  fs::remove_all(root);
  const fs::path left = root / "KT9analyser" / "Exp";
  fs::create_directories(left / "data");
  WriteFileBytes((left / "error.kt9").string(), "");
  WriteFileBytes((left / "script").string(), "the killed export's");
  DataBufferHolder item = OfType(kMeasSpectrum);
  GiveRecord(*item.Get());
  std::vector<std::string> seen;
  Look(L"Pump01", seen);
  Type(L"Exp");
  pm::FaultScope faults;
  HoldTheJobUntilTheFirstPoll(ui);
  ui.ScriptKey(VK_RETURN);
  Look(L"Item exists", seen);
  for (int i = 0; i < 12; ++i) {
    ui.ScriptCall([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    ui.ScriptAdvance(200);
  }
  modul.ExportItem(item.Get(), L"Pump");
  EXPECT_EQ(seen, std::vector<std::string>{"Pump01"});
  EXPECT_EQ(DataFiles(left), 1);
  EXPECT_FALSE(fs::exists(left / "error.kt9"));
  EXPECT_NE(ReadFileBytes((left / "script").string()), "the killed export's");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  fs::remove_all(root / "KT9analyser");
}

// A job that stands at 40 % until the test lets it finish.
class FortyPercentJob : public Processor {
 public:
  std::atomic<bool> finish{false};
  void Run() override {
    SetTotal(100);
    SetDone(40);
    while (!finish) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetDone(100);
    ClearRunning();
  }
};

TEST_F(ModulTest, TheExportsProgressDialogOverThePage) {
  OpenModul();
  FortyPercentJob job;
  ProcessorsDlg dialog;
  dialog.SetProcessor(L"Exporting to PX6_DISC...", &job);
  ui.ScriptCall([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  bool shown = false;
  ui.ScriptCall([&] {
    shown = FindChildWindow(&main, L"40%") != nullptr || dialog.IsWindowVisible();
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "modul";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / "export-progress-40.png").wstring()));
    job.finish = true;
  });
  for (int i = 0; i < 5; ++i) {
    ui.ScriptCall([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  }
  dialog.DoModal();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(job.IsRunning());
}

}  // namespace
}  // namespace pm::test
