// The motor current page on the demonstration board: the settings list on entry makes the
// window, two-channel boards measure one phase, Start measures the current spectra, the view
// keys switch views and header and pass the key on, key 3 needs rotor bars, the finished
// measurement's status word is judged without the sensor bits, and the settings survive
// leaving the page.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "analysis/filters/FilterCoefs.h"
#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferMca.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "controls/widgets/CMyStatusBar.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "modules/mca/McaSettings.h"
#include "modules/mca/ScreenModulMca.h"
#include "modules/mca/WndMca.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/EngineLock.h"
#include "shell/ScreenScene.h"
#include "texts/MeasNames.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

class McaPage : public pm::test::ScreenScene {
 protected:
  McaPage() : ScreenScene(2, 1225, 864) {}
  void SetUp() override {
    ScreenScene::SetUp();
    g_TextsMCA.BindTexts();
    const AppPaths& paths = AppPaths::Get();
    SetFilterCoefFolder((fs::path(PM_SOURCE_DIR) / "data" / "KT9coef").wstring());
    GetUsbManager() = UsbManager();
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    GetInstrument().InitChannelsCnt(4, 4);
    // A known supply and speed: no detection before the measurement.
    GetMcaSettings() = McaSettings();
    GetMcaSettings().lineFrequency = 50.0f;
    GetMcaSettings().speedFrequency = 24.4f;
    GetMcaSettings().rotorBars = 28;
    // Current clamps on the phases.
    for (AcSensor& sensor : GetMcaSettings().sensors) sensor.unit = m7100::kUnitAmpere;
    SaveMca(GetSettingsStore());
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    ScreenScene::TearDown();
  }
  void Enter(std::initializer_list<UINT> dialogKeys) {
    page_ = std::make_unique<ScreenModulMca>();
    ASSERT_TRUE(page_->CreatePage(&main));
    for (UINT key : dialogKeys) ui.ScriptKey(key);
    page_->OnEnter();
    ui.RunUntilIdle();
  }
  void Leave() {
    page_->Close(false);
    page_->DestroyWindow();
    page_.reset();
  }
  std::string Header() { return Narrow(page_->StatusBar().GetPane(0).mainText); }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "mca";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  // The message box open now: "caption|text", or "entry" for a text entry, or "".
  std::string OpenBox() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        return Narrow(box->CaptionLabel().GetStoredText()) + "|" + Narrow(box->TextLabel().GetStoredText());
      }
      if (dynamic_cast<CTextEditDlg*>(w) != nullptr) return "entry";
    }
    return std::string();
  }
  std::unique_ptr<ScreenModulMca> page_;
};

TEST(McaPageRules, TheSensorBitsOfTheStatusWordAreNoProblem) {
  g_TextsError.BindTexts();
  EXPECT_EQ(ScreenModulMca::StatusProblem(0x01), g_TextsError.Overload);
  for (DWORD status : {0x00u, 0x04u, 0x08u, 0x20u, 0x2Cu}) {
    EXPECT_TRUE(ScreenModulMca::StatusProblem(status).IsEmpty()) << status;
  }
  for (DWORD status : {0x01u, 0x05u, 0x02u, 0x40u}) {
    EXPECT_EQ(ScreenModulMca::StatusProblem(status), FormatMeasStatusOf(status)) << status;
    EXPECT_FALSE(ScreenModulMca::StatusProblem(status).IsEmpty()) << status;
  }
}

TEST(McaPageRules, TheRecordAndTheBlockCarryTheSameFields) {
  McaSettings settings;
  settings.threeChannels = false;
  settings.ch1 = 3;
  settings.ch2 = 4;
  settings.ch3 = 5;
  settings.polePairs = 2;
  settings.rotorBars = 40000;  // stored as an unsigned count
  settings.lineFrequency = 60.0f;
  settings.speedFrequency = 29.1f;
  const McsaSettings block = ScreenModulMca::ToBlock(settings);
  EXPECT_EQ(block.threePhase, 0);
  EXPECT_EQ(block.channel, 3);
  EXPECT_EQ(block.thirdChannel, 5);
  EXPECT_EQ(static_cast<std::uint16_t>(block.rotorBars), 40000);
  McaSettings back;
  ScreenModulMca::FromBlock(block, back);
  EXPECT_EQ(back.threeChannels, false);
  EXPECT_EQ(back.ch2, 4);
  EXPECT_EQ(back.polePairs, 2);
  EXPECT_EQ(back.rotorBars, 40000);
  EXPECT_EQ(back.lineFrequency, 60.0f);
  EXPECT_EQ(back.speedFrequency, 29.1f);
}

