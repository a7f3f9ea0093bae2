// Binding, registration and the program's own catalogue with its English texts.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/UtilsError.h"
#include "core/instrument/BearingDatabase.h"
#include "core/instrument/CalibChecker.h"
#include "core/log/Ret.h"
#include "core/text/TextConversion.h"
#include "core/text/TranslatedTexts.h"
#include "datamodel/sensors/SensorsList.h"
#include "datamodel/units/Unit.h"
#include "platform/base/TextCodec.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/TextCatalogue.h"
#include "settings/TextSection.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// The first line in which two language files differ, for failure messages.
std::string FirstDifference(const std::string& a, const std::string& b) {
  // Both files are decoded first so that the message can show readable text. A line keeps its
  // carriage return, so a difference in line endings alone also counts as a difference.
  const std::wstring textA = pm::Utf16LEBytesToWide(a);
  const std::wstring textB = pm::Utf16LEBytesToWide(b);
  std::size_t start = 0;
  for (int line = 1;; ++line) {
    // For a last line without a break, find gives npos, the largest value, and min turns it into
    // the length of the text.
    const std::size_t endA = std::min(textA.find(L'\n', start), textA.size());
    const std::size_t endB = std::min(textB.find(L'\n', start), textB.size());
    const std::wstring lineA = textA.substr(std::min(start, textA.size()), endA - std::min(start, endA));
    const std::wstring lineB = textB.substr(std::min(start, textB.size()), endB - std::min(start, endB));
    if (lineA != lineB) {
      return "line " + std::to_string(line) + ": \"" + pm::WideToUtf8(lineA) + "\" instead of \"" +
             pm::WideToUtf8(lineB) + "\"";
    }
    if (endA == textA.size() || endB == textB.size()) return "";
    // Equal lines have equal lengths, so endA and endB are the same here and one start serves both
    // texts.
    start = endA + 1;
  }
}

// Binding rules on sections of the test's own.

struct PlainSection : TextSection {
  // Binds nothing by itself: each test chooses which of the three texts to Add, and may pass a
  // null or empty name.
  explicit PlainSection(const wchar_t* name) : TextSection(name) {}
  CString one, two, three;
};

// Keys are compared by their characters, not by address, and the first binding wins. A refused Add
// leaves its target empty instead of filling in the default.
TEST(TextSection, SecondTextUnderAnExistingKeyIsNotBound) {
  PlainSection section(L"S");
  section.Add(section.one, L"Key", L"first", L"note");
  const std::wstring equalKey = L"Key";  // equal text, other pointer
  section.Add(section.two, equalKey.c_str(), L"second");
  section.Add(section.three, L"Key", L"third");
  EXPECT_EQ(section.one, L"first");
  EXPECT_EQ(section.two, L"");
  EXPECT_EQ(section.three, L"");
  ASSERT_EQ(section.GetEntries().size(), 1u);
  // The entry holds the address of the section's own member, so a section must stay where it is
  // while its entries are in use.
  EXPECT_EQ(section.GetEntries()[0].target, &section.one);
  EXPECT_STREQ(section.GetEntries()[0].comment, L"note");
  // A freshly bound text counts as untranslated until a file supplies it.
  EXPECT_TRUE(section.GetEntries()[0].untranslated);
}

TEST(TextSection, MissingKeyOrDefaultBindsNothing) {
  PlainSection section(L"S");
  // Preset so that a refused Add can be seen to leave its target alone, not to clear it.
  section.two = L"kept";
  section.Add(section.one, nullptr, L"text");
  section.Add(section.two, L"K", nullptr);
  // An empty key or default is refused just like a null one, so the same target can be tried twice
  // without being bound.
  section.Add(section.three, L"", L"text");
  section.Add(section.three, L"K", L"");
  EXPECT_TRUE(section.GetEntries().empty());
  EXPECT_EQ(section.one, L"");
  EXPECT_EQ(section.two, L"kept");
}

