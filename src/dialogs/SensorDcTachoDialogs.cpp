/*
 * Edits a DC sensor and a tacho input as lists of rows, each dialog on its own copy that the
 * opener sets before and reads after. Rows are bound to fields of that copy: a picked choice is
 * written through the binding, while typed text goes through CheckValue. In the DC dialog a new
 * name or unit reaches further, as it can bring in a sensor from the list or replace sensitivity
 * and offset. The tacho dialog stores its lowest speed in hertz and scales it for display and
 * entry.
 */
#include "dialogs/SensorDcTachoDialogs.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "controls/dialogs/MessageBoxes.h"
#include "core/values/AngleMath.h"
#include "datamodel/units/Unit.h"
#include "dialogs/ParamChoices.h"
#include "dialogs/SensorHelperWindow.h"
#include "dialogs/SensorListOps.h"
#include "dialogs/TypedNumbers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/NumberTexts.h"
#include "texts/SensorTexts.h"
#include "texts/ValueFormatters.h"

namespace {
const m7100::Unit kDcUnits[] = {
    m7100::kUnitGAcc,    m7100::kUnitMPerS2,     m7100::kUnitMmPerS,     m7100::kUnitMPerS,    m7100::kUnitInPerS,
    m7100::kUnitMicrometer, m7100::kUnitMillimeter, m7100::kUnitMil,    m7100::kUnitCelsius,  m7100::kUnitFahrenheit,
    m7100::kUnitKelvin,  m7100::kUnitNewton,     m7100::kUnitPascal,     m7100::kUnitWatt,     m7100::kUnitMilliampere,
    m7100::kUnitAmpere,  m7100::kUnitRpm,        m7100::kUnitHz,         m7100::kUnitCpm,      m7100::kUnitCps,
    m7100::kUnitMillivolt, m7100::kUnitVolt,
};
const float kPositions[] = {0.0f, 45.0f, 90.0f, 180.0f, -90.0f, -45.0f};

// One instrument setting decides both the unit in the offset label and the target of the
// conversion made when a unit is picked.
bool InputInMa() { return GetInstrumentGlobals().dcInputInMa; }
m7100::Unit InputUnit() { return InputInMa() ? m7100::kUnitMilliampere : m7100::kUnitMillivolt; }

// A typed number that fits a float; non-finite values are refused with the row's name.
bool ReadTypedFloat(float& target, const CString& text, const CString& name) {
  // Reading into a double first lets the range test come before the narrowing: 1e39 is a finite
  // double but beyond the largest float, about 3.4e38. The target is written only at the end, so
  // callers may pass a live field.
  double value = 0.0;
  if (!ReadTypedNumber(value, text, name)) return false;
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    ShowInvalidValue(name, text);
    return false;
  }
  target = static_cast<float>(value);
  return true;
}

CString LimitText(double limit) { return FormatRecDouble(&limit); }
}  // namespace

// ---- DC sensor

CSensorDCDialog::CSensorDCDialog() = default;

// Defined here, where SensorHelperWindow is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
CSensorDCDialog::~CSensorDCDialog() = default;

// The base class gets the same pointer, while states_ serves the unit label and the take-over from
// the sensor list. The dialog does not own the states, so they must live as long as it uses them.
void CSensorDCDialog::SetStates(MultiValueStates* states) {
  states_ = states;
  SetMultiValueStates(states);
}

void CSensorDCDialog::SetDcChannel(const DcSensor& sensor, bool several, bool viewOnly) {
  sensor_ = sensor;
  several_ = several;
  SetViewOnly(viewOnly);
  // A picture from an earlier call is dropped first. A view-only list gets no new one, which both
  // hooks check for.
  anglePicture_.reset();
  if (!viewOnly) {
    anglePicture_ = std::make_unique<SensorHelperWindow>();
    anglePicture_->CreateOverlay();
  }
  ReadSensorsListShown(list_);
}

void CSensorDCDialog::FillRows() {
  // Channels with different units have no common unit to name in the sensitivity label. Without
  // states no row counts as different.
  const bool unitDiffers = states_ && states_->IsDifferent(kUnitRow);
  const CString unitName = sensor_.unit.ToWString();
  // A unit without a name (none, or an empty user name) shows as "-" like a differing one.
  AddItem(FormatDcSensitivityLabel(unitDiffers || unitName.IsEmpty() ? nullptr : unitName.GetString()),
          ValueTextOrBlank(kSensitivityRow, FormatFloat5(&sensor_.sensitivity)), kSensitivityRow,
          &sensor_.sensitivity, &sensor_.sensitivity, sizeof sensor_.sensitivity);
  CString offsetLabel;
  offsetLabel.Format(InputInMa() ? L"%s [mA]" : L"%s [mV]", g_TextsSensorDlg.Offset);
  AddItem(offsetLabel, ValueTextOrBlank(kOffsetRow, FormatFloat5(&sensor_.offset)), kOffsetRow, &sensor_.offset,
          &sensor_.offset, sizeof sensor_.offset);
  AddItem(g_TextsSensorDlg.Unit, ValueTextOrBlank(kUnitRow, unitName), kUnitRow, &sensor_.unit, &sensor_.unit,
          sizeof sensor_.unit, CString(), sensor_.unit.IsUser() ? g_TextsMeasDlg.USER : CString());
  const CString name = SensorNameRowText(sensor_.name, sensor_.axis);
  AddItem(g_TextsSensorDlg.Name, ValueTextOrBlank(kNameRow, name), kNameRow, sensor_.name, sensor_.name,
          sizeof sensor_.name);
  if (!several_) {
    AddItem(g_TextsSensorDlg.Position, ValueTextOrBlank(kPositionRow, FormatPosition(&sensor_.position)),
            kPositionRow, &sensor_.position, &sensor_.position, sizeof sensor_.position);
  }
}

void CSensorDCDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kSensitivityRow:
      for (float s : {1.0f, 10.0f, 100.0f}) AddValueChoice(menu, FormatFloat5(&s), s);
      AddTypedChoice(menu);
      break;
    case kOffsetRow: {
      const float zero = 0.0f;
      AddValueChoice(menu, FormatFloat5(&zero), zero);
      AddTypedChoice(menu);
      break;
    }
    case kUnitRow:
      for (const m7100::Unit& unit : kDcUnits) AddValueChoice(menu, unit.ToWString(), unit);
      AddTypedChoice(menu);
      break;
    case kPositionRow:
      AddValueChoice(menu, g_TextsSensorDlg.PositionUndef, kSensorNoValue);
      for (float p : kPositions) AddValueChoice(menu, FormatPosition(&p), p);
      AddTypedChoice(menu);
      break;
    case kNameRow:
      FillSensorNameChoices(Sensor::FromDcSensor(sensor_), menu, list_);
      break;
    default:
      break;
  }
}

void CSensorDCDialog::OnChoice() {
  const UINT row = GetCurItemId();
  ModalParamSubmenu* menu = GetSubmenu();
  // Saving and deleting are commands on the sensor list, not values, so they return before
  // TakeChoiceValue could write to the name.
  if (row == kNameRow && menu) {
    const UINT choice = menu->GetCurItemId();
    if (choice == kSaveSensorChoiceId) {
      SaveDcSensorToList(sensor_, list_);
      return;
    }
    if (choice == kDeleteSensorChoiceId) {
      RemoveSensorFromList(sensor_.name, list_);
      return;
    }
  }
  // Everything below reads the new name or unit from sensor_, so the value has to be taken first.
  TakeChoiceValue();
  if (row == kNameRow) {
    TakeDcSensorFromList(sensor_, list_, false, states_);
  } else if (row == kUnitRow) {
    double factor = 1.0;
    double offset = 0.0;
    int order = 0;
    // If the picked unit converts to the input's own unit, sensitivity and offset follow from the
    // conversion: millivolt on a millivolt input gives 1 and 0. A unit with no conversion, or with
    // one of another order, keeps the present numbers.
    if (m7100::GetUnitConversion(sensor_.unit, InputUnit(), factor, offset, order) && order == 0) {
      sensor_.sensitivity = static_cast<float>(factor);
      sensor_.offset = static_cast<float>(offset);
    }
  }
}

void CSensorDCDialog::CheckValue(const CString& text, UINT rowId) {
  switch (rowId) {
    case kSensitivityRow: {
      float value = sensor_.sensitivity;
      if (!ReadTypedFloat(value, text, g_TextsSensorDlg.Sensitivity)) return;
      // Tested after narrowing, so 1e-50, which turns into 0 as a float, is refused like a typed
      // 0.
      if (value == 0.0f) {
        ShowInvalidValue(g_TextsSensorDlg.Sensitivity, text);
        return;
      }
      sensor_.sensitivity = value;
      break;
    }
    case kOffsetRow:
      ReadTypedFloat(sensor_.offset, text, g_TextsSensorDlg.Offset);
      break;
    case kPositionRow: {
      double value = 0.0;
      if (TakeTypedNumber(g_TextsSensorDlg.Position, text, kSensorPositionLimits, value)) {
        sensor_.position = static_cast<float>(value);
      }
      break;
    }
    case kUnitRow:
      // A typed unit only sets the user name; the conversion made for a picked unit is not done
      // here.
      sensor_.unit.SetUserName(text.GetString());
      break;
    case kNameRow:
      // The name is stored before the list is consulted, because the look-up is handed the sensor
      // itself.
      StoreSensorName(sensor_.name, text);
      TakeDcSensorFromList(sensor_, list_, true, states_);
      break;
    default:
      break;
  }
}

CString CSensorDCDialog::GetEditText() {
  if (OpenRowId() == kUnitRow) return sensor_.unit.ToWString();
  return ModalParamDlg::GetEditText();
}

