#pragma once
// The main window tests' world: a temporary work folder with a fresh settings file, the
// program's skin beside the test program, a screen of 1280 x 1024 under the harness, the
// disc usage of the work folder at 50 %, module pages made by a recording factory, and the
// main window made modeless through its whole start-up. Everything global is put back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/WorkLayout.h"
#include "controls/KeyStyleFixture.h"
#include "controls/Skin.h"
#include "controls/layout/MainLayout.h"
#include "core/MainLogCapture.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "platform/base/Volumes.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/TextCatalogue.h"
#include "shell/CKT9Dlg.h"
#include "shell/ShellState.h"
#include "shell/WindowLayoutSettings.h"

namespace pm::test {

// A module page that records what the main window does with it.
class ModulePage : public Screen {
 public:
  struct Log {
    std::vector<std::string> calls;
    CString argument;
    bool measuring = false;
  };
  explicit ModulePage(Log& log, const CString& argument) : log_(log) { log_.argument = argument; }
  void Activate() override {}
  void OnEnter() override { log_.calls.push_back("enter"); }
  void Close(bool force) override { log_.calls.push_back(force ? "close force" : "close"); }
  CString GetTitle() override { return L"Module"; }
  bool IsMeasuring() override { return log_.measuring; }
  void SetupSoftKeys() override {}
  void SetupButtons() override {}
  void UpdateHeader() override {}
  void AfterScreenshot() override { log_.calls.push_back("after screenshot"); }

 private:
  Log& log_;
};

inline void WriteTextFile(const std::wstring& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc) << text;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line == text) return true;
  }
  return false;
}

inline bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

class MainWindowScene : public ::testing::Test {
 protected:
  static constexpr int kArgumentModule = 4;  // balancer: takes the argument
  static constexpr int kPlainModule = 6;     // stethoscope: does not

  explicit MainWindowScene(int style = 2) : style_(style), ui(1280, 1024) {}

  void SetUp() override {
    g_TextCatalogue.RegisterAll();
    const AppPaths& paths = WorkLayout();
    std::filesystem::remove_all(std::filesystem::path(paths.DataDir));
    std::filesystem::remove_all(std::filesystem::path(paths.FlashDiscDir));
    std::filesystem::create_directories(std::filesystem::path(paths.DataDir));
    // Not the first start: no introduction box.
    WriteTextFile(JoinPath(paths.DataDir, L"first"), "");
    SettingsStore& store = GetSettingsStore();
    store.Init(CString(paths.SettingsFile.c_str()), CString(paths.ProfilesDir.c_str()));
    RegisterWindowLayoutSettings(store);
    store.WriteInt(L"globals", L"facelift", style_);
    GetInstrumentGlobals().virtualUseWindow = true;
    diskSpace_ = pm::SetDiskSpaceSource([this](const std::string&, pm::DiskSpace& space) {
      space.total = 1000;
      space.freeToCaller = space.totalFree = 1000 - 10 * usedPercent;
      return true;
    });
    CKT9Dlg::ClearModulePages();
    for (int number : {kArgumentModule, kPlainModule}) {
      CKT9Dlg::RegisterModulePage(number, [this, number](const CString& argument) {
        ++made;
        return std::make_unique<ModulePage>(pages[number], argument);
      });
    }
    UsbConnected = false;
    ShutdownBlocked = false;
  }

  void TearDown() override {
    Destroy();
    UndoKeys();
    CKT9Dlg::ClearModulePages();
    pm::SetDiskSpaceSource(diskSpace_);
    GetInstrumentGlobals() = savedGlobals_;
    GetMainLayout() = savedLayout_;
    GetSkin() = savedSkin_;
    ReleaseTheme();
    PageStack.clear();
    CurrentPage = nullptr;
    UsbConnected = false;
    ShutdownBlocked = false;
  }

  // The window through its start-up, as the program makes it (modeless here).
  void Make() {
    dlg = std::make_unique<CKT9Dlg>(CKT9Dlg::kDesktopTemplate);
    dlg->pictureFolder = pictureFolder;
    pm::SetMainWindow(dlg.get());
    ASSERT_TRUE(dlg->Create(CKT9Dlg::kDesktopTemplate));
    ui.RunUntilIdle();
  }

  void Destroy() {
    if (!dlg) return;
    if (dlg->GetSafeHwnd() != nullptr) dlg->DestroyWindow();
    dlg.reset();
    pm::SetMainWindow(nullptr);
  }

  void Post(UINT message, WPARAM w, LPARAM l) {
    dlg->PostMessage(message, w, l);
    ui.RunUntilIdle();
  }

  void Key(UINT vk) {
    ui.PostKey(vk);
    ui.RunUntilIdle();
  }

  bool Closed() const { return dlg->GetSafeHwnd() == nullptr || !dlg->IsWindowVisible(); }

  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "main-window";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(*dlg, (dir / (name + ".png")).wstring())) << name;
  }

  int style_;
  int usedPercent = 50;
  std::map<int, ModulePage::Log> pages;
  int made = 0;
  // The folder of the program's own pictures the window reads; empty: the one beside the test.
  std::wstring pictureFolder;

 private:
  InstrumentGlobals savedGlobals_ = GetInstrumentGlobals();
  MainLayout savedLayout_ = GetMainLayout();
  Skin savedSkin_ = GetSkin();
  pm::DiskSpaceSource diskSpace_;

 public:
  pm::UiHarness ui;
  std::unique_ptr<CKT9Dlg> dlg;
};

}  // namespace pm::test
