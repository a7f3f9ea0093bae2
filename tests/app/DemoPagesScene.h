#pragma once

#include <cstdint>
#include <filesystem>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "app/ModulePages.h"
#include "boards/Instrument.h"
#include "modules/analyser/AnalyserExporters.h"
#include "shell/Screen.h"
#include "core/fs/AppPaths.h"
#include "shell/MainWindowScene.h"

namespace pm::test {

// What the program's start-up installed for its pages, taken away again: the table of pages is
// read while the tests are listed, before any test runs.
inline void UninstallModulePages() {
  CKT9Dlg::ClearModulePages();
  SetAnalyserExporters(AnalyserExporters());
  GetSettingsDialogs().makeStethoscopePage = nullptr;
}

// The main window with the program's pages, whose boards replay the demonstration record without
// real-time pacing: its pacer would sleep on the test's clock.
class DemoPagesScene : public MainWindowScene {
 protected:
  void SetUp() override {
    MainWindowScene::SetUp();
    savedInstrument_ = GetInstrument();
    savedPlaySpeed_ = GetInstrumentGlobals().recPlaySpeed;
    pictureFolder = L"" PM_SOURCE_DIR L"/data/skins";
    SetFilterCoefFolder(CommittedCoefFolder());
    GetInstrumentGlobals().recPlaySpeed = 0;
    namespace fs = std::filesystem;
    const AppPaths& paths = AppPaths::Get();
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    CKT9Dlg::ClearModulePages();
    InstallModulePages();
  }
  void TearDown() override {
    MainWindowScene::TearDown();
    UninstallModulePages();
    GetInstrument() = savedInstrument_;
    GetInstrumentGlobals().recPlaySpeed = savedPlaySpeed_;
  }
  // After the window's start-up, which counts the boards: two boards replay the demonstration.
  static void UseDemoSource() {
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(2, 2);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
  }

 private:
  Instrument savedInstrument_;
  std::uint32_t savedPlaySpeed_ = 1;
};

}  // namespace pm::test
