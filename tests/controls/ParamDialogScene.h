#pragma once
// The scene of the parameter dialog tests: the list scene of the controls (new interface
// style, 1280 x 1024, soft-key bar), a runner that drives a dialog's modal loop by scripted
// keys, typed characters and checks, readers of its rows and of the message boxes it shows,
// and screenshots into the build folder's screens/dialogs/.

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "controls/ListScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/lists/ModalParamDlg.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Messages.h"

namespace pm::test {

// One row as the list shows it.
struct ShownRow {
  UINT id = 0;
  CString label;
  CString value;
  CString extra;
  bool enabled = true;
};

// A message box as it was shown.
struct ShownBox {
  CString caption;
  CString text;
};

class ParamDialogScene : public ListScene {
 protected:
  using Step = std::function<void()>;

  explicit ParamDialogScene(int style = 2) : ListScene(style) {}

  // Runs the dialog through the steps; true when it was saved.
  bool Run(ModalParamDlg& dialog, const std::vector<Step>& steps) {
    for (const Step& step : steps) ui.ScriptCall(step);
    const bool saved = dialog.DoModal(false);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    return saved;
  }
  Step Key(UINT key) {
    return [this, key] { ui.PostKey(key); };
  }
  // Characters typed on the PC keyboard into the open text entry, then Enter.
  std::vector<Step> Type(const std::wstring& text) {
    std::vector<Step> steps;
    steps.push_back([this, text] {
      for (wchar_t c : text) ui.PostChar(c);
    });
    steps.push_back(Key(VK_RETURN));
    return steps;
  }
  // Records the box that has the focus, then closes it with Enter.
  std::vector<Step> CloseBox(std::vector<ShownBox>& boxes) {
    return {[&boxes] {
              auto* box = dynamic_cast<CMsgDlg*>(CWnd::GetFocus());
              if (box) boxes.push_back({box->CaptionLabel().GetStoredText(), box->TextLabel().GetStoredText()});
            },
            Key(VK_RETURN)};
  }
  // Moves to the row of that id (Down from the first row).
  std::vector<Step> GoToRow(ModalParamDlg& dialog, UINT id) {
    return {[&dialog, id] { dialog.SelectById(id); }};
  }

  static std::vector<ShownRow> Rows(const ModalParamDlg& dialog) {
    std::vector<ShownRow> rows;
    for (UINT i = 0; i < dialog.GetCellCount(); ++i) {
      const MyListBoxCell* row = dialog.GetRow(i);
      if (!row || row->id == ModalParamDlg::kSaveRowId) continue;
      rows.push_back({row->id, row->label, row->valueText, row->secondText, row->canTakeFocus != 0});
    }
    return rows;
  }
  static std::vector<UINT> RowIds(const ModalParamDlg& dialog) {
    std::vector<UINT> ids;
    for (const ShownRow& row : Rows(dialog)) ids.push_back(row.id);
    return ids;
  }
  static ShownRow RowOf(const ModalParamDlg& dialog, UINT id) {
    for (const ShownRow& row : Rows(dialog)) {
      if (row.id == id) return row;
    }
    ADD_FAILURE() << "no row " << id;
    return {};
  }
  // The value texts of the open choice list, in order, with their enabled flags.
  static std::vector<std::pair<CString, bool>> Choices(const ModalParamDlg& dialog) {
    std::vector<std::pair<CString, bool>> out;
    const ModalParamSubmenu* menu = dialog.GetSubmenu();
    if (!menu || !menu->GetSafeHwnd()) return out;
    for (UINT i = 0; i < menu->GetCellCount(); ++i) {
      const MyListBoxCell* entry = menu->GetRow(i);
      out.emplace_back(entry->valueText, entry->canTakeFocus != 0);
    }
    return out;
  }
  static std::vector<CString> ChoiceTexts(const ModalParamDlg& dialog) {
    std::vector<CString> out;
    for (const auto& entry : Choices(dialog)) out.push_back(entry.first);
    return out;
  }
  // Picks the choice with that text in the open list by arrow keys, then Enter.
  Step Pick(ModalParamDlg& dialog, const CString& text) {
    return [this, &dialog, text] {
      const std::vector<CString> texts = ChoiceTexts(dialog);
      const ModalParamSubmenu* menu = dialog.GetSubmenu();
      int at = -1;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text) at = static_cast<int>(i);
      }
      ASSERT_GE(at, 0) << "no choice " << WideToUtf8(text.str());
      const int from = static_cast<int>(menu->GetCurIndex());
      const UINT key = at > from ? VK_DOWN : VK_UP;
      for (int i = 0; i < std::abs(at - from); ++i) ui.PostKey(key);
      ui.PostKey(VK_RETURN);
    };
  }

  void Shot(const std::string& name) {
    ui.RunUntilIdle();
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "dialogs";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
};

// Joins step lists into one script.
inline std::vector<std::function<void()>> Steps(std::initializer_list<std::vector<std::function<void()>>> parts) {
  std::vector<std::function<void()>> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace pm::test
