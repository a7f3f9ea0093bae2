#include "modules/ultrasound/UltrasoundDlg.h"

#include "controls/dialogs/MessageBoxes.h"
#include "controls/lists/ParamRows.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/texts/TextsModules.h"
#include "texts/SettingStatusTexts.h"

void UltrasoundDlg::FillRows() {
  AddBoundRow(*this, g_TextsUltrasound.ScaleMin, FormatInt(settings_.dbMin), kScaleMin, settings_.dbMin);
  AddBoundRow(*this, g_TextsUltrasound.ScaleMax, FormatInt(settings_.dbMax), kScaleMax, settings_.dbMax);
}

void UltrasoundDlg::CheckValue(const CString& text, UINT rowId) {
  if (rowId != kScaleMin && rowId != kScaleMax) return;
  const bool isMin = rowId == kScaleMin;
  std::int32_t value = 0;
  // A scale whose minimum is not below its maximum has no ticks to show: refused like text.
  if (!TryParseInt(value, text) || (isMin ? value >= settings_.dbMax : value <= settings_.dbMin)) {
    ShowInvalidValue(isMin ? g_TextsUltrasound.ScaleMin : g_TextsUltrasound.ScaleMax, text);
    return;
  }
  (isMin ? settings_.dbMin : settings_.dbMax) = value;
}
