#pragma once
// The scene of the settings-list tests: the list scene (new interface style on a 1280 x 1024
// screen) with one board of four AC and four DC channels, a run helper that plays steps (keys
// or calls) into a dialog's modal run, typed entry through the text editor, a finder for the
// message boxes the dialogs show, and screenshots into the build folder's screens/<suite>/.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "core/fs/AppPaths.h"
#include "controls/ListScene.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/lists/ModalParamDlg.h"
#include "settings/InstrumentGlobals.h"

namespace pm::test {

class SettingsScene : public ListScene {
 protected:
  using Step = std::function<void()>;

  explicit SettingsScene(std::string suite, int style = 2) : ListScene(style), suite_(std::move(suite)) {}

  void SetUp() override {
    ListScene::SetUp();
    GetInstrument().InitCnt(1, 1);
    GetInstrument().InitChannelsCnt(4, 4);
    savedGlobals_ = GetInstrumentGlobals();
    InstallConfiguredUnitReaders();
  }
  void TearDown() override {
    GetInstrumentGlobals() = savedGlobals_;
    ListScene::TearDown();
  }

  // Plays the steps into the dialog's run and gives whether it was closed with Save.
  bool Run(ModalParamDlg& dialog, const std::vector<Step>& steps) {
    for (const Step& step : steps) ui.ScriptCall(step);
    const bool saved = dialog.DoModal(false);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    return saved;
  }
  Step Key(UINT key) {
    return [this, key] { ui.PostKey(key); };
  }
  // Selects the row of the id and opens it (choices, or the typing window).
  Step Open(ModalParamDlg& dialog, UINT rowId) {
    return [this, &dialog, rowId] {
      if (dialog.IsChoosing()) dialog.CloseSubmenu(false);
      ASSERT_TRUE(dialog.SelectById(rowId)) << "no row " << rowId;
      ui.PostKey(VK_RETURN);
    };
  }
  // Picks the entry of the open choice list whose text is given.
  Step Pick(ModalParamDlg& dialog, const CString& text) {
    return [this, &dialog, text] {
      ModalParamSubmenu* menu = dialog.GetSubmenu();
      ASSERT_NE(menu, nullptr) << "no choice list open for " << ToUtf8(text);
      const int index = menu->FindRowByText(text);
      ASSERT_GE(index, 0) << "no choice " << ToUtf8(text);
      menu->SelectCell(static_cast<UINT>(index), true);
      ui.PostKey(VK_RETURN);
    };
  }
  // The texts of the open choice list.
  static std::vector<std::wstring> ChoiceTexts(ModalParamDlg& dialog) {
    std::vector<std::wstring> out;
    ModalParamSubmenu* menu = dialog.GetSubmenu();
    if (!menu) return out;
    for (UINT i = 0; i < menu->GetCellCount(); ++i) out.push_back(menu->GetRow(i)->label.GetString());
    return out;
  }
  // Types the text into the open typing window and confirms it.
  Step Type(const CString& text) {
    return [this, text] {
      // The editor starts with its text selected: typing replaces it.
      for (int i = 0; i < text.GetLength(); ++i) ui.PostChar(text[i]);
      ui.PostKey(VK_RETURN);
    };
  }
  // Remembers whether a window with that text (a message box's caption or text) is shown,
  // and answers the box with the key.
  Step Answer(const CString& text, UINT key, bool* seen) {
    return [this, text, key, seen] {
      *seen = FindChildWindow(&main, text) != nullptr;
      ui.PostKey(key);
    };
  }
  // The labels and value texts of the dialog's rows (without the Save row).
  struct Row {
    UINT id;
    std::wstring label;
    std::wstring value;
  };
  static std::vector<Row> Rows(ModalParamDlg& dialog) {
    std::vector<Row> out;
    for (UINT i = 0; i < dialog.GetCellCount(); ++i) {
      if (dialog.GetItemId(i) == ModalParamDlg::kSaveRowId) continue;
      const MyListBoxCell* row = dialog.GetRow(i);
      out.push_back({row->id, row->label.GetString(), row->valueText.GetString()});
    }
    return out;
  }
  static std::vector<UINT> RowIds(ModalParamDlg& dialog) {
    std::vector<UINT> out;
    for (const Row& row : Rows(dialog)) out.push_back(row.id);
    return out;
  }
  static std::wstring ValueOf(ModalParamDlg& dialog, UINT id) {
    for (const Row& row : Rows(dialog)) {
      if (row.id == id) return row.value;
    }
    return L"<no row>";
  }
  static std::wstring LabelOf(ModalParamDlg& dialog, UINT id) {
    for (const Row& row : Rows(dialog)) {
      if (row.id == id) return row.label;
    }
    return L"<no row>";
  }
  // Builds the rows as a run would, without running.
  static void Build(ModalParamDlg& dialog) { dialog.RefreshList(false); }

  // Saves the main window's picture as screens/<suite>/<name>.png.
  Step Shot(const std::string& name) {
    return [this, name] {
      ui.RunUntilIdle();
      const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / suite_;
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
    };
  }

  static std::string ToUtf8(const CString& text) {
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i] < 128 ? text[i] : '?');
    return out;
  }

 private:
  std::string suite_;
  InstrumentGlobals savedGlobals_;
};

}  // namespace pm::test
