/*
 * Edits the sensor, bearing and ISO class settings of one point, or one of these parts for several
 * points at once. A Set method copies the data into the dialog and calls Setup; FillRows builds
 * the rows from those copies and hands over the address of the field behind each row. FillChoices
 * offers values for a row, OnChoice takes a picked one and CheckValue a typed one, and both write
 * to the copies. The row id ties these methods together, so a new row needs a case in each one
 * that has to handle it.
 */
#include "dialogs/AcPointDialog.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/HelperWindow.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/lists/DlgFindBear.h"
#include "core/values/AngleMath.h"
#include "datamodel/units/Unit.h"
#include "dialogs/ParamChoices.h"
#include "dialogs/SensorHelperWindow.h"
#include "dialogs/SensorListOps.h"
#include "dialogs/TypedNumbers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"
#include "texts/ChannelTexts.h"
#include "texts/NumberTexts.h"
#include "texts/SensorTexts.h"
#include "texts/ValueFormatters.h"

namespace {
const m7100::Unit kSensorUnits[] = {
    m7100::kUnitGAcc,   m7100::kUnitMPerS2,     m7100::kUnitMmPerS,      m7100::kUnitMPerS,  m7100::kUnitInPerS,
    m7100::kUnitMicrometer, m7100::kUnitMillimeter, m7100::kUnitMil,     m7100::kUnitNewton, m7100::kUnitPascal,
    m7100::kUnitMilliampere, m7100::kUnitAmpere,  m7100::kUnitMillivolt, m7100::kUnitVolt,
};
const float kPositions[] = {0.0f, 45.0f, 90.0f, 180.0f, -90.0f, -45.0f};
// Has to match the quantity column of kUnitTable, where 4 covers m/s², g, in/s² and ft/s².
constexpr int kAcceleration = 4;

CString GroupText(BYTE group) {
  if (group == 0) return g_TextsIsoSettingsDlg.GroupUndef;
  if (group > 4) return L"???";
  CString text;
  text.Format(L"%d", group);
  return text;
}

CString FoundationText(BYTE foundation) {
  if (foundation == 0) return g_TextsIsoSettingsDlg.FoundationRigid;
  if (foundation == 1) return g_TextsIsoSettingsDlg.FoundationFlexible;
  return L"???";
}

CString RaceText(BYTE outer) {
  return outer ? g_TextsBearingSettingsDlg.RotationRaceOut : g_TextsBearingSettingsDlg.RotationRaceIn;
}

CString BearingSourceText(std::int32_t source, const Bearing& bearing) {
  if (source == Bearing::kFromList) return bearing.entry.name;
  if (source == Bearing::kGeometry) return g_TextsMeasDlg.USER;
  if (source == Bearing::kDefault) return g_TextsMeasDlg.UNDEF;
  return L"???";
}

CString Digits4(double value) { return FormatNumber(value, 4, true, false, false, false); }
}  // namespace

AcPointDialog::AcPointDialog() = default;

AcPointDialog::~AcPointDialog() = default;

// The pointer may be null, and AddSensorRows tests it before use.
void AcPointDialog::SetStates(MultiValueStates* states) {
  states_ = states;
  SetMultiValueStates(states);
}

// With several set, the rows that belong to a single point are left out; the other three flags
// choose the groups FillRows adds. lengthFactor_ is the number of mm in one shown unit: 1 for mm,
// about 25.4 for inches. Diameters stay in mm inside bearing_ and are scaled only on the way to
// and from the user.
void AcPointDialog::Setup(bool several, bool sensor, bool bearing, bool iso) {
  several_ = several;
  sensorPart_ = sensor;
  bearingPart_ = bearing;
  isoPart_ = iso;
  anglePicture_ = std::make_unique<SensorHelperWindow>();
  anglePicture_->CreateOverlay();
  isoHelp_ = std::make_unique<HelperWindow>();
  isoHelp_->CreateLabels();
  isoHelp_->ShowWindow(SW_HIDE);
  lengthText_ = L"mm";
  lengthFactor_ = 1.0;
  double factor = 1.0;
  double offset = 0.0;
  int order = 0;
  // The test for 0 protects the division that gives lengthInverse_; if the conversion fails, the
  // mm values set above stay in force.
  if (GetInstrumentGlobals().unitsType == 1 &&
      m7100::GetUnitConversion(m7100::kUnitInch, m7100::kUnitMillimeter, factor, offset, order) && factor != 0.0) {
    lengthText_ = L"in";
    lengthFactor_ = factor;
  }
  // Used for display: 50.8 mm * (1 / 25.4) shows as 2.
  lengthInverse_ = 1.0 / lengthFactor_;
  ReadSensorsListShown(list_);
}

