#pragma once
// The waveform animation tests' world: the page scene (style 2 at 1225 x 864) with two
// boards of two AC inputs playing the program's demonstration source, the shipped frame model
// in the models folder, and steps that read the open dialog, script it and measure.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analyser/AnalyzerCore.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardProcessValues.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferTime.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/UsbManager.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "modules/wavanimation/ScreenModulWavAnimation.h"
#include "modules/wavanimation/WavAnimationDialog.h"
#include "modules/wavanimation/WavAnimationWnd.h"
#include "platform/base/TextCodec.h"
#include "shell/ScreenScene.h"

namespace pm::test {

class WavAnimationScene : public ScreenScene {
 protected:
  WavAnimationScene() : ScreenScene(2, 1225, 864) {}

  void SetUp() override {
    ScreenScene::SetUp();
    GetUsbManager() = UsbManager();
    KeypadBusy::SetBusy(false);
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
    RegisterTrendGraphMakers();
    SetFilterCoefFolder(CommittedCoefFolder());
    const AppPaths& paths = AppPaths::Get();
    std::filesystem::remove_all(Projects());
    std::filesystem::create_directories(paths.GetDemoPath());
    std::filesystem::copy_file(Source() / "data" / "work" / "demo" / "KT9demo.txt",
                               std::filesystem::path(paths.GetDemoPath()) / "KT9demo.txt",
                               std::filesystem::copy_options::overwrite_existing);
    // Measured once: the trigger settings' single mode (retrig, the default, goes on until the stop key).
    for (BoardConfig& board : GetInstrument().boards) {
      board.SetDemoSource(CString(L"KT9demo.txt"));
      board.setup.options.triggerMode = MeasPlaceOptions::kSingle;
    }
    std::filesystem::remove_all(Models());
    std::filesystem::create_directories(Models());
    std::filesystem::copy_file(Source() / "data" / "work" / "models" / "Frame.model", Models() / "Frame.model");
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    std::filesystem::remove_all(Projects());
    std::filesystem::remove_all(Models());
    ScreenScene::TearDown();
  }

  static std::filesystem::path Source() { return std::filesystem::path(PM_SOURCE_DIR); }
  static std::filesystem::path Models() { return std::filesystem::path(AppPaths::Get().GetModelsPath()); }
  static std::filesystem::path Projects() {
    return std::filesystem::path(AppPaths::Get().DataDir) / "KT9wavanimation";
  }

  void Enter() {
    page_ = std::make_unique<ScreenModulWavAnimation>();
    ASSERT_TRUE(page_->CreatePage(&main));
    page_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScreenModulWavAnimation& Page() { return *page_; }
  WavAnimationWnd* Window() { return dynamic_cast<WavAnimationWnd*>(Page().GetProjectWindow()); }
  AnalyzerCore& Core() { return Page().GetCore(); }

  std::vector<std::string> ListRows() {
    std::vector<std::string> rows;
    MySelectDlg* list = Page().GetProjectList();
    if (list == nullptr) return rows;
    for (UINT i = 0; i < list->GetCellCount(); ++i) {
      CString text;
      list->GetRowText(i, text);
      rows.push_back(Narrow(text));
    }
    return rows;
  }

  WavAnimationDialog* OpenDialog() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* dialog = dynamic_cast<WavAnimationDialog*>(w)) return dialog;
    return nullptr;
  }
  static std::vector<std::string> DialogRows(WavAnimationDialog& dialog) {
    std::vector<std::string> rows;
    for (UINT i = 0; i < dialog.GetCellCount(); ++i) {
      CString text;
      dialog.GetRowText(i, text);
      rows.push_back(Narrow(text) + "=" + Narrow(dialog.GetItemValueText(i)));
    }
    return rows;
  }
  // What is open when the script gets there: "box <caption>|<text>", "entry <text>",
  // "dialog", "none".
  std::string OpenNow() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        return "box " + Utf8(box->CaptionLabel().GetStoredText()) + "|" + Utf8(box->TextLabel().GetStoredText());
      }
      if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) return "entry " + Utf8(GetWindowTextOf(&entry->Edit()));
    }
    return OpenDialog() != nullptr ? "dialog" : "none";
  }
  void ReadOpen() {
    ui.ScriptCall([this] { seen.push_back(OpenNow()); });
  }
  // The dialog's model row: opens its choices, moves down the given rows, takes the choice.
  void ScriptChooseModel(int down) {
    ui.ScriptKey(VK_RETURN);
    for (int i = 0; i < down; ++i) ui.ScriptKey(VK_DOWN);
    ui.ScriptKey(VK_RETURN);
  }
  // A new project of the proposed name whose settings take the frame model (the first of
  // the list) with the default channels.
  void NewFrameProject(const std::string& shot = std::string()) {
    ReadOpen();
    ui.ScriptKey(VK_RETURN);
    Page().CreateNewProject();
    ui.RunUntilIdle();
    // The new project is selected in the list; opening it opens its settings at once.
    MySelectDlg* list = Page().GetProjectList();
    ASSERT_NE(list, nullptr);
    ReadOpen();
    ScriptChooseModel(0);
    ui.ScriptCall([this, shot] {
      if (WavAnimationDialog* dialog = OpenDialog()) dialogRows = DialogRows(*dialog);
      if (!shot.empty()) Shot(shot);
    });
    ui.ScriptKey(VK_LEFT);
    OpenFromList(list->GetCurText());
  }
  // Enter on the project list's row of that name, as the list reports it.
  void OpenFromList(const CString& name) {
    CString text = name;
    Page().OnUpdateCommand(MyCellBox::kNoticeEnter, ScreenModulProject2::kProjectList, 0, 0, text);
    ui.RunUntilIdle();
    ASSERT_NE(Window(), nullptr);
    ASSERT_EQ(Page().GetProjectList(), nullptr);
  }
  // Polls until the engine has ended by itself (real time as a guard only).
  void MeasureToTheEnd() {
    Page().StartMeasurement();
    for (int round = 0; round < 1200 && Page().IsMeasuring(); ++round) {
      ui.AdvanceClock(ScreenModul::kPollMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(Page().IsMeasuring());
  }
  std::vector<m7100::DataBuffer*> Buffers() {
    std::vector<m7100::DataBuffer*> buffers;
    Core().GetActualBuffers(buffers);
    return buffers;
  }
  std::vector<int> Channels() {
    std::vector<int> channels;
    for (m7100::DataBuffer* buffer : Buffers()) channels.push_back(*buffer->GetMeasDef().GetChannelPtrConst());
    return channels;
  }
  static std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }
  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "wavanimation";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }

  std::unique_ptr<ScreenModulWavAnimation> page_;
  std::vector<std::string> seen;
  std::vector<std::string> dialogRows;
};

}  // namespace pm::test
