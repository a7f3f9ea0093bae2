/*
 * Shows the spectrum options as five rows, each bound to a member of the dialog's own copy, and
 * offers a fixed set of values for each. The row ids tie the two together: a row added under an id
 * gets its choices from the case of that id. RunSpecSettingsDialog copies the options in, runs the
 * list and copies them out after OK.
 */
#include "dialogs/SpecSettingsDlg.h"

#include <cstdint>

#include "controls/lists/ParamRows.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsDialogs.h"
#include "texts/EnumTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"

void SpecSettingsDlg::FillRows() {
  AddBoundRow(*this, g_TextsMeasDlg.Detect, FormatDetectionV(settings_.detect), kDetect, settings_.detect);
  AddBoundRow(*this, g_TextsGraphPropertiesDlg.AxeX, FormatAxisScale(&settings_.metricX), kAxisX, settings_.metricX);
  AddBoundRow(*this, g_TextsGraphPropertiesDlg.AxeY, FormatAxisScale(&settings_.metricY), kAxisY, settings_.metricY);
  AddBoundRow(*this, g_TextsGlobalDlg.PeakList, FormatOnOff(&settings_.usePeakList), kPeaksList,
              settings_.usePeakList);
  AddBoundRow(*this, g_TextsGraphPropertiesDlg.GraphLines, FormatSpectrumDisplay(&settings_.graphLines), kGraphLines,
              settings_.graphLines);
}

void SpecSettingsDlg::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kDetect:
      // The codes are listed in the order of the menu, not by number.
      for (std::int32_t code : {3, 1, 2}) AddChoice(menu, FormatDetectionV(code), code);
      break;
    case kAxisX:
    case kAxisY:
      // Both axes share the loop: X is offered scales 0 and 1, Y also scale 2.
      for (std::int32_t scale = 0; scale <= (rowId == kAxisY ? 2 : 1); ++scale) {
        AddChoice(menu, FormatAxisScale(&scale), scale);
      }
      break;
    case kPeaksList:
      for (bool on : {true, false}) AddChoice(menu, FormatOnOff(&on), on);
      break;
    case kGraphLines:
      for (std::int32_t lines : {0, 1}) AddChoice(menu, FormatSpectrumDisplay(&lines), lines);
      break;
    default:
      break;
  }
}

bool RunSpecSettingsDialog(SpecSettings& settings) {
  SpecSettingsDlg dialog;
  dialog.SetSettings(settings);
  // On cancel the caller's options stay untouched, as only the copy was edited.
  if (!dialog.DoModal(false)) return false;
  settings = dialog.GetSettings();
  return true;
}