void AcPointDialog::SetAll(const AcSensor& sensor, const Bearing& bearing, const ChannelOptions& iso) {
  sensor_ = sensor;
  bearing_ = bearing;
  iso_ = iso;
  Setup(false, true, true, true);
}

void AcPointDialog::SetAcSensor(const AcSensor& sensor) {
  sensor_ = sensor;
  Setup(true, true, false, false);
}

void AcPointDialog::SetBearing(const Bearing& bearing) {
  bearing_ = bearing;
  Setup(true, false, true, false);
}

void AcPointDialog::SetIsoClass(const ChannelOptions& iso) {
  iso_ = iso;
  Setup(true, false, false, true);
}

void AcPointDialog::AddSensorRows() {
  AddItem(g_TextsSensorDlg.Icp, Blank(kIcpRow, OnOffText(sensor_.icp != 0)), kIcpRow, &sensor_.icp, &sensor_.icp,
          sizeof sensor_.icp);
  // When the edited points have different units, no single one fits the sensitivity label, so it
  // shows "-" instead.
  const bool unitDiffers = states_ && states_->IsDifferent(kUnitRow);
  const CString unitName = sensor_.unit.ToWString();
  AddItem(FormatSensitivityLabel(unitDiffers ? L"-" : unitName.GetString()),
          Blank(kSensitivityRow, FormatFloat5(&sensor_.sensitivity)), kSensitivityRow, &sensor_.sensitivity,
          &sensor_.sensitivity, sizeof sensor_.sensitivity);
  AddItem(g_TextsSensorDlg.Unit, Blank(kUnitRow, unitName), kUnitRow, &sensor_.unit, &sensor_.unit,
          sizeof sensor_.unit, CString(), sensor_.unit.IsUser() ? g_TextsMeasDlg.USER : CString());
  const CString name = SensorNameRowText(sensor_.name, sensor_.axis);
  AddItem(g_TextsSensorDlg.Name, Blank(kNameRow, name), kNameRow, sensor_.name, sensor_.name, sizeof sensor_.name,
          CString(), HasLinearisationFile(sensor_.name) ? g_TextsSensorDlg.linearized : CString());
  // With several points the position and gap channel cannot be set, as one value would then go to
  // all of them.
  if (several_) return;
  AddItem(g_TextsSensorDlg.Position, Blank(kPositionRow, FormatPosition(&sensor_.position)), kPositionRow,
          &sensor_.position, &sensor_.position, sizeof sensor_.position);
  if (sensor_.unit.IsLengthOrVoltage()) {
    CString channel;
    FormatOptionalChannelTo(channel, &sensor_.dcGapChannel);
    AddItem(g_TextsSensorDlg.DcGapChannel, Blank(kGapChannelRow, channel), kGapChannelRow, &sensor_.dcGapChannel,
            &sensor_.dcGapChannel, sizeof sensor_.dcGapChannel);
  }
}

void AcPointDialog::AddIsoRows() {
  AddItem(g_TextsIsoSettingsDlg.IsoMachineGroup, Blank(kIsoGroupRow, GroupText(iso_.group)), kIsoGroupRow,
          &iso_.group, &iso_.group, sizeof iso_.group);
  // With group 0 or a value above 4 the foundation row is absent, and iso_.foundation stays as it
  // was.
  if (iso_.group >= 1 && iso_.group <= 4) {
    AddItem(g_TextsIsoSettingsDlg.IsoMachineFoundation, Blank(kIsoFoundationRow, FoundationText(iso_.foundation)),
            kIsoFoundationRow, &iso_.foundation, &iso_.foundation, sizeof iso_.foundation);
  }
}

