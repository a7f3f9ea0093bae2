// Reading and writing language files on a small catalogue of its own.

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/text/TextConversion.h"
#include "platform/base/TextCodec.h"
#include "settings/LanguageFileText.h"
#include "settings/TextCatalogue.h"
#include "settings/TextSection.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// A small section with three entries. Add ties a member to its key and its English default, with
// an optional note for translators. The order of the Add calls is the order of the entries, both
// in a saved file and for the index that Flag takes. B carries a placeholder and a note so that
// both can be tested.
class FirstSection : public TextSection {
 public:
  FirstSection() : TextSection(L"First") {}
  void BindTexts() override {
    Add(A, L"A", L"Alpha");
    Add(B, L"B", L"Make %d hits", L"%d will be replaced by number of hits");
    Add(C, L"C", L"Gamma");
  }
  CString A, B, C;
};

class SecondSection : public TextSection {
 public:
  SecondSection() : TextSection(L"Second") {}
  void BindTexts() override {
    Add(X, L"X", L"Ex");
    Add(Y, L"Y", L"Why");
  }
  CString X, Y;
};

// Its two keys have effects beyond their texts: loading them sets the locale and the current code
// page. It is therefore kept out of the basic fixture and added only by LocalizationTest.
class LocalizationSection : public TextSection {
 public:
  LocalizationSection() : TextSection(L"Localization") {}
  void BindTexts() override {
    Add(Locale, L"Locale", L"English", L"do not translate");
    Add(CodePageNum, L"CodePageNum", L"1252", L"do not translate");
  }
  CString Locale, CodePageNum;
};

// Gives the file bytes for a text, by default with the UTF-16LE byte-order mark in front.
std::string Utf16File(const std::wstring& text, bool byteOrderMark = true) {
  return (byteOrderMark ? std::string("\xFF\xFE") : std::string()) + pm::WideToUtf16LEBytes(text);
}

// Gives each test a fresh catalogue of two sections, a temporary directory and a capture of the
// main log.
class LanguageFileTest : public ::testing::Test {
 protected:
  LanguageFileTest() {
    // Texts are bound before the section joins the catalogue, so its entries exist from then on.
    for (TextSection* section : std::vector<TextSection*>{&first_, &second_}) {
      section->BindTexts();
      catalogue_.AddSection(section);
    }
  }
  // The code page is shared by the whole process and some tests change it, so each test leaves
  // 1252 behind.
  ~LanguageFileTest() override { SetCurrentCodePage(1252); }

