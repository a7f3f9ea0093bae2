/*
 * Edits the parameters of the speed check on a copy: use and channel are picked from choices,
 * expected speed and tolerance are typed. The speed is kept in hertz but shown and typed in the
 * current speed unit, so CheckValue converts it back. RunSpeedCheckParamDialog hands the copy to
 * the caller after OK.
 */
#include "dialogs/SpeedCheckParamDlg.h"

#include <algorithm>

#include "boards/Instrument.h"
#include "datamodel/units/Unit.h"
#include "controls/lists/ParamRows.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/SettingsStore.h"
#include "texts/ChannelTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValueFormatters.h"

namespace {
// The labels of this list are fixed English texts.
const wchar_t kUseLabel[] = L"Use";
const wchar_t kChannelLabel[] = L"Channel";
const wchar_t kToleranceLabel[] = L"Tolerance [%]";

CString SpeedLabel() {
  CString label;
  label.Format(L"Expected Speed [%s]", GetSpeedUnitText());
  return label;
}
}  // namespace

void SpeedCheckParamDlg::FillRows() {
  AddBoundRow(*this, kUseLabel, FormatYesNo(&settings_.use), kUse, settings_.use);
  AddBoundRow(*this, kChannelLabel, FormatChannelNumber(&settings_.channel, 0), kChannel, settings_.channel);
  AddBoundRow(*this, SpeedLabel(), FormatSpeedNumber(settings_.expectedSpeedHz, 3, true), kExpectedSpeed,
              settings_.expectedSpeedHz);
  AddBoundRow(*this, kToleranceLabel, FormatInt(settings_.tolerancePercent), kTolerance, settings_.tolerancePercent);
}

void SpeedCheckParamDlg::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  if (rowId == kUse) {
    for (bool use : {true, false}) AddChoice(menu, FormatYesNo(&use), use);
  } else if (rowId == kChannel) {
    // The channel is stored in a BYTE, so at most 256 choices (0 to 255) fit; channel 256 would
    // wrap round to 0.
    const int count = std::min(GetInstrument().GetAcChannelCount(), 256);
    for (int c = 0; c < count; ++c) {
      const BYTE channel = static_cast<BYTE>(c);
      AddChoice(menu, FormatChannelNumber(&channel, 0), channel);
    }
  }
}

void SpeedCheckParamDlg::CheckValue(const CString& text, UINT rowId) {
  if (rowId == kExpectedSpeed) {
    const double coef = GetSpeedUnitCoef();
    double speed = 0.0;
    // The limits are scaled to the unit the user types in. Written as a negation, the test of the
    // coefficient also refuses a NaN, and the division below never meets 0.
    if (!(coef > 0.0) || !TakeTypedNumber(SpeedLabel(), text, ScaledLimits(kExpectedSpeedLimitsHz, coef), speed)) {
      return;
    }
    // With a coefficient of 60, a typed 1500 is stored as 25 Hz.
    settings_.expectedSpeedHz = speed / coef;
  } else if (rowId == kTolerance) {
    int tolerance = 0;
    // The typed number goes into a local first, so a refused text leaves the old tolerance.
    if (TakeTypedInt(kToleranceLabel, text, kToleranceLimits, tolerance)) settings_.tolerancePercent = tolerance;
  }
}

bool RunSpeedCheckParamDialog(McaParams& settings) {
  SpeedCheckParamDlg dialog;
  dialog.SetSettings(settings);
  if (!dialog.DoModal(false)) return false;
  settings = dialog.GetSettings();
  return true;
}