// The rows grow with the source: kDefault gives the bearing row alone, kFromList adds the race,
// and kGeometry adds the ball count, both diameters and the contact angle as well.
void AcPointDialog::AddBearingRows() {
  // Derived afresh at each fill. The row points at this member and not into bearing_, so a new
  // source takes effect only through TakeBearingChoice.
  bearingSource_ = bearing_.GetFrequencySource();
  AddItem(g_TextsBearingSettingsDlg.Bearing, Blank(kBearingRow, BearingSourceText(bearingSource_, bearing_)),
          kBearingRow, &bearingSource_, &bearingSource_, sizeof bearingSource_);
  if (bearingSource_ == Bearing::kDefault) return;
  AddItem(g_TextsBearingSettingsDlg.BearingRotationRace, Blank(kRaceRow, RaceText(bearing_.outerRingRotates)),
          kRaceRow, &bearing_.outerRingRotates, &bearing_.outerRingRotates, sizeof bearing_.outerRingRotates);
  if (bearingSource_ != Bearing::kGeometry) return;
  BearingEntry& e = bearing_.entry;
  AddItem(g_TextsBearingSettingsDlg.NB, Digits4(e.ballCount), kBallsRow, &e.ballCount, &e.ballCount,
          sizeof e.ballCount);
  AddItem(g_TextsBearingSettingsDlg.BD, Digits4(e.ballDiameter * lengthInverse_),
          kBallDiameterRow, &e.ballDiameter, &e.ballDiameter, sizeof e.ballDiameter);
  AddItem(g_TextsBearingSettingsDlg.PD, Digits4(e.pitchDiameter * lengthInverse_),
          kPitchDiameterRow, &e.pitchDiameter, &e.pitchDiameter, sizeof e.pitchDiameter);
  CString angleLabel;
  angleLabel.Format(L"%s [\u00B0]", g_TextsBearingSettingsDlg.FI);
  AddItem(angleLabel, FormatPhase(e.contactAngle), kContactAngleRow, &e.contactAngle, &e.contactAngle,
          sizeof e.contactAngle);
}

void AcPointDialog::FillRows() {
  if (sensorPart_) AddSensorRows();
  if (isoPart_) AddIsoRows();
  if (bearingPart_) AddBearingRows();
}

// The choices carry values of the field's own type, which is why bytes and 32-bit numbers are
// spelled out as BYTE{0} or std::int32_t{...}: a plain 0 would be an int. A row without a case
// gets no choices here.
void AcPointDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kIcpRow:
      AddOnOffChoices(menu);
      break;
    case kSensitivityRow:
      for (float s : {1.0f, 10.0f, 100.0f}) AddValueChoice(menu, FormatFloat5(&s), s);
      AddTypedChoice(menu);
      break;
    case kUnitRow:
      for (const m7100::Unit& unit : kSensorUnits) AddValueChoice(menu, unit.ToWString(), unit);
      AddTypedChoice(menu);
      break;
    case kNameRow:
      FillSensorNameChoices(Sensor::FromAcSensor(sensor_), menu, list_);
      break;
    case kPositionRow:
      AddValueChoice(menu, g_TextsSensorDlg.PositionUndef, kSensorNoValue);
      for (float p : kPositions) AddValueChoice(menu, FormatPosition(&p), p);
      AddTypedChoice(menu);
      break;
    case kGapChannelRow: {
      // The DC channels are divided by the tacho count, and max keeps a count of 0 from dividing
      // by zero. With 8 channels and 2 tachos count is 4, so the loop offers no channel (i = -1)
      // and then 0 to 3. Its bound of 255 keeps i within a BYTE.
      const int count = GetInstrument().GetDcChannelCount() / std::max(1, GetInstrument().GetTachoCount());
      for (int i = -1; i < count && i < 255; ++i) {
        const BYTE channel = i < 0 ? kNoGapChannel : static_cast<BYTE>(i);
        CString text;
        FormatOptionalChannelTo(text, &channel);
        AddValueChoice(menu, text, channel);
      }
      break;
    }
    case kIsoGroupRow:
      for (BYTE g = 0; g <= 4; ++g) AddValueChoice(menu, GroupText(g), g);
      break;
    case kIsoFoundationRow:
      AddValueChoice(menu, FoundationText(0), BYTE{0});
      AddValueChoice(menu, FoundationText(1), BYTE{1});
      break;
    case kBearingRow: {
      AddValueChoice(menu, g_TextsBearingSettingsDlg.BearingTypeDatabase, std::int32_t{kBearingDatabase});
      AddValueChoice(menu, g_TextsMeasDlg.USER, std::int32_t{kBearingUser});
      AddValueChoice(menu, g_TextsMeasDlg.UNDEF, std::int32_t{kBearingUndef});
      const auto& recent = GetInstrument().recentBearings;
      // Runs from the last entry to the first; testing before decreasing lets an unsigned index
      // work, and an empty list adds nothing. Each choice still carries its real position: three
      // entries give kFirstRecentBearing + 2, + 1 and + 0.
      for (std::size_t i = recent.size(); i-- > 0;) {
        AddValueChoice(menu, recent[i].name, static_cast<std::int32_t>(kFirstRecentBearing + i));
      }
      break;
    }
    case kRaceRow:
      AddValueChoice(menu, RaceText(0), BYTE{0});
      AddValueChoice(menu, RaceText(1), BYTE{1});
      break;
    default:
      break;
  }
}