TEST(TextSection, ResetToDefaultsRestoresTextsAndFlags) {
  PlainSection section(L"S");
  section.Add(section.one, L"A", L"a");
  section.Add(section.two, L"B", L"b");
  EXPECT_TRUE(section.HasFlaggedTexts());
  section.one = L"changed";
  // A file that names both keys clears both flags.
  pm::test::TempDir dir;
  // The two leading bytes are the UTF-16 little-endian byte-order mark, put in front of the
  // converted text by hand.
  WriteFileBytes(dir.File("f.txt"), "\xFF\xFE" + pm::WideToUtf16LEBytes(L"[S]\r\nA=x\r\nB=y\r\n"));
  TextCatalogue catalogue;
  // The catalogue keeps the pointer, not a copy: the load and the reset below act on this very
  // section.
  catalogue.AddSection(&section);
  catalogue.LoadFile(CString(dir.WFile(L"f.txt")));
  EXPECT_FALSE(catalogue.HasFlaggedTexts());
  catalogue.ResetAll();
  EXPECT_EQ(section.one, L"a");
  EXPECT_EQ(section.two, L"b");
  EXPECT_TRUE(section.GetEntries()[0].untranslated);
  EXPECT_TRUE(section.GetEntries()[1].untranslated);
}

// A section is refused when it is null, has a null or empty name, or has a name already taken,
// even by another object. Sections stay in the order of registration, and the name lookup is
// case-sensitive.
TEST(TextCatalogue, RegistersEachNameOnce) {
  PlainSection a(L"A"), otherA(L"A"), b(L"B"), unnamed(L""), nameless(nullptr);
  TextCatalogue catalogue;
  EXPECT_TRUE(catalogue.AddSection(&a));
  EXPECT_FALSE(catalogue.AddSection(&a));
  EXPECT_FALSE(catalogue.AddSection(&otherA));
  EXPECT_FALSE(catalogue.AddSection(&unnamed));
  EXPECT_FALSE(catalogue.AddSection(&nameless));
  EXPECT_FALSE(catalogue.AddSection(nullptr));
  EXPECT_TRUE(catalogue.AddSection(&b));
  EXPECT_EQ(catalogue.GetSections(), (std::vector<TextSection*>{&a, &b}));
  EXPECT_EQ(catalogue.FindSection(L"A"), &a);
  EXPECT_EQ(catalogue.FindSection(L"a"), nullptr);
}

// The program's catalogue. Every test starts and ends with the English texts.

class ProgramCatalogueTest : public ::testing::Test {
 protected:
  // The catalogue is a global shared by the tests of this program, so the texts are reset here as
  // well as in the destructor. RegisterAll may run before each test because repeating it adds
  // nothing.
  ProgramCatalogueTest() {
    g_TextCatalogue.RegisterAll();
    g_TextCatalogue.ResetAll();
  }
  ~ProgramCatalogueTest() override {
    g_TextCatalogue.ResetAll();
    // A language file can change the current code page, as the Czech one with 1250 does, so it is
    // set back explicitly along with the texts.
    SetCurrentCodePage(1252);
  }

