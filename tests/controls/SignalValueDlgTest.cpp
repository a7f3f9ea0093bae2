// The signal value dialog: its place at the top of the screen, the six fields, the values it
// shows, the focus, and reading numbers from a field.

#include "controls/dialogs/SignalValueDlg.h"

#include <gtest/gtest.h>

#include "controls/DialogScene.h"
#include "controls/WidgetScene.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/layout/AppearanceSetup.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::DialogScene;

class SignalValueScene : public DialogScene {};

TEST_F(SignalValueScene, StripAtTheTopWithSixFieldsShowingChannelIndexAndStep) {
  SignalValueDlg dialog;
  ui.ScriptCall([&] {
    // Half of the 182 pixel width is 91, which centres the strip: on a screen 640 wide it runs
    // from 229 to 411.
    const int left = ScreenRect.left + (ScreenRect.right - ScreenRect.left) / 2 - 91;
    EXPECT_EQ(GetWindowRectOf(&dialog), CRect(left, ScreenRect.top + 5, left + 182, ScreenRect.top + 47));
    const wchar_t* captions[] = {L"ch:", L"index:", L"ampl:", L"phase:", L"freq:", L"step:"};
    const wchar_t* shown[] = {L"1", L"1", L"", L"", L"", L"1"};
    for (int i = 0; i < SignalValueDlg::kFieldCount; ++i) {
      CEdit& edit = dialog.Edit(i);
      // Fields are 28 wide at a distance of 30, leaving gaps of 2. The sixth ends at 180, so 2
      // pixels remain to the right edge at 182.
      EXPECT_EQ(GetWindowRectOf(&edit), CRect(2 + 30 * i, 22, 30 + 30 * i, 40)) << i;
      EXPECT_EQ(GetWindowRectOf(&dialog.Caption(i)), CRect(2 + 30 * i, 2, 30 + 30 * i, 20)) << i;
      // The edits carry their field number as control id, while the captions all have 0.
      EXPECT_EQ(edit.GetDlgCtrlID(), i);
      EXPECT_EQ(dialog.Caption(i).GetDlgCtrlID(), 0);
      // The mask leaves out bits 8 to 15 of the style; all the others have to match.
      EXPECT_EQ(edit.GetStyle() & 0xFFFF00FFu, 0x54010082u & 0xFFFF00FFu) << i;
      EXPECT_EQ(GetWindowTextOf(&dialog.Caption(i)), captions[i]);
      EXPECT_EQ(GetWindowTextOf(&edit), shown[i]) << i;
    }
    EXPECT_EQ(::GetFocus(), dialog.Edit(SignalValueDlg::kChannel).GetSafeHwnd());
    // Channel and index count from 0 inside and from 1 on screen, so 2 shows as 3 and 0 as 1. The
    // step is shown as it is.
    dialog.SetChannel(2);
    dialog.SetIndex(0);
    dialog.SetStep(25);
    dialog.ShowValues();
    EXPECT_EQ(GetWindowTextOf(&dialog.Edit(SignalValueDlg::kChannel)), L"3");
    EXPECT_EQ(GetWindowTextOf(&dialog.Edit(SignalValueDlg::kIndex)), L"1");
    EXPECT_EQ(GetWindowTextOf(&dialog.Edit(SignalValueDlg::kStep)), L"25");
    dialog.SetFocusField(SignalValueDlg::kFrequency);
    dialog.FocusField();
    EXPECT_EQ(::GetFocus(), dialog.Edit(SignalValueDlg::kFrequency).GetSafeHwnd());
    // There are only six fields, so 9 names none of them and the focus has to stay where it was.
    dialog.SetFocusField(9);
    dialog.FocusField();
    EXPECT_EQ(::GetFocus(), dialog.Edit(SignalValueDlg::kFrequency).GetSafeHwnd());
    EXPECT_TRUE(ui.SaveWindowPng(main, pm::test::WidgetScreenshotPath("signal-value")));
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(MyDialog::DoModal(dialog), MyDialog::kCancel);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(SignalValueScene, ReadDoubleFieldTakesOneFiniteNumber) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &page, 1));
  struct Case {
    // Leading blanks and an exponent are accepted. A second number after the first is not, nor are
    // nan and the infinities, though they are valid floating-point spellings.
    const wchar_t* text;
    bool ok;
    double value;
  } const cases[] = {{L"12.5", true, 12.5}, {L"1 2", false, 0},   {L" -3e2", true, -300.0}, {L"", false, 0},
                     {L"abc", false, 0},    {L"nan", false, 0},    {L"inf", false, 0},       {L"-inf", false, 0}};
  for (const Case& c : cases) {
    edit.SetWindowText(c.text);
    // A value that no row expects, so a write on failure would show.
    double value = 99.0;
    EXPECT_EQ(ReadDoubleField(&edit, &value), c.ok) << pm::WideToUtf8(c.text);
    EXPECT_EQ(value, c.ok ? c.value : 99.0) << pm::WideToUtf8(c.text);  // a failure leaves it alone
  }
  double value = 0;
  // A missing field or a missing target is answered with false instead of being dereferenced.
  EXPECT_FALSE(ReadDoubleField(nullptr, &value));
  EXPECT_FALSE(ReadDoubleField(&edit, nullptr));
}

}  // namespace
