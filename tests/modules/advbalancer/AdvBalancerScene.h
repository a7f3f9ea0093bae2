#pragma once
// The advanced balancer page's world: the test's main window with the page registered for
// row 19, jobs written by AdvBalancerData::SaveAs into the module folder, opening a job as
// the module opener does, waiting for the solver's end, the boxes the page shows read by the
// script, and screenshots into the build folder's screens/advbalancer/.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "MainWindowScene.h"
#include "boards/Instrument.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "core/fs/UtilsError.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "modules/advbalancer/AdvBalancerWnd.h"
#include "modules/advbalancer/ScreenModulAdvBalancer.h"

namespace pm::test {

inline std::string Narrow(const CString& text) {
  std::string out;
  for (wchar_t c : std::wstring(text.GetString())) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

class AdvBalancerScene : public MainWindowScene {
 protected:
  void SetUp() override {
    MainWindowScene::SetUp();
    GetInstrument().InitCnt(1, 1);
    CKT9Dlg::RegisterModulePage(ScreenModulAdvBalancer::kModuleNumber, [](const CString& project) {
      auto made = std::make_unique<ScreenModulAdvBalancer>();
      made->SetStartProject(project);
      return made;
    });
    Make();
  }

  static std::filesystem::path ModuleFolder() {
    return std::filesystem::path(AppPaths::Get().DataDir) / ScreenModulAdvBalancer::kFolderName;
  }

  static void SaveJob(AdvBalancerData& job, const std::wstring& name) {
    ASSERT_EQ(job.SaveAs((ModuleFolder() / name).wstring()), m7100::NoError);
  }

  // One plane, one point: V0 = 10 at 0, V1 = 10 at 90 (25 Hz), trial weight 5 g at 0.
  static AdvBalancerData QuarterTurnJob() {
    AdvBalancerSettings s;
    s.amplitudeMode = 3;
    AdvBalancerData job;
    job.InitFromSettings(s);
    job.SetRunValue(0, 0, AdvBalancerRunValue{0, 10.0, 0.0, 25.0});
    job.SetRunValue(1, 0, AdvBalancerRunValue{0, 10.0, 90.0, 25.0});
    job.SetTrialWeight(1, 5.0, 0.0);
    return job;
  }

  // Opens the job as the module opener does; the boxes shown on the way are answered with
  // Enter and their captions kept.
  void Open(const std::wstring& name, int answered = 0) {
    for (int i = 0; i < answered; ++i) ReadBox();
    dlg->OpenModule(ScreenModulAdvBalancer::kModuleNumber, CString(name.c_str()));
    ui.RunUntilIdle();
    page = dynamic_cast<ScreenModulAdvBalancer*>(dlg->GetModulePage());
    ASSERT_NE(page, nullptr);
    wnd = dynamic_cast<AdvBalancerWnd*>(page->GetProjectWindow());
  }

  // Lets the solver end and its message arrive. Real time is a guard against a solver that
  // never ends, nothing more: ten minutes, as a sanitizer build on a machine loaded four
  // times over its cores took more than one.
  void WaitSolved() {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (wnd != nullptr && wnd->IsSolving() && std::chrono::steady_clock::now() < guard) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ui.RunUntilIdle();
    }
    ASSERT_TRUE(wnd == nullptr || !wnd->IsSolving());
  }

  template <class T>
  T* FindOpen() {
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true))
      if (auto* found = dynamic_cast<T*>(w)) return found;
    return nullptr;
  }

  // The next box's caption goes into boxes; Enter answers it (OK or Yes).
  void ReadBox(UINT key = VK_RETURN, const std::string& shot = std::string()) {
    ui.ScriptCall([this, shot] {
      if (!shot.empty()) Shot(shot);
      if (auto* box = FindOpen<CMsgDlg>()) boxes.push_back(Narrow(box->CaptionLabel().GetStoredText()));
    });
    ui.ScriptKey(key);
  }

  void Key(UINT vk) {
    ui.PostKey(vk);
    ui.RunUntilIdle();
  }

  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "advbalancer";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(*dlg, (dir / (name + ".png")).wstring())) << name;
  }

  std::vector<std::string> Texts(const std::vector<smart::NumEntry<double>*>& entries) const {
    std::vector<std::string> out;
    for (const auto* e : entries) out.push_back(Narrow(e->GetText()));
    return out;
  }

  ScreenModulAdvBalancer* page = nullptr;
  AdvBalancerWnd* wnd = nullptr;
  std::vector<std::string> boxes;
};

}  // namespace pm::test
