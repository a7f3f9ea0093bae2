/*
 * Holds fixed how paths are joined, cut, checked and looked up on disc. Tests of plain text run on
 * tables alone, while those that ask the file system first build files and folders in a TempDir.
 * Some functions exist for wide, narrow and CString arguments, and the tests compare these forms
 * on the same input. Many lookups report failure through an ordinary value, such as size 0 or an
 * empty path, so the expectations also show which results a caller cannot tell apart.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/TempDir.h"
#include "core/fs/PathText.h"
#include "core/fs/Paths.h"
#include "platform/base/FileFind.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Trace messages are narrow text, and the char form of PathExists is fed through this as well, so
// the conversion has to be UTF-8 for both.
std::string Narrow(const std::wstring& text) { return pm::WideToUtf8(text); }

}  // namespace

// A "/" goes in whenever the folder is not empty, without a look at how the folder ends.
// JoinPathText differs: it adds none after a trailing separator.
TEST(PathsJoin, JoinInsertsOneSeparatorAndNormalisesNothing) {
  struct Case {
    std::wstring folder, name, want;
  };
  const Case cases[] = {
      {L"", L"x.bin", L"x.bin"},
      {L"data", L"x.bin", L"data/x.bin"},
      {L"data/", L"x.bin", L"data//x.bin"},        // a trailing separator still gets one more
      {L"C:\\data\\", L"x.bin", L"C:\\data\\/x.bin"},
      {L"data", L"", L"data/"},
      {L"data", L"sub\\x", L"data/sub\\x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.folder + L" + " + c.name));
    EXPECT_EQ(JoinPath(c.folder, c.name), c.want);
    // Filled beforehand so that a join which appended to the output, or left it alone, would show.
    CString out(L"old text");
    JoinPathTo(c.folder.c_str(), c.name.c_str(), out);
    EXPECT_EQ(out.str(), c.want);
  }
  CString out(L"old text");
  // A null part counts as an empty one: no folder means no separator, while a missing name still
  // leaves the separator behind "dir".
  JoinPathTo(nullptr, L"x", out);
  EXPECT_EQ(out.str(), L"x");
  JoinPathTo(L"dir", nullptr, out);
  EXPECT_EQ(out.str(), L"dir/");
}

// Nesting JoinPath would not do: "a" with an empty name gives "a/", and joining "c" to that gives
// "a//c". Empty parts before the last one have to be skipped together with their separator.
TEST(PathsJoin, LongerJoinsLeaveOutEmptyLeadingParts) {
  EXPECT_EQ(JoinPath3(L"a", L"", L"c"), L"a/c");
  EXPECT_EQ(JoinPath3(L"", L"b", L"c"), L"b/c");
  EXPECT_EQ(JoinPath3(L"", L"", L"c"), L"c");
  EXPECT_EQ(JoinPath3(L"a", L"b", L"c"), L"a/b/c");
  EXPECT_EQ(JoinPath3(L"a", L"b", L""), L"a/b/");  // only the first parts are left out
  EXPECT_EQ(JoinPath4(L"a", L"", L"", L"d"), L"a/d");
  EXPECT_EQ(JoinPath4(L"", L"b", L"", L"d"), L"b/d");
  EXPECT_EQ(JoinPath4(L"a", L"b", L"c", L"d"), L"a/b/c/d");
}

// The separator at the cut belongs to neither side, so "/x" and "name.txt" both have an empty
// parent, and "C:\name.txt" has the parent "C:" without its backslash. The base ends at the last
// dot of the name, even if that dot is the first character.
TEST(PathsCut, ParentNameAndBaseAtTheLastSeparatorOfEitherKind) {
  struct Case {
    std::wstring path, parent, name, base;
  };
  const Case cases[] = {
      {L"name.txt", L"", L"name.txt", L"name"},
      {L"C:\\name.txt", L"C:", L"name.txt", L"name"},
      {L"/work/data/rec.01.wav", L"/work/data", L"rec.01.wav", L"rec.01"},
      {L"a\\b/c", L"a\\b", L"c", L"c"},
      {L"a/b\\c", L"a/b", L"c", L"c"},
      {L"dir.d/name", L"dir.d", L"name", L"name"},  // a dot in the folder is no extension
      {L"dir/.profile", L"dir", L".profile", L""},  // a name that starts with its only dot
      {L"dir/name.", L"dir", L"name.", L"name"},
      {L"/x", L"", L"x", L"x"},
      {L"dir/", L"dir", L"", L""},
      {L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(GetParentDir(c.path), c.parent);
    EXPECT_EQ(GetNamePart(c.path), c.name);
    EXPECT_EQ(GetBaseName(c.path), c.base);
  }
  // The text helper of the same name keeps ".profile" whole; both rules stay available.
  EXPECT_EQ(GetBaseName(CString(L"dir/.profile")).str(), L".profile");
  // The argument's type picks the overload. Changing a variable from CString to std::wstring
  // therefore changes the result for dot-files without any error from the compiler.
  EXPECT_EQ(GetBaseName(std::wstring(L"dir/.profile")), L"");
}

// The path is searched from its start and cut right behind the first match; without a match the
// suffix is appended. In "dir/rec_copy_copy" the match starts at index 7 and is 5 long, so the
// first 12 characters stay.
TEST(PathsSuffix, EnsureSuffixCutsAtTheFirstOccurrence) {
  struct Case {
    std::wstring path, suffix, want;
  };
  const Case cases[] = {
      {L"dir/rec", L"_copy", L"dir/rec_copy"},
      {L"dir/rec_copy", L"_copy", L"dir/rec_copy"},
      {L"dir/rec_copy_copy", L"_copy", L"dir/rec_copy"},
      {L"dir/rec_copy.bin", L"_copy", L"dir/rec_copy"},  // text after the suffix is lost
      {L"a_copy/rec", L"_copy", L"a_copy"},              // the whole path is searched
      {L"ab", L"abc", L"ababc"},                        // shorter than the suffix
      {L"", L"_copy", L"_copy"},
      {L"dir/rec", L"", L"dir/rec"},                    // an empty suffix changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path + L" / " + c.suffix));
    EXPECT_EQ(EnsureSuffix(c.path, c.suffix), c.want);
  }
  // Same rule with "_copy" as the suffix: the "2" lies behind the match and is dropped, so a
  // numbered copy and the plain one end up at the same path.
  EXPECT_EQ(AddCopySuffix(L"p/route_copy2"), L"p/route_copy");
  EXPECT_EQ(AddCopySuffix(L"p/route"), L"p/route_copy");
}

// An empty folder gives the bare module name, a relative path, and not one that starts at the
// root.
TEST(PathsModules, ModuleFoldersInsideAFolder) {
  EXPECT_EQ(GetAnalyserDir(L"/w"), L"/w/KT9analyser");
  EXPECT_EQ(GetBalancerDir(L"/w"), L"/w/KT9balancer");
  EXPECT_EQ(GetRecorderDir(L"/w"), L"/w/KT9recorder");
  EXPECT_EQ(GetRouteDir(L"/w"), L"/w/KT9route");
  EXPECT_EQ(GetRunupDir(L""), L"KT9runup");
}

// GoogleTest builds a new fixture for each test, so a test starts from this same set of entries
// whatever another one did.
class PathsOnDisc : public ::testing::Test {
 protected:
  PathsOnDisc() {
    // The folder has to be there before sixty.bin is written into it.
    std::filesystem::create_directory(dir_.File("folder"));
    std::filesystem::create_directory(dir_.File("empty"));
    WriteFileBytes(dir_.File("folder/sixty.bin"), std::string(60, 'x'));
    WriteFileBytes(dir_.File("old.err"), "e");
  }
  std::wstring W(const std::wstring& name) const { return dir_.WFile(name); }

  // Constructed before the constructor's body runs, which already asks it for paths.
  TempDir dir_;
};

// FileExists is true for folders too; a caller that means to open a file needs IsFile. A path with
// a backslash finds the same file as one with a slash, and an empty path finds nothing.
TEST_F(PathsOnDisc, ExistenceTellsFilesFromFolders) {
  struct Case {
    std::wstring path;
    bool exists, isFile;
  };
  const Case cases[] = {
      {W(L"folder"), true, false},
      {W(L"folder/sixty.bin"), true, true},
      {W(L"folder\\sixty.bin"), true, true},
      {W(L"folder/missing"), false, false},
      {W(L"missing/sixty.bin"), false, false},
      {L"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(FileExists(c.path), c.exists);
    EXPECT_EQ(PathExists(c.path.c_str()), c.exists);
    EXPECT_EQ(PathExists(Narrow(c.path).c_str()), c.exists);
    EXPECT_EQ(IsFile(c.path), c.isFile);
  }
  // The casts choose between the wide and the narrow overload; a bare nullptr would fit both and
  // not compile.
  EXPECT_FALSE(PathExists(static_cast<const wchar_t*>(nullptr)));
  EXPECT_FALSE(PathExists(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(FileExistsIn(W(L"folder"), L"sixty.bin"));
  EXPECT_FALSE(FileExistsIn(W(L"folder"), L"seventy.bin"));
}

// Either condition is enough: "gone.bin" passes because nothing is there, "old.err" because of its
// ending although it exists. An existing folder without the ending fails just as a file does.
TEST_F(PathsOnDisc, MissingOrEndsWith) {
  EXPECT_TRUE(IsMissingOrEndsWith(W(L"gone.bin"), L".err"));
  EXPECT_TRUE(IsMissingOrEndsWith(W(L"old.err"), L".err"));
  EXPECT_FALSE(IsMissingOrEndsWith(W(L"folder/sixty.bin"), L".err"));
  EXPECT_FALSE(IsMissingOrEndsWith(W(L"folder"), L".err"));
}

// "Empty" also covers a missing folder and a null path, so a true result does not prove that the
// folder exists. Size 0 is just as ambiguous, as a missing file reports it too.
TEST_F(PathsOnDisc, EmptyFoldersAndSizes) {
  EXPECT_TRUE(IsDirEmptyPath(W(L"empty")));
  EXPECT_TRUE(IsDirEmpty(W(L"empty").c_str()));
  EXPECT_FALSE(IsDirEmptyPath(W(L"folder")));
  EXPECT_FALSE(IsDirEmpty(W(L"folder").c_str()));
  EXPECT_TRUE(IsDirEmptyPath(W(L"missing")));  // a missing folder holds nothing
  EXPECT_TRUE(IsDirEmpty(nullptr));

  EXPECT_EQ(GetFileSize64(W(L"folder/sixty.bin")), 60u);
  EXPECT_EQ(GetFileSize64(W(L"folder/missing.bin")), 0u);
  EXPECT_EQ(GetFileSize64(L""), 0u);
}

TEST(PathsFindData, SizeJoinsBothHalvesAndFolderBitIsRead) {
  WIN32_FIND_DATAW data;
  // The high half counts units of 2^32, so the size is 0x100000000 + 0xFFFFFFF0 = 0x1FFFFFFF0. The
  // low half has its top bit set on purpose: widened as a signed number it would spoil the high
  // half.
  data.nFileSizeHigh = 0x1;
  data.nFileSizeLow = 0xFFFFFFF0u;
  data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  EXPECT_EQ(GetFindDataSize(data), 0x1FFFFFFF0ull);
  EXPECT_FALSE(IsDirAttribute(data));
  // A second bit is set beside the folder bit, so comparing the attributes for equality would miss
  // this folder; the bit has to be masked out.
  data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
  EXPECT_TRUE(IsDirAttribute(data));
}

// A base name follows the rules of a file name and may hold no full stop at all. Length is limited
// to 255 bytes of UTF-8, not characters: "é" takes two bytes, so 127 of them fit with 254 and 128
// do not with 256.
TEST(PathsNames, FileAndBaseNameRules) {
  struct Case {
    std::wstring name;
    bool file, base;
  };
  // Some literals are in two pieces because a hex escape takes in as many hex digits as follow,
  // and "b" is one. The name with an embedded NUL is built with its length, or it would end after
  // "a".
  const Case cases[] = {
      {L"Pump 3", true, true},
      {L" Pump", true, true},  // leading blanks are kept by the file system
      {L"Ωmega-Pumpe_ä", true, true},
      {L"report.txt", true, false},  // a full stop inside: a file name, never a base name
      {L".hidden", false, false},
      {L"  .hidden", false, false},  // the first character that is not blank counts
      {L"", false, false},
      {L"   ", false, false},
      {L"\t\r\n", false, false},
      {L"name.", false, false},  // Windows drops a trailing full stop or blank
      {L"name ", false, false},
      {L"a/b", false, false},
      {L"a\\b", false, false},
      {L"a|b", false, false},
      {L"a?b", false, false},
      {L"a*b", false, false},
      {L"a<b", false, false},
      {L"a>b", false, false},
      {L"a:b", false, false},
      {L"a\"b", false, false},
      {L"a\x01" L"b", false, false},
      {std::wstring(L"a\0b", 3), false, false},
      {L"a\x7f" L"b", false, false},  // DEL and the C1 controls are control characters too
      {L"a\x80" L"b", false, false},
      {L"a\x85" L"b", false, false},
      {L"a\x9f" L"b", false, false},
      {L"a\xa0" L"b", true, true},  // the first printable code point after them
      {L"a~b", true, true},
      {std::wstring(255, L'a'), true, true},
      {std::wstring(256, L'a'), false, false},
      {std::wstring(127, L'\u00e9'), true, true},  // 254 bytes in UTF-8
      {std::wstring(128, L'\u00e9'), false, false},  // 256 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name '" + Narrow(c.name) + "'");
    EXPECT_EQ(IsValidFileName(c.name), c.file);
    EXPECT_EQ(IsValidBaseName(c.name), c.base);
  }
}

// Forbidden characters are dropped and not replaced, full stops included, so "2.1" becomes "21"
// and different names can end up the same. A name made of nothing else comes back empty, which the
// caller has to handle.
TEST(PathsNames, StrippingLeavesANameThatCannotLeaveItsFolder) {
  struct Case {
    std::wstring name;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"P01", L"P01"},
      {L"../../etc", L"etc"},
      {L"a\\b/c", L"abc"},
      {L"x|y?z*<>:\"", L"xyz"},
      {std::wstring(L"t\x01") + L"a\tb\x1f\n", L"tab"},
      {L"Lager \u00e9 2.1", L"Lager \u00e9 21"},
      {L"..", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name '" + Narrow(c.name) + "'");
    const std::wstring stripped = StripNameForbidden(c.name);
    EXPECT_EQ(stripped, c.expected);
    // An empty name is never a valid base name, so the check applies to what is left over.
    if (!stripped.empty()) {
      EXPECT_TRUE(IsValidBaseName(stripped));
    }
  }
}

// Only the first count characters are looked at: " a" is all blank with a count of 1, since the
// "a" lies outside. A null text or a negative count is treated as no text, which is all blank but
// has no first character to match.
TEST(PathsNames, BlankTestsOnCharacterCounts) {
  EXPECT_TRUE(FirstNonBlankIs(L"  .a", 4, L'.'));
  EXPECT_FALSE(FirstNonBlankIs(L"  a.", 4, L'.'));
  EXPECT_FALSE(FirstNonBlankIs(L" \t ", 3, L' '));  // all blank: false even for a blank
  EXPECT_FALSE(FirstNonBlankIs(L"  .", 2, L'.'));   // the count ends the text
  EXPECT_FALSE(FirstNonBlankIs(nullptr, 3, L'.'));
  EXPECT_FALSE(FirstNonBlankIs(L".", -1, L'.'));

  EXPECT_TRUE(IsAllBlank(L"", 0));
  EXPECT_TRUE(IsAllBlank(nullptr, 5));
  EXPECT_TRUE(IsAllBlank(L" \t\r\n", 4));
  EXPECT_FALSE(IsAllBlank(L" a", 2));
  EXPECT_TRUE(IsAllBlank(L" a", 1));
  EXPECT_TRUE(IsAllBlank(L"a", -3));
}

// The text goes before the last dot of the name, or at the end if the name has none. A leading dot
// counts as the extension's, so ".hidden" becomes "_tmp.hidden", and a dot in the folder is
// ignored.
TEST(PathsText, InsertBeforeExtension) {
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  };
  const Case cases[] = {{L"job.bal", L"job_tmp.bal"}, {L"job", L"job_tmp"},         {L"a.b.c", L"a.b_tmp.c"},
                        {L".hidden", L"_tmp.hidden"}, {L"dir.d/job", L"dir.d/job_tmp"}, {L"", L"_tmp"}};
  for (const Case& c : cases) EXPECT_EQ(InsertBeforeExtension(c.name, L"_tmp"), c.expected) << c.name;
}

// Numbers are tried upwards from 01, with at least two digits, and the first one without an entry
// on disc wins. Past 99 the number simply gets wider.
TEST(PathsUnique, FirstFreeNumberedName) {
  TempDir dir;
  const std::wstring folder = dir.wpath();
  EXPECT_EQ(MakeUniquePath(folder, L"rec_tmp"), folder + L"/rec_tmp01");
  WriteFileBytes(dir.File("rec_tmp01"), "");
  std::filesystem::create_directory(dir.File("rec_tmp02"));  // a folder takes the name too
  EXPECT_EQ(MakeUniquePath(folder, L"rec_tmp"), folder + L"/rec_tmp03");
  // The two digits are put together by hand to match the padding: 3 gives "03", 42 gives "42".
  for (int n = 3; n <= 99; ++n) WriteFileBytes(dir.File("rec_tmp" + std::to_string(n / 10) + std::to_string(n % 10)), "");
  EXPECT_EQ(MakeUniquePath(folder, L"rec_tmp"), folder + L"/rec_tmp100");
  // The result is a relative name, so this relies on the working directory having no entry called
  // "no_such_name_01".
  EXPECT_EQ(MakeUniquePath(L"", L"no_such_name_"), L"no_such_name_01");
}

// At 302 characters the name is longer than IsValidFileName allows, yet it comes back whole: the
// length is neither checked nor cut here.
TEST(PathsUnique, LongBaseIsNotCut) {
  TempDir dir;
  const std::wstring base(300, L'b');
  EXPECT_EQ(MakeUniquePath(dir.wpath(), base), dir.wpath() + L"/" + base + L"01");
}

TEST(PathsUnique, GivesUpWithAnEmptyPathAfterTheLastNumber) {
  TempDir dir;
  // Stops one short of the limit, which leaves a single free number. "%02d" has to give the same
  // padding as MakeUniquePath, or the files would not block the names it tries.
  for (int n = 1; n < kMaxUniquePathTries; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "u%02d", n);
    WriteFileBytes(dir.File(name), "");
  }
  // The limit itself is still tried. The number is written out here and below, so both places have
  // to follow if kMaxUniquePathTries changes.
  EXPECT_EQ(MakeUniquePath(dir.wpath(), L"u"), dir.wpath() + L"/u10000");
  WriteFileBytes(dir.File("u10000"), "");
  // With every number taken the result is an empty path, so callers have to test for that before
  // they use it.
  EXPECT_EQ(MakeUniquePath(dir.wpath(), L"u"), L"");
}
