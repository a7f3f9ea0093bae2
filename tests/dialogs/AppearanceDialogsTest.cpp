// Appearance and language lists with their openers, and the global options' opener: the
// right-hand keys row, scheme files written to the data volume or deleted while in effect,
// the restart question of a new style, a language that did not change, and a cancel that
// leaves the settings file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/TempDir.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/fs/AppPaths.h"
#include "dialogs/CAppearanceDlg.h"
#include "dialogs/SettingsOpeners.h"
#include "dialogs/SettingsScene.h"
#include "settings/SettingsStore.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

class AppearanceTest : public SettingsScene {
 protected:
  explicit AppearanceTest(int style = 0) : SettingsScene("appearance", style) {}
  void SetUp() override {
    SettingsScene::SetUp();
    WorkLayout();
    std::ofstream(fs::path(settingsPath())).close();
    store.Init(CString(settingsPath().c_str()), CString((fs::path(dir.path()) / "Profiles").wstring().c_str()));
    fs::create_directories(schemes());
    for (const char* name : {"blue.col", "my scheme.v2.col"}) std::ofstream(fs::path(schemes()) / name) << "x";
    for (const char* name : {"ENG.txt", "CZE.txt", "ENG_brand.txt"}) std::ofstream(fs::path(lang.path()) / name) << "x";
    SetColourSchemeFolder(schemes());
  }
  std::wstring settingsPath() const { return (fs::path(dir.path()) / "KT9.cfg").wstring(); }
  std::wstring schemes() const { return (fs::path(dir.path()) / "KT9colors").wstring(); }
  std::string Bytes() const {
    std::ifstream in(fs::path(settingsPath()), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  Step PickFocused(const CString& text) {
    return [this, text] {
      auto* menu = dynamic_cast<ModalParamSubmenu*>(CWnd::GetFocus());
      ASSERT_NE(menu, nullptr);
      const int index = menu->FindRowByText(text);
      ASSERT_GE(index, 0) << SettingsScene::ToUtf8(text);
      menu->SelectCell(static_cast<UINT>(index), true);
      ui.PostKey(VK_RETURN);
    };
  }
  // The list that runs now (the focus is in it or in its choices).
  static ModalParamDlg* Running() {
    CWnd* focus = CWnd::GetFocus();
    if (auto* list = dynamic_cast<ModalParamDlg*>(focus)) return list;
    if (dynamic_cast<ModalParamSubmenu*>(focus) && focus->GetParent()) {
      return dynamic_cast<ModalParamDlg*>(focus->GetParent()->GetDlgItem(ModalParamDlg::kControlId));
    }
    return nullptr;
  }
  Step OpenRunning(UINT rowId) {
    return [this, rowId] {
      ModalParamDlg* list = Running();
      ASSERT_NE(list, nullptr);
      if (list->IsChoosing()) list->CloseSubmenu(false);
      ASSERT_TRUE(list->SelectById(rowId));
      ui.PostKey(VK_RETURN);
    };
  }
  void Play(const std::vector<Step>& steps) {
    for (const Step& step : steps) ui.ScriptCall(step);
  }
  TempDir dir;
  TempDir lang;
  SettingsStore store;
};

TEST_F(AppearanceTest, RightButtonsRowOnlyInInstrumentModeWithTheNewStyle) {
  struct Case {
    bool instrument;
    const wchar_t* style;  // picked on the style row, null for none
    std::vector<UINT> rows;
  };
  const Case cases[] = {
      {true, nullptr, {22, 21, 24}},
      {true, L"New (PX6)", {22, 23, 21, 24}},
      {false, L"New (PX6)", {22, 21, 24}},
      {true, L"Old (KT9 II)", {22, 21, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.size() * 10 + c.instrument);
    InstrumentGlobals globals = GetInstrumentGlobals();
    globals.virtualUseWindow = !c.instrument;
    CAppearanceDlg dialog(schemes());
    dialog.SetGlobals(globals);
    std::vector<UINT> ids;
    std::vector<Step> steps;
    if (c.style) {
      steps.push_back(Open(dialog, CAppearanceDlg::kStyleRow));
      steps.push_back(Pick(dialog, c.style));
    }
    steps.push_back([&] { ids = RowIds(dialog); });
    if (c.style && c.instrument) steps.push_back(Shot("appearance-new-style-picked"));
    steps.push_back(Key(VK_ESCAPE));
    Run(dialog, steps);
    EXPECT_EQ(ids, c.rows);
  }
}

TEST_F(AppearanceTest, CreateWritesTheSchemeInEffectToTheDataVolume) {
  GetInstrumentGlobals().colorScheme = 0;
  CAppearanceDlg dialog(schemes());
  dialog.SetGlobals(GetInstrumentGlobals());
  std::vector<std::wstring> choices;
  Run(dialog, {Open(dialog, CAppearanceDlg::kSchemeRow), [&] { choices = ChoiceTexts(dialog); },
               Shot("appearance-schemes"), Pick(dialog, L"create"), Key(VK_ESCAPE)});
  // The scheme files come in listing order between the built-in schemes and "create".
  ASSERT_EQ(choices.size(), 5u);
  std::sort(choices.begin() + 2, choices.begin() + 4);
  EXPECT_EQ(choices, (std::vector<std::wstring>{L"black", L"white", L"blue", L"my scheme", L"create"}));
  const fs::path copy = fs::path(WorkLayout().FlashDiscDir) / "black.col.cpy";
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_GT(fs::file_size(copy), 0u);
  fs::remove(copy);
}

TEST_F(AppearanceTest, DeletingTheSchemeInEffectResetsItToBlackAlsoOnCancel) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  globals.colorScheme = 2;
  globals.colorSchemeName = L"blue";
  const std::string empty = Bytes();
  bool asked = false;
  std::wstring shownScheme;
  Play({OpenRunning(CAppearanceDlg::kSchemeRow), [&] {
          auto* menu = dynamic_cast<ModalParamSubmenu*>(CWnd::GetFocus());
          ASSERT_NE(menu, nullptr);
          EXPECT_EQ(menu->GetCurText(), CString(L"blue"));  // preselected by name
          ui.PostKey(VK_F3);
        },
        Answer(L"Delete blue?", VK_RETURN, &asked),
        [&] { shownScheme = ValueOf(*Running(), CAppearanceDlg::kSchemeRow); }, Key(VK_ESCAPE), Key(VK_ESCAPE)});
  const SettingsOutcome outcome = OpenAppearance(store, schemes(), nullptr);
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(asked);
  EXPECT_EQ(shownScheme, L"black");
  EXPECT_FALSE(fs::exists(fs::path(schemes()) / "blue.col"));
  EXPECT_EQ(globals.colorScheme, 0);
  EXPECT_EQ(globals.colorSchemeName, CString());
  EXPECT_TRUE(outcome.relayout);
  EXPECT_NE(Bytes(), empty);  // the reset scheme is stored
}

TEST_F(AppearanceTest, ASchemeWhoseFileCannotBeDeletedStaysListed) {
  CAppearanceDlg dialog(schemes());
  dialog.SetGlobals(GetInstrumentGlobals());
  bool asked = false;
  std::vector<std::wstring> after;
  Run(dialog, {Open(dialog, CAppearanceDlg::kSchemeRow), [&] {
                 ModalParamSubmenu* menu = dialog.GetSubmenu();
                 menu->SelectCell(static_cast<UINT>(menu->FindRowByText(L"my scheme")), true);
                 ui.PostKey(VK_F3);
               },
               Answer(L"Delete my scheme?", VK_RETURN, &asked), [&] { after = ChoiceTexts(dialog); },
               Key(VK_ESCAPE), Key(VK_ESCAPE)});
  EXPECT_TRUE(asked);
  EXPECT_NE(std::find(after.begin(), after.end(), L"my scheme"), after.end());
  EXPECT_TRUE(fs::exists(fs::path(schemes()) / "my scheme.v2.col"));
}

TEST_F(AppearanceTest, ANewStyleIsStoredAndNoToTheRestartKeepsRunning) {
  bool restart = false;
  bool asked = false;
  Play({OpenRunning(CAppearanceDlg::kStyleRow), PickFocused(L"New (PX6)"), Key(VK_LEFT),
        Answer(L"Changes will take effect after the application restarts. Restart now?", VK_ESCAPE, &asked)});
  const SettingsOutcome outcome = OpenAppearance(store, schemes(), &restart);
  EXPECT_TRUE(outcome.ok);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(restart);
  EXPECT_EQ(GetInstrumentGlobals().interfaceStyle, 0);  // runs on in its style
  SettingsStore reread;
  reread.Open(CString(settingsPath().c_str()));
  EXPECT_EQ(reread.GetInt(L"globals", L"facelift", -1), 2);
}

TEST_F(AppearanceTest, EmptyOrMissingFoldersLeaveTheBuiltInEntries) {
  TempDir empty;
  CAppearanceDlg appearance(empty.wpath());
  appearance.SetGlobals(GetInstrumentGlobals());
  std::vector<std::wstring> schemes;
  Run(appearance, {Open(appearance, CAppearanceDlg::kSchemeRow), [&] { schemes = ChoiceTexts(appearance); },
                   Key(VK_ESCAPE), Key(VK_ESCAPE)});
  EXPECT_EQ(schemes, (std::vector<std::wstring>{L"black", L"white", L"create"}));
  // Without a language folder the one row still shows the current language and offers nothing.
  GetInstrumentGlobals().language = L"ENG";
  LanguageDlg language(empty.wpath() + L"/missing");
  language.SetGlobals(GetInstrumentGlobals());
  Build(language);
  EXPECT_EQ(ValueOf(language, LanguageDlg::kLanguageRow), L"ENG");
  EXPECT_FALSE(Run(language, {Key(VK_ESCAPE)}));
  EXPECT_EQ(GetInstrumentGlobals().language, CString(L"ENG"));
}

TEST_F(AppearanceTest, AnUnchangedLanguageSavesNothing) {
  GetInstrumentGlobals().language = L"ENG";
  const std::string empty = Bytes();
  std::vector<std::wstring> offered;
  Play({[&] {
          if (auto* menu = dynamic_cast<ModalParamSubmenu*>(CWnd::GetFocus())) {
            for (UINT i = 0; i < menu->GetCellCount(); ++i) offered.push_back(menu->GetRow(i)->label.GetString());
          }
        },
        PickFocused(L"ENG"), Key(VK_LEFT)});
  SettingsOutcome outcome = OpenLanguage(store, lang.wpath());
  EXPECT_TRUE(outcome.ok);
  EXPECT_FALSE(outcome.reloadTexts);
  EXPECT_EQ(Bytes(), empty);
  EXPECT_EQ(offered.size(), 2u);

  Play({PickFocused(L"CZE"), Shot("language"), Key(VK_LEFT)});
  outcome = OpenLanguage(store, lang.wpath());
  EXPECT_TRUE(outcome.reloadTexts);
  EXPECT_EQ(GetInstrumentGlobals().language, CString(L"CZE"));
  SettingsStore reread;
  reread.Open(CString(settingsPath().c_str()));
  EXPECT_EQ(reread.GetString(L"globals", L"language", L"?"), CString(L"CZE"));
}

TEST_F(AppearanceTest, GlobalSettingsStoreTheFrequencyUnitOnOkAndNothingOnCancel) {
  // Cancel after a pick: the file stays byte for byte.
  store.SaveGlobals();
  const std::string before = Bytes();
  Play({OpenRunning(16), PickFocused(L"RPM"), Key(VK_ESCAPE)});
  EXPECT_FALSE(OpenGlobalSettings(store, lang.wpath()).ok);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 13);

  std::wstring label;
  Play({OpenRunning(16), PickFocused(L"RPM"), Key(VK_LEFT)});
  const SettingsOutcome outcome = OpenGlobalSettings(store, lang.wpath());
  EXPECT_TRUE(outcome.ok);
  EXPECT_TRUE(outcome.relayout);
  SettingsStore reread;
  reread.Open(CString(settingsPath().c_str()));
  EXPECT_EQ(reread.GetInt(L"globals", L"frequency unit", -1), 14);
  // Opened again, the power-line row speaks RPM.
  Play({[&] { label = LabelOf(*Running(), 17); }, Key(VK_ESCAPE)});
  OpenGlobalSettings(store, lang.wpath());
  EXPECT_EQ(label, L"Power/Line Frequency[RPM]");
}

}  // namespace
}  // namespace pm::test
