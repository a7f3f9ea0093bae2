/*
 * Checks the colour schemes in memory and in their INI files. A scheme holds graph colours, also
 * reachable by word number, and set colours. Reading a file changes a scheme that the caller has
 * already filled: a usable value replaces its colour, anything else leaves it as it was. Most
 * tests therefore start from a built-in scheme and state only the differences they expect.
 */
#include "controls/ColourScheme.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "core/io/Config.h"

namespace {

using pm::test::TempDir;

// A narrow INI file as a user would write one.
void WriteCol(const TempDir& dir, const std::string& name, const std::string& text) {
  pm::test::WriteFileBytes(dir.File(name), text);
}

TEST(ColourSchemeTest, BuiltInSchemesHoldTheTableValues) {
  struct Case {
    // Word numbers begin at 6, so word w is graphColours[w - 6]: 6 is slot 0 and 41 is slot 35.
    int word;
    COLORREF scheme0;
    COLORREF scheme1;
  };
  const Case cases[] = {
      {6, RGB(0, 0, 0), RGB(255, 255, 255)},          // background
      {7, RGB(120, 120, 120), RGB(190, 190, 190)},    // text not selected
      {13, RGB(255, 255, 255), RGB(0, 0, 0)},         // cursor
      {14, RGB(255, 255, 0), RGB(255, 0, 255)},       // cursor mirrored
      {16, RGB(80, 80, 80), RGB(220, 220, 220)},      // grid
      {21, RGB(255, 128, 0), RGB(255, 128, 0)},       // orbit arrow
      {25, RGB(192, 192, 192), RGB(80, 80, 80)},      // cascade cursor pen
      {26, RGB(0, 0, 0), RGB(0, 0, 0)},               // semaphore notice
      {27, RGB(255, 120, 50), RGB(155, 0, 0)},        // cascade 1
      {33, RGB(255, 255, 190), RGB(0, 0, 155)},       // cascade 7
      {36, RGB(210, 210, 0), RGB(128, 128, 150)},     // suggested vertices
      {41, RGB(148, 148, 148), RGB(100, 100, 100)},   // model view axes
  };
  const ColourScheme s0 = BuiltInColourScheme(0);
  const ColourScheme s1 = BuiltInColourScheme(1);
  for (const Case& c : cases) {
    EXPECT_EQ(s0.Word(c.word), c.scheme0) << "word " << c.word;
    EXPECT_EQ(s1.Word(c.word), c.scheme1) << "word " << c.word;
  }
  const std::array<COLORREF, 6> sets0 = {RGB(0, 255, 0),     RGB(144, 238, 144), RGB(0, 170, 255),
                                         RGB(255, 0, 0),     RGB(170, 255, 255), RGB(255, 0, 255)};
  const std::array<COLORREF, 6> sets1 = {RGB(90, 190, 90), RGB(0, 255, 0),   RGB(0, 0, 255),
                                         RGB(255, 0, 0),   RGB(0, 128, 128), RGB(255, 0, 255)};
  EXPECT_EQ(s0.setColours, sets0);
  EXPECT_EQ(s1.setColours, sets1);
  // An index without a scheme of its own, such as 4, gives scheme 0.
  EXPECT_EQ(BuiltInColourScheme(4), s0);
}

TEST(ColourSchemeTest, FileRoundTripsEveryColour) {
  TempDir dir;
  const std::wstring path = dir.WFile(L"mine.col");
  // Every slot a different colour.
  ColourScheme written;
  // Slot i gets (i, 2i, 7), so two slots that were swapped on the way would show. The set colours
  // start with 200 and cannot be taken for graph colours.
  for (int i = 0; i < ColourScheme::kGraphCount; ++i) {
    written.graphColours[static_cast<std::size_t>(i)] = RGB(static_cast<BYTE>(i), static_cast<BYTE>(2 * i), 7);
  }
  for (int i = 0; i < ColourScheme::kSetCount; ++i) {
    written.setColours[static_cast<std::size_t>(i)] = RGB(200, static_cast<BYTE>(i), static_cast<BYTE>(100 + i));
  }
  ASSERT_TRUE(WriteColourSchemeFile(path, written));
  EXPECT_EQ(IniRead(L"Graph", L"background", L"", path.c_str()), L"0;0;7");
  // signal1 is set slot 2, because slots 0 and 1 belong to the general signal: (200, 2, 100 + 2).
  EXPECT_EQ(IniRead(L"Graph", L"signal1", L"", path.c_str()), L"200;2;102");
  // cascade7 is word 33, hence slot 27 with (27, 54, 7).
  EXPECT_EQ(IniRead(L"Graph", L"cascade7", L"", path.c_str()), L"27;54;7");
  EXPECT_EQ(IniRead(L"ZEP", L"axes", L"", path.c_str()), L"35;70;7");

  // Starts from other colours than the written ones, so a slot that the file does not deliver
  // keeps a built-in colour and fails the comparison.
  ColourScheme read = BuiltInColourScheme(0);
  ASSERT_TRUE(ReadColourSchemeFile(path, read));
  ColourScheme expected = written;
  // "signal general light" is not stored: reading "signal general" sets both.
  expected.setColours[1] = written.setColours[0];
  EXPECT_EQ(read, expected);
}

TEST(ColourSchemeTest, FileWithOnlyBackgroundKeepsEveryOtherColour) {
  TempDir dir;
  WriteCol(dir, "bg.col", "[Graph]\r\nbackground=10;20;30\r\n");
  ColourScheme scheme = BuiltInColourScheme(0);
  ASSERT_TRUE(ReadColourSchemeFile(dir.WFile(L"bg.col"), scheme));
  ColourScheme expected = BuiltInColourScheme(0);
  expected.graphColours[0] = RGB(10, 20, 30);
  EXPECT_EQ(scheme, expected);
}

TEST(ColourSchemeTest, JunkValuesKeepTheCurrentColour) {
  TempDir dir;
  // The values cover too few numbers, a number above 255, letters, a negative number, an empty
  // text, and extra text after a full colour. Only usable ones may reach the scheme.
  WriteCol(dir, "junk.col",
           "[Graph]\r\n"
           "background=1;2\r\n"
           "cursor=300;0;0\r\n"
           "axes=a;b;c\r\n"
           "trigger=-1;0;0\r\n"
           "tacho=1;2;3;4\r\n"
           "signal general=\r\n"
           "signal1=1;2;3x\r\n"
           "grid= 10 ; 20 ; 30 \r\n"
           "[ZEP]\r\n"
           "edges=9;8;7\r\n");
  ColourScheme scheme = BuiltInColourScheme(1);
  // Junk values do not make the read fail; the result is still true.
  ASSERT_TRUE(ReadColourSchemeFile(dir.WFile(L"junk.col"), scheme));
  ColourScheme expected = BuiltInColourScheme(1);
  // Colours read as "%d;%d;%d": text after the third number is ignored, so "tacho" and
  // "signal1" are colours, while a blank before a ';' makes "grid" junk.
  expected.graphColours[18 - 6] = RGB(1, 2, 3);  // tacho
  expected.setColours[2] = RGB(1, 2, 3);         // signal1
  // Shows that the junk in the Graph section does not stop the ZEP section from being read.
  expected.graphColours[37 - 6] = RGB(9, 8, 7);  // edges
  EXPECT_EQ(scheme, expected);
}

TEST(ColourSchemeTest, MissingFileLeavesTheSchemeAlone) {
  TempDir dir;
  ColourScheme scheme = BuiltInColourScheme(1);
  // A file that is missing gives false, unlike one with junk values, and the caller's colours stay
  // in use.
  EXPECT_FALSE(ReadColourSchemeFile(dir.WFile(L"none.col"), scheme));
  EXPECT_EQ(scheme, BuiltInColourScheme(1));
}

}  // namespace
