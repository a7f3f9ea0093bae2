// Appearance, language and global options lists: the right-hand keys row, scheme files
// written to the data volume or deleted while in effect, a new style given beside the record,
// the language files offered, and the frequency unit taken on OK only. What the settings
// commands store around these lists is tested with the page's commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/FileFaults.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/UtilsError.h"
#include "platform/base/FaultHooks.h"
#include "common/TempDir.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/fs/AppPaths.h"
#include "dialogs/CAppearanceDlg.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "dialogs/SettingsScene.h"
#include "settings/SettingsStore.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary data and language folders, so a scheme deleted in one test is
// there again in the next. The lists expected below follow from the files that SetUp writes;
// adding or renaming one changes those expectations.
class AppearanceTest : public SettingsScene {
 protected:
  explicit AppearanceTest(int style = 0) : SettingsScene("appearance", style) {}
  // The order matters: the base scene comes first, the empty settings file exists before the store
  // is given its path, and the scheme folder is made before its files, because an ofstream creates
  // no directories and would fail silently.
  void SetUp() override {
    SettingsScene::SetUp();
    WorkLayout();
    std::ofstream(fs::path(settingsPath())).close();
    store.Init(CString(settingsPath().c_str()), CString((fs::path(dir.path()) / "Profiles").wstring().c_str()));
    fs::create_directories(schemes());
    // The second name has two dots on purpose: the list shows it as "my scheme", without the ".v2"
    // part, and the deletion test depends on that difference.
    for (const char* name : {"blue.col", "my scheme.v2.col"}) std::ofstream(fs::path(schemes()) / name) << "x";
    // ENG_brand.txt is the file that must not be offered; only ENG and CZE may appear in the
    // language list.
    for (const char* name : {"ENG.txt", "CZE.txt", "ENG_brand.txt"}) std::ofstream(fs::path(lang.path()) / name) << "x";
    SetColourSchemeFolder(schemes());
  }
  std::wstring settingsPath() const { return (fs::path(dir.path()) / "KT9.cfg").wstring(); }
  std::wstring schemes() const { return (fs::path(dir.path()) / "KT9colors").wstring(); }
  // Builds a step that looks up the focused list when it runs, not when the step is made, so it
  // works on whichever list is open by then. The text is captured by value because the step
  // outlives the argument. A failed ASSERT leaves only this lambda, not the whole test.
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
  // Row 23 is the keys row. It needs both conditions: the new style with instrument mode gives 22,
  // 23, 21, 24, while the same style in a window, or the old style on the instrument, gives 22,
  // 21, 24.
  const Case cases[] = {
      {true, nullptr, {22, 21, 24}},
      {true, L"New (PX6)", {22, 23, 21, 24}},
      {false, L"New (PX6)", {22, 21, 24}},
      {true, L"Old (KT9 II)", {22, 21, 24}},
  };
  for (const Case& c : cases) {
    // Row count times ten plus the mode: 41 is the one case with the keys row, 30 the windowed
    // one; the first and last cases both read 31.
    SCOPED_TRACE(c.rows.size() * 10 + c.instrument);
    // A copy, so the mode set for one case does not reach the global record or the next case.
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
    // The rows are read while the dialog is still open, after the pick has changed them and before
    // Escape closes it.
    steps.push_back([&] { ids = RowIds(dialog); });
    if (c.style && c.instrument) steps.push_back(Shot("appearance-new-style-picked"));
    steps.push_back(Key(VK_ESCAPE));
    Run(dialog, steps);
    EXPECT_EQ(ids, c.rows);
  }
}

