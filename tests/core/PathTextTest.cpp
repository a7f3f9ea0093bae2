/*
 * Pins down text rules for cutting, changing and joining paths without touching the disc. The
 * tests are mostly tables: a row holds an input and its expected text, and a loop runs the
 * function on it under a SCOPED_TRACE that names the failing row. Results are compared as
 * std::wstring through str(). Several functions treat a leading dot differently, so rows such as
 * ".profile" recur with different answers, and those differences are part of what is being held
 * fixed.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/fs/PathText.h"

namespace {

using Pair = std::pair<std::wstring, std::wstring>;

// Turns both halves into std::wstring so that a split result can be compared with a table's Pair
// in a single expectation.
Pair Plain(const std::pair<CString, CString>& p) { return {p.first.str(), p.second.str()}; }

}  // namespace

// The split keeps the separator at the front of its second half, so the two halves put together
// give the path back, while the name and the folder both leave it out. For "dir/" the folder is
// "dir", the name is empty and the split is "dir" and "/". Despite the function's name, a forward
// slash cuts as well: whichever kind comes last wins.
TEST(PathTextCut, NameAndFolderAtTheLastSeparatorOfEitherKind) {
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* folder;
    Pair split;
  };
  const Case cases[] = {
      {L"C:/data/rec01.wav", L"rec01.wav", L"C:/data", {L"C:/data", L"/rec01.wav"}},
      {L"C:\\data\\rec01.wav", L"rec01.wav", L"C:\\data", {L"C:\\data", L"\\rec01.wav"}},
      {L"a\\b/c", L"c", L"a\\b", {L"a\\b", L"/c"}},
      {L"a/b\\c", L"c", L"a/b", {L"a/b", L"\\c"}},
      {L"name.txt", L"name.txt", L"", {L"", L"name.txt"}},
      {L"dir/", L"", L"dir", {L"dir", L"/"}},
      {L"/x", L"x", L"", {L"", L"/x"}},
      {L"/", L"", L"", {L"", L"/"}},
      {L"", L"", L"", {L"", L""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
    EXPECT_EQ(GetFileNamePart(c.path).str(), c.name);
    EXPECT_EQ(GetFolderPart(c.path).str(), c.folder);
    EXPECT_EQ(Plain(SplitPathAtLastBackslash(c.path)), c.split);
  }
}

// The cut is at the last dot of the name, so "archive.tar.gz" gives "archive.tar". A leading dot
// does not start an extension here, which keeps ".profile" whole, and a path that ends in a
// separator has an empty base.
TEST(PathTextCut, BaseNameDropsFolderAndExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* want;
  };
  const Case cases[] = {
      {L"C:/data/rec01.wav", L"rec01"}, {L"C:\\data\\rec01.wav", L"rec01"}, {L"archive.tar.gz", L"archive.tar"},
      {L"dir.x/file", L"file"},         {L"a/.profile", L".profile"},      {L"dir/", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
    EXPECT_EQ(GetBaseName(c.path).str(), c.want);
  }
}

// The dot stays with the extension, so joining the halves restores the path, even for "file.",
// which splits into "file" and ".". A dot with nothing but dots before it in the name starts no
// extension; that is why ".." and ".profile" come back whole.
TEST(PathTextExtension, SplitExtensionAtTheNamesLastDot) {
  struct Case {
    const wchar_t* path;
    Pair want;
  };
  const Case cases[] = {
      {L"archive.tar.gz", {L"archive.tar", L".gz"}},
      {L".profile", {L".profile", L""}},
      {L"noext", {L"noext", L""}},
      {L"file.", {L"file", L"."}},
      {L"..x.y", {L"..x", L".y"}},
      {L"..", {L"..", L""}},
      {L"", {L"", L""}},
      {L"dir\\x.y", {L"dir\\x", L".y"}},
      // A dot in a folder is no extension, and the dot-file rule looks at the name alone.
      {L"dir/a.b/file", {L"dir/a.b/file", L""}},
      {L"dir/.profile", {L"dir/.profile", L""}},
      {L"C:\\a.b\\.x.bak", {L"C:\\a.b\\.x", L".bak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
    EXPECT_EQ(Plain(SplitExtension(c.path)), c.want);
  }
}

// Unlike SplitExtension, this pair counts a leading dot: ".profile" is extension from end to end,
// and removing it leaves an empty text. The two must agree on where the dot is, since a row's
// extension and remainder add up to its path.
TEST(PathTextExtension, GetAndRemoveExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* extension;
    const wchar_t* without;
  };
  const Case cases[] = {
      {L"a/b.txt", L".txt", L"a/b"},
      {L"a.tar.gz", L".gz", L"a.tar"},
      {L"x", L"", L"x"},
      {L"", L"", L""},
      {L"file.", L".", L"file"},
      {L".profile", L".profile", L""},
      {L"dir/a.b/file", L"", L"dir/a.b/file"},
      {L"C:\\a.b\\file", L"", L"C:\\a.b\\file"},
      {L"C:\\a.b\\file.wav", L".wav", L"C:\\a.b\\file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
    EXPECT_EQ(GetExtension(c.path).str(), c.extension);
    EXPECT_EQ(RemoveExtension(c.path).str(), c.without);
  }
}

// The new extension is passed with its dot and goes behind the base that SplitExtension would
// give, so ".profile" with ".bak" becomes ".profile.bak". An empty extension adds nothing.
TEST(PathTextExtension, ReplaceExtensionKeepsTheBase) {
  struct Case {
    const wchar_t* path;
    const wchar_t* extension;
    const wchar_t* want;
  };
  const Case cases[] = {
      {L"rec.wav", L".csv", L"rec.csv"},
      {L"a.b.c", L".d", L"a.b.d"},
      {L".profile", L".bak", L".profile.bak"},
      {L"x", L"", L"x"},
      {L"dir/a.b/file", L".txt", L"dir/a.b/file.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
    EXPECT_EQ(ReplaceExtension(c.path, c.extension).str(), c.want);
  }
}

// Here the extension is passed without its dot and the function supplies one, so an empty
// extension turns "a.b" into "a.". The old part is cut as RemoveExtension cuts it: ".profile"
// loses its whole name and becomes ".bak".
TEST(PathTextExtension, ChangeExtensionAndInPlace) {
  struct Case {
    const wchar_t* path;
    const wchar_t* extension;
    const wchar_t* want;
  };
  const Case cases[] = {
      {L"C:/a.b/file", L"txt", L"C:/a.b/file.txt"},
      {L"C:\\a.b\\file", L"txt", L"C:\\a.b\\file.txt"},
      {L"log.old", L"txt", L"log.txt"},
      {L"a.tar.gz", L"zip", L"a.tar.zip"},
      {L"file.", L"txt", L"file.txt"},
      {L".profile", L"bak", L".bak"},
      {L"", L"txt", L".txt"},
      {L"a.b", L"", L"a."},
      {L"dir/", L"txt", L"dir/.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
    EXPECT_EQ(ChangeExtension(c.path, c.extension).str(), c.want);
    // The in-place form overwrites its argument, so it gets its own copy; both forms must end at
    // the same text.
    CString inPlace(c.path);
    ChangeExtensionInPlace(inPlace, c.extension);
    EXPECT_EQ(inPlace.str(), c.want);
  }
}

// A dot in a folder name was once taken for the extension's dot, so the new extension
// replaced the file name and half the folder ("dir/a.b/file" became "dir/a.txt").
TEST(PathTextExtension, DotInFolderIsNeverTheExtension) {
  const CString path(L"dir/a.b/file");
  EXPECT_EQ(ChangeExtension(path, L"txt").str(), L"dir/a.b/file.txt");
  // A copy again, because the checks below still need the unchanged path.
  CString inPlace(path);
  ChangeExtensionInPlace(inPlace, L"txt");
  EXPECT_EQ(inPlace.str(), L"dir/a.b/file.txt");
  EXPECT_EQ(GetExtension(path).str(), L"");
  EXPECT_EQ(RemoveExtension(path).str(), L"dir/a.b/file");
  // The folder's dot is followed by a backslash here, so a search that stopped at forward slashes
  // alone would take ".2\rec" for the extension.
  EXPECT_EQ(ReplaceExtension(L"work/v1.2\\rec", L".wav").str(), L"work/v1.2\\rec.wav");
}

// A slash is added when the folder is not empty and ends in neither kind of separator. The added
// one is "/" even behind backslashes, as in "C:\data/x". An empty folder adds none, since "/x"
// would turn a relative name into an absolute one.
TEST(PathTextJoin, JoinPathTextAddsOneSlashWhenNeeded) {
  struct Case {
    CString got;
    const wchar_t* want;
  };
  const Case cases[] = {
      {JoinPathText(L"C:/data/", L"x"), L"C:/data/x"},
      {JoinPathText(L"C:\\data\\", L"x"), L"C:\\data\\x"},
      {JoinPathText(L"C:/data", L"x"), L"C:/data/x"},
      {JoinPathText(L"C:\\data", L"x"), L"C:\\data/x"},
      {JoinPathText(L"", L"x"), L"x"},
      {JoinPathText(L"/", L"x"), L"/x"},
      {JoinPathText(L"a", L""), L"a/"},
      {JoinPathText(L"", L""), L""},
      {JoinPathText(L"dir", L"*"), L"dir/*"},
      {JoinPathText3(L"a", L"b", L"c.txt"), L"a/b/c.txt"},
      {JoinPathText3(L"", L"b", L"c"), L"b/c"},
      {JoinPathText3(L"a/", L"b/", L"c"), L"a/b/c"},
  };
  // Rows hold the finished result and not its inputs, so the index is what identifies a failing
  // row.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].got.str(), cases[i].want);
  }
}

// Joining leaves existing separators as they are, so a stored name with backslashes is normalised
// before it is joined.
TEST(PathTextJoin, StoredBackslashesBecomeSlashes) {
  EXPECT_EQ(NormalizeSeparators(L"templates\\gen\\a.json").str(), L"templates/gen/a.json");
  EXPECT_EQ(NormalizeSeparators(L"a/b").str(), L"a/b");
  EXPECT_EQ(NormalizeSeparators(L"").str(), L"");
  EXPECT_EQ(JoinPathText(L"/work/gen", NormalizeSeparators(L"sub\\a.json")).str(), L"/work/gen/sub/a.json");
}

// A text without the character comes back whole, so an empty result means that the text was empty
// or ended in it.
TEST(PathTextMisc, TextAfterLast) {
  struct Case {
    const wchar_t* text;
    wchar_t c;
    const wchar_t* want;
  };
  const Case cases[] = {
      {L"a.b.c", L'.', L"c"}, {L"abc", L'.', L"abc"}, {L"abc.", L'.', L""},
      {L"", L'.', L""},       {L"x_y_z", L'_', L"z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
    EXPECT_EQ(TextAfterLast(c.text, c.c).str(), c.want);
  }
}

// A part that is exactly ".." is refused wherever it stands, between separators of either kind. It
// is not resolved: "sub\.." fails although it leads back to the folder itself. Dots within a
// longer part, as in "..tmpl", do no harm.
TEST(PathTextJoin, NamesThatStayInsideTheirFolder) {
  const struct {
    const wchar_t* name;
    bool inside;
  } cases[] = {
      {L"tmpl.json", true},      {L"sub/tmpl.json", true}, {L"sub\\tmpl", true},  {L"..tmpl", true},
      {L"a..b", true},           {L"./x", true},           {L"", false},           {L"..", false},
      {L"../x", false},          {L"sub/../../x", false},  {L"sub\\..", false},   {L"a/..\\b", false},
      {L"/etc/passwd", false},   {L"\\share\\x", false}, {L"C:\\x", false},      {L"c:x", false},
      {L"bad\nname", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNameInsideFolder(c.name), c.inside) << c.name;
}

// Stricter than IsNameInsideFolder: "sub/tmpl.json" passes there, but a separator is refused here,
// and so is ".".
TEST(PathTextMisc, APlainNameIsOneEntryOfAFolder) {
  struct Case {
    const wchar_t* name;
    bool plain;
  };
  const Case cases[] = {
      {L"rec 1", true},  {L".hidden", true}, {L"a..b", true},  {L"x.", true},    {L"\u010Cerpadlo", true},
      {L"", false},      {L".", false},      {L"..", false},   {L"a/b", false},  {L"a\\b", false},
      {L"sub/..", false}, {L"/", false},     {L"tab\tx", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
}

// A separator or control character becomes one underscore, and a pair of dots becomes one too.
// "../../etc" therefore gives four underscores before "etc", and "x...y" gives "x_.y", the third
// dot having no partner.
TEST(PathTextMisc, MakeFileNamePartKeepsNamesInsideTheFolder) {
  struct Case {
    const wchar_t* text;
    const wchar_t* want;
  };
  const Case cases[] = {
      {L"Pump 1", L"Pump 1"},  {L"a/b\\c", L"a_b_c"}, {L"..", L"_"},        {L"../../etc", L"____etc"},
      {L"x...y", L"x_.y"},     {L"t\x01\x1F\x7F", L"t___"}, {L"", L""}, {L"C:\\x", L"C:_x"},
      {L"\u010Cerpadlo.", L"\u010Cerpadlo."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
    const CString part = MakeFileNamePart(c.text);
    EXPECT_EQ(part.str(), c.want);
    // A drive-like "C:" is a plain name here, but the check takes it for absolute.
    if (!part.IsEmpty() && part.str().find(L':') == std::wstring::npos) {
      // An empty part is left out because IsNameInsideFolder refuses an empty name.
      EXPECT_TRUE(IsNameInsideFolder(part));
    }
  }
}
