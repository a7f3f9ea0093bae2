/*
 * Checks how a base name in a folder is matched to a picture file with one of the known
 * extensions, using temporary folders filled with tiny files. The kind reported is the matched
 * extension's place in the search order, and 6 stands for no match. A search replaces the earlier
 * result even when it finds nothing.
 */
#include "controls/SkinPicture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TempDir.h"

namespace {

using pm::test::TempDir;
using pm::test::WriteFileBytes;

TEST(SkinPicture, FirstExtensionInTableOrderWins) {
  struct Case {
    std::vector<const char*> files;
    int kind;
    const char* found;
  };
  const Case cases[] = {
      {{"p.jpeg"}, 4, "p.jpeg"},
      {{"p.png", "p.bmp"}, 0, "p.bmp"},
      {{"p.png", "p.jpg", "p.gif"}, 2, "p.png"},
      {{"p.gif", "p.emf"}, 1, "p.emf"},
      {{"p.gif"}, 5, "p.gif"},
      {{"p.PNG", "p", "p.tif", "px.png"}, 6, nullptr},  // exact names only
      {{}, 6, nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const char* name : c.files) WriteFileBytes(dir.File(name), "x");
    SkinPicture picture;
    // A new object already reports 0, the same value as a found bmp, so the kind alone does not
    // prove that a search succeeded.
    EXPECT_EQ(picture.GetKind(), 0);
    const bool found = picture.FindFile(dir.wpath().c_str(), L"p");
    EXPECT_EQ(found, c.found != nullptr) << c.kind;
    EXPECT_EQ(picture.GetKind(), c.kind);
    EXPECT_EQ(picture.GetPath(), c.found ? dir.WFile(std::wstring(c.found, c.found + std::string(c.found).size()))
                                         : std::wstring());
  }
}

TEST(SkinPicture, FailedLookUpEmptiesAnEarlierPath) {
  TempDir dir;
  WriteFileBytes(dir.File("a.png"), "x");
  SkinPicture picture;
  ASSERT_TRUE(picture.FindFile(dir.wpath().c_str(), L"a"));
  EXPECT_FALSE(picture.FindFile(dir.wpath().c_str(), L"b"));
  EXPECT_EQ(picture.GetKind(), SkinPicture::kNotFound);
  EXPECT_TRUE(picture.GetPath().empty());
}

}  // namespace
