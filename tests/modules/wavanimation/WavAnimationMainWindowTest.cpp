#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardProcessValues.h"
#include "boards/Instrument.h"
#include "buffers/signals/DataBufferTime.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/widgets/CMyStatusBar.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/UsbManager.h"
#include "controls/lists/MySelectDlg.h"
#include "core/MainLogCapture.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "modules/wavanimation/ScreenModulWavAnimation.h"
#include "modules/wavanimation/WavAnimationDialog.h"
#include "modules/wavanimation/WavAnimationWnd.h"
#include "graphs/window/CGraphWnd.h"
#include "platform/base/TextCodec.h"
#include "shell/MainWindowScene.h"
#include "zepview/AnimationWnd.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// The program's own main window with its module pages, the demonstration source on every
// board and the shipped model in a fresh work folder.
class WavAnimationMainWindow : public MainWindowScene {
 protected:
  void SetUp() override {
    MainWindowScene::SetUp();
    // As the program registers it: by its module number, no launcher tile.
    CKT9Dlg::RegisterModulePage(ScreenModulWavAnimation::kModuleNumber, [](const CString&) -> std::unique_ptr<Screen> {
      return std::make_unique<ScreenModulWavAnimation>();
    });
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(2, 2);
    GetUsbManager() = UsbManager();
    KeypadBusy::SetBusy(false);
    SetFilterCoefFolder(CommittedCoefFolder());
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
    RegisterTrendGraphMakers();
    const AppPaths& paths = AppPaths::Get();
    const fs::path source(PM_SOURCE_DIR);
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(source / "data" / "work" / "demo" / "KT9demo.txt", fs::path(paths.GetDemoPath()) / "KT9demo.txt",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(paths.GetModelsPath());
    fs::copy_file(source / "data" / "work" / "models" / "Frame.model", fs::path(paths.GetModelsPath()) / "Frame.model",
                  fs::copy_options::overwrite_existing);
  }
  // The window's start-up reads the boards' sources from the settings file (the hardware
  // by default); the user then chooses the demonstration in the signal-source settings.
  void MakeWithDemonstrationSource() {
    Make();
    // Measured once: the trigger settings' single mode (retrig, the default, goes on until the stop key).
    for (BoardConfig& board : GetInstrument().boards) {
      board.SetDemoSource(CString(L"KT9demo.txt"));
      board.setup.options.triggerMode = MeasPlaceOptions::kSingle;
    }
  }
  ScreenModulWavAnimation* Page() { return dynamic_cast<ScreenModulWavAnimation*>(dlg->GetModulePage()); }
  void WaveShot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "wavanimation";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(*dlg, (dir / (name + ".png")).wstring())) << name;
  }
};

