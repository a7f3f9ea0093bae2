#pragma once
// The analyser page tests' world: the page scene (style 2 at 1225 x 864) with the program's
// demonstration source on every board, the graph makers installed, and two projects made by
// the project writer: analyser set "Set01" (a 3 200-line spectrum of 0 to 800 Hz, an RMS
// value and a hand-entered temperature) and route "Route01" (machine "Pump", points "P01"
// and "P02", each with a 400-line spectrum and an RMS value, and "P03" with a hand-entered
// temperature only).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "analyser/AnalyserFixture.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "controls/progress/ProcessorsDlg.h"
#include "engine/MeasEngine.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "projects/Processor.h"
#include "projects/ProjectAnalyser.h"
#include "settings/InstrumentGlobals.h"
#include "shell/EngineLock.h"
#include "shell/ScreenScene.h"

namespace pm::test {

inline ProjectItem SpectrumOfAc0(std::uint32_t id, std::uint32_t parent, const char* name, float high,
                                 std::int32_t lines) {
  ProjectItem item = Measurement(id, parent, name, kMeasSpectrum);
  MeasDef& def = item.node.measurement.definition;
  const std::uint8_t channel = 0;
  const float low = 0.0f;
  const std::uint32_t averages = 4;
  EXPECT_TRUE(def.SetChannel(&channel));
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetLines(&lines);
  def.SetAverageCount(&averages);
  return item;
}

inline ProjectItem RmsOfAc0(std::uint32_t id, std::uint32_t parent) {
  ProjectItem item = Measurement(id, parent, "Rms", kMeasStat);
  const std::uint8_t channel = 0;
  EXPECT_TRUE(item.node.measurement.definition.SetChannel(&channel));
  return item;
}

inline ProjectItem Temperature(std::uint32_t id, std::uint32_t parent) {
  ProjectItem item = Measurement(id, parent, "Temp", kMeasDc);
  item.node.measurement.definition.source = kManualEntrySource;
  *item.node.measurement.definition.GetUnit() = m7100::Unit{10, m7100::kNoPrefix};
  return item;
}

inline std::vector<ProjectItem> Set01() {
  return {Item(1, 0, kNodeMeasPlace, "Set01"), SpectrumOfAc0(2, 1, "Spectrum", 800.0f, 3200), RmsOfAc0(3, 1),
          Temperature(4, 1)};
}

// A route point measured once per start (not continuously).
inline ProjectItem Point(std::uint32_t id, std::uint32_t parent, const char* name) {
  ProjectItem item = Item(id, parent, kNodeMeasPlace, name);
  item.node.measPlace.options.triggerMode = 0;
  return item;
}

inline std::vector<ProjectItem> Route01() {
  return {Item(1, 0, kNodeRoot, "Route01"),           Item(2, 1, kNodeMachine, "Pump"),
          Point(3, 2, "P01"),          SpectrumOfAc0(4, 3, "Spectrum", 200.0f, 400),
          RmsOfAc0(5, 3),                             Point(6, 2, "P02"),
          SpectrumOfAc0(7, 6, "Spectrum", 200.0f, 400), RmsOfAc0(8, 6),
          Point(9, 2, "P03"),                         Temperature(10, 9)};
}

class AnalyserPageScene : public ScreenScene {
 protected:
  AnalyserPageScene() : ScreenScene(2, 1225, 864) {}
  // Another key style (1: function buttons at 1140 x 800).
  AnalyserPageScene(int style, int width, int height) : ScreenScene(style, width, height) {}