TEST_F(AppearanceTest, CreateWritesTheSchemeInEffectToTheDataVolume) {
  // Scheme 0 is black, which is why the file written is named black.col.cpy.
  GetInstrumentGlobals().colorScheme = 0;
  CAppearanceDlg dialog(schemes());
  dialog.SetGlobals(GetInstrumentGlobals());
  std::vector<std::wstring> choices;
  Run(dialog, {Open(dialog, CAppearanceDlg::kSchemeRow), [&] { choices = ChoiceTexts(dialog); },
               Shot("appearance-schemes"), Pick(dialog, L"create"), Key(VK_ESCAPE)});
  // The scheme files come in listing order between the built-in schemes and "create".
  ASSERT_EQ(choices.size(), 5u);
  // Directory listing order is unspecified, so only the two file entries, at positions 2 and 3,
  // are sorted. The size check above keeps these iterators in range.
  std::sort(choices.begin() + 2, choices.begin() + 4);
  EXPECT_EQ(choices, (std::vector<std::wstring>{L"black", L"white", L"blue", L"my scheme", L"create"}));
  const fs::path copy = fs::path(WorkLayout().FlashDiscDir) / "black.col.cpy";
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_GT(fs::file_size(copy), 0u);
  // The copy lies outside the scheme folder; left behind, it could let a later run pass without
  // writing anything.
  fs::remove(copy);
}

TEST_F(AppearanceTest, DeletingTheSchemeInEffectResetsItToBlackAlsoOnCancel) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // Built-in schemes take 0 and 1, so files start at 2. Either file may be listed first, so the
  // name has to decide which row is preselected.
  globals.colorScheme = 2;
  globals.colorSchemeName = L"blue";
  bool asked = false;
  std::wstring shownScheme;
  CAppearanceDlg dialog(schemes());
  dialog.SetGlobals(globals);
  // The list stays open after the deletion, so the first Escape closes it and the second cancels
  // the dialog, which makes Run return false.
  EXPECT_FALSE(Run(dialog, {Open(dialog, CAppearanceDlg::kSchemeRow), [&] {
          auto* menu = dynamic_cast<ModalParamSubmenu*>(CWnd::GetFocus());
          ASSERT_NE(menu, nullptr);
          EXPECT_EQ(menu->GetCurText(), CString(L"blue"));  // preselected by name
          ui.PostKey(VK_F3);
        },
        Answer(L"Delete blue?", VK_RETURN, &asked),
        [&] { shownScheme = ValueOf(dialog, CAppearanceDlg::kSchemeRow); }, Key(VK_ESCAPE), Key(VK_ESCAPE)}));
  EXPECT_TRUE(asked);
  EXPECT_EQ(shownScheme, L"black");
  EXPECT_FALSE(fs::exists(fs::path(schemes()) / "blue.col"));
  // The global record changes in spite of the cancel, since the file it named is gone.
  EXPECT_EQ(globals.colorScheme, 0);
  EXPECT_EQ(globals.colorSchemeName, CString());
}

// No fault is set here: the deletion is confirmed, yet my scheme.v2.col stays on disc, its name
// being longer than the "my scheme" shown in the row.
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

// The scheme in effect whose file the disc refuses to delete: the box names it with the
// reason, and the scheme stays listed and in effect.
TEST_F(AppearanceTest, ASchemeTheDiscRefusesToDeleteIsToldAndStaysInEffect) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  globals.colorScheme = 2;
  globals.colorSchemeName = L"blue";
  // Routes error reports to a real message box, so that the steps can find it by focus, read it
  // and answer it. The previous sink is put back after the run.
  const utils::ShowSink previous =
      utils::SetShowSink([](const CString& heading, const CString& body) { ShowMessage(heading, body); });
  bool asked = false;
  bool told = false;
  bool reason = false;
  std::vector<std::wstring> after;
  CAppearanceDlg dialog(schemes());
  dialog.SetGlobals(globals);
  pm::FaultScope faults;
  FailFileStep(FileStep::Delete, FileFault::PermissionDenied);
  Run(dialog, {Open(dialog, CAppearanceDlg::kSchemeRow), [&] { ui.PostKey(VK_F3); },
               Answer(L"Delete blue?", VK_RETURN, &asked),
               [&] {
                 auto* box = dynamic_cast<CMsgDlg*>(CWnd::GetFocus());
                 // Read before the next step answers the box and closes it. Without a box the flag
                 // stays false and the test fails at its check instead of on a null pointer.
                 reason = box != nullptr && box->TextLabel().GetStoredText().Find(L"Permission denied") >= 0;
               },
               Answer(L"Not deleted: blue.col", VK_RETURN, &told), [&] { after = ChoiceTexts(dialog); },
               Key(VK_ESCAPE), Key(VK_ESCAPE)});
  ResetFaults();
  utils::SetShowSink(previous);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(told);
  EXPECT_TRUE(reason);
  EXPECT_NE(std::find(after.begin(), after.end(), L"blue"), after.end());
  EXPECT_TRUE(fs::exists(fs::path(schemes()) / "blue.col"));
  EXPECT_EQ(globals.colorScheme, 2);
  EXPECT_EQ(globals.colorSchemeName, CString(L"blue"));
}

