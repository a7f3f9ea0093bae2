/*
 * Lets the user edit the WAV export settings in rows: one factor per AC channel, the mixer switch
 * and the range. The row id ties the steps together: FillRows assigns it, FillChoices offers
 * values by it, and OnChoice or CheckValue uses it to find the setting to change. The range
 * consists of a type and a value, which have to be changed together.
 */
#include "records/WavExportDlg.h"

#include <cmath>

#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/TypedNumbers.h"
#include "dialogs/ParamChoices.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"
#include "texts/ValueFormatters.h"

CString WavExportDlg::RangeLabel() const { return g_TextsRecorder.Range + L" [V]"; }

CString WavExportDlg::RangeText() const {
  // A fixed range without a positive value is shown as automatic.
  if (settings.rangeType == kFixedRange && settings.rangeValue > 0.0) return FormatDouble3(&settings.rangeValue);
  if (settings.rangeType == kMaxRange) return g_TextsRecorder.RangeMax;
  return g_TextsRecorder.RangeAuto;
}

void WavExportDlg::FillRows() {
  for (std::size_t i = 0; i < settings.factors.size(); ++i) {
    CString label;
    label.Format(L"%s%d", g_TextsMenuSensors.Ac, static_cast<int>(i) + 1);
    double& factor = settings.factors[i];
    // Each factor's row id is its index plus kFirstFactorRow, which CheckValue reverses. The row
    // is given the address of the setting itself, so the factors must stay in place while the
    // dialog uses its rows.
    AddItem(label, FormatDouble3(&factor), kFirstFactorRow + static_cast<UINT>(i), &factor, &factor, sizeof factor);
  }
  AddItem(g_TextsRecorder.Mixer, OnOffText(settings.mixer), kMixerRow, &settings.mixer, &settings.mixer,
          sizeof settings.mixer);
  AddItem(RangeLabel(), RangeText(), kRangeRow, &settings.rangeType, &settings.rangeType,
          sizeof settings.rangeType);
}

void WavExportDlg::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  if (rowId == kRangeRow) {
    const double offered = kOfferedRange;
    AddValueChoice(menu, FormatDouble3(&offered), std::int32_t{kFixedRange});
    AddValueChoice(menu, g_TextsRecorder.RangeMax, std::int32_t{kMaxRange});
    AddValueChoice(menu, g_TextsRecorder.RangeAuto, std::int32_t{kAutoRange});
    AddTypedChoice(menu);
  } else if (rowId == kMixerRow) {
    AddOnOffChoices(menu);
  } else if (rowId >= kFirstFactorRow) {
    // Written as doubles because the factor behind the row is a double; 1 leaves the signal
    // unscaled and 0 mutes it.
    AddValueChoice(menu, L"1", 1.0);
    AddValueChoice(menu, L"0", 0.0);
    AddTypedChoice(menu);
  }
}

void WavExportDlg::OnChoice() {
  // Has to come first, since the test below reads the range type just chosen. A range typed
  // earlier is replaced when the fixed entry is picked.
  TakeChoiceValue();
  // The fixed entry stands for its range in volts.
  if (GetCurItemId() == kRangeRow && settings.rangeType == kFixedRange) settings.rangeValue = kOfferedRange;
}

void WavExportDlg::CheckValue(const CString& text, UINT rowId) {
  double value = 0.0;
  if (rowId == kRangeRow) {
    if (!TakeTypedNumber(RangeLabel(), text, kRangeLimits, value)) return;
    // A typed range also switches the type to fixed; otherwise RangeText would go on showing the
    // maximum or automatic text. Refused input changes neither.
    settings.rangeType = kFixedRange;
    settings.rangeValue = value;
    return;
  }
  // Must precede the subtraction, which is unsigned and would wrap to a huge index for a smaller
  // row id.
  if (rowId < kFirstFactorRow) return;
  const std::size_t index = rowId - kFirstFactorRow;
  CString label;
  // Labels count from 1, as in FillRows: index 2 is shown with the number 3.
  label.Format(L"%s%d", g_TextsMenuSensors.Ac, static_cast<int>(index) + 1);
  if (index >= settings.factors.size()) return;
  // A factor read as 0 from a text would mute the channel in every later export: only a
  // number is taken. A negative one is refused rather than quietly made positive.
  if (TakeTypedNumber(label, text, kFactorLimits, value)) settings.factors[index] = value;
}