TEST_F(McaPage, TwoChannelBoardsMeasureOnePhase) {
  GetInstrument().acPerBoard = 2;
  GetMcaSettings().threeChannels = true;
  Enter({VK_ESCAPE});
  EXPECT_FALSE(GetMcaSettings().threeChannels);
  EXPECT_FALSE(page_->HasMeasSettings());
}

TEST_F(McaPage, StartMeasuresAndTheViewKeysSwitchViewsAndHeader) {
  Enter({VK_ESCAPE});
  ASSERT_NE(page_->GetWindow(), nullptr);
  Shot("page-entered");
  ASSERT_TRUE(page_->OnStartKey());
  ASSERT_TRUE(page_->IsMeasuring());
  ASSERT_TRUE(PollUntil([this] { return pm::test::HasDataLocked(*page_, *page_->GetBuffer()); },
                        ScreenModul::kPollMs, 20));
  Shot("page-measuring");
  // The demonstration signal is no steady supply: its line frequency is unstable, which the
  // box tells at the end; OK closes it.
  // A poll tick queued before the end arrives while the box is open: no second end, no box.
  ui.ScriptCall([this] {
    Shot("page-status-box");
    page_->SendMessage(WM_TIMER, ScreenModul::kPollTimer, 0);
  });
  ui.ScriptKey(VK_RETURN);
  page_->OnStopKey();
  ASSERT_TRUE(PollUntil([this] { return !page_->IsMeasuring(); }, ScreenModul::kPollMs, 10));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);  // the box was shown and answered

  struct Step {
    bool (ScreenModulMca::*key)();
    const CString* name;
    const char* shot;
  };
  const Step steps[] = {{&ScreenModulMca::OnGraphKey1, &g_TextsMCA.PowerQuality, "page-power-quality"},
                        {&ScreenModulMca::OnGraphKey2, &g_TextsMCA.Eccentricity, "page-eccentricity"},
                        {&ScreenModulMca::OnGraphKey4, &g_TextsMCA.Rotor, "page-rotor"}};
  for (const Step& s : steps) {
    EXPECT_FALSE((page_.get()->*s.key)());
    ui.RunUntilIdle();
    EXPECT_EQ(Narrow(page_->GetViewName()), Narrow(*s.name));
    EXPECT_NE(Header().find(Narrow(*s.name)), std::string::npos) << Header();
    Shot(s.shot);
  }
  // Key 3 (Ecc.) needs rotor bars.
  page_->UpdateSoftKeys();
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(3));
}

TEST_F(McaPage, WithoutRotorBarsTheEccentricityKeyIsOffAndTheSettingsAreKept) {
  GetMcaSettings().rotorBars = 0;
  SaveMca(GetSettingsStore());
  Enter({VK_ESCAPE});
  page_->Activate();
  page_->UpdateSoftKeys();
  EXPECT_FALSE(GetSoftKeyBar().IsKeyIndexEnabled(3));
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(1));
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(2));
  Leave();
  GetMcaSettings() = McaSettings();
  LoadMca(GetSettingsStore(), true);
  EXPECT_EQ(GetMcaSettings().rotorBars, 0);
  EXPECT_EQ(GetMcaSettings().lineFrequency, 50.0f);
  EXPECT_EQ(GetMcaSettings().speedFrequency, 24.4f);
}

// The motor speed left to the tacho: the detection measures it on the demonstration source,
// and the evaluation rests on that speed (rotor slip and bar frequencies), not on a missing one.
TEST_F(McaPage, TheDetectedSpeedIsTheOneTheEvaluationUses) {
  GetMcaSettings().speedFrequency = -1.0f;
  SaveMca(GetSettingsStore());
  Enter({VK_ESCAPE});
  ASSERT_TRUE(page_->OnStartKey());
  ASSERT_TRUE(PollUntil([this] { return page_->IsMeasuring() && pm::test::HasDataLocked(*page_, *page_->GetBuffer()); },
                        ScreenModul::kPollMs, 10));
  Shot("detected-speed");
  ui.ScriptKey(VK_RETURN);  // the unstable line frequency box at the end
  page_->OnStopKey();
  ASSERT_TRUE(PollUntil([this] { return !page_->IsMeasuring(); }, ScreenModul::kPollMs, 10));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  ui.RunUntilIdle();
  Shot("detected-speed-result");
  const DetectedValue& speed = page_->GetDetectedSpeed();
  EXPECT_TRUE(speed.needed);
  EXPECT_GT(speed.value, 0.0);
  const m7100::McsaEvaluation& evaluation = dynamic_cast<m7100::DataBufferMca&>(*page_->GetBuffer()).GetEvaluation();
  EXPECT_FALSE(evaluation.speedMissing);
  EXPECT_NEAR(evaluation.speed, speed.value, 1e-6);
  EXPECT_GT(evaluation.barFrequency, 0.0);
}