// Rows that take words, unit and name, report 0; those that take numbers report 1.
int CSensorDCDialog::GetEditKeyboardMode() {
  const UINT row = OpenRowId();
  return row == kUnitRow || row == kNameRow ? 0 : 1;
}

void CSensorDCDialog::SelectCurrentChoice(UINT rowId) {
  if (rowId == kUnitRow) {
    SelectByValue(sensor_.unit);
    return;
  }
  ModalParamDlg::SelectCurrentChoice(rowId);
}

// The picture is shown only while the position row is the open one, and only if CreateOverlay made
// a window.
void CSensorDCDialog::Hook112() {
  if (OpenRowId() == kPositionRow && anglePicture_ && anglePicture_->GetSafeHwnd()) {
    anglePicture_->ShowWindow(SW_SHOW);
  }
}

void CSensorDCDialog::Hook113() {
  if (anglePicture_ && anglePicture_->GetSafeHwnd()) anglePicture_->ShowWindow(SW_HIDE);
}

// ---- Tacho

CString CSensorTachoDlg::MinSpeedLabel() const {
  CString label;
  label.Format(L"%s [%s]", g_TextsTachoSensorDlg.MinSpeed, GetSpeedUnitText());
  return label;
}

void CSensorTachoDlg::FillRows() {
  const double coef = GetSpeedUnitCoef();
  AddItem(g_TextsTachoSensorDlg.TrigLevel, ValueTextOrBlank(kLevelRow, FormatRecFloat(&tacho_.triggerLevel)),
          kLevelRow, &tacho_.triggerLevel, &tacho_.triggerLevel, sizeof tacho_.triggerLevel);
  const CString edge = tacho_.triggerEdge == 0   ? g_TextsTachoSensorDlg.TrigEdgeRising
                       : tacho_.triggerEdge == 1 ? g_TextsTachoSensorDlg.TrigEdgeFalling
                                                 : CString(L"???");
  AddItem(g_TextsTachoSensorDlg.TrigEdge, ValueTextOrBlank(kEdgeRow, edge), kEdgeRow, &tacho_.triggerEdge,
          &tacho_.triggerEdge, sizeof tacho_.triggerEdge);
  AddItem(g_TextsTachoSensorDlg.TachoPulsesPerRotation,
          ValueTextOrBlank(kPulsesRow, FormatDouble5(&tacho_.pulsesPerRotation)), kPulsesRow,
          &tacho_.pulsesPerRotation, &tacho_.pulsesPerRotation, sizeof tacho_.pulsesPerRotation);
  // minSpeed stays in hertz: with a coefficient of 60, a stored 0.5 shows as 30. The row is bound
  // to the field, not to this scaled copy.
  const double shown = tacho_.minSpeed * coef;
  AddItem(MinSpeedLabel(), ValueTextOrBlank(kMinSpeedRow, FormatRecDouble(&shown)), kMinSpeedRow, &tacho_.minSpeed,
          &tacho_.minSpeed, sizeof tacho_.minSpeed);
}

void CSensorTachoDlg::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kEdgeRow:
      AddValueChoice(menu, g_TextsTachoSensorDlg.TrigEdgeRising, std::int32_t{0});
      AddValueChoice(menu, g_TextsTachoSensorDlg.TrigEdgeFalling, std::int32_t{1});
      break;
    case kPulsesRow: {
      const double one = 1.0;
      AddValueChoice(menu, FormatDouble5(&one), one);
      AddTypedChoice(menu);
      break;
    }
    case kMinSpeedRow: {
      // The text is scaled but the choice carries the unscaled 0.5, since that is what the field
      // holds.
      const double base = 0.5;
      const double shown = base * GetSpeedUnitCoef();
      AddValueChoice(menu, FormatRecDouble(&shown), base);
      AddTypedChoice(menu);
      break;
    }
    default:
      break;
  }
}

void CSensorTachoDlg::CheckValue(const CString& text, UINT rowId) {
  switch (rowId) {
    case kLevelRow: {
      double level = 0.0;
      if (TakeTypedNumber(g_TextsTachoSensorDlg.TrigLevel, text, kLevelLimits, level)) {
        tacho_.triggerLevel = static_cast<float>(level);
      }
      break;
    }
    case kPulsesRow:
      TakeTypedNumber(g_TextsTachoSensorDlg.TachoPulsesPerRotation, text, kPulsesLimits, tacho_.pulsesPerRotation);
      break;
    case kMinSpeedRow: {
      // The coefficient must be positive before it scales the limits and divides the result. At 60
      // the limits 0.01 to 1000 become 0.6 to 60000, and a typed 30 is stored as 0.5.
      const double coef = GetSpeedUnitCoef();
      double speed = 0.0;
      if (coef > 0.0 && TakeTypedNumber(g_TextsTachoSensorDlg.MinSpeed, text, ScaledLimits(kMinSpeedLimits, coef), speed)) {
        tacho_.minSpeed = speed / coef;
      }
      break;
    }
    default:
      break;
  }
}
