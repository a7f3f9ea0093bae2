/*
 * Checks how zero-based channel and board indexes become channel names, short codes, padded
 * numbers and plane letters. The results depend on shared state that the tests set first: the
 * board counts, the module offset, the multiplexing option and the label texts. The formatters
 * read that state on each call, so a test can change it between two expectations. Input outside
 * the valid range gives question marks instead of a name.
 */
#include <gtest/gtest.h>

#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "texts/ChannelTexts.h"
#include "texts/GlobalOptionsFixture.h"

namespace {

using ChannelTextsTest = pm::test::GlobalOptionsTest;

// The number is (offset + board) * 4 + channel + 1, where the board counts only if there are
// several. Offset 2, board 3 and channel 3 give 5 * 4 + 3 + 1 = 24, and index 5 is the letter F.
// With one board, offset 1 and channel 2 give 7 and no letter.
TEST_F(ChannelTextsTest, NamesWithBoardOffsetsAndBoardCounts) {
  const struct {
    int boards;
    int offset;
    int channel;
    int board;
    const wchar_t* name;
    const wchar_t* code;
  } cases[] = {
      // One board: the board index does not enter the name.
      {1, 0, 2, 1, L"AC3", L"3"},
      {1, 0, 0, 0, L"AC1", L"1"},
      {1, 1, 2, 0, L"AC7", L"7"},
      {0, 0, 3, 0, L"AC4", L"4"},
      // Several boards: the letter and four channels per board.
      {2, 0, 2, 1, L"AC B7", L"B7"},
      {2, 0, 0, 0, L"AC A1", L"A1"},
      {2, 1, 0, 0, L"AC B5", L"B5"},
      {4, 2, 3, 3, L"AC F24", L"F24"},
      // A board beyond the count continues the letters.
      {2, 0, 0, 2, L"AC C9", L"C9"},
  };
  for (const auto& c : cases) {
    SetBoards(c.boards, 1);
    Options().moduleOffset = c.offset;
    EXPECT_EQ(FormatChannelName(c.channel, c.board), c.name) << c.boards << " " << c.offset;
    EXPECT_EQ(FormatChannelCode(c.channel, c.board), c.code) << c.boards << " " << c.offset;
    // The old content shows that the result replaces the string instead of being appended to it.
    CString out = L"old";
    FormatChannelCodeTo(out, c.channel, c.board);
    EXPECT_EQ(out, c.code);
  }
}

// DC names take the base board count, the second argument of SetBoards, and switch to the full
// board count when multiplexed. That is why the same channel 2 on board 1 is first DC3 and then DC
// B7.
TEST_F(ChannelTextsTest, DcChannelsCountTheBaseBoardsUnlessMultiplexed) {
  SetBoards(3, 1);
  Options().dcAndTachoMultiplexed = false;
  EXPECT_EQ(FormatDcChannelName(2, 1), L"DC3");
  EXPECT_EQ(FormatDcChannelCode(2, 1), L"3");
  EXPECT_EQ(FormatDcChannelByIndex(5), L"DC 6");
  EXPECT_EQ(FormatChannelName(2, 1), L"AC B7");
  Options().dcAndTachoMultiplexed = true;
  EXPECT_EQ(FormatDcChannelName(2, 1), L"DC B7");
  EXPECT_EQ(FormatDcChannelCode(2, 1), L"B7");
  EXPECT_EQ(FormatDcChannelByIndex(5), L"DC B6");

  // The counts are now the other way round: two base boards give DC a letter, while the single
  // board leaves AC without one.
  SetBoards(1, 2);
  Options().dcAndTachoMultiplexed = false;
  EXPECT_EQ(FormatDcChannelName(0, 1), L"DC B5");
  EXPECT_EQ(FormatChannelName(0, 1), L"AC1");
}

TEST_F(ChannelTextsTest, FlatIndexesPutABlankAfterTheLabel) {
  SetBoards(1, 1);
  EXPECT_EQ(FormatAcChannelByIndex(2), L"AC 3");
  Options().moduleOffset = 1;
  EXPECT_EQ(FormatAcChannelByIndex(2), L"AC 7");
  SetBoards(2, 2);
  EXPECT_EQ(FormatAcChannelByIndex(0), L"AC B5");
  // A flat index is split by four: 5 is channel 1 of board 1, and the offset still set to 1 moves
  // it to letter C and number 4 + 5 + 1 = 10.
  EXPECT_EQ(FormatAcChannelByIndex(5), L"AC C10");
  EXPECT_EQ(FormatDcChannelByIndex(3), L"DC B8");
}

TEST_F(ChannelTextsTest, ChannelNumbers) {
  Options().moduleOffset = 1;
  const BYTE two = 2, zero = 0, none = 255;
  // The value 2 becomes 1 * 4 + 2 + 1 = 7; the second argument is a minimum width filled with
  // zeros.
  EXPECT_EQ(FormatChannelNumber(&two, 2), L"07");
  EXPECT_EQ(FormatChannelNumber(&two, 0), L"7");
  EXPECT_EQ(FormatChannelNumber(nullptr, 2), L"???");
  // This variant counts eight channels per offset step: 8 + 2 + 1 = 11.
  EXPECT_EQ(FormatChannelNumber8(&two, 1), L"11");
  CString out = L"old";
  FormatChannelNumber8To(out, nullptr, 1);
  EXPECT_EQ(out, L"???");
  // A width beyond reason is held at 16 characters.
  EXPECT_EQ(FormatChannelNumber(&two, 1000000), L"0000000000000007");

  // The type decides how many channels an offset step is worth. For value 2 and offset 1, type 18
  // gives 11 as with eight channels, type 6 gives 4 as with one, and type 26 has no number.
  const struct {
    std::uint32_t type;
    const wchar_t* expected;
  } byType[] = {{18, L"011"}, {6, L"004"}, {26, L"???"}, {15, L"007"}, {16, L"007"}, {1, L"007"}, {4, L"007"}};
  for (const auto& c : byType) EXPECT_EQ(FormatChannelNumberByType(&two, c.type, 3), c.expected) << c.type;
  EXPECT_EQ(FormatChannelNumberByType(nullptr, 1, 3), L"???");

  EXPECT_EQ(FormatOptionalChannel(-1), L"off");
  EXPECT_EQ(FormatOptionalChannel(2), L"7");
  // In the byte form 255 means undefined, and a null pointer is told apart from it by question
  // marks.
  FormatOptionalChannelTo(out, &none);
  EXPECT_EQ(out, L"undef");
  FormatOptionalChannelTo(out, &zero);
  EXPECT_EQ(out, L"5");
  FormatOptionalChannelTo(out, nullptr);
  EXPECT_EQ(out, L"???");

  EXPECT_EQ(FormatPlaneLetter(0), L"A");
  EXPECT_EQ(FormatPlaneLetter(3), L"D");
  EXPECT_EQ(FormatPlaneLetter(-1), L"???");
  EXPECT_EQ(FormatPlaneLetter(26), L"???");
}

TEST_F(ChannelTextsTest, ChannelsOutsideTheirBoardGiveQuestionMarks) {
  SetBoards(2, 2);
  EXPECT_EQ(FormatChannelName(4, 0), L"???");
  EXPECT_EQ(FormatChannelName(-1, 0), L"???");
  EXPECT_EQ(FormatChannelName(0, -1), L"???");
  EXPECT_EQ(FormatDcChannelName(0, -1), L"???");
  EXPECT_EQ(FormatAcChannelByIndex(-1), L"???");
  // No letter after Z.
  EXPECT_EQ(FormatChannelName(0, 25), L"AC Z101");
  EXPECT_EQ(FormatChannelName(0, 26), L"???");
  // Offset and board are added before the letter is chosen, so 25 + 1 already lies past Z. The
  // flat index 4 below is also board 1 and fails the same way.
  Options().moduleOffset = 25;
  EXPECT_EQ(FormatChannelName(0, 1), L"???");
  EXPECT_EQ(FormatAcChannelByIndex(4), L"???");
  // The offset is the byte the settings key holds.
  Options().moduleOffset = 257;
  // 257 cut to a byte is 1, hence letter B and number 5.
  EXPECT_EQ(FormatChannelName(0, 0), L"AC B5");
  SetBoards(1, 1);
  EXPECT_EQ(FormatChannelName(4, 0), L"???");
  // With a single board the board index is not even checked, so -7 does no harm; the 5 comes from
  // the offset, still 1 as a byte.
  EXPECT_EQ(FormatChannelName(0, -7), L"AC5");
  CString out = L"old";
  FormatChannelCodeTo(out, 9, 0);
  EXPECT_EQ(out, L"???");
}

// With no reader set both counts are 1, so board 3 is ignored and channel 1 is plain AC2.
TEST_F(ChannelTextsTest, WithoutAnInstrumentOneBoardIsAssumed) {
  SetBoardCountsReader(nullptr);
  EXPECT_EQ(GetBoardCounts().boardCount, 1);
  EXPECT_EQ(GetBoardCounts().baseBoardCount, 1);
  EXPECT_EQ(FormatChannelName(1, 3), L"AC2");
}

TEST_F(ChannelTextsTest, ALanguageSwitchChangesTheLabels) {
  // Taken before the labels change, so the names below show that labels are looked up on each call
  // and not kept from the first.
  EXPECT_EQ(FormatChannelName(2, 0), L"AC3");
  g_TextsMenuSensors.Ac = L"WS";
  g_TextsMenuSensors.Dc = L"GS";
  g_TextsCommon.Off = L"aus";
  g_TextsSensorDlg.DcGapChannelUndef = L"undefiniert";
  EXPECT_EQ(FormatChannelName(2, 0), L"WS3");
  EXPECT_EQ(FormatDcChannelByIndex(2), L"GS 3");
  EXPECT_EQ(FormatOptionalChannel(-5), L"aus");
  const BYTE none = 255;
  CString out;
  FormatOptionalChannelTo(out, &none);
  EXPECT_EQ(out, L"undefiniert");
}

}  // namespace