// A new work folder's sensors are in g: whether the line frequency is given or detected, Start
// ends at once with a box that names the sensors and the setting to change, and the page is idle.
TEST_F(McaPage, SensorsWithoutCurrentEndTheStartWithTheSettingToChange) {
  for (float line : {-1.0f, 50.0f}) {
    SCOPED_TRACE(line);
    GetMcaSettings() = McaSettings();
    GetMcaSettings().lineFrequency = line;
    SaveMca(GetSettingsStore());
    Enter({VK_ESCAPE});
    std::string seen;
    ui.ScriptCall([this, &seen] {
      seen = OpenBox();
      Shot("sensor-unit-box");
    });
    ui.ScriptKey(VK_RETURN);
    const int exhausted = ui.ScriptExhaustedCount();
    page_->OnStartKey();
    ui.RunUntilIdle();
    PollUntil([this] { return !page_->IsMeasuring(); }, ScreenModul::kPollMs, 10);
    EXPECT_EQ(seen.substr(0, seen.find('|')), Narrow(g_TextsMessages.Error)) << seen;
    for (int ch = 1; ch <= 3; ++ch) {
      const std::string sensor = "(g-ch" + std::to_string(ch) + ")";
      EXPECT_NE(seen.find(sensor), std::string::npos) << seen;
    }
    EXPECT_NE(seen.find(Narrow(g_TextsMCA.SetSensorUnit)), std::string::npos) << seen;
    // That one box and no other.
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted);
    EXPECT_FALSE(page_->IsMeasuring());
    EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(15));
    EXPECT_EQ(Header(), Narrow(g_TextsModuls.MCSA + L" " + g_TextsMCA.Rotor));
    Leave();
  }
}

// The harmonic markers of the power-quality view run up to the top right corner, where the
// cursor readout is drawn: a label there goes one line lower instead of under the readout.
TEST_F(McaPage, MarkerLabelsKeepClearOfTheReadout) {
  Enter({VK_ESCAPE});
  ui.ScriptKey(VK_RETURN);  // the unstable line frequency box at the end
  ASSERT_TRUE(page_->OnStartKey());
  ASSERT_TRUE(PollUntil([this] { return pm::test::HasDataLocked(*page_, *page_->GetBuffer()); },
                        ScreenModul::kPollMs, 20));
  page_->OnStopKey();
  ASSERT_TRUE(PollUntil([this] { return !page_->IsMeasuring(); }, ScreenModul::kPollMs, 10));
  page_->OnGraphKey1();
  ui.RunUntilIdle();
  Shot("power-quality-marker-labels");
  auto& graph = dynamic_cast<CGraphSpectrum&>(*page_->GetWindow()->GetCurrentGraph());
  const CRect plot(graph.GetAmplitudePane().GetPlotRect());
  const CRect readout(graph.GetMarkerReadoutBox());
  ASSERT_FALSE(readout.IsRectEmpty()) << Narrow(graph.GetCursorText());
  ASSERT_GE(graph.GetMarkerLabelBoxes().size(), 12u);
  int lowered = 0;
  for (const RECT& label : graph.GetMarkerLabelBoxes()) {
    EXPECT_FALSE(CRect().IntersectRect(label, readout))
        << label.left << "," << label.top << " under the readout " << readout.left << "," << readout.top;
    // Nor cut off at the edge: the last harmonic sits on the plot's right end.
    EXPECT_GE(label.left, plot.left);
    EXPECT_LE(label.right, plot.right + 1);
    lowered += label.top >= readout.bottom;
  }
  // Only the labels under the readout leave the first line.
  EXPECT_GE(lowered, 1);
  EXPECT_LT(lowered, static_cast<int>(graph.GetMarkerLabelBoxes().size()));
}

}  // namespace
