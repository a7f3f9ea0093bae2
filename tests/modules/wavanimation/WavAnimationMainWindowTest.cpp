#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardProcessValues.h"
#include "boards/Instrument.h"
#include "buffers/signals/DataBufferTime.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/UsbManager.h"
#include "controls/lists/MySelectDlg.h"
#include "core/MainLogCapture.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "modules/wavanimation/ScreenModulWavAnimation.h"
#include "modules/wavanimation/WavAnimationDialog.h"
#include "platform/base/TextCodec.h"
#include "shell/MainWindowScene.h"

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
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    fs::create_directories(paths.GetModelsPath());
    fs::copy_file(source / "data" / "work" / "models" / "Frame.model", fs::path(paths.GetModelsPath()) / "Frame.model",
                  fs::copy_options::overwrite_existing);
  }
  ScreenModulWavAnimation* Page() { return dynamic_cast<ScreenModulWavAnimation*>(dlg->GetModulePage()); }
  void WaveShot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "wavanimation";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(*dlg, (dir / (name + ".png")).wstring())) << name;
  }
};

TEST_F(WavAnimationMainWindow, ModuleTwentyOpensThePageWhoseFirstProjectGetsOneWaveformPerDirection) {
  Make();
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
}

}  // namespace
}  // namespace pm::test
