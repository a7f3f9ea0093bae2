/*
 * Adds a ZEP project's own values to the graph setup dialog and edits them in a copy of the
 * settings. SetMeasurementSetup has to come first, as it fills that copy and hands the setup to
 * the base class. FillRows then shows the values and CheckValue takes typed text back into the
 * copy. Rows this class does not know are passed on to the base class.
 */
#include "modules/zep/ZepDialog.h"

#include <algorithm>
#include <cmath>

#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ParamRows.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/units/Unit.h"
#include "settings/texts/TextsModules.h"
#include "texts/MeasNames.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValueFormatters.h"

namespace zep {

namespace {

// The offered kinds, in the order the list shows them.
constexpr MeasType kZepTypes[] = {kMeasAps, kMeasOrda, kMeasFrf};

}  // namespace

void ZepDialog::SetMeasurementSetup(const MeasurementSetup& setup, const ZepSettings& settings, bool keepBoards) {
  settings_ = settings;
  CGraphDialog::SetMeasurementSetup(setup, &g_MeasDefLimits, false, false, false, keepBoards);
}

bool ZepDialog::IsFrequencyResponse() const { return GetWorkingSetup().definition.type == kMeasFrf; }

void ZepDialog::FillRows() {
  CGraphDialog::FillRows();
  // Out-of-range scales (typed, or from an older file) are brought back whenever the rows show.
  settings_.vibrationScale = std::clamp(settings_.vibrationScale, 0.0, 1.0);
  // Asked of the working setup at each fill, so the two rows follow the type currently chosen in
  // the dialog.
  if (IsFrequencyResponse()) {
    AddBoundRow(*this, g_TextsZEP.Reference, FormatItemNumber(static_cast<int>(settings_.referenceDirection)),
                kReferenceRow, settings_.referenceDirection);
    CString label;
    label.Format(L"%s [%s]", g_TextsZEP.Freq.GetString(), GetFrequencyUnitText().GetString());
    AddBoundRow(*this, label, FormatFrequencyNumber(settings_.animationFrequency, 3, true), kAnimationFrequencyRow,
                settings_.animationFrequency);
  }
  AddBoundRow(*this, g_TextsZEP.VibrationScale, FormatNumber(settings_.vibrationScale, 3, true, false, false, false),
              kVibrationScaleRow, settings_.vibrationScale);
}

void ZepDialog::FillChoices(UINT rowId) {
  if (rowId != kMeasParamType) {
    CGraphDialog::FillChoices(rowId);
    return;
  }
  ModalParamSubmenu& menu = *GetSubmenu();
  for (MeasType type : kZepTypes) AddChoice(menu, FormatMeasTypeNameOf(&type), type);
}

void ZepDialog::CheckValue(const CString& text, UINT rowId) {
  CString name = GetCurText();
  name.Trim();
  switch (rowId) {
    case kReferenceRow: {
      double direction = 0.0;
      // The setting changes only when the number is accepted. The limits end at 999999, so the
      // conversion to 32 bits cannot overflow.
      if (TakeTypedNumber(name, text, kReferenceLimits, direction)) {
        settings_.referenceDirection = static_cast<std::uint32_t>(direction);
      }
      return;
    }
    case kAnimationFrequencyRow: {
      // Typed in the shown unit; the limits are told in it too.
      const double coef = GetFrequencyUnitCoef();
      double typed = 0.0;
      // The setting is kept in hertz: with a coefficient of 60, a typed 3000 is stored as 3000 /
      // 60 = 50. A coefficient of zero or less leaves the frequency as it was, which also rules
      // out a division by zero.
      if (coef > 0.0 && TakeTypedNumber(name, text, ScaledLimits(kAnimationFrequencyLimits, coef), typed)) {
        settings_.animationFrequency = typed / coef;
      }
      return;
    }
    case kVibrationScaleRow: TakeTypedNumber(name, text, kVibrationScaleLimits, settings_.vibrationScale); return;
    default: CGraphDialog::CheckValue(text, rowId); return;
  }
}

bool ZepDialog::UsesTextEditor(UINT rowId) {
  // These are the rows whose typed text CheckValue handles itself; a new typed row has to be added
  // in both places.
  if (rowId == kReferenceRow || rowId == kAnimationFrequencyRow || rowId == kVibrationScaleRow) return true;
  return CGraphDialog::UsesTextEditor(rowId);
}

}  // namespace zep