  // Writes the text as UTF-16 with its byte-order mark and returns the full path in the form the
  // catalogue's calls take.
  CString Write(const std::string& name, const std::wstring& text) {
    WriteFileBytes(dir_.File(name), "\xFF\xFE" + pm::WideToUtf16LEBytes(text));
    return CString(pm::Utf8ToWide(dir_.File(name)));
  }
  // Saves whatever the catalogue holds now, which is English only as long as the test has loaded
  // or changed nothing. EXPECT is used because a gtest ASSERT cannot stand in a function that
  // returns a value.
  std::string SavedEnglish() {
    const CString path(pm::Utf8ToWide(dir_.File("saved.txt")));
    EXPECT_TRUE(g_TextCatalogue.SaveFile(path));
    return ReadFileBytes(dir_.File("saved.txt"));
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : log_.Lines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // Members are built before the constructor's body and destroyed after the destructor's, so the
  // folder and the log capture exist during the registration and both resets.
  pm::test::TempDir dir_;
  pm::test::MainLogCapture log_;
};

TEST_F(ProgramCatalogueTest, EnglishFileEqualsTheReference) {
  const std::string reference = ReadFileBytes(PM_TEST_DATA_DIR "/ENG_reference.txt");
  ASSERT_FALSE(reference.empty());
  const std::string saved = SavedEnglish();
  // Comparing inside EXPECT_TRUE keeps two whole files out of the failure message; only the first
  // differing line is printed.
  EXPECT_TRUE(saved == reference) << "the English texts differ from tests/data/settings/ENG_reference.txt, "
                                  << FirstDifference(saved, reference);
}

// The comparison is byte for byte, so a change to any English default, key or section order needs
// the shipped file saved anew.
TEST_F(ProgramCatalogueTest, ShippedEnglishFileIsCurrent) {
  const std::string shipped = ReadFileBytes(PM_TEST_DATA_DIR "/../../../data/KT9lang/ENG.txt");
  const std::string saved = SavedEnglish();
  EXPECT_TRUE(saved == shipped) << "data/KT9lang/ENG.txt is not what SaveFile writes, "
                                << FirstDifference(saved, shipped);
}

TEST_F(ProgramCatalogueTest, RegistrationOrderAndCounts) {
  const auto& sections = g_TextCatalogue.GetSections();
  // An ASSERT, because the fixed index 54 below must exist.
  ASSERT_EQ(sections.size(), 75u);
  EXPECT_STREQ(sections.front()->GetName(), L"Localization");
  EXPECT_STREQ(sections[54]->GetName(), L"InterfaceError");
  EXPECT_STREQ(sections.back()->GetName(), L"Limits");
  EXPECT_EQ(g_TextCatalogue.FindSection(L"WavAnimation"), nullptr);
  std::size_t entries = 0;
  for (const TextSection* section : sections) entries += section->GetEntries().size();
  // Adding or removing a bound text changes this total, and it must then be updated here.
  EXPECT_EQ(entries, 1556u);

  // Registering again changes nothing, not even a loaded text.
  g_TextsButtons.Ok = L"Gut";
  // The text now differs from its default, so a second registration that wrote defaults again
  // would be noticed.
  g_TextCatalogue.RegisterAll();
  EXPECT_EQ(g_TextCatalogue.GetSections().size(), 75u);
  EXPECT_EQ(g_TextsButtons.GetEntries().size(), 50u);
  EXPECT_EQ(g_TextsButtons.Ok, L"Gut");
}

TEST_F(ProgramCatalogueTest, SaveThenLoadOfEnglishGivesTheSameTextsAndNoDifference) {
  // The empty file only supplies a path; SaveFile overwrites it.
  const CString path = Write("eng.txt", L"");
  ASSERT_TRUE(g_TextCatalogue.SaveFile(path));
  g_TextsMessages.FullDisk = L"changed";
  EXPECT_FALSE(g_TextCatalogue.LoadLanguage(path, CString()));
  // This text contains a line break and percent signs, so it also shows that both survive the
  // line-based file.
  EXPECT_EQ(g_TextsMessages.FullDisk, L"%d%% of disc is full.\nLonger measurements not available.");
  // The loaded values equal the defaults and the flags stay set. In
  // ResetToDefaultsRestoresTextsAndFlags the values x and y differ from the defaults, and the
  // flags are cleared.
  EXPECT_TRUE(g_TextCatalogue.HasFlaggedTexts());
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_EQ(g_TextCatalogue.GetLocaleName(), L"English");
}

TEST_F(ProgramCatalogueTest, LanguageSwitchShowsAtTheNextRead) {
  const CString czech = Write("CZE.txt",
                              L"[Localization]\r\nLocale=Czech\r\nCodePageNum=1250\r\n\r\n"
                              L"[Buttons]\r\nOk=Potvrdit\r\n\r\n"
                              L"[WavAnimation]\r\nControl=Ovládání\r\n");
  const CString english = Write("ENG.txt", L"[Buttons]\r\nOk=OK\r\n");
  g_TextCatalogue.LoadLanguage(czech, CString());
  EXPECT_EQ(g_TextsButtons.Ok, L"Potvrdit");
  EXPECT_EQ(CurrentCodePage(), 1250u);
  // Never registered: stays English, and the file's section is unknown.
  EXPECT_EQ(g_TextsWavAnimation.Control, L"Control");
  EXPECT_TRUE(Logged("unknown section [WavAnimation] skipped"));
  // This file has no [Localization] section, yet the code page returns to 1252: a load starts from
  // the defaults, not from the language loaded before.
  g_TextCatalogue.LoadLanguage(english, CString());
  EXPECT_EQ(g_TextsButtons.Ok, L"OK");
  EXPECT_EQ(CurrentCodePage(), 1252u);
}

TEST_F(ProgramCatalogueTest, ResultCodeTexts) {
  EXPECT_EQ(GetRetText(33), L"The project is locked");
  // Code 13 is a gap inside the range, while 34 and -1 lie outside it; all three give the same
  // fallback text.
  EXPECT_EQ(GetRetText(13), L"Unknown Error");
  EXPECT_EQ(GetRetText(34), L"Unknown Error");
  EXPECT_EQ(GetRetText(-1), L"Unknown Error");
  EXPECT_STREQ(GetRetLogText(34), L"Unknown error");
  // The entry index equals the result code, so the texts have to be bound in code order without
  // gaps.
  EXPECT_EQ(&g_TextsInterfaceError.Texts[33], g_TextsInterfaceError.GetEntries()[33].target);
}

TEST_F(ProgramCatalogueTest, LowerLayersShowTheLoadedLanguage) {
  const CString czech = Write("CZE.txt",
                              L"[Common]\r\nmeter=metr\r\nkilo=kilo-cz\r\not/s=nic\r\n\r\n"
                              L"[InterfaceError]\r\nUnknown=Neznámá chyba\r\n"
                              L"ProjectLocked=Projekt je zamčen\r\n\r\n"
                              L"[Messages]\r\nErrOpenFile=Chyba při otevírání souboru\r\n"
                              L"CalibrationOutOfDate=Kalibrace prošla\r\n\r\n"
                              L"[SensorDlg]\r\nErrWritingSensorsList=Seznam snímačů nelze zapsat.\r\n\r\n"
                              L"[BearingDatabaseError]\r\nE1=Neznámá chyba databáze\r\nE9=Chyba ověření\r\n");
  g_TextCatalogue.LoadLanguage(czech, CString());
  EXPECT_EQ(GetRetText(33), L"Projekt je zamčen");
  EXPECT_EQ(GetRetText(99), L"Neznámá chyba");
  EXPECT_STREQ(GetRetLogText(33), L"The project is locked");
  // Codes count from 0 and keys from 1, so code 8 reads E9. Codes 9 and -1 have no text of their
  // own and fall back to E1.
  EXPECT_EQ(BearingDatabase::GetErrorText(8), L"Chyba ověření");
  EXPECT_EQ(GetBearingDatabaseErrorText(9), L"Neznámá chyba databáze");
  EXPECT_EQ(GetBearingDatabaseErrorText(-1), L"Neznámá chyba databáze");
  EXPECT_EQ(TranslatedCalibCheckerTexts.Get(0, kCalibrationOutOfDateText), L"Kalibrace prošla");
  EXPECT_EQ(TranslatedSensorsListTexts.Get(kTextErrWritingSensorsList, L"?"), L"Seznam snímačů nelze zapsat.");
  // The file does not name this key, so the catalogue's English text is returned, not the "?"
  // passed as a fallback.
  EXPECT_EQ(TranslatedSensorsListTexts.Get(kTextErrReadingSensorsList, L"?"), L"Error while reading sensors list.");
  EXPECT_EQ(TranslatedUnitNames.Get(2, L"meter"), L"metr");
  EXPECT_EQ(m7100::GetUnitName(2), L"metr");
  EXPECT_EQ(TranslatedPrefixNames.Get(3, L"kilo"), L"kilo-cz");
  // Rows 0, 1, 16, 17 and prefix 4 are not in the catalogue: their English texts stay.
  EXPECT_TRUE(Logged("unknown key \"ot/s\" in section [Common] skipped"));
  // With no catalogue entry for the row, the caller's own fallback comes back.
  EXPECT_EQ(TranslatedUnitNames.Get(16, L"ot/s"), L"ot/s");
  EXPECT_EQ(m7100::GetUnitName(16), m7100::kUnitNameTexts[16].defaultText);
  EXPECT_EQ(TranslatedPrefixNames.Get(4, L""), L"");

  std::string text;
  try {
    ReadTextFileOrThrow(CString(pm::Utf8ToWide(dir_.File("missing.rtf"))), text);
    ADD_FAILURE() << "nothing thrown";
  } catch (const utils::UtilsError& error) {
    // The translated beginning is 27 characters long (5+1+3+1+9+1+7); what follows it is not
    // compared.
    EXPECT_EQ(error.GetText().Left(27), L"Chyba při otevírání souboru");
  }
  EXPECT_TRUE(Logged("Error while opening file ("));  // the log stays English

  g_TextCatalogue.ResetAll();
  EXPECT_EQ(GetRetText(33), L"The project is locked");
  // The "?" shows that "meter" comes from the catalogue and not from the fallback.
  EXPECT_EQ(TranslatedUnitNames.Get(2, L"?"), L"meter");
}

TEST_F(ProgramCatalogueTest, UnitNamesOfTheUnitTableAreInCommon) {
  for (std::size_t row = 0; row <= m7100::kMaxUnitId; ++row) {
    const bool translated = row != 0 && row != 1 && row != 16 && row != 17;
    // A unit's default text is also its key in [Common], as in "meter=metr", so renaming a unit in
    // the table also changes the key that language files must use. FindEntry gives a negative
    // index for an unknown key.
    EXPECT_EQ(g_TextsCommon.FindEntry(m7100::kUnitNameTexts[row].defaultText) >= 0, translated) << row;
    if (translated) {
      EXPECT_EQ(g_TextsCommon.UnitNames[row], m7100::kUnitNameTexts[row].defaultText) << row;
    }
  }
  EXPECT_EQ(g_TextsCommon.PrefixNames[5], L"mili");
  EXPECT_EQ(g_TextsCommon.PrefixNames[4], L"");
}

TEST_F(ProgramCatalogueTest, ParameterLabelsPointAtCatalogueTexts) {
  const auto bindings = GetParamTextBindings();
  ASSERT_EQ(bindings.size(), 25u);
  // Returns the address of the bound text, not its content, so that two keys sharing one text can
  // be recognised; null for an unknown key.
  auto textOf = [&](const std::string& key) -> const CString* {
    for (const ParamTextBinding& binding : bindings) {
      if (key == binding.key) return binding.text;
    }
    return nullptr;
  };
  ASSERT_NE(textOf("null_value"), nullptr);
  EXPECT_EQ(textOf("null_value"), textOf("invalid_value"));
  EXPECT_EQ(*textOf("null_value"), L"invalid value");
  EXPECT_EQ(*textOf("limits"), L"Limits");
  EXPECT_EQ(*textOf("lim_unit"), L"Unit");
  EXPECT_EQ(*textOf("rigid"), L"rigid");
  EXPECT_EQ(*textOf("delete_limit"), L"delete");
  g_TextCatalogue.LoadLanguage(Write("p.txt", L"[Messages]\r\nInvalidValue=neplatná hodnota\r\n"), CString());
  // The bindings were fetched before the load and are not fetched again: loading writes into the
  // same CString, so the stored pointers show the new language.
  EXPECT_EQ(*textOf("null_value"), L"neplatná hodnota");
}

}  // namespace