  void SetUp() override {
    ScreenScene::SetUp();
    const AppPaths& paths = AppPaths::Get();
    for (const std::wstring& folder : {paths.AnalyserDir, paths.RouteDir}) std::filesystem::remove_all(folder);
    WriteProject(paths.AnalyserDir, L"Set01", Set01());
    WriteProject(paths.RouteDir, L"Route01", Route01());
    // The demonstration source plays the program's own profile: 25 to 50 Hz.
    SetFilterCoefFolder(CommittedCoefFolder());
    GetUsbManager() = UsbManager();
    std::filesystem::create_directories(paths.GetDemoPath());
    std::filesystem::copy_file(std::filesystem::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                               std::filesystem::path(paths.GetDemoPath()) / "KT9demo.txt",
                               std::filesystem::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    saved_ = GetInstrumentGlobals();
    GetInstrumentGlobals().askSaveData = false;
    // The sensor of AC 0 measures in the unit of the measurements: nothing is integrated.
    AcSensor sensor = *GetInstrument().GetAcSensorConfig(0);
    sensor.unit = Set01()[1].node.measurement.definition.GetUnitOrDefault();
    GetInstrument().SetAcSensorConfig(0, &sensor);
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
    // Values get their graphs too: with a graph window only the graphs' buffers are measured.
    RegisterTrendGraphMakers();
    ScreenModulAnalyser::ResetAlwaysContinue();
    MeasureOncePerStart();
  }
  // The boards measure once per start (trigger mode single); a measured point takes their setup over.
  static void MeasureOncePerStart() {
    for (int b = 0; b < GetInstrument().GetBoardRecordCount(); ++b) {
      GetInstrument().GetMeasSettings(b)->options.triggerMode = MeasPlaceOptions::kSingle;
    }
  }
  void TearDown() override {
    analyser_.reset();
    GetInstrumentGlobals() = saved_;
    const AppPaths& paths = AppPaths::Get();
    std::filesystem::remove(std::filesystem::path(paths.GetDemoPath()) / "KT9demo.txt");
    for (const std::wstring& folder : {paths.AnalyserDir, paths.RouteDir}) std::filesystem::remove_all(folder);
    ScreenScene::TearDown();
  }

  static void WriteProject(const std::wstring& folder, const std::wstring& name,
                           const std::vector<ProjectItem>& items) {
    std::filesystem::create_directories(std::filesystem::path(folder) / name);
    m7100::ProjectAnalyser project;
    project.InitEmpty();
    for (const ProjectItem& item : items) project.AppendItem(item);
    ASSERT_EQ(project.SaveAs(folder, name), m7100::NoError);
  }

  // Enters the page of the module, handing the project name over when one is given.
  void Enter(int module, const CString& project = CString()) {
    SetCurrentModule(module);
    analyser_ = std::make_unique<ScreenModulAnalyser>(project);
    ASSERT_TRUE(analyser_->CreatePage(&main));
    analyser_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScreenModulAnalyser& Page() { return *analyser_; }
  int ListId() {
    MySelectDlg* list = Page().GetListWindow();
    return list != nullptr ? list->GetDlgCtrlID() : 0;
  }
  std::string Current() {
    MySelectDlg* list = Page().GetListWindow();
    return list != nullptr ? Narrow(list->GetCurText()) : std::string();
  }
  void Choose(const wchar_t* row) {
    Page().GetListWindow()->SelectByText(row);
    EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
    ui.RunUntilIdle();
  }
  // Polls until the measurement has ended (real time as a guard only).
  void RunToEnd() { ASSERT_TRUE(PollUntil([this] { return !Page().IsMeasuring(); }, ScreenModul::kPollMs, 20)); }
  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "analyser";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::string KeyText(int key) { return Narrow(GetSoftKeyBar().GetKeyText(key)); }

  // A command of the page's tools menu, run to its end.
  void Tools(int id) {
    CString text;
    Page().OnToolsMenu(0, id, text);
    ui.RunUntilIdle();
  }
  template <class T>
  T* FindOpen() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* found = dynamic_cast<T*>(w)) return found;
    return nullptr;
  }
  // The text the open prompt proposes; then the given text (else the proposal) is taken with Enter.
  void ScriptPrompt(std::vector<std::string>& proposed, const std::wstring& typed = std::wstring()) {
    ui.ScriptCall([this, &proposed, typed] {
      if (auto* entry = FindOpen<CTextEditDlg>()) {
        CString text;
        entry->Edit().GetWindowText(text);
        proposed.push_back(Narrow(text));
        if (!typed.empty()) entry->Edit().SetWindowText(typed.c_str());
      }
    });
    ui.ScriptKey(VK_RETURN);
  }
  // Waits for the job of the open "Saving..." dialog to end, then lets the dialog see it. The
  // dialog may have gone on its own already: a job's closing pause runs on the test clock, which
  // moves the dialog's poll on too.
  void ScriptSavingEnd() {
    ui.ScriptCall([this] {
      auto* dialog = FindOpen<ProcessorsDlg>();
      if (dialog == nullptr) return;
      for (int i = 0; i < 1000 && dialog->GetProcessor()->IsRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  }

  std::unique_ptr<ScreenModulAnalyser> analyser_;
  InstrumentGlobals saved_;
};

}  // namespace pm::test