  CString Path(const std::string& name) const { return CString(pm::Utf8ToWide(dir_.File(name))); }
  CString Write(const std::string& name, const std::wstring& text, bool byteOrderMark = true) {
    WriteFileBytes(dir_.File(name), Utf16File(text, byteOrderMark));
    return Path(name);
  }
  // Loads a text over fresh defaults, so nothing from an earlier load in the same test remains.
  // The result is true when the file differs from the catalogue in its sections, keys or their
  // order. False means an exact match, but LoadFile also returns it when the file is missing or is
  // not UTF-16.
  bool Load(const std::wstring& text) {
    catalogue_.ResetAll();
    return catalogue_.LoadFile(Write("lang.txt", text));
  }
  // Searches every line captured since the test began, so in a loop it would also find messages of
  // earlier rounds.
  bool Logged(const std::string& part) const {
    for (const std::string& line : log_.Lines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  bool Flag(const TextSection& section, int index) const {
    return section.GetEntries()[static_cast<std::size_t>(index)].untranslated;
  }

  pm::test::TempDir dir_;
  pm::test::MainLogCapture log_;
  // The catalogue is given pointers to these sections, so they are declared before it and
  // destroyed after it.
  FirstSection first_;
  SecondSection second_;
  TextCatalogue catalogue_;
};

TEST_F(LanguageFileTest, SavedFileHasMarkSectionsEntriesFlagsNotesAndEscapedLineBreaks) {
  first_.A = L"two\nlines";
  ASSERT_TRUE(catalogue_.SaveFile(Path("out.txt")));
  // Compared byte by byte. Nothing was loaded, so every entry still counts as untranslated and
  // gets a '*', even A, whose text was changed directly. The line feed in A is saved as a
  // backslash and an "n", and a blank line closes each section.
  EXPECT_EQ(ReadFileBytes(dir_.File("out.txt")),
            Utf16File(L"[First]\r\n"
                      L"A=*two\\nlines\r\n"
                      L"B=*Make %d hits #%d will be replaced by number of hits\r\n"
                      L"C=*Gamma\r\n"
                      L"\r\n"
                      L"[Second]\r\n"
                      L"X=*Ex\r\n"
                      L"Y=*Why\r\n"
                      L"\r\n"));
}

TEST_F(LanguageFileTest, SaveThenLoadGivesTheSameTextsAndFlagsAndNoDifference) {
  EXPECT_FALSE(Load(L"[First]\r\nA=Erste\\nZeile\r\nB=*%d Treffer\r\nC=Gamma\r\n\r\n"
                    L"[Second]\r\nX=Iks\r\nY=*Ypsilon\r\n"));
  ASSERT_TRUE(catalogue_.SaveFile(Path("saved.txt")));
  // Without this reset the texts of the first load would still be in place and the saved file
  // would prove nothing.
  catalogue_.ResetAll();
  EXPECT_FALSE(catalogue_.LoadFile(Path("saved.txt")));
  EXPECT_EQ(first_.A, L"Erste\nZeile");
  EXPECT_EQ(first_.B, L"%d Treffer");
  EXPECT_EQ(second_.X, L"Iks");
  EXPECT_EQ(second_.Y, L"Ypsilon");
  EXPECT_FALSE(Flag(first_, 0));
  EXPECT_TRUE(Flag(first_, 1));
  EXPECT_FALSE(Flag(first_, 2));
  EXPECT_FALSE(Flag(second_, 0));
  EXPECT_TRUE(Flag(second_, 1));
}

TEST_F(LanguageFileTest, TextPartOfAnEntryLine) {
  struct Case {
    std::wstring line;
    std::wstring text;
    bool flagged;
  };
  // The key ends at the first '=' and the text at the first '#', so "x=y" stays whole and "a#b#c"
  // gives "a". Leading stars are all removed but set one flag. Blanks are trimmed at both ends and
  // kept inside.
  const Case cases[] = {
      {L"A=Wort #Notiz", L"Wort", false},
      {L"A=**Rest", L"Rest", true},
      {L"A=zwei\\nWorte", L"zwei\nWorte", false},
      {L"A=", L"", false},
      {L"A=  innen  frei \t", L"innen  frei", false},
      {L"A=* #nur Notiz", L"", true},
      {L"A=a#b#c", L"a", false},
      {L"  A  =x", L"x", false},
      {L"A=x=y", L"x=y", false},
  };
  for (const Case& c : cases) {
    // The result is ignored: a file with a single entry always differs from the catalogue.
    Load(L"[First]\r\n" + c.line + L"\r\n");
    EXPECT_EQ(first_.A.str(), c.text) << pm::WideToUtf8(c.line);
    EXPECT_EQ(Flag(first_, 0), c.flagged) << pm::WideToUtf8(c.line);
  }
}

TEST_F(LanguageFileTest, PartialFileAppliesKnownKeysAndLeavesTheRestAtDefaults) {
  EXPECT_TRUE(Load(L"[First]\r\nA=a\r\n"));
  EXPECT_EQ(first_.A, L"a");
  EXPECT_FALSE(Flag(first_, 0));
  EXPECT_EQ(first_.B, L"Make %d hits");
  // An entry the file does not mention keeps its untranslated flag along with its English text.
  EXPECT_TRUE(Flag(first_, 1));
  EXPECT_EQ(second_.X, L"Ex");
  EXPECT_TRUE(Flag(second_, 0));
}

TEST_F(LanguageFileTest, ReorderedSectionsAndKeysAreAllReadButDiffer) {
  // Entries are found by key, not by position, so every text arrives. The order alone makes the
  // result true, and it is not worth a log line.
  EXPECT_TRUE(Load(L"[Second]\r\nY=y\r\nX=x\r\n\r\n[First]\r\nC=c\r\nB=%d b\r\nA=a\r\n"));
  EXPECT_EQ(first_.A, L"a");
  EXPECT_EQ(first_.B, L"%d b");
  EXPECT_EQ(first_.C, L"c");
  EXPECT_EQ(second_.X, L"x");
  EXPECT_EQ(second_.Y, L"y");
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(LanguageFileTest, ExactFileDoesNotDiffer) {
  EXPECT_FALSE(Load(L"[First]\r\nA=a\r\nB=%d b\r\nC=c\r\n\r\n[Second]\r\nX=x\r\nY=y\r\n"));
  // Missing last section, repeated key: differ.
  EXPECT_TRUE(Load(L"[First]\r\nA=a\r\nB=%d b\r\nC=c\r\n"));
  EXPECT_TRUE(Load(L"[First]\r\nA=a\r\nA=a\r\nB=%d b\r\nC=c\r\n\r\n[Second]\r\nX=x\r\nY=y\r\n"));
}

TEST_F(LanguageFileTest, UnknownSectionsAndKeysAreLoggedAndSkipped) {
  // X under [Nope] has the same key as an entry of [Second]; it must not end up there.
  EXPECT_TRUE(Load(L"[First]\r\nA=a\r\nZ=zz\r\nB=%d b\r\n\r\n[Nope]\r\nX=not this\r\n\r\n[Second]\r\nX=x\r\n"));
  EXPECT_EQ(first_.A, L"a");
  EXPECT_EQ(first_.B, L"%d b");  // read after the unknown key, by search
  EXPECT_EQ(second_.X, L"x");
  EXPECT_TRUE(Logged("line 3: unknown key \"Z\" in section [First] skipped"));
  EXPECT_TRUE(Logged("line 6: unknown section [Nope] skipped"));
}

TEST_F(LanguageFileTest, MalformedLineEndsItsSectionOnly) {
  EXPECT_TRUE(Load(L"[First]\r\nA=a\r\nno equals sign\r\nB=%d b\r\n=starts with equals\r\n\r\n[Second]\r\nX=x\r\n"));
  EXPECT_EQ(first_.A, L"a");
  // B follows the malformed line and is not read, although it is well formed itself. Reading
  // resumes at the next section line.
  EXPECT_EQ(first_.B, L"Make %d hits");
  EXPECT_EQ(second_.X, L"x");
  EXPECT_TRUE(Logged("line 3: malformed line in section [First], rest of the section skipped"));
}

TEST_F(LanguageFileTest, EntryLineStartingWithEqualsIsMalformed) {
  Load(L"[First]\r\n=a\r\nA=a\r\n");
  // With an empty key the line is malformed, which ends the section before A is reached.
  EXPECT_EQ(first_.A, L"Alpha");
  EXPECT_TRUE(Logged("line 2: malformed line in section [First]"));
}

TEST_F(LanguageFileTest, SectionLineRightAfterEntriesStartsThatSection) {
  // Neither the blank line between sections nor the final line end is required, and leaving them
  // out does not count as a difference.
  EXPECT_FALSE(Load(L"[First]\r\nA=a\r\nB=%d b\r\nC=c\r\n[Second]\r\nX=x\r\nY=y"));
  EXPECT_EQ(first_.C, L"c");
  EXPECT_EQ(second_.X, L"x");
  EXPECT_EQ(second_.Y, L"y");  // the last line has no line end
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(LanguageFileTest, ByteOrderMarkAndJunkBeforeTheBracketDoNotHideASection) {
  // Write already puts a byte-order mark in front, so this file starts with two. The second one
  // reaches the section line as an ordinary character and has to be passed over like the other
  // junk.
  Load(L"\uFEFF  junk [First] more junk\r\nA=a\r\n");
  EXPECT_EQ(first_.A, L"a");
}

TEST_F(LanguageFileTest, FileWithoutByteOrderMarkIsReadAsUtf16) {
  EXPECT_TRUE(catalogue_.LoadFile(Write("nomark.txt", L"[First]\r\nA=ohne\r\n", false)));
  EXPECT_EQ(first_.A, L"ohne");
  EXPECT_TRUE(Logged("no byte-order mark, read as UTF-16LE"));
}

TEST_F(LanguageFileTest, NarrowTextFileIsNoLanguageFile) {
  // Differs from the usual 1252, so a load that reset the code page would show.
  SetCurrentCodePage(1250);
  first_.A = L"kept";
  WriteFileBytes(dir_.File("utf8.txt"), "[First]\r\nA=UTF-8 \xC3\xA4\r\n");
  // False here does not mean a match: the file was refused before any text changed.
  EXPECT_FALSE(catalogue_.LoadFile(Path("utf8.txt")));
  EXPECT_EQ(first_.A, L"kept");
  EXPECT_EQ(CurrentCodePage(), 1250u);
  EXPECT_TRUE(Logged("no UTF-16 text, not read"));
}

TEST_F(LanguageFileTest, MissingFileChangesNothingAndIsNotLogged) {
  SetCurrentCodePage(1250);
  first_.A = L"kept";
  EXPECT_FALSE(catalogue_.LoadFile(Path("missing.txt")));
  EXPECT_EQ(first_.A, L"kept");
  EXPECT_EQ(CurrentCodePage(), 1250u);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(LanguageFileTest, OverLongLinesAreReadWhole) {
  const std::wstring longText(5000, L'x');
  // The entries after the long line would be lost or malformed if it were read in pieces.
  EXPECT_FALSE(Load(L"[First]\r\nA=" + longText + L"\r\nB=%d b\r\nC=c\r\n\r\n[Second]\r\nX=x\r\nY=y\r\n"));
  EXPECT_EQ(first_.A.str(), longText);
  EXPECT_EQ(first_.B, L"%d b");
  EXPECT_EQ(second_.Y, L"y");
}

TEST_F(LanguageFileTest, TranslationWithOtherPlaceholdersKeepsTheEnglishText) {
  // B is formatted with a number. A "%s" in its place would make the formatter treat that number
  // as a pointer, so the translation is refused and the entry stays flagged.
  Load(L"[First]\r\nB=Mache %s Treffer\r\n");
  EXPECT_EQ(first_.B, L"Make %d hits");
  EXPECT_TRUE(Flag(first_, 1));
  EXPECT_TRUE(Logged("line 2: placeholders of [First] B differ from those of the English text, which is kept"));

  Load(L"[First]\r\nB=%d Treffer machen\r\n");
  EXPECT_EQ(first_.B, L"%d Treffer machen");
  EXPECT_FALSE(Flag(first_, 1));

  // A text without placeholders must not gain any.
  Load(L"[First]\r\nA=%s\r\n");
  EXPECT_EQ(first_.A, L"Alpha");
}

TEST(LanguageFileText, PlaceholdersCompareByTheArgumentsTheyConsume) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  };
  // Flags, width and precision do not matter, so "%-08.3lf" equals "%f". The order of the
  // arguments does: "%s %d" is not "%d %s". "%%" and a lone '%' take no argument, while the '*' in
  // "%*d" takes an additional one.
  const Case cases[] = {
      {L"%d", L"%i", true},
      {L"%.1f mm", L"%5.2f", true},
      {L"%s in %s (%s-ch%d)", L"%s v %s (%s-k%d)", true},
      {L"%s in %s (%s-ch%d)", L"(%s-ch%d) %s v %s", false},
      {L"%s %d", L"%d %s", false},
      {L"%d%% full", L"%d %% plno", true},
      {L"Pretrig[%]", L"Predspoušť [%]", true},
      {L"Over %s", L"Uber", false},
      {L"%*d", L"%d", false},
      {L"%I64d", L"%d", true},
      {L"%ls", L"%s", true},
      {L"%c", L"%s", false},
      {L"%g", L"%e", true},
      {L"%p", L"%x", false},
      {L"end %", L"end", true},
      {L"%-08.3lf", L"%f", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HaveSamePlaceholders(c.a, c.b), c.same) << pm::WideToUtf8(c.a) << " / " << pm::WideToUtf8(c.b);
  }
}

TEST_F(LanguageFileTest, LoadLanguageStartsFromTheDefaults) {
  catalogue_.LoadLanguage(Write("one.txt", L"[First]\r\nA=eins\r\n"), CString());
  EXPECT_EQ(first_.A, L"eins");
  catalogue_.LoadLanguage(Write("two.txt", L"[First]\r\nC=zwei\r\n"), CString());
  // Back at its default: the second call did not build on the texts of the first.
  EXPECT_EQ(first_.A, L"Alpha");
  EXPECT_EQ(first_.C, L"zwei");
}

TEST_F(LanguageFileTest, SecondFileIsReadOnlyWhenTheFirstMatchedExactlyOrIsMissing) {
  const CString exact = Write("exact.txt", L"[First]\r\nA=a1\r\nB=%d b1\r\nC=c1\r\n\r\n[Second]\r\nX=x1\r\nY=y1\r\n");
  const CString partial = Write("partial.txt", L"[First]\r\nA=a2\r\n");
  const CString brand = Write("brand.txt", L"[First]\r\nC=brand\r\n");

  // The exact file lets the brand file follow, which replaces only C. The result is true because
  // the brand file itself is partial.
  EXPECT_TRUE(catalogue_.LoadLanguage(exact, brand));
  EXPECT_EQ(first_.A, L"a1");
  EXPECT_EQ(first_.C, L"brand");

  // The partial first file stops the sequence, so C stays at its default and not at "brand".
  EXPECT_TRUE(catalogue_.LoadLanguage(partial, brand));
  EXPECT_EQ(first_.A, L"a2");
  EXPECT_EQ(first_.C, L"Gamma");

  EXPECT_TRUE(catalogue_.LoadLanguage(Path("missing.txt"), brand));
  EXPECT_EQ(first_.A, L"Alpha");
  EXPECT_EQ(first_.C, L"brand");
}

TEST_F(LanguageFileTest, SaveFileFailureIsReported) {
  // The missing folders are not created; the save fails and leaves a message in the log.
  EXPECT_FALSE(catalogue_.SaveFile(Path("no/such/folder/out.txt")));
  EXPECT_TRUE(Logged("cannot be written"));
}

// Adds the localization section to the two basic ones, for tests of the locale and code page.
class LocalizationTest : public LanguageFileTest {
 protected:
  LocalizationTest() {
    localization_.BindTexts();
    catalogue_.AddSection(&localization_);
  }
  void LoadLocalization(const std::wstring& locale, const std::wstring& codePage) {
    // The log grows over the whole test, so its length is noted before each load to tell new
    // messages from old ones.
    log_lines_before_ = log_.Lines().size();
    Load(L"[Localization]\r\nLocale=" + locale + L"\r\nCodePageNum=" + codePage + L"\r\n");
  }
  bool LoggedNow() const { return log_.Lines().size() > log_lines_before_; }

  LocalizationSection localization_;
  std::size_t log_lines_before_ = 0;
};

TEST_F(LocalizationTest, CodePageComesFromCodePageNum) {
  struct Case {
    const wchar_t* text;
    UINT codePage;
    bool logged;
  };
  // "0" is accepted without a message and gives 1252. Texts that are no number, empty or no usable
  // code page also give 1252, but are logged.
  const Case cases[] = {
      {L"1250", 1250, false}, {L"65001", 65001, false}, {L"0", 1252, false},
      {L"abc", 1252, true},   {L"", 1252, true},        {L"99999", 1252, true},
  };
  for (const Case& c : cases) {
    // No row expects 1251, so the page checked below must have been set by the load.
    SetCurrentCodePage(1251);
    LoadLocalization(L"English", c.text);
    EXPECT_EQ(CurrentCodePage(), c.codePage) << pm::WideToUtf8(c.text);
    EXPECT_EQ(LoggedNow(), c.logged) << pm::WideToUtf8(c.text);
  }
}

TEST_F(LocalizationTest, UnknownLocaleFallsBackToEnglish) {
  struct Case {
    const wchar_t* text;
    const wchar_t* locale;
  };
  // A name that is accepted is kept as written, including its case, as "german" shows.
  const Case cases[] = {
      {L"Czech", L"Czech"},
      {L"german", L"german"},
      {L"German_Germany.1252", L"German_Germany.1252"},
      {L"cs-CZ", L"cs-CZ"},
      {L"Klingon", L"English"},
      {L"Czech_", L"English"},
      {L"xx-YY", L"English"},
  };
  for (const Case& c : cases) {
    LoadLocalization(c.text, L"1252");
    EXPECT_EQ(catalogue_.GetLocaleName(), c.locale) << pm::WideToUtf8(c.text);
    // A message is expected exactly when the name had to be replaced.
    EXPECT_EQ(LoggedNow(), std::wstring(c.text) != c.locale) << pm::WideToUtf8(c.text);
  }
}

TEST_F(LocalizationTest, NumbersKeepTheDecimalPointWhateverTheLocale) {
  LoadLocalization(L"Czech", L"1250");
  // A null locale only queries the setting. Czech writes a decimal comma, so if the numeric part
  // followed the locale, Format would give "2,5" and strtod would stop after the 2.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  CString text;
  text.Format(L"%.1f", 2.5);
  EXPECT_EQ(text, L"2.5");
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
}

}  // namespace
