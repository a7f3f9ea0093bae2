// The global options list: rows by interface style and language files, the route options that
// follow "Display Route Values", the power-line frequency in the frequency unit, the language
// list of a folder, unknown values, and a cancel that leaves the record as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/TempDir.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "dialogs/FolderNames.h"
#include "dialogs/SettingsScene.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// The tests fill an InstrumentGlobals, hand it to a CGlobalSettingsDialog through SetGlobals and
// read the outcome from GetGlobals, from the rows or from an open choice list. Run plays a list of
// steps against the dialog and returns true when they end by saving with VK_LEFT, false when they
// end with Escape. The language folder is filled in SetUp and passed to the dialogs by path, so
// the Language row depends on these files alone. The interface style travels through the
// constructor to SettingsScene, which lets a derived fixture show the same list in another style.
class GlobalSettingsTest : public SettingsScene {
 protected:
  explicit GlobalSettingsTest(int style = 2) : SettingsScene("global-settings", style) {}
  void SetUp() override {
    SettingsScene::SetUp();
    // Two plain names, one with an underscore suffix and a directory cover the cases
    // ListFolderNames has to tell apart. Each stream is a temporary, so its file is written and
    // closed before the next one is opened.
    for (const char* name : {"ENG.txt", "CZE.txt", "ENG_xyz.txt"}) std::ofstream(fs::path(lang.path()) / name) << "x";
    fs::create_directories(fs::path(lang.path()) / "DEU.dir");
  }
  TempDir lang;
};

TEST_F(GlobalSettingsTest, TheLanguageListLeavesOutBrandVariantsAndFolders) {
  std::vector<CString> names;
  ListFolderNames(names, lang.wpath(), true);
  std::vector<std::wstring> sorted;
  for (const CString& n : names) sorted.push_back(n.GetString());
  // Sorted first, so that the comparison does not depend on the order in which the folder is read.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::wstring>{L"CZE", L"ENG"}));
  ListFolderNames(names, lang.wpath(), false);
  EXPECT_EQ(names.size(), 3u);  // "ENG_xyz" kept without the flag
  // The vector still holds the three names of the call before, so an empty result also proves that
  // old content is cleared for a missing folder.
  ListFolderNames(names, lang.wpath() + L"/missing", true);
  EXPECT_TRUE(names.empty());

  InstrumentGlobals globals;
  globals.language = L"CZE";
  CGlobalSettingsDialog dialog(lang.wpath());
  dialog.SetGlobals(globals);
  // An ASSERT, because the index becomes a std::size_t subscript next: -1, the answer for a
  // language not found, would turn into a huge number.
  ASSERT_GE(dialog.GetLanguageIndex(), 0);
  EXPECT_EQ(dialog.GetLanguages()[static_cast<std::size_t>(dialog.GetLanguageIndex())], CString(L"CZE"));
  globals.language = L"eng";  // exact comparison
  dialog.SetGlobals(globals);
  EXPECT_EQ(dialog.GetLanguageIndex(), -1);
}