// Turns the number of a bearing choice into the contents of bearing_. Values from
// kFirstRecentBearing up are positions in the recent list, so the fixed choices have to stay below
// it. A position past the list, or a value that fits no branch, changes nothing.
void AcPointDialog::TakeBearingChoice(std::int32_t value) {
  Instrument& instrument = GetInstrument();
  if (value >= kFirstRecentBearing) {
    const std::size_t index = static_cast<std::size_t>(value - kFirstRecentBearing);
    if (index >= instrument.recentBearings.size()) return;
    // Copied, not referenced, so entry stays valid while AddRecentBearing works on the list it
    // came from.
    const BearingEntry entry = instrument.recentBearings[index];
    bearing_.SetFromEntry(&entry);
    instrument.AddRecentBearing(entry);
  } else if (value == kBearingDatabase) {
    DlgFindBear search(bearing_, database_);
    if (MyDialog::DoModal(search) == MyDialog::kOk) {
      search.GetSelectedBearing(&bearing_);
      // Only a bearing from the list goes among the recent ones, which are offered by name.
      if (bearing_.kind == Bearing::kFromList) instrument.AddRecentBearing(bearing_.entry);
    }
  } else if (value == kBearingUser) {
    const BearingEntry geometry = Bearing::DefaultEntry();
    bearing_.SetGeometry(&geometry);
  } else if (value == kBearingUndef) {
    bearing_.SetDefault();
  }
}

// The bearing row and the save and delete choices return before TakeChoiceValue, because their
// values are commands or positions and not data for the row's field. For the other rows the field
// is taken first, and then a new name or unit adjusts the values that depend on it.
void AcPointDialog::OnChoice() {
  const UINT row = GetCurItemId();
  ModalParamSubmenu* menu = GetSubmenu();
  if (row == kBearingRow) {
    std::int32_t value = -1;
    // Copies four bytes, so each bearing choice has to carry a std::int32_t; without a buffer the
    // value stays -1.
    if (menu && menu->GetCurrentEditBuffer()) std::memcpy(&value, menu->GetCurrentEditBuffer(), sizeof value);
    TakeBearingChoice(value);
    return;
  }
  if (row == kNameRow && menu) {
    const UINT choice = menu->GetCurItemId();
    if (choice == kSaveSensorChoiceId) {
      SaveAcSensorToList(sensor_, list_);
      return;
    }
    if (choice == kDeleteSensorChoiceId) {
      RemoveSensorFromList(sensor_.name, list_);
      return;
    }
  }
  TakeChoiceValue();
  if (row == kNameRow) {
    TakeAcSensorFromList(sensor_, list_, false, states_);
  } else if (row == kUnitRow) {
    double factor = 1.0;
    double offset = 0.0;
    int order = 0;
    // For a voltage unit the sensitivity follows from the unit: V gives 1000 and mV gives 1. An
    // order other than 0 means integrating or differentiating, which a plain factor cannot
    // express. In other cases the sensitivity stays as it was.
    if (m7100::GetUnitConversion(sensor_.unit, m7100::kUnitMillivolt, factor, offset, order) && order == 0) {
      sensor_.sensitivity = static_cast<float>(factor);
    }
  }
}

