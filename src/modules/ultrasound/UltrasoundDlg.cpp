#include "modules/ultrasound/UltrasoundDlg.h"

#include <algorithm>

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
  // A scale whose minimum is not below its maximum has no ticks to show: the box names the
  // whole decibel the other limit leaves.
  NumberLimits limits = kScaleLimits;
  if (isMin) limits.highest = std::min(limits.highest, static_cast<double>(settings_.dbMax) - 1.0);
  else limits.lowest = std::max(limits.lowest, static_cast<double>(settings_.dbMin) + 1.0);
  int value = 0;
  if (TakeTypedInt(name, text, limits, value)) (isMin ? settings_.dbMin : settings_.dbMax) = value;
}
