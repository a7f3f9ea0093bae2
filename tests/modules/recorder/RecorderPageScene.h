#pragma once
// The recorder page tests' world: the page scene (style 2 at 1225 x 864) with the program's
// demonstration source on every board, an empty recorder folder and data volume, records made
// by the program's record writer, and the steps that read what the page shows (boxes, the
// name entry, the list rows) while a script answers its questions.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boards/RecordWriting.h"
#include "controls/JobSteps.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/fs/DataVolume.h"
#include "dialogs/RecSettingsDlgHelper.h"
#include "engine/MeasEngine.h"
#include "modules/recorder/ScreenModulRecorder.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/FullRepaint.h"
#include "platform/ui/ImageFile.h"
#include "settings/InstrumentGlobals.h"
#include "shell/LayerWndRecPreviewAll.h"
#include "shell/ScreenScene.h"

namespace pm::test {

class RecorderPageScene : public ScreenScene {
 protected:
  explicit RecorderPageScene(int style = 2, int width = 1225, int height = 864) : ScreenScene(style, width, height) {}

  void SetUp() override {
    ScreenScene::SetUp();
    std::filesystem::remove_all(Records());
    std::filesystem::create_directories(Records());
    std::filesystem::remove_all(Disc());
    GetUsbManager() = UsbManager();
    const AppPaths& paths = AppPaths::Get();
    std::filesystem::create_directories(paths.GetDemoPath());
    std::filesystem::copy_file(std::filesystem::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                               std::filesystem::path(paths.GetDemoPath()) / "KT9demo.txt",
                               std::filesystem::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    saved_ = GetInstrumentGlobals();
  }
  void TearDown() override {
    if (recorder_ != nullptr && recorder_->GetSafeHwnd() != nullptr) {
      recorder_->Close(true);
      recorder_->DestroyWindow();
    }
    recorder_.reset();
    GetInstrumentGlobals() = saved_;
    std::filesystem::remove_all(Records());
    std::filesystem::remove_all(Disc());
    ScreenScene::TearDown();
  }

  static std::filesystem::path Records() { return std::filesystem::path(AppPaths::Get().RecorderDir); }
  static std::filesystem::path Disc() { return std::filesystem::path(AppPaths::Get().FlashDiscDir); }

  void Enter(const CString& startName = CString()) {
    recorder_ = std::make_unique<ScreenModulRecorder>(startName);
    ASSERT_TRUE(recorder_->CreatePage(&main));
    recorder_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScreenModulRecorder& Page() { return *recorder_; }
  MySelectDlg* List() { return Page().GetListWindow(); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    if (List() == nullptr) return rows;
    for (UINT i = 0; i < List()->GetCellCount(); ++i) {
      CString text;
      List()->GetRowText(i, text);
      rows.push_back(Narrow(text));
    }
    return rows;
  }
  void Check(const wchar_t* name) {
    List()->GetCell(static_cast<UINT>(List()->FindRowByText(name)))->checkMark = 1;
  }
  void Command(int id) {
    CString text;
    Page().OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }
  // A key: F2 to F11 run the soft key's callback when it is enabled, the others go to the
  // page's key handling; the keys and the header are refreshed after it, as after a key.
  void Key(UINT vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
      const int key = GetSoftKeyBar().GetKeyIndex(vk);
      Ftion* callback = key >= 0 ? GetSoftKeyBar().GetKeyCallback(key) : nullptr;
      if (callback != nullptr) {
        if (KeyEnabled(key)) callback->Invoke();
      } else {
        Page().HandleKey(vk, 0);
      }
      ui.RunUntilIdle();
      if (Page().GetSafeHwnd() == nullptr) return;
      Page().UpdateSoftKeys();
      Page().UpdateHeader();
    }
  }
  // Lets a job's worker reach its question before the script reads what is open.
  void LetWorkerAsk() {
    ui.ScriptCall([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  }

  // What is open when the script gets there: "box <caption>|<text>", "entry <title>|<text>",
  // "settings" for the record settings dialog, "none".
  void ReadOpen() {
    ui.ScriptCall([this] { seen.push_back(OpenNow()); });
  }
  std::string OpenNow() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        return "box " + Utf8(box->CaptionLabel().GetStoredText()) + "|" + Utf8(box->TextLabel().GetStoredText());
      }
    }
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) {
        std::string title;
        for (CWnd* child : ListChildWindows(entry, nullptr, nullptr, true)) {
          if (auto* label = dynamic_cast<MyStaticDisplay*>(child)) {
            title = Utf8(label->GetStoredText());
            break;
          }
        }
        return "entry " + title + "|" + Utf8(GetWindowTextOf(&entry->Edit()));
      }
    }
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (dynamic_cast<RecSettingsDlg*>(w) != nullptr) return "settings";
    }
    return "none";
  }
  // Types into the open entry (its text is selected, so it is replaced) and confirms.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ui.ScriptChar(c);
    ui.ScriptKey(VK_RETURN);
  }
  // Lets the progress dialog of a long job end.
  void LetJobEnd() {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* dialog = dynamic_cast<GuiLongProcessDlg*>(w)) {
          ASSERT_TRUE(WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
        }
    });
  }
  // Polls until the recording has ended (real time as a guard only).
  void RunToEnd() {
    for (int round = 0; round < 2000 && Page().IsMeasuring(); ++round) {
      ui.AdvanceClock(ScreenModul::kPollMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(Page().IsMeasuring());
  }
  // Polls until the record holds whole blocks of the given duration (100-ns units).
  void RecordFor(std::int64_t duration) {
    for (int round = 0; round < 3000; ++round) {
      ui.AdvanceClock(ScreenModul::kPollMs);
      auto* buffer = dynamic_cast<m7100::DataBufferRecord*>(Page().GetRecordBuffer());
      std::int64_t recorded = 0;
      if (buffer != nullptr) {
        buffer->Lock();
        recorded = buffer->GetRecording().recorded;
        buffer->Unlock();
      }
      if (recorded >= duration) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the recording did not reach its length";
  }
  // Takes the preview's points until its worker has ended.
  void SettlePreview() {
    LayerWndRecPreviewAll* preview = Page().GetPreviewAll();
    ASSERT_NE(preview, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (preview->IsComputing() && std::chrono::steady_clock::now() < end) {
      ui.AdvanceClock(LayerWndRecPreviewAll::kRedrawMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ui.AdvanceClock(LayerWndRecPreviewAll::kRedrawMs);
    ui.RunUntilIdle();
  }
  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "recorder";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  // What the display shows equals a full repaint of the windows; the two pictures are kept
  // beside the screenshots when they differ.
  void ExpectScreenAsRepainted() {
    pm::Surface shown;
    pm::Surface full;
    const CRect differing = pm::ScreenDifferenceFromFullRepaint(&shown, &full);
    EXPECT_TRUE(differing.IsRectEmpty()) << "the screen differs from a full repaint in (" << differing.left << ","
                                         << differing.top << ")-(" << differing.right << "," << differing.bottom
                                         << ")";
    if (differing.IsRectEmpty()) return;
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "recorder";
    std::filesystem::create_directories(dir);
    pm::SaveImageFile(shown, (dir / "repaint-shown.png").wstring());
    pm::SaveImageFile(full, (dir / "repaint-full.png").wstring());
  }
  std::string KeyText(int key) { return Utf8(GetSoftKeyBar().GetKeyText(key)); }
  std::string PairLabel(int pair) { return Utf8(GetSoftKeyBar().GetLabelText(pair)); }
  bool KeyEnabled(int key) { return GetSoftKeyBar().IsKeyIndexEnabled(key); }
  std::string Pane(int pane) { return Utf8(Page().StatusBar().GetPane(pane).mainText); }
  static std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }
  // A record of the blocks written by the program's record writer (AC 1 and 2).
  static void MakeRecord(const std::wstring& name, int blocks) {
    WriteRecord(Records().wstring(), name, blocks, 0b11);
  }

  std::unique_ptr<ScreenModulRecorder> recorder_;
  InstrumentGlobals saved_;
  std::vector<std::string> seen;
};

}  // namespace pm::test