// When TakeTypedNumber returns false, the field keeps its old value. Unit and name are free text
// and skip the number check.
void AcPointDialog::CheckValue(const CString& text, UINT rowId) {
  double value = 0.0;
  switch (rowId) {
    case kSensitivityRow:
      if (!TakeTypedNumber(g_TextsSensorDlg.Sensitivity, text, kSensorSensitivityLimits, value)) return;
      sensor_.sensitivity = static_cast<float>(value);
      break;
    case kPositionRow:
      if (TakeTypedNumber(g_TextsSensorDlg.Position, text, kSensorPositionLimits, value)) {
        sensor_.position = static_cast<float>(value);
      }
      break;
    case kContactAngleRow:
      if (TakeTypedNumber(g_TextsBearingSettingsDlg.FI, text, kContactAngleLimits, value)) {
        bearing_.entry.contactAngle = value;
      }
      break;
    case kUnitRow:
      sensor_.unit.SetUserName(text.GetString());
      break;
    case kBallsRow: {
      CString name = GetCurText();
      name.Trim();
      if (TakeTypedNumber(name, text, kBallCountLimits, value)) bearing_.entry.ballCount = value;
      break;
    }
    case kBallDiameterRow:
    case kPitchDiameterRow: {
      // Typed in the shown length unit; the box names the limits in it.
      CString name = GetCurText();
      name.Trim();
      // The limits are kept in mm, so they are scaled to the typed unit: with inches, a typed 2 is
      // checked as 2 and stored as 2 * 25.4 = 50.8 mm. Written as !(x > 0.0), the test also turns
      // away NaN before the division.
      if (!(lengthFactor_ > 0.0) ||
          !TakeTypedNumber(name, text, ScaledLimits(kBearingDiameterLimits, 1.0 / lengthFactor_), value)) {
        return;
      }
      (rowId == kBallDiameterRow ? bearing_.entry.ballDiameter : bearing_.entry.pitchDiameter) = value * lengthFactor_;
      break;
    }
    case kNameRow:
      // The name goes into sensor_ first, because the lookup below gets sensor_ and no separate
      // name.
      StoreSensorName(sensor_.name, text);
      TakeAcSensorFromList(sensor_, list_, true, states_);
      break;
    default:
      break;
  }
}

// Asks for confirmation when ICP is on with a unit that is not an acceleration, and any answer but
// Yes returns false. Without the sensor part there is nothing to ask, as no Set method has filled
// sensor_.
bool AcPointDialog::CanClose() {
  if (!sensorPart_ || !sensor_.icp || sensor_.unit.GetQuantity() == kAcceleration) return true;
  const CString question = g_TextsMessages.IcpOnWarning + L" " + g_TextsMessages.ConfirmQuestion;
  return ShowYesNoMessage(g_TextsMessages.Warning, question) == CMsgDlg::kYes;
}

// Relies on the ids from kBallsRow to kContactAngleRow lying together with no other row between
// them. Asks bearing_ itself and not bearingSource_, which dates from the last fill.
bool AcPointDialog::UsesTextEditor(UINT rowId) {
  if (rowId == kNameRow) return true;
  return rowId >= kBallsRow && rowId <= kContactAngleRow && bearing_.GetFrequencySource() == Bearing::kGeometry;
}

CString AcPointDialog::GetEditText() {
  if (GetItemId(static_cast<UINT>(GetOpenRow())) == kUnitRow) return sensor_.unit.ToWString();
  return ModalParamDlg::GetEditText();
}

int AcPointDialog::GetEditKeyboardMode() {
  const UINT row = GetItemId(static_cast<UINT>(GetOpenRow()));
  return row == kUnitRow || row == kNameRow ? 0 : 1;
}

// The position and ISO group rows take the height from their helper window, less 20, so that the
// choices leave room for it. Without such a window the base class decides.
int AcPointDialog::GetChoicesHeight(UINT rowId) {
  if (rowId == kPositionRow && anglePicture_ && anglePicture_->GetSafeHwnd()) return anglePicture_->GetShowCmd() - 20;
  if (rowId == kIsoGroupRow && isoHelp_ && isoHelp_->GetSafeHwnd()) return isoHelp_->GetTop() - 20;
  return ModalParamDlg::GetChoicesHeight(rowId);
}

void AcPointDialog::SelectCurrentChoice(UINT rowId) {
  if (rowId == kUnitRow) {
    SelectByValue(sensor_.unit);
    return;
  }
  ModalParamDlg::SelectCurrentChoice(rowId);
}

void AcPointDialog::Hook112() {
  const UINT row = GetItemId(static_cast<UINT>(GetOpenRow()));
  if (row == kPositionRow && anglePicture_ && anglePicture_->GetSafeHwnd()) anglePicture_->ShowWindow(SW_SHOW);
  if (row == kIsoGroupRow && isoHelp_ && isoHelp_->GetSafeHwnd()) isoHelp_->ShowWindow(SW_SHOW);
}

// Hides both helpers without asking which row was open, so it does not depend on the open row
// still being the one Hook112 saw.
void AcPointDialog::Hook113() {
  if (anglePicture_ && anglePicture_->GetSafeHwnd()) anglePicture_->ShowWindow(SW_HIDE);
  if (isoHelp_ && isoHelp_->GetSafeHwnd()) isoHelp_->ShowWindow(SW_HIDE);
}
