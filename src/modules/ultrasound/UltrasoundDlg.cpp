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
  const CString& name = isMin ? g_TextsUltrasound.ScaleMin : g_TextsUltrasound.ScaleMax;
  std::int32_t value = 0;
  if (!TryParseInt(value, text)) {
    ShowInvalidValue(name, text);
    return;
  }
  // A scale whose minimum is not below its maximum has no ticks to show: the box names the
  // whole decibel the other limit leaves.
  if (isMin && value >= settings_.dbMax) {
    ShowMustBeLessOrEqual(name, text, FormatInt(settings_.dbMax - 1));
    return;
  }
  if (!isMin && value <= settings_.dbMin) {
    ShowMustBeGreaterOrEqual(name, text, FormatInt(settings_.dbMin + 1));
    return;
  }
  (isMin ? settings_.dbMin : settings_.dbMax) = value;
}
