// The settings list of an advanced balancing job: its rows for the job's planes and points,
// the choices of each row, and typed counts, of which those that mean nothing keep the old
// value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "controls/lists/MyCellBox.h"
#include "dialogs/SettingsScene.h"
#include "modules/advbalancer/AdvBalancerDlg.h"

namespace pm::test {
namespace {

class AdvBalancerDlgTest : public SettingsScene {
 protected:
  AdvBalancerDlgTest() : SettingsScene("advbalancer") {}
  static AdvBalancerSettings Settings(std::uint32_t planes, std::uint32_t points) {
    AdvBalancerSettings s;
    s.planes = planes;
    s.points = points;
    s.NormalizeSizes();
    return s;
  }
};

// The limit at the end of the Resolution row ("t = 16 revs") keeps the text indent to the
// list's edge, as the labels keep it at the left.
TEST_F(AdvBalancerDlgTest, TheResolutionLimitStopsShortOfTheListsEdge) {
  AdvBalancerSettings s = Settings(2, 3);
  s.resolution = 16;
  AdvBalancerDlg dialog(s);
  pm::Surface picture;
  RECT row{};
  Run(dialog, {[&] {
                 for (UINT i = 0; i < dialog.GetCellCount(); ++i)
                   if (dialog.GetItemId(i) == AdvBalancerDlg::kResolutionRow) row = dialog.GetCellRect(i);
                 picture = ui.Capture(dialog);
               },
               Key(VK_ESCAPE)});
  ASSERT_GT(row.right, row.left);
  // Ink of the limit's text (dark on the light row) in the row's last indent of pixels.
  auto inkIn = [&](int left, int right) {
    int n = 0;
    for (int y = row.top; y < row.bottom; ++y)
      for (int x = std::max(0, left); x < std::min(right, picture.Width()); ++x) {
        const std::uint32_t p = picture.PixelAt(x, y);
        if (((p >> 16) & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110 && (p & 0xFF) < 110) ++n;
      }
    return n;
  };
  EXPECT_GT(inkIn(row.left + (row.right - row.left) / 2, row.right), 0);  // the limit is there
  EXPECT_EQ(inkIn(row.right - MyCellBox::TextIndent() + 1, row.right), 0);
}

TEST_F(AdvBalancerDlgTest, RowsFollowThePlanesAndPoints) {
  AdvBalancerSettings s = Settings(2, 3);
  s.pointChannels = {0, 2, -1};
  s.removeTrialWeight = {1, 0};
  s.averages = 8;
  s.resolution = 16;
  AdvBalancerDlg dialog(s);
  std::vector<Row> rows;
  Run(dialog, {[&] { rows = Rows(dialog); }, Shot("settings-two-planes"), Key(VK_ESCAPE)});
  std::vector<std::wstring> texts;
  for (const Row& row : rows) texts.push_back(std::to_wstring(row.id) + L" " + row.label + L"=" + row.value);
  EXPECT_EQ(texts, (std::vector<std::wstring>{
                       L"115 Planes=2", L"116 Points=3", L"125 Meas Mode=single", L"133 Avg=8",
                       L"32 Resolution=speed / 16", L"1000 Point A - Channel=1", L"1001 Point B - Channel=3",
                       L"1002 Point C - Channel=off", L"2000 Plane 1 - Remove Trial Weight=yes",
                       L"2001 Plane 2 - Remove Trial Weight=no"}));

  // Fewer points than planes are raised, and the lists follow the counts.
  AdvBalancerSettings short_ = Settings(1, 1);
  short_.planes = 3;
  AdvBalancerDlg raised(short_);
  Build(raised);
  EXPECT_EQ(ValueOf(raised, AdvBalancerDlg::kPointsRow), L"3");
  EXPECT_EQ(ValueOf(raised, AdvBalancerDlg::kFirstChannelRow + 2), L"1");
  EXPECT_EQ(ValueOf(raised, AdvBalancerDlg::kFirstRemoveRow + 2), L"yes");
  EXPECT_EQ(raised.GetSettings().points, 3u);
}

TEST_F(AdvBalancerDlgTest, ChoicesOfEachRow) {
  struct Case {
    UINT row;
    std::vector<std::wstring> choices;
  };
  const Case cases[] = {
      {AdvBalancerDlg::kPlanesRow, {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}},
      {AdvBalancerDlg::kPointsRow, {L"3", L"4", L"5", L"6", L"7", L"8"}},
      {AdvBalancerDlg::kMeasModeRow, {L"single", L"online meter"}},
      {AdvBalancerDlg::kAveragingRow, {L"off", L"2", L"4", L"8", L"16", L"32", L"user"}},
      {AdvBalancerDlg::kFirstChannelRow + 1, {L"1", L"2", L"3", L"4", L"off"}},
      {AdvBalancerDlg::kFirstRemoveRow, {L"yes", L"no"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    AdvBalancerDlg dialog(Settings(3, 4));
    std::vector<std::wstring> choices;
    Run(dialog, {Open(dialog, c.row), [&] { choices = ChoiceTexts(dialog); }, Key(VK_ESCAPE), Key(VK_ESCAPE)});
    EXPECT_EQ(choices, c.choices);
  }
  // The resolutions: revolution counts, then a typed one.
  AdvBalancerDlg dialog(Settings(1, 1));
  std::vector<std::wstring> resolutions;
  Run(dialog, {Open(dialog, AdvBalancerDlg::kResolutionRow), [&] { resolutions = ChoiceTexts(dialog); },
               Shot("settings-resolutions"), Key(VK_ESCAPE), Key(VK_ESCAPE)});
  ASSERT_GE(resolutions.size(), 3u);
  EXPECT_EQ(resolutions.front(), L"speed / 4");
  EXPECT_EQ(resolutions.back(), L"speed / user");
}

TEST_F(AdvBalancerDlgTest, PickedValuesAreTakenIntoTheCopy) {
  AdvBalancerDlg dialog(Settings(1, 1));
  const bool saved = Run(dialog, {Open(dialog, AdvBalancerDlg::kPlanesRow), Pick(dialog, L"2"),
                                  Open(dialog, AdvBalancerDlg::kFirstChannelRow + 1), Pick(dialog, L"off"),
                                  Open(dialog, AdvBalancerDlg::kFirstRemoveRow + 1), Pick(dialog, L"no"),
                                  Open(dialog, AdvBalancerDlg::kMeasModeRow), Pick(dialog, L"online meter"),
                                  Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  const AdvBalancerSettings& s = dialog.GetSettings();
  EXPECT_EQ(s.planes, 2u);
  EXPECT_EQ(s.points, 2u);
  EXPECT_EQ(s.pointChannels, (std::vector<std::int32_t>{0, -1}));
  EXPECT_EQ(s.removeTrialWeight, (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(s.measurementMode, 0u);
}

// A resolution of 0 or below would divide the speed by zero in the measurement; a negative
// averaging count means nothing: such typed values keep the old one.
TEST_F(AdvBalancerDlgTest, TypedCountsThatMeanNothingKeepTheOldValue) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    std::int64_t averages, resolution;
  };
  const Case cases[] = {
      {AdvBalancerDlg::kResolutionRow, L"0", 8, 16},      {AdvBalancerDlg::kResolutionRow, L"-4", 8, 16},
      {AdvBalancerDlg::kResolutionRow, L"abc", 8, 16},    {AdvBalancerDlg::kResolutionRow, L"99999999999", 8, 16},
      {AdvBalancerDlg::kResolutionRow, L"32", 8, 32},     {AdvBalancerDlg::kAveragingRow, L"-3", 8, 16},
      {AdvBalancerDlg::kAveragingRow, L"0", 0, 16},       {AdvBalancerDlg::kAveragingRow, L"12", 12, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    AdvBalancerSettings s = Settings(1, 1);
    s.averages = 8;
    s.resolution = 16;
    AdvBalancerDlg dialog(s);
    dialog.CheckValue(c.typed, c.row);
    EXPECT_EQ(dialog.GetSettings().averages, static_cast<std::uint32_t>(c.averages));
    EXPECT_EQ(dialog.GetSettings().resolution, c.resolution);
  }
  // Through the list as a user types it.
  AdvBalancerSettings s = Settings(1, 1);
  s.resolution = 16;
  AdvBalancerDlg dialog(s);
  std::wstring shown;
  Run(dialog, {Open(dialog, AdvBalancerDlg::kResolutionRow), Pick(dialog, L"speed / user"), Type(L"0"),
               [&] { shown = ValueOf(dialog, AdvBalancerDlg::kResolutionRow); }, Key(VK_LEFT)});
  EXPECT_EQ(shown, L"speed / 16");
  // Typed plane and point counts stay within the job's bounds.
  AdvBalancerDlg counts(Settings(2, 3));
  counts.CheckValue(L"9", AdvBalancerDlg::kPlanesRow);
  counts.CheckValue(L"0", AdvBalancerDlg::kPlanesRow);
  counts.CheckValue(L"1", AdvBalancerDlg::kPointsRow);
  counts.CheckValue(L"9", AdvBalancerDlg::kPointsRow);
  EXPECT_EQ(counts.GetSettings().planes, 2u);
  EXPECT_EQ(counts.GetSettings().points, 3u);
}

}  // namespace
}  // namespace pm::test