TEST_F(AppearanceTest, ANewStyleIsGivenBesideTheRecordThatKeepsTheRunningOne) {
  CAppearanceDlg dialog(schemes());
  dialog.SetGlobals(GetInstrumentGlobals());
  // Left leaves the dialog and accepts, so Run returns true; Escape would give false.
  EXPECT_TRUE(Run(dialog, {Open(dialog, CAppearanceDlg::kStyleRow), PickFocused(L"New (PX6)"), Key(VK_LEFT)}));
  // Starts at -1, so a style that was never written cannot pass for a real one.
  std::int32_t style = -1;
  bool right = true;
  const InstrumentGlobals& out = dialog.GetGlobals(style, right);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(out.interfaceStyle, 0);  // the program runs on in its style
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
  // This folder does not exist at all, unlike the empty one given to the scheme list above.
  LanguageDlg language(empty.wpath() + L"/missing");
  language.SetGlobals(GetInstrumentGlobals());
  Build(language);
  EXPECT_EQ(ValueOf(language, LanguageDlg::kLanguageRow), L"ENG");
  EXPECT_FALSE(Run(language, {Key(VK_ESCAPE)}));
  EXPECT_EQ(GetInstrumentGlobals().language, CString(L"ENG"));
}

TEST_F(AppearanceTest, TheLanguageFilesAreOfferedAndAPickIsTaken) {
  GetInstrumentGlobals().language = L"ENG";
  std::vector<std::wstring> offered;
  LanguageDlg dialog(lang.wpath());
  dialog.SetGlobals(GetInstrumentGlobals());
  // No Open step is needed: the language list already has the focus when the dialog starts.
  // Picking the current language still counts as accepted.
  EXPECT_TRUE(Run(dialog, {[&] { offered = ChoiceTexts(dialog); }, PickFocused(L"ENG"), Key(VK_LEFT)}));
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::wstring>{L"CZE", L"ENG"}));
  EXPECT_EQ(dialog.GetGlobals().language, CString(L"ENG"));

  dialog.SetGlobals(GetInstrumentGlobals());
  EXPECT_TRUE(Run(dialog, {PickFocused(L"CZE"), Shot("language"), Key(VK_LEFT)}));
  EXPECT_EQ(dialog.GetGlobals().language, CString(L"CZE"));
  EXPECT_EQ(GetInstrumentGlobals().language, CString(L"ENG"));  // the list edits its copy
}

TEST_F(AppearanceTest, GlobalSettingsTakeTheFrequencyUnitOnOkOnly) {
  CGlobalSettingsDialog dialog(lang.wpath());
  dialog.SetGlobals(GetInstrumentGlobals());
  // The pick is made inside the dialog and then cancelled, so the record must keep 13; the
  // accepted round below gives 14 for RPM.
  EXPECT_FALSE(Run(dialog, {Open(dialog, 16), PickFocused(L"RPM"), Key(VK_ESCAPE)}));
  EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 13);

  // Loads the record again, so the cancelled pick cannot carry over and make the second round pass
  // by itself.
  dialog.SetGlobals(GetInstrumentGlobals());
  EXPECT_TRUE(Run(dialog, {Open(dialog, 16), PickFocused(L"RPM"), Key(VK_LEFT)}));
  const InstrumentGlobals taken = dialog.GetGlobals();
  EXPECT_EQ(taken.frequencyUnit, 14);
  // Opened again on the taken options, the power-line row speaks RPM.
  CGlobalSettingsDialog again(lang.wpath());
  again.SetGlobals(taken);
  Build(again);
  EXPECT_EQ(LabelOf(again, 17), L"Power/Line Frequency[RPM]");
}

}  // namespace
}  // namespace pm::test
