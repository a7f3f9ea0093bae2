// A person's first route, end to end on the analyser page in the offscreen display: a new
// route beside Route01 and Route03, its machine, its point, a spectrum of 400 lines set up in
// the (scripted) measurement setup dialog, measured on the demonstration source and stored;
// the project reader finds the record with its 400 lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferSpec.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "core/fs/DataVolume.h"
#include "files/MeasurementSetup.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/MeasSetupDialogSeam.h"
#include "projects/RouteProjectFiles.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

class AnalyserFlow : public pm::test::AnalyserPageScene {
 protected:
  void SetUp() override {
    AnalyserPageScene::SetUp();
    fs::remove_all(fs::path(GetFlashDiscPath()) / "KT9route");
    GetInstrumentGlobals().routeSave = true;
    // The dialog a person fills in: a spectrum of 400 lines, OK.
    previous_ = SetMeasSetupDialogRunner([this](MeasurementSetup& setup, const MeasDefLimits*, bool, bool, bool,
                                                bool, BYTE* allChannels) {
      ++dialogs_;
      EXPECT_TRUE(setup.definition.SetType(kMeasSpectrum));
      const std::int32_t lines = 400;
      const float high = 200.0f;
      const std::uint8_t channel = 0;
      EXPECT_TRUE(setup.definition.SetLines(&lines));
      setup.definition.SetHighFrequency(&high);
      EXPECT_TRUE(setup.definition.SetChannel(&channel));
      if (allChannels != nullptr) *allChannels = 0;
      return true;
    });
  }
  void TearDown() override {
    SetMeasSetupDialogRunner(previous_);
    fs::remove_all(fs::path(GetFlashDiscPath()) / "KT9route");
    AnalyserPageScene::TearDown();
  }

  // Records the open box's caption or the open entry's text when the script gets there.
  void Look() {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
          seen_.push_back("box " + Narrow(box->CaptionLabel().GetStoredText()));
          return;
        }
        if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) {
          seen_.push_back("entry " + Narrow(GetWindowTextOf(&entry->Edit())));
          return;
        }
      }
    });
  }
  void Module(int id) {
    CString text;
    Page().OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }
  void Tools(int id) {
    CString text;
    Page().OnToolsMenu(0, id, text);
    ui.RunUntilIdle();
  }

  MeasSetupDialogRunner previous_;
  int dialogs_ = 0;
  std::vector<std::string> seen_;
};

TEST_F(AnalyserFlow, ANewRouteIsBuiltMeasuredAndReadBack) {
  WriteProject(AppPaths::Get().RouteDir, L"Route03", pm::test::Route01());
  Enter(2);
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);

  // "New" proposes the free number; "Plant" is made, with its placeholder on the disc.
  Look();
  for (wchar_t c : std::wstring(L"Plant")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNew);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Route02"}));
  EXPECT_TRUE(fs::is_regular_file(fs::path(GetFlashDiscPath()) / "KT9route" / "Plant" / "script.kt9"));
  ASSERT_EQ(Current(), "Plant");

  // Into the route: a machine, and in it a point, each under the proposed name.
  Choose(L"Plant");
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewItem);
  ASSERT_EQ(Current(), "Machine01");
  Choose(L"Machine01");
  Look();
  ui.ScriptKey(VK_RETURN);
  Module(kCmdNewItem);
  ASSERT_EQ(Current(), "Point01");
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Route02", "entry Machine01", "entry Point01"}));

  // Enter on the point opens its (empty) set; "New Advanced" adds the spectrum.
  seen_.clear();
  Choose(L"Point01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  ASSERT_FALSE(Page().IsMeasuring());
  Look();
  ui.ScriptKey(VK_RETURN);
  Tools(kToolNewAdvanced);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Meas01"}));
  EXPECT_EQ(dialogs_, 1);

  // Measured on the demonstration source and stored at once.
  EXPECT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  ui.AdvanceClock(ScreenModul::kPollMs);
  Shot("flow-measuring");
  RunToEnd();
  Shot("flow-measured");
  EXPECT_FALSE(Page().GetCore().ActualSetModified());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

  // The stored project read back: Meas01 under Point01 with one record of 400 lines.
  const std::wstring folder = AppPaths::Get().RouteDir;
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open(folder, L"Plant", true), m7100::NoError);
  const ProjectItem* meas = nullptr;
  for (std::uint32_t id = 0; id < 64 && meas == nullptr; ++id) {
    const ProjectItem* item = project.FindItem(id);
    if (item != nullptr && item->node.nodeType == kNodeMeasurement) meas = item;
  }
  ASSERT_NE(meas, nullptr);
  EXPECT_STREQ(meas->name, "Meas01");
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(meas, &project);
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(buffer->Allocate(buffer->GetMeasDef().GetValueCount()));
  ASSERT_TRUE(buffer->OpenFile((fs::path(folder) / "Plant" / "data").wstring(), std::wstring()));
  ASSERT_EQ(buffer->GetIndex().Entries().size(), 1u);
  ASSERT_TRUE(buffer->ReadRecord(0));
  auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(buffer.get());
  ASSERT_NE(spectrum, nullptr);
  EXPECT_EQ(*spectrum->GetMeasDef().GetLinesPtrConst(), 400);
  const std::uint32_t count = static_cast<std::uint32_t>(spectrum->GetMeasDef().GetValueCount());
  EXPECT_GE(count, 400u);
  const double* values = spectrum->GetValues();
  for (std::uint32_t i = 0; i < count; ++i) ASSERT_TRUE(std::isfinite(values[i])) << i;
  // A measured signal, not an empty record: the demonstration board's 25 Hz tone (400 lines of 0.5 Hz).
  const double* peak = std::max_element(values + 1, values + count);
  EXPECT_GT(*peak, 0.0);
  EXPECT_DOUBLE_EQ(0.5 * static_cast<double>(peak - values), 25.0);
}

}  // namespace
