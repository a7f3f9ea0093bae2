#include "modules/ultrasound/UltrasoundDlg.h"

#include "controls/dialogs/MessageBoxes.h"
#include "dialogs/ParamRows.h"
#include "dialogs/TypedNumbers.h"
#include "settings/texts/TextsModules.h"
#include "texts/SettingStatusTexts.h"

void UltrasoundDlg::FillRows() {
  AddBoundRow(*this, g_TextsUltrasound.ScaleMin, FormatInt(settings_.dbMin), kScaleMin, settings_.dbMin);
  AddBoundRow(*this, g_TextsUltrasound.ScaleMax, FormatInt(settings_.dbMax), kScaleMax, settings_.dbMax);
}

void UltrasoundDlg::CheckValue(const CString& text, UINT rowId) {
  if (rowId != kScaleMin && rowId != kScaleMax) return;
  std::int32_t& target = rowId == kScaleMin ? settings_.dbMin : settings_.dbMax;
  // A minimum above the maximum is taken as typed: the graph shows what it is given.
  if (!TryParseInt(target, text)) {
    ShowInvalidValue(rowId == kScaleMin ? g_TextsUltrasound.ScaleMin : g_TextsUltrasound.ScaleMax, text);
  }
}
