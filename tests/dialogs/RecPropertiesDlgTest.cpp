// Record properties: "No Data" for an empty recording, the channel rows with their sensors and
// named after the recording's board, and a damaged header (no sample rate, impossible length)
// shown without dividing by zero.

#include <gtest/gtest.h>

#include "boards/Instrument.h"
#include "dialogs/RecPropertiesDlg.h"
#include "dialogs/SettingsScene.h"

namespace pm::test {
namespace {

// Checks which rows RecPropertiesDlg makes of a RecorderHeader and a duration split into two
// DWORDs. The tests fill a header, pass it to SetRecordHeader and read the rows back through the
// scene, either after Build or while a modal run is open. The board count sits in the shared
// instrument, so the naming test changes it through Boards and TearDown sets it back to one before
// the base class cleans up.
class RecPropertiesTest : public SettingsScene {
 protected:
  RecPropertiesTest() : SettingsScene("record-properties") {}
  void TearDown() override {
    Boards(1);
    SettingsScene::TearDown();
  }
  static void Boards(int count) {
    GetInstrument().InitCnt(count, count);
    InstallBoardCountsReader();
  }
};

// Durations count in 100 ns ticks, the unit of a FILETIME.
constexpr std::uint64_t kSecond = 10000000;

TEST_F(RecPropertiesTest, AnEmptyRecordingShowsOnlyNoData) {
  RecPropertiesDlg dialog;
  dialog.SetRecordHeader(nullptr, 0, 0, 1);
  Build(dialog);
  const auto rows = Rows(dialog);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, L"No Data");
}

TEST_F(RecPropertiesTest, ChannelsShowTheirSensorsOrOff) {
  RecorderHeader header;
  ChannelSetup& channels = header.recordingSetup.channels;
  channels.sampleRate = 65536;
  // Indexes are zero-based: AC1 and DC3 are on, AC2 is off.
  channels.acOn[0] = 1;
  channels.acOn[1] = 0;
  channels.dcOn[2] = 1;
  channels.tachoOn = 1;
  header.recordingSetup.acSensors[0].sensitivity = 100.0f;
  header.recordingSetup.acSensors[0].unit = m7100::kUnitGAcc;
  header.recordingSetup.dcSensors[2].sensitivity = 2.5f;
  header.recordingSetup.dcSensors[2].offset = -1.0f;
  header.recordingSetup.startTime = pm::MakeFileTime(133497864000000000ull);  // 2024-01-15 10:00
  // 3725 seconds are 37250000000 ticks, more than 32 bits hold, so the high DWORD is 8 and the row
  // is right only if both halves are joined.
  const std::uint64_t duration = (3600 + 2 * 60 + 5) * kSecond;
  RecPropertiesDlg dialog;
  dialog.SetRecordHeader(&header, static_cast<DWORD>(duration), static_cast<DWORD>(duration >> 32), 1);
  std::vector<SettingsScene::Row> rows;
  // The rows are read while the dialog is open; Enter then closes it without Save, hence the
  // false.
  EXPECT_FALSE(Run(dialog, {[&] { rows = Rows(dialog); }, Shot("record-properties"), Key(VK_RETURN)}));
  // Rate, date, time and length come first, then four AC rows from 4, four DC rows from 8, the row
  // at 12 and the lost triggers.
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0].label, L"Sampling Frequency[Hz]");
  EXPECT_EQ(rows[0].value, L"65536");
  EXPECT_EQ(rows[1].label, L"Date");
  EXPECT_EQ(rows[1].value, L"15.01.2024");
  EXPECT_EQ(rows[2].value, L"10:00:00");
  EXPECT_EQ(rows[3].label, L"Length");
  EXPECT_EQ(rows[3].value, L"01:02:05");
  EXPECT_EQ(rows[4].value, L"on/100 [mV / g]");
  EXPECT_EQ(rows[5].value, L"off");
  EXPECT_EQ(rows[10].value, L"on/2.5 [mV / mV], -1 [mV]");
  EXPECT_EQ(rows[12].value, L"on");
  EXPECT_EQ(rows[13].label, L"Trigs lost");
}

// The board the recording was made on names its channels; a board out of range shows "???".
TEST_F(RecPropertiesTest, ChannelsAreNamedAfterTheRecordingsBoard) {
  struct Case {
    int boards;
    int board;
    const wchar_t* firstAc;
    const wchar_t* lastAc;
    const wchar_t* firstDc;
  };
  // One board gives names without a letter. With more, channel numbers run on across the boards,
  // four to each: board 3 begins at 3 * 4 + 1 = 13 and ends at 16.
  const Case cases[] = {
      {1, 0, L"AC1", L"AC4", L"DC1"},
      {2, 0, L"AC A1", L"AC A4", L"DC A1"},
      {2, 1, L"AC B5", L"AC B8", L"DC B5"},
      {4, 3, L"AC D13", L"AC D16", L"DC D13"},
      {2, -1, L"???", L"???", L"???"},
  };
  constexpr std::uint64_t duration = 10 * kSecond;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boards << " boards, board " << c.board);
    Boards(c.boards);
    RecorderHeader header;
    header.requestedChannels.tailWord = c.board;
    // A zero start time drops the date and time rows, so the AC rows begin at index 2 and the DC
    // rows at 6.
    header.recordingSetup.startTime = pm::MakeFileTime(0);
    RecPropertiesDlg dialog;
    // Ten seconds are 100000000 ticks and fit the low DWORD, so the high one is zero.
    dialog.SetRecordHeader(&header, static_cast<DWORD>(duration), 0, 0);
    std::vector<SettingsScene::Row> rows;
    const bool shot = c.boards == 2 && c.board == 1;
    Run(dialog, {[&] { rows = Rows(dialog); }, shot ? Shot("second-board") : [] {}, Key(VK_ESCAPE)});
    // Rate, length, four AC, four DC and the trigger row.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[2].label, c.firstAc);
    EXPECT_EQ(rows[5].label, c.lastAc);
    EXPECT_EQ(rows[6].label, c.firstDc);
  }
}

TEST_F(RecPropertiesTest, ADamagedHeaderShowsDashesInsteadOfDividing) {
  RecorderHeader header;
  header.recordingSetup.channels.sampleRate = 0;
  header.recordingSetup.startTime = pm::MakeFileTime(0);
  RecPropertiesDlg dialog;
  // Both halves set to all ones make the largest 64-bit length.
  dialog.SetRecordHeader(&header, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
  Build(dialog);
  const auto rows = Rows(dialog);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].value, L"-");
  EXPECT_EQ(rows[1].label, L"Length");  // no start time: no date and time rows
  EXPECT_EQ(rows[1].value, L"-");
  EXPECT_EQ(RecPropertiesDlg::LengthText(59 * kSecond), CString(L"00:00:59"));
  // Hours are not wrapped into days or cut to two digits.
  EXPECT_EQ(RecPropertiesDlg::LengthText(100 * 3600 * kSecond), CString(L"100:00:00"));
}

}  // namespace
}  // namespace pm::test
