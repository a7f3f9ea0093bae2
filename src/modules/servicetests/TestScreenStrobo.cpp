/*
 * Sets the strobe rate from typed numbers, arrow steps or the tacho choice, and writes the
 * resulting frequency as text. Changes go through SetRate, which clamps the rate, stores it with
 * the mode, passes both to the engine and shows the text again. rate_ is held in hertz; RPM is
 * converted by a factor of 60 on entry and display.
 */
#include "modules/servicetests/TestScreenStrobo.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "controls/entry/TypedNumbers.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/NumberTexts.h"

namespace {

CString ThreeDigits(double value) {
  CString text;
  FormatNumberTo(text, value, 3, true, false, false, false);
  return text;
}

}  // namespace

void TestScreenStrobo::SetupButtons() {
  DisablePageButtons();
  SetFunctionButton(0, CString(L"RPM"), true, false);
  SetFunctionButton(1, CString(L"Hz"), true, false);
  SetFunctionButton(2, CString(L"TACHO"), true, tacho_);
  // In TACHO mode the input sets the frequency, so the arrow pictures and the step labels are left
  // out.
  if (tacho_) {
    ShowButtonLabels(false);
    return;
  }
  // Up and down step the rate by one RPM, left and right by one Hz.
  const struct {
    int button;
    ButtonPicture picture;
  } arrows[] = {{kUpButton, ButtonPicture::kUp},
                {kDownButton, ButtonPicture::kDown},
                {kLeftButton, ButtonPicture::kLeft},
                {kRightButton, ButtonPicture::kRight}};
  ButtonPanel& panel = GetStandardPanel();
  for (const auto& arrow : arrows) panel.SetButtonWithText(arrow.button, GetButtonPicture(arrow.picture), CString(), 1, 0);
  SetButtonLabel2(CString(L"RPM"));
  SetButtonLabel1(CString(L"Hz"));
  ShowButtonLabels(true);
}

void TestScreenStrobo::OnStopKey() {
  // On this page the stop key selects TACHO mode. The user's rate is kept, and typing a rate is
  // what leaves the mode again.
  SetRate(rate_, true);
  SetupButtons();
}

double TestScreenStrobo::GetFrequency() const {
  if (!tacho_) return rate_;
  // A period count of 0 must not be divided by. A count of 6291456 gives 2 Hz, shown as 120 RPM.
  return values_.periodCount != 0 ? kPeriodClock / values_.periodCount : 0.0;
}

void TestScreenStrobo::SetRate(float rate, bool tacho) {
  rate_ = std::clamp(rate, kMinRate, kMaxRate);
  tacho_ = tacho;
  engine_.SetParams(tacho_, rate_);
  ShowStatistics();
}

bool TestScreenStrobo::TakeTypedRate(const CString& text, double per) {
  double typed = 0.0;
  if (!TryParseDouble(typed, text)) {
    ShowInvalidValue(per == 1.0 ? CString(L"Hz") : CString(L"RPM"), text);
    return false;
  }
  // 3000 RPM becomes 3000 / 60 = 50 Hz; 9000 RPM would be 150 Hz and is clamped to 111. The clamp
  // runs in double, before the cast, so that a huge typed number cannot overflow the float.
  SetRate(static_cast<float>(std::clamp(typed / per, static_cast<double>(kMinRate), static_cast<double>(kMaxRate))),
          false);
  SetupButtons();
  return true;
}

void TestScreenStrobo::EditRate(double per, const CString& title) {
  CTextEditDlg dialog(title, ThreeDigits(rate_ * per), 16, CString(), true);
  if (dialog.DoModal() == MyDialog::kOk) TakeTypedRate(dialog.GetText(), per);
}

void TestScreenStrobo::ShowStatistics() {
  const double f = GetFrequency();
  CString text;
  text.Format(L"%s\n%s Hz\n%s RPM", tacho_ ? CString(L"TACHO") : g_TextsMeasDlg.USER, ThreeDigits(f),
              ThreeDigits(f * 60.0));
  ShowText(text);
}
