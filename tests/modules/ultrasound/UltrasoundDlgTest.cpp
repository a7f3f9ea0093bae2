// The ultrasound scale: both limits typed; text without a number is refused as invalid, a
// limit that would put the minimum at or above the maximum with the bound it broke; the
// stored limit is kept.

#include <gtest/gtest.h>

#include "controls/ParamDialogScene.h"
#include "modules/ultrasound/UltrasoundDlg.h"

namespace pm::test {
namespace {

class UltrasoundDlgTest : public ParamDialogScene {};

TEST_F(UltrasoundDlgTest, LimitsAreTakenAsTypedUnlessNoNumberOrOutOfOrder) {
  UltrasoundSettings settings;
  settings.dbMin = 10;
  settings.dbMax = 90;
  UltrasoundDlg dialog;
  dialog.SetSettings(settings);
  std::vector<ShownRow> rows;
  std::vector<ShownBox> boxes;
  const bool saved = Run(dialog, Steps({{[&] {
                                           rows = Rows(dialog);
                                           Shot("ultrasound-settings");
                                         },
                                         Key(VK_RETURN)},
                                        Type(L"95.7"),
                                        CloseBox(boxes),
                                        {Key(VK_RETURN)},
                                        Type(L"20"),
                                        {Key(VK_DOWN), Key(VK_RETURN)},
                                        Type(L"max"),
                                        CloseBox(boxes),
                                        {Key(VK_RETURN)},
                                        Type(L"20"),
                                        CloseBox(boxes),
                                        {Key(VK_RETURN)},
                                        Type(L"99999999999"),
                                        CloseBox(boxes),
                                        {Key(VK_LEFT)}}));
  ASSERT_TRUE(saved);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, CString(L"Scale - minimum"));
  EXPECT_EQ(rows[0].value, CString(L"10"));
  EXPECT_EQ(rows[1].label, CString(L"Scale - maximum"));
  EXPECT_EQ(rows[1].value, CString(L"90"));
  EXPECT_EQ(dialog.GetSettings().dbMin, 20);
  EXPECT_EQ(dialog.GetSettings().dbMax, 90);
  ASSERT_EQ(boxes.size(), 4u);
  // A number out of order names the limit it broke; text without a number is invalid.
  EXPECT_EQ(boxes[0].text, CString(L"Scale - minimum: must be less or equal to 89"));
  EXPECT_EQ(boxes[1].text, CString(L"Scale - maximum: invalid value"));
  EXPECT_EQ(boxes[2].text, CString(L"Scale - maximum: must be greater or equal to 21"));
  // A number beyond any scale names the scale's own limit, not "invalid value".
  EXPECT_EQ(boxes[3].text, CString(L"Scale - maximum: must be less or equal to 200"));
}

}  // namespace
}  // namespace pm::test
