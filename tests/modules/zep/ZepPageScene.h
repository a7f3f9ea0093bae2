#pragma once
// The world of the ZEP page tests: the page on a screen of one interface style, its project
// root emptied, and a "pump" model (points A, B and C, two edges; directions 1 and 2 on A, 3
// on B, 4 on C) in projects of a chosen measurement type. A measured block is put into the
// page's buffer as the engine leaves it; keys go to the page as the soft-key bar or the
// function buttons send them.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "modules/zep/ScreenModulZEP.h"
#include "platform/base/TextCodec.h"
#include "shell/ScreenScene.h"
#include "zep/MeshModel.h"
#include "zep/Project.h"
#include "zepview/ZepWindow.h"

namespace zeptest {

namespace fs = std::filesystem;

inline MeshModel PumpModel() {
  MeshModel model;
  model.vertices = {{"A", 0.0, 0.0, 0.0}, {"B", 1.0, 0.0, 0.0}, {"C", 1.0, 1.0, 0.0}};
  model.edges = {{"A", "B"}, {"B", "C"}};
  model.dirs = {{1, "A", 0.0, 0.0}, {2, "A", 1.5707963267948966, 0.0}, {3, "B", 0.0, 0.0}, {4, "C", 0.0, 0.0}};
  return model;
}

inline void WriteJsonFile(const fs::path& path, const MeshModel& model) {
  Json::Value value;
  model.ToJson(value);
  std::ofstream(path, std::ios::binary) << Json::writeString(Json::StreamWriterBuilder(), value);
}

inline std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }

class ZepPageScene : public pm::test::ScreenScene {
 protected:
  explicit ZepPageScene(int style = 2, int width = 1225, int height = 864) : ScreenScene(style, width, height) {}

  void SetUp() override {
    ScreenScene::SetUp();
    // The graphs of the buffers, as the program registers them.
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
    RegisterTrendGraphMakers();
    root_ = fs::path(AppPaths::Get().DataDir) / "KT9zep";
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    ScreenScene::TearDown();
  }

  // The boards measure the committed demonstration signal (a tone with its tacho on AC 1).
  void UseDemonstrationSource() {
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    const AppPaths& paths = AppPaths::Get();
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
  }

  // A project of the type with the pump model; the settings file written unless asked not to.
  fs::path MakeProject(const std::string& name, MeasType type, bool withScript = true) {
    const fs::path folder = root_ / name;
    zep::Project project;
    project.Create(folder.wstring());
    MeasurementSetup setup = project.GetMeasItem().node.measurement;
    EXPECT_TRUE(setup.definition.SetType(type));
    if (type == kMeasFrf) {
      const float high = 200.0f;
      const std::int32_t lines = 400;
      setup.definition.SetHighFrequency(&high);
      setup.definition.SetLines(&lines);
      *setup.definition.GetFrfEstimatorPtr() = 1;  // H1
    }
    project.SetMeasurementSetup(setup);
    project.Close();
    WriteJsonFile(folder / "mesh", PumpModel());
    if (!withScript) fs::remove(folder / "script");
    return folder;
  }

  void Enter(const CString& start = CString()) {
    page_ = std::make_unique<ScreenModulZEP>(start);
    ASSERT_TRUE(page_->CreatePage(&main));
    page_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScreenModulZEP& Page() { return *page_; }
  zep::ZepWindow& View() { return *Page().GetModelView(); }

  // A soft key by its index, as the bar runs it (only when enabled).
  void SoftKey(int key) {
    Ftion* callback = GetSoftKeyBar().GetKeyCallback(key);
    ASSERT_NE(callback, nullptr) << key;
    if (GetSoftKeyBar().IsKeyIndexEnabled(key)) callback->Invoke();
    ui.RunUntilIdle();
    Page().UpdateSoftKeys();
    Page().UpdateHeader();
  }
  std::string KeyText(int key) { return Utf8(GetSoftKeyBar().GetKeyText(key)); }
  bool KeyEnabled(int key) { return GetSoftKeyBar().IsKeyIndexEnabled(key); }
  std::string Pane(int pane) { return Utf8(Page().StatusBar().GetPane(pane).mainText); }
  std::string Note() { return Utf8(Page().StatusBar().GetPane(1).rightText); }

  // The block an amplitude-and-phase measurement leaves: amplitude, phase in degrees.
  void Measured(double amplitude, double phaseDegrees) {
    zep::Binder& binder = *Page().GetBinder();
    MeasHeader& header = binder.GetHeader();
    header.itemId = zep::kMeasItemId;
    header.valueCount = binder.GetArrayLength();
    header.averages = 4;
    binder.GetArray(0)[0] = amplitude;
    binder.GetArray(1)[0] = phaseDegrees;
    binder.GetBuffer()->MarkNewData();
    binder.GetBuffer()->MarkUnsaved();
    Page().UpdateSoftKeys();
  }

  // Runs the step while the page's next modal box is up: its caption and text lines are
  // kept, then the key answers it.
  void AnswerBox(UINT key, std::vector<std::string>& seen) {
    ui.ScriptCall([this, &seen] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
          seen.push_back(pm::test::Narrow(box->CaptionLabel().GetStoredText()) + "|" +
                         pm::test::Narrow(box->TextLabel().GetStoredText()));
        }
      }
    });
    ui.ScriptKey(key);
  }

  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "zep";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }

  fs::path root_;
  std::unique_ptr<ScreenModulZEP> page_;
};

}  // namespace zeptest