TEST_F(WavAnimationMainWindow, AProjectIsMeasuredAnimatedSavedAndReopenedWithTheKeys) {
  MakeWithDemonstrationSource();
  MainLogCapture log;
  dlg->OpenModule(ScreenModulWavAnimation::kModuleNumber, CString());
  ui.RunUntilIdle();
  EXPECT_TRUE(HasLine(log.Lines(), "opening waveform animation"));
  ScreenModulWavAnimation* page = Page();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetProjectList(), nullptr);
  EXPECT_EQ(page->GetProjectList()->GetCellCount(), 0u);
  WaveShot("main-window-list");

  // New: the proposal "01" taken with Enter; the list selects the new project.
  std::string entry;
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true))
      if (auto* edit = dynamic_cast<CTextEditDlg*>(w)) entry = WideToUtf8(GetWindowTextOf(&edit->Edit()).str());
  });
  ui.ScriptKey(VK_RETURN);
  CString text;
  page->OnModuleMenu(0, ScreenModulProject2::kNew, text);
  ui.RunUntilIdle();
  EXPECT_EQ(entry, "01");

  // Enter on the list opens the project and its settings at once: the model, then Save.
  bool dialogSeen = false;
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true))
      dialogSeen = dialogSeen || dynamic_cast<WavAnimationDialog*>(w) != nullptr;
  });
  ui.ScriptKey(VK_RETURN);
  ui.ScriptKey(VK_RETURN);
  ui.ScriptKey(VK_LEFT);
  ASSERT_NE(page->GetProjectList(), nullptr);
  CString name = page->GetProjectList()->GetCurText();
  page->OnUpdateCommand(MyCellBox::kNoticeEnter, ScreenModulProject2::kProjectList, 0, 0, name);
  ui.RunUntilIdle();
  EXPECT_TRUE(dialogSeen);
  ASSERT_NE(page->GetProjectWindow(), nullptr);
  std::vector<m7100::DataBuffer*> buffers;
  page->GetCore().GetActualBuffers(buffers);
  ASSERT_EQ(buffers.size(), 4u);
  for (m7100::DataBuffer* buffer : buffers) EXPECT_NE(dynamic_cast<m7100::DataBufferTime*>(buffer), nullptr);

  WaveShot("main-window-graphs");

  // Enter measures the four waveforms until the engine ends by itself.
  MainLogCapture measLog;
  Key(VK_RETURN);
  EXPECT_TRUE(HasLine(measLog.Lines(), "Starting meas"));
  for (int round = 0; round < 1200 && page->IsMeasuring(); ++round) {
    ui.AdvanceClock(ScreenModul::kPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(page->IsMeasuring());
  EXPECT_TRUE(HasLine(measLog.Lines(), "Meas stopped"));
  for (m7100::DataBuffer* buffer : buffers) EXPECT_TRUE(buffer->HasData());
  auto* window = dynamic_cast<WavAnimationWnd*>(page->GetProjectWindow());
  ASSERT_NE(window, nullptr);
  CMyStatusBar* bar = window->GetGraphWindow()->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(WideToUtf8(bar->GetPane(0).rightText.str()), "Graph 1 / 4");
  WaveShot("main-window-measured");

  // "View" (F10) shows the model; its page counter of the graphs goes with them.
  Key(VK_F10);
  EXPECT_EQ(window->GetViewMode(), 0);
  ASSERT_TRUE(window->GetAnimationWindow()->IsWindowVisible());
  EXPECT_EQ(WideToUtf8(bar->GetPane(0).rightText.str()), "");
  // "Start Animation" (F5): the point whose direction sits on AC 1 of the first board moves,
  // the one on its silent second input stays.
  Key(VK_F5);
  ASSERT_TRUE(window->GetAnimationWindow()->IsAnimating());
  ui.AdvanceClock(100);
  const Surface first = ui.Capture(*window->GetAnimationWindow());
  ui.AdvanceClock(350);
  const Surface second = ui.Capture(*window->GetAnimationWindow());
  int differing = 0;
  for (int y = 0; y < std::min(first.Height(), second.Height()); ++y)
    for (int x = 0; x < std::min(first.Width(), second.Width()); ++x) differing += first.PixelAt(x, y) != second.PixelAt(x, y);
  EXPECT_GT(differing, 0);
  WavAnimation& animation = window->GetAnimation();
  const double moving = animation.GetAmplitude(1);
  EXPECT_GT(moving, 0.0);
  EXPECT_LT(animation.GetAmplitude(2), moving * 1e-3);
  EXPECT_EQ(WideToUtf8(bar->GetPane(0).rightText.str()), "") << "the graphs' counter over the model";
  WaveShot("main-window-animation");

  // Esc stops the animation; the project menu (F8) saves the data.
  Key(VK_ESCAPE);
  EXPECT_FALSE(window->GetAnimationWindow()->IsAnimating());
  EXPECT_TRUE(page->GetCore().ActualSetModified());
  Key(VK_F8);
  Key(VK_DOWN);
  ASSERT_NE(page->GetMenuList(), nullptr);
  EXPECT_EQ(WideToUtf8(page->GetMenuList()->GetCurText().str()), "Save Data");
  Key(VK_RETURN);
  EXPECT_FALSE(page->GetCore().ActualSetModified());

  // Esc closes the project to the list; Enter reopens it, OK in its settings keeps the data.
  Key(VK_ESCAPE);
  ASSERT_NE(page->GetProjectList(), nullptr);
  EXPECT_EQ(page->GetProjectWindow(), nullptr);
  ui.ScriptKey(VK_LEFT);
  Key(VK_RETURN);
  window = dynamic_cast<WavAnimationWnd*>(page->GetProjectWindow());
  ASSERT_NE(window, nullptr);
  buffers.clear();
  page->GetCore().GetActualBuffers(buffers);
  ASSERT_EQ(buffers.size(), 4u);
  EXPECT_TRUE(page->GetCore().ActualPointHasData(true));
  const Json::Value document = page->GetCore().GetProjectExtension("wav animation");
  EXPECT_EQ(document["model name"].asString(), "Frame");
  EXPECT_EQ(document["dirs to buffers"].size(), 4u);

  // "View Trend" (the menu's last row; "Save Data" is off and skipped) shows the stored waveforms.
  Key(VK_F8);
  Key(VK_DOWN);
  Key(VK_DOWN);
  ASSERT_NE(page->GetMenuList(), nullptr);
  EXPECT_EQ(WideToUtf8(page->GetMenuList()->GetCurText().str()), "View Trend");
  Key(VK_RETURN);
  EXPECT_TRUE(window->IsReferenceView());
  ASSERT_NE(page->GetCore().GetReferenceSetItems(), nullptr);
  EXPECT_EQ(page->GetCore().GetReferenceSetItems()->size(), 4u);
  WaveShot("main-window-trend");
  Key(VK_ESCAPE);
  EXPECT_FALSE(window->IsReferenceView());
}

}  // namespace
}  // namespace pm::test