// With the route values hidden, the save and forward rows offer no "off", while the row that shows
// the values keeps both answers. The one real pick is made in the unrelated grid row, and still
// routeSave goes from false to true.
TEST_F(GlobalSettingsTest, HiddenRouteValuesOfferOnlyOnAndAnyPickTurnsAutoSaveOn) {
  InstrumentGlobals globals;
  globals.routeGraphVisibility = false;
  globals.routeSave = false;
  CGlobalSettingsDialog dialog(lang.wpath());
  dialog.SetGlobals(globals);
  std::vector<std::wstring> saveChoices;
  std::vector<std::wstring> forwardChoices;
  std::vector<std::wstring> routeChoices;
  // Each Escape here closes a choice list and leaves the dialog open for the next row; the last
  // VK_LEFT, pressed with no list open, saves.
  const bool saved = Run(dialog, {Open(dialog, CGlobalSettingsDialog::kRouteSaveRow),
                                  [&] { saveChoices = ChoiceTexts(dialog); }, Key(VK_ESCAPE),
                                  Open(dialog, CGlobalSettingsDialog::kRouteForwardRow),
                                  [&] { forwardChoices = ChoiceTexts(dialog); }, Key(VK_ESCAPE),
                                  Open(dialog, CGlobalSettingsDialog::kRouteValuesRow),
                                  [&] { routeChoices = ChoiceTexts(dialog); }, Key(VK_ESCAPE),
                                  Open(dialog, CGlobalSettingsDialog::kGridRow), Pick(dialog, L"off"), Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  EXPECT_EQ(saveChoices, (std::vector<std::wstring>{L"on"}));
  EXPECT_EQ(forwardChoices, (std::vector<std::wstring>{L"on"}));
  EXPECT_EQ(routeChoices, (std::vector<std::wstring>{L"on", L"off"}));
  EXPECT_TRUE(dialog.GetGlobals().routeSave);
  EXPECT_FALSE(dialog.GetGlobals().graphGrid);
}

TEST_F(GlobalSettingsTest, PowerLineFrequencyIsShownAndTypedInTheFrequencyUnit) {
  struct Case {
    std::int32_t unit;
    const wchar_t* typed;
    // In Hz whatever the unit: 1500 typed as RPM is stored as 1500 / 60 = 25. A refused entry
    // leaves the 60.0 set below.
    double stored;
    // Null when the entry is taken; then no answer step is added and seen has to stay false.
    const wchar_t* message;
  };
  // "-50" is a number and fails the lower limit, while "nan" and the trailing text of "50Hz" count
  // as no number. "1e999" is too large for a double, yet it is refused by the upper limit and not
  // as invalid.
  const Case cases[] = {
      {14, L"1500", 25.0, nullptr},
      {13, L"-50", 60.0, L"Power/Line Frequency[Hz]: must be greater than 0"},
      {13, L"abc", 60.0, L"Power/Line Frequency[Hz]: invalid value"},
      {13, L"50Hz", 60.0, L"Power/Line Frequency[Hz]: invalid value"},
      {13, L"nan", 60.0, L"Power/Line Frequency[Hz]: invalid value"},
      {14, L"1e999", 60.0, L"Power/Line Frequency[RPM]: must be less or equal to 60000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    InstrumentGlobals globals;
    globals.frequencyUnit = c.unit;
    globals.utilityFrequency = 60.0;
    CGlobalSettingsDialog dialog(lang.wpath());
    dialog.SetGlobals(globals);
    std::vector<std::wstring> choices;
    bool seen = false;
    std::vector<Step> steps = {Open(dialog, CGlobalSettingsDialog::kPowerLineRow),
                               [&] { choices = ChoiceTexts(dialog); }, Pick(dialog, L"user"), Type(c.typed)};
    // The message has to be answered before the closing key, so that VK_LEFT reaches the list and
    // saves.
    if (c.message) steps.push_back(Answer(c.message, VK_RETURN, &seen));
    steps.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, steps));
    EXPECT_DOUBLE_EQ(dialog.GetGlobals().utilityFrequency, c.stored);
    EXPECT_EQ(seen, c.message != nullptr);
    // The presets are fixed in Hz and converted for display: 50 and 60 Hz become 50 * 60 = 3000
    // and 60 * 60 = 3600 in RPM.
    if (c.unit == 14) {
      EXPECT_EQ(choices, (std::vector<std::wstring>{L"undef", L"3000", L"3600", L"user"}));
    } else {
      EXPECT_EQ(choices, (std::vector<std::wstring>{L"undef", L"50", L"60", L"user"}));
    }
  }
}

TEST_F(GlobalSettingsTest, ThePowerLineLabelFollowsAPickedFrequencyUnit) {
  InstrumentGlobals globals;
  globals.utilityFrequency = 50.0;
  CGlobalSettingsDialog dialog(lang.wpath());
  dialog.SetGlobals(globals);
  std::wstring label;
  std::wstring value;
  // Label and value are read in a step after the pick, while the list is still open, so they show
  // that the other row is renewed at once: 50 Hz reads as 3000 in RPM.
  Run(dialog, {Open(dialog, CGlobalSettingsDialog::kFrequencyUnitRow), Pick(dialog, L"RPM"), [&] {
                 label = LabelOf(dialog, CGlobalSettingsDialog::kPowerLineRow);
                 value = ValueOf(dialog, CGlobalSettingsDialog::kPowerLineRow);
               },
               Shot("global-settings-rpm"), Key(VK_LEFT)});
  EXPECT_EQ(label, L"Power/Line Frequency[RPM]");
  EXPECT_EQ(value, L"3000");
  EXPECT_EQ(dialog.GetGlobals().frequencyUnit, 14);
}

TEST_F(GlobalSettingsTest, UnknownValuesShowQuestionMarks) {
  InstrumentGlobals globals;
  // The numbers leave their ranges at both ends: wavEncoding is one above the 1 that is known
  // further down, and phaseRange is negative.
  globals.unitsType = 5;
  globals.frequencyUnit = 999;
  globals.cursorType = 7;
  globals.recPlayStart = 4;
  globals.wavEncoding = 2;
  globals.phaseRange = -1;
  CGlobalSettingsDialog dialog(lang.wpath());
  dialog.SetGlobals(globals);
  Build(dialog);
  for (UINT id : {CGlobalSettingsDialog::kUnitsRow, CGlobalSettingsDialog::kFrequencyUnitRow,
                  CGlobalSettingsDialog::kCursorRow, CGlobalSettingsDialog::kPlayStartRow,
                  CGlobalSettingsDialog::kWavEncodingRow, CGlobalSettingsDialog::kPhaseRangeRow}) {
    EXPECT_EQ(ValueOf(dialog, id), L"???") << id;
  }
  // An unknown frequency unit reads as Hz for the power-line label.
  EXPECT_EQ(LabelOf(dialog, CGlobalSettingsDialog::kPowerLineRow), L"Power/Line Frequency[Hz]");
  EXPECT_EQ(ValueOf(dialog, CGlobalSettingsDialog::kWavEncodingRow), L"???");
  globals.wavEncoding = 1;
  dialog.SetGlobals(globals);
  Build(dialog);
  EXPECT_EQ(ValueOf(dialog, CGlobalSettingsDialog::kWavEncodingRow), L"PCM, 16 bit");
}

TEST_F(GlobalSettingsTest, TheNewStyleHasNoDateFormatAndLanguageRows) {
  InstrumentGlobals globals;
  CGlobalSettingsDialog dialog(lang.wpath());
  dialog.SetGlobals(globals);
  std::vector<UINT> ids;
  const bool saved = Run(dialog, {[&] { ids = RowIds(dialog); }, Shot("global-settings-new-style"),
                                  Open(dialog, CGlobalSettingsDialog::kUnitsRow), Pick(dialog, L"imperial"),
                                  Key(VK_ESCAPE)});
  EXPECT_FALSE(saved);
  // The ids are compared in the order shown. Neither 11, the date format, nor 12, the language, is
  // among them although the folder offers two languages, so it is the style that hides them.
  EXPECT_EQ(ids, (std::vector<UINT>{2, 5, 6, 8, 3, 4, 9, 16, 15, 17, 18, 10, 19, 20, 25, 26, 27, 32, 33}));
  // The pick went into the dialog's copy only; after a cancel the opener does not read it.
  EXPECT_EQ(dialog.GetGlobals().unitsType, 1);
  EXPECT_EQ(GetInstrumentGlobals().unitsType, 0);
}

class ClassicGlobalSettingsTest : public GlobalSettingsTest {
 protected:
  // Style 0 brings the rows that style 2 leaves out; the language folder is inherited.
  ClassicGlobalSettingsTest() : GlobalSettingsTest(0) {}
};

TEST_F(ClassicGlobalSettingsTest, OldStylesShowDateFormatAndLanguageWhenThereAreTwoLanguages) {
  InstrumentGlobals globals;
  globals.language = L"ENG";
  CGlobalSettingsDialog dialog(lang.wpath());
  dialog.SetGlobals(globals);
  std::vector<UINT> ids;
  std::vector<std::wstring> languages;
  const bool saved = Run(dialog, {[&] { ids = RowIds(dialog); }, Shot("global-settings-classic"),
                                  Open(dialog, CGlobalSettingsDialog::kLanguageRow),
                                  [&] { languages = ChoiceTexts(dialog); }, Pick(dialog, L"CZE"),
                                  Open(dialog, CGlobalSettingsDialog::kDateFormatRow), Pick(dialog, L"mm/dd/yyyy"),
                                  Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 11u), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), 12u), ids.end());
  EXPECT_EQ(languages.size(), 2u);
  EXPECT_EQ(dialog.GetGlobals().language, CString(L"CZE"));
  EXPECT_EQ(dialog.GetGlobals().dateFormat, 2);

  // One language file: no Language row.
  TempDir single;
  std::ofstream(fs::path(single.path()) / "ENG.txt") << "x";
  CGlobalSettingsDialog one(single.wpath());
  one.SetGlobals(globals);
  Build(one);
  const std::vector<UINT> oneIds = RowIds(one);
  EXPECT_EQ(std::find(oneIds.begin(), oneIds.end(), 12u), oneIds.end());
  // The date format row stays with a single language, so it follows the style and not the number
  // of files.
  EXPECT_NE(std::find(oneIds.begin(), oneIds.end(), 11u), oneIds.end());
}

}  // namespace
}  // namespace pm::test
