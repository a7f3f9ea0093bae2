// The ultrasound scale: both limits typed, taken as typed (a minimum above the maximum too),
// text without a number refused.

#include <gtest/gtest.h>

#include "dialogs/ParamDialogScene.h"
#include "modules/ultrasound/UltrasoundDlg.h"

namespace pm::test {
namespace {

class UltrasoundDlgTest : public ParamDialogScene {};

TEST_F(UltrasoundDlgTest, LimitsAreTakenAsTypedAndTextWithoutANumberIsRefused) {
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
                                        {Key(VK_DOWN), Key(VK_RETURN)},
                                        Type(L"max"),
                                        CloseBox(boxes),
                                        {Key(VK_LEFT)}}));
  ASSERT_TRUE(saved);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, CString(L"Scale - minimum"));
  EXPECT_EQ(rows[0].value, CString(L"10"));
  EXPECT_EQ(rows[1].label, CString(L"Scale - maximum"));
  EXPECT_EQ(rows[1].value, CString(L"90"));
  EXPECT_EQ(dialog.GetSettings().dbMin, 95);  // above the maximum: taken as typed
  EXPECT_EQ(dialog.GetSettings().dbMax, 90);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, CString(L"Scale - maximum: invalid value"));
}

}  // namespace
}  // namespace pm::test
