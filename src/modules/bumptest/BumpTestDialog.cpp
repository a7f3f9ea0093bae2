/*
 * Lists the bump test's five settings as rows and edits them on a private copy, settings_.
 * FillRows ties each row to its field, FillChoices offers the values for the row being edited and
 * OnChoice takes the picked one; the hits row is typed instead and ends in CheckValue. SetSettings
 * has to run before the rows are filled, because they show settings_ and receive pointers into it.
 * The caller reads the result back with GetSettings.
 */
#include "modules/bumptest/BumpTestDialog.h"

#include <algorithm>
#include <cmath>

#include "boards/Instrument.h"
#include "controls/dialogs/MessageBoxes.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SettingViolation.h"
#include "dialogs/ParamChoices.h"
#include "dialogs/TypedNumbers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsModules.h"
#include "datamodel/units/Unit.h"
#include "texts/FrequencyTexts.h"
#include "texts/SettingStatusTexts.h"

namespace {
// The units offered, in list order; each is kept when it fits the unit system and the
// channel's sensor.
const m7100::Unit kOfferedUnits[] = {
    m7100::kUnitRpm,        m7100::kUnitHz,          m7100::kUnitCpm,        m7100::kUnitCps,
    m7100::kUnitGAcc,       m7100::kUnitMPerS2,      m7100::kUnitMmPerS,     m7100::kUnitMPerS,
    m7100::kUnitInPerS,     m7100::kUnitMicrometer,  m7100::kUnitMillimeter, m7100::kUnitMil,
    m7100::kUnitCelsius,    m7100::kUnitFahrenheit,  m7100::kUnitKelvin,     m7100::kUnitNewton,
    m7100::kUnitPascal,     m7100::kUnitWatt,        m7100::kUnitMilliampere, m7100::kUnitAmpere,
    m7100::kUnitMillivolt,  m7100::kUnitVolt,
};
// Upper band limits in Hz, highest first. Each lies inside the bounds that Sanitize applies on
// loading, so a range picked here is kept after a save and a reload.
const float kRanges[] = {3200.0f, 1600.0f, 800.0f, 400.0f, 200.0f};
}  // namespace

void BumpTestDialog::SetSettings(const BumpTestSettings& settings) {
  settings_ = settings;
  // Resolving an empty unit here gives the unit row something to show and to select. The copy can
  // therefore differ from the record it came from before the user edits anything.
  settings_.unit = settings_.GetUnit();
}

void BumpTestDialog::FillRows() {
  AddItem(g_TextsBumpTestDlg.Channel, AcChannelText(settings_.channel), kChannelRow, &settings_.channel,
          &settings_.channel, sizeof settings_.channel);
  CString hits;
  hits.Format(L"%d", settings_.hits);
  AddItem(g_TextsBumpTestDlg.Hits, hits, kHitsRow, &settings_.hits, &settings_.hits, sizeof settings_.hits);
  CString rangeLabel;
  rangeLabel.Format(g_TextsMeasDlg.Range, GetFrequencyUnitText());
  AddItem(rangeLabel, FormatFreqOrNone(settings_.range, false), kRangeRow, &settings_.range, &settings_.range,
          sizeof settings_.range);
  AddItem(g_TextsMeasDlg.Unit, settings_.unit.ToWString(), kUnitRow, &settings_.unit, &settings_.unit,
          sizeof settings_.unit);
  AddItem(g_TextsTrigDlg.NegativeAveraging, YesNoText(settings_.negativeAveraging), kAveragingRow,
          &settings_.negativeAveraging, &settings_.negativeAveraging, sizeof settings_.negativeAveraging);
}

void BumpTestDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kChannelRow:
      AddAcChannelChoices(menu);
      break;
    case kRangeRow:
      for (float range : kRanges) AddValueChoice(menu, FormatFreqOrNone(range, false), range);
      break;
    case kUnitRow: {
      // The sensor's unit is the input that the amplitude units are checked against, so the offer
      // follows the channel chosen in this dialog, not the stored one. Without a sensor the input
      // list stays empty.
      const AcSensor* sensor = GetInstrument().GetAcSensor(settings_.channel);
      const int system = GetInstrumentGlobals().unitsType;
      std::vector<const m7100::Unit*> inputs;
      if (sensor) inputs.push_back(&sensor->unit);
      const ValidationOptions options(nullptr, false, system, inputs);
      for (const m7100::Unit& unit : kOfferedUnits) {
        if (unit.IsInSystem(system) && m7100::IsAmplitudeUnitAllowed(kMeasSpectrum, unit, options)) {
          AddValueChoice(menu, unit.ToWString(), unit);
        }
      }
      // A user unit is not in kOfferedUnits, so the loop cannot offer it; it goes to the end of
      // the list.
      if (sensor && sensor->unit.IsUser()) AddValueChoice(menu, sensor->unit.ToWString(), sensor->unit);
      break;
    }
    case kAveragingRow:
      AddYesNoChoices(menu);
      break;
    default:
      break;
  }
}

void BumpTestDialog::SelectCurrentChoice(UINT rowId) {
  if (rowId == kUnitRow) {
    SelectByValue(settings_.unit);
    return;
  }
  ModalParamDlg::SelectCurrentChoice(rowId);
}

void BumpTestDialog::OnChoice() { TakeChoiceValue(); }

// A count the row cannot hold is refused with the reason, never cut to one it can: the
// spectrum would average a number of hits the user did not ask for.
void BumpTestDialog::CheckValue(const CString& text, UINT rowId) {
  if (rowId != kHitsRow) return;
  double hits = 0.0;
  // The cast to a byte fits because kHitsLimits ends at 255; a higher limit would need a wider
  // field in BumpTestSettings.
  if (TakeTypedNumber(g_TextsBumpTestDlg.Hits, text, kHitsLimits, hits)) settings_.hits = static_cast<std::uint8_t>(hits);
}
