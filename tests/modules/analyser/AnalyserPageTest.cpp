#include "modules/analyser/ScreenModulAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analyser/AnalyserFixture.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "core/MainLogCapture.h"
#include "engine/MeasEngine.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/window/CGraphWnd.h"
#include "projects/ProjectAnalyser.h"
#include "settings/InstrumentGlobals.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Item;
using pm::test::Measurement;

// "Set01": the root is a measuring place with a 3 200-line spectrum of 0 to 800 Hz on AC 0
// over 4 averages, an RMS value on AC 0 and a hand-entered temperature.
std::vector<ProjectItem> Set01() {
  ProjectItem spectrum = Measurement(2, 1, "Spectrum", kMeasSpectrum);
  MeasDef& def = spectrum.node.measurement.definition;
  const std::uint8_t channel = 0;
  const float low = 0.0f;
  const float high = 800.0f;
  const std::int32_t lines = 3200;
  const std::uint32_t averages = 4;
  EXPECT_TRUE(def.SetChannel(&channel));
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetLines(&lines);
  def.SetAverageCount(&averages);
  ProjectItem rms = Measurement(3, 1, "Rms", kMeasStat);
  EXPECT_TRUE(rms.node.measurement.definition.SetChannel(&channel));
  ProjectItem temperature = Measurement(4, 1, "Temp", kMeasDc);
  temperature.node.measurement.definition.source = kManualEntrySource;
  *temperature.node.measurement.definition.GetUnit() = m7100::Unit{10, m7100::kNoPrefix};
  return {Item(1, 0, kNodeMeasPlace, "Set01"), spectrum, rms, temperature};
}

class AnalyserPage : public pm::test::ScreenScene {
 protected:
  AnalyserPage() : pm::test::ScreenScene(2, 1225, 864) {}

  void SetUp() override {
    pm::test::ScreenScene::SetUp();
    SetCurrentModule(1);
    const AppPaths& paths = AppPaths::Get();
    folder_ = paths.AnalyserDir;
    fs::remove_all(folder_);
    fs::create_directories(fs::path(folder_) / "Set01");
    m7100::ProjectAnalyser project;
    project.InitEmpty();
    for (const ProjectItem& item : Set01()) project.AppendItem(item);
    ASSERT_EQ(project.SaveAs(folder_, L"Set01"), m7100::NoError);
    // The demonstration source plays the program's own profile: 25 to 50 Hz.
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    GetUsbManager() = UsbManager();
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    GetInstrumentGlobals().askSaveData = false;
    // The sensor of AC 0 measures in the unit of the measurements: nothing is integrated.
    AcSensor sensor = *GetInstrument().GetAcSensorConfig(0);
    sensor.unit = Set01()[1].node.measurement.definition.GetUnitOrDefault();
    GetInstrument().SetAcSensorConfig(0, &sensor);
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
  }
  void TearDown() override {
    analyser_.DestroyWindow();
    fs::remove(fs::path(AppPaths::Get().GetDemoPath()) / "KT9demo.txt");
    fs::remove_all(folder_);
    pm::test::ScreenScene::TearDown();
  }

  void Enter() {
    ASSERT_TRUE(analyser_.CreatePage(&main));
    analyser_.UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "analyser";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::string KeyText(int key) { return pm::test::Narrow(GetSoftKeyBar().GetKeyText(key)); }

  std::wstring folder_;
  ScreenModulAnalyser analyser_;
};

TEST_F(AnalyserPage, MeasuresASetLiveAndSavesIt) {
  pm::test::MainLogCapture log;
  Enter();
  ASSERT_NE(analyser_.GetListWindow(), nullptr);
  EXPECT_EQ(analyser_.GetListWindow()->GetDlgCtrlID(), ScreenModulAnalyser::kProjectList);
  Shot("project-list");
  analyser_.GetListWindow()->SelectByText(L"Set01");
  EXPECT_TRUE(analyser_.HandleKey(VK_RETURN, 0));
  ui.RunUntilIdle();
  ASSERT_NE(analyser_.GetGraphWindow(), nullptr);  // the set view
  EXPECT_EQ(analyser_.GetListWindow(), nullptr);
  EXPECT_EQ(KeyText(6), "Set");
  EXPECT_EQ(KeyText(8), "Meas");
  EXPECT_EQ(KeyText(9), "MENU");

  // Enter starts: the temperature is asked first.
  for (wchar_t c : std::wstring(L"12.5 \u00B0C")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(analyser_.HandleKey(VK_RETURN, 0));
  ASSERT_TRUE(analyser_.IsMeasuring());
  ASSERT_NE(analyser_.GetEngine(), nullptr);
  bool shot = false;
  for (int round = 0; round < 2000 && analyser_.IsMeasuring(); ++round) {
    ui.AdvanceClock(ScreenModul::kPollMs);
    if (!shot && round == 1) {
      Shot("set-view-measuring");
      shot = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(analyser_.IsMeasuring());
  ASSERT_TRUE(shot);
  Shot("set-view-measured");
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Meas stopped"), lines.end());

  // "Save Data" is enabled and saves.
  MyListBox menu;
  analyser_.FillModuleMenu(&menu);
  bool saveEnabled = false;
  for (UINT i = 0; i < menu.GetCellCount(); ++i) {
    if (menu.GetCell(i)->id == 29) saveEnabled = menu.GetCell(i)->canTakeFocus != 0;
  }
  EXPECT_TRUE(saveEnabled);
  CString text;
  analyser_.OnModuleMenu(0, 29, text);
  ui.AdvanceClock(600);
  EXPECT_FALSE(analyser_.GetCore().ActualSetModified());

  // The project read again holds one record per measurement.
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open(folder_, L"Set01", true), m7100::NoError);
  for (std::uint32_t id : {2u, 3u, 4u}) {
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(project.FindItem(id), &project);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->Allocate(buffer->GetMeasDef().GetValueCount()));
    ASSERT_TRUE(buffer->OpenFile((fs::path(folder_) / "Set01" / "data").wstring(), std::wstring()));
    ASSERT_EQ(buffer->GetIndex().Entries().size(), 1u) << id;
    ASSERT_TRUE(buffer->ReadRecord(0)) << id;
    if (auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(buffer.get())) {
      const double* values = spectrum->GetValues();
      const std::uint32_t count = static_cast<std::uint32_t>(spectrum->GetMeasDef().GetValueCount());
      ASSERT_GT(count, 100u);
      const std::uint32_t peak = static_cast<std::uint32_t>(std::max_element(values + 1, values + count) - values);
      const double hertz = peak * 800.0 / 3200.0;
      EXPECT_GE(hertz, 20.0);
      EXPECT_LE(hertz, 55.0);
      for (std::uint32_t i = 0; i < count; ++i) ASSERT_TRUE(std::isfinite(values[i])) << i;
    } else {
      const double value = static_cast<m7100::DataBufferStatic*>(buffer.get())->GetValue();
      EXPECT_TRUE(std::isfinite(value)) << id;
      if (id == 4) {
        EXPECT_DOUBLE_EQ(value, 12.5);
      } else {
        EXPECT_GT(value, 0.0);
      }
    }
  }
}

}  // namespace
