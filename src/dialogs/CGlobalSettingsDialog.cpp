/*
 * Shows the program-wide options as rows and edits them on a private copy of the record.
 * SetGlobals loads the copy and must come before the rows are filled; FillRows ties each row to a
 * field by address and size, FillChoices offers values of the same width, and OnChoice stores the
 * pick and repairs dependent fields. A typed power-line frequency goes through CheckValue instead.
 * Frequencies are held in hertz and converted only for display and entry, and the language is
 * edited as an index that OnChoice turns back into a name.
 */
#include "dialogs/CGlobalSettingsDialog.h"

#include <cmath>

#include "boards/ExportFormatText.h"
#include "core/fs/AppPaths.h"
#include "datamodel/units/Unit.h"
#include "dialogs/FolderNames.h"
#include "dialogs/ParamChoices.h"
#include "settings/texts/TextsDialogs.h"
#include "texts/DateTexts.h"
#include "texts/SensorTexts.h"
#include "texts/ValueFormatters.h"

namespace {
// The order here is the order in the menu, and the speed row and the frequency row share the list.
const std::int32_t kOfferedUnits[] = {13, 14, 25, 24};  // Hz, RPM, CPS, CPM
const std::int32_t kCascadeCounts[] = {32, 64, 128, 512, 1024};
const double kPowerLineFrequencies[] = {0.0, 50.0, 60.0};

CString EnumText(std::int64_t value, std::initializer_list<const CString*> texts) {
  if (value < 0 || value >= static_cast<std::int64_t>(texts.size())) return L"???";
  return **(texts.begin() + value);
}

// The name of a unit-table id; "???" for an id outside the table.
CString UnitIdText(std::int32_t id) {
  // The range test comes before the cast to unsigned, so a negative id never reaches the unit
  // table; 0 and 1 are refused as well.
  if (id < 2 || id > static_cast<std::int32_t>(m7100::kMaxUnitId)) return L"???";
  return m7100::Unit(static_cast<std::uint32_t>(id), m7100::kNoPrefix).ToWString();
}

CString PhaseRangeText(std::int32_t range) {
  if (range == 0) return L"-180\u00B0;180\u00B0";
  if (range == 1) return L"0\u00B0;360\u00B0";
  return L"???";
}

CString UnitsText(std::int32_t type) {
  return EnumText(type, {&g_TextsGlobalDlg.UnitsMetric, &g_TextsGlobalDlg.UnitsImperial, &g_TextsGlobalDlg.UnitsBoth});
}
}  // namespace

CGlobalSettingsDialog::CGlobalSettingsDialog() : CGlobalSettingsDialog(AppPaths::Get().LangDir) {}

// The style is read once, at construction, so a later change of the running style does not alter
// which rows this dialog offers.
CGlobalSettingsDialog::CGlobalSettingsDialog(std::wstring languageFolder)
    : languageFolder_(std::move(languageFolder)), style_(GetInstrumentGlobals().interfaceStyle) {}

void CGlobalSettingsDialog::SetGlobals(const InstrumentGlobals& globals) {
  globals_ = globals;
  ListFolderNames(languages_, languageFolder_, true);
  // The index refers to the list just built, so the two steps cannot be swapped.
  languageIndex_ = FindName(languages_, globals_.language);
}

CString CGlobalSettingsDialog::FrequencyUnitText() const {
  CString text;
  double factor = 1.0;
  LookupSpeedUnit(static_cast<std::uint32_t>(globals_.frequencyUnit), text, factor);
  return text;
}

// The factor turns hertz into the shown unit: rows multiply by it and CheckValue divides by it. It
// is looked up on each call, so it follows a change made in the frequency unit row.
double CGlobalSettingsDialog::FrequencyUnitFactor() const {
  CString text;
  double factor = 1.0;
  LookupSpeedUnit(static_cast<std::uint32_t>(globals_.frequencyUnit), text, factor);
  return factor;
}

CString CGlobalSettingsDialog::PowerLineLabel() const {
  CString label;
  label.Format(L"%s[%s]", g_TextsGlobalDlg.PowerFrequency, FrequencyUnitText());
  return label;
}

// The row is bound to the bool itself, which takes one byte here; choices for such rows therefore
// have to be one byte wide, like the BYTE values in FillChoices.
void CGlobalSettingsDialog::AddBoolRow(const CString& label, UINT id, bool& field, bool yesNo) {
  AddItem(label, yesNo ? YesNoText(field) : OnOffText(field), id, &field, &field, sizeof field);
}

void CGlobalSettingsDialog::FillRows() {
  InstrumentGlobals& g = globals_;
  const CGlobalSettingsDialog* self = this;
  auto add = [this](const CString& label, const CString& value, UINT id, void* field, unsigned size) {
    AddItem(label, value, id, field, field, size);
  };
  AddBoolRow(g_TextsGlobalDlg.DisplayRouteValues, kRouteValuesRow, g.routeGraphVisibility, false);
  AddBoolRow(g_TextsGlobalDlg.RouteAutosave, kRouteSaveRow, g.routeSave, false);
  AddBoolRow(g_TextsGlobalDlg.RouteAutoforward, kRouteForwardRow, g.routeForward, false);
  AddBoolRow(g_TextsGlobalDlg.CheckRouteSensors, kCheckSensorsRow, g.checkRouteSettings, true);
  AddBoolRow(g_TextsGlobalDlg.DisplaySmallValues, kSmallValuesRow, g.smallNumVisible, false);
  AddBoolRow(g_TextsGlobalDlg.StopIfIcpError, kStopIcpRow, g.stopIfIcpError, false);
  add(g_TextsGlobalDlg.Units, UnitsText(g.unitsType), kUnitsRow, &g.unitsType, sizeof g.unitsType);
  add(g_TextsGlobalDlg.FreqUnit, UnitIdText(g.frequencyUnit), kFrequencyUnitRow, &g.frequencyUnit,
      sizeof g.frequencyUnit);
  add(g_TextsGlobalDlg.SpeedUnit, UnitIdText(g.speedUnit), kSpeedUnitRow, &g.speedUnit, sizeof g.speedUnit);
  // Only the text is scaled. The bound field remains in hertz, so picking another frequency unit
  // changes the label and the number shown but not the stored frequency.
  add(self->PowerLineLabel(), FormatLineFrequency(FrequencyUnitFactor(), &g.utilityFrequency), kPowerLineRow,
      &g.utilityFrequency, sizeof g.utilityFrequency);
  add(g_TextsGlobalDlg.PhaseRange, PhaseRangeText(g.phaseRange), kPhaseRangeRow, &g.phaseRange, sizeof g.phaseRange);
  CString cascade;
  cascade.Format(L"%d", g.cascadeSpectra);
  add(g_TextsGlobalDlg.SpectraInCascade, cascade, kCascadeRow, &g.cascadeSpectra, sizeof g.cascadeSpectra);
  // Date format and language appear only under the interface styles 0 and 1, and the language only
  // when there are at least two to choose from.
  if (style_ < 2) {
    const int order = g.dateFormat;
    add(g_TextsGlobalDlg.DateFormat, FormatDateOrder(&order), kDateFormatRow, &g.dateFormat, sizeof g.dateFormat);
    if (languages_.size() > 1) {
      // The text is the language name, but the value edited is the index; without the step in
      // OnChoice the name in the record would not change.
      add(g_TextsGlobalDlg.Language, g.language, kLanguageRow, &languageIndex_, sizeof languageIndex_);
    }
  }
  AddBoolRow(g_TextsGlobalDlg.AlignGraphs, kAlignRow, g.alignGraphs, false);
  AddBoolRow(g_TextsGlobalDlg.Grid, kGridRow, g.graphGrid, false);
  add(g_TextsGlobalDlg.CursorType,
      EnumText(g.cursorType, {&g_TextsGlobalDlg.CursorTypeLinear, &g_TextsGlobalDlg.CursorTypeMaxs}), kCursorRow,
      &g.cursorType, sizeof g.cursorType);
  add(g_TextsGlobalDlg.RecPlaySpeed,
      EnumText(g.recPlaySpeed, {&g_TextsGlobalDlg.RecPlaySpeedFast, &g_TextsGlobalDlg.RecPlaySpeedRealTime}),
      kPlaySpeedRow, &g.recPlaySpeed, sizeof g.recPlaySpeed);
  add(g_TextsGlobalDlg.RecAnalysisStart,
      EnumText(g.recPlayStart, {&g_TextsGlobalDlg.RecAnalysisStartContinue, &g_TextsGlobalDlg.RecAnalysisStartBegin,
                                &g_TextsGlobalDlg.RecAnalysisStartAgain, &g_TextsGlobalDlg.RecAnalysisStartAsk}),
      kPlayStartRow, &g.recPlayStart, sizeof g.recPlayStart);
  add(g_TextsGlobalDlg.WavEncoding, GetExportFormatText(&g.wavEncoding), kWavEncodingRow, &g.wavEncoding,
      sizeof g.wavEncoding);
  add(g_TextsGlobalDlg.AnglesCouting, FormatPhaseDirection(&g.anglesCounting), kAnglesRow, &g.anglesCounting,
      sizeof g.anglesCounting);
}

void CGlobalSettingsDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kRouteValuesRow:
    case kSmallValuesRow:
    case kStopIcpRow:
    case kAlignRow:
    case kGridRow:
      AddOnOffChoices(menu);
      break;
    case kRouteSaveRow:
    case kRouteForwardRow:
      // With the route values hidden the route is always saved: "off" is not offered.
      AddValueChoice(menu, OnOffText(true), BYTE{1});
      // This condition only limits the menu. A save flag that is already off when the route values
      // get hidden is corrected in OnChoice.
      if (globals_.routeGraphVisibility) AddValueChoice(menu, OnOffText(false), BYTE{0});
      break;
    case kCheckSensorsRow:
      AddYesNoChoices(menu);
      break;
    case kUnitsRow:
      for (std::int32_t type : {0, 1, 2}) AddValueChoice(menu, UnitsText(type), type);
      break;
    case kSpeedUnitRow:
    case kFrequencyUnitRow:
      for (std::int32_t id : kOfferedUnits) AddValueChoice(menu, UnitIdText(id), id);
      break;
    case kPowerLineRow:
      for (double hz : kPowerLineFrequencies) {
        // The label is in the shown unit and the value in hertz: with a factor of 60 the entry for
        // 50 is worded as 3000 but stores 50.0.
        AddValueChoice(menu, FormatLineFrequency(FrequencyUnitFactor(), &hz), hz);
      }
      AddTypedChoice(menu);
      break;
    case kPhaseRangeRow:
      for (std::int32_t range : {0, 1}) AddValueChoice(menu, PhaseRangeText(range), range);
      break;
    case kCascadeRow:
      for (std::int32_t count : kCascadeCounts) {
        CString text;
        text.Format(L"%d", count);
        AddValueChoice(menu, text, count);
      }
      break;
    case kDateFormatRow:
      for (std::int32_t order : {0, 1, 2}) AddValueChoice(menu, FormatDateOrder(&order), order);
      break;
    case kLanguageRow:
      for (std::size_t i = 0; i < languages_.size(); ++i) AddValueChoice(menu, languages_[i], static_cast<std::int32_t>(i));
      break;
    case kCursorRow:
      AddValueChoice(menu, g_TextsGlobalDlg.CursorTypeLinear, std::uint32_t{0});
      AddValueChoice(menu, g_TextsGlobalDlg.CursorTypeMaxs, std::uint32_t{1});
      break;
    case kPlaySpeedRow:
      AddValueChoice(menu, g_TextsGlobalDlg.RecPlaySpeedFast, std::uint32_t{0});
      AddValueChoice(menu, g_TextsGlobalDlg.RecPlaySpeedRealTime, std::uint32_t{1});
      break;
    case kPlayStartRow:
      AddValueChoice(menu, g_TextsGlobalDlg.RecAnalysisStartContinue, std::uint32_t{0});
      AddValueChoice(menu, g_TextsGlobalDlg.RecAnalysisStartBegin, std::uint32_t{1});
      AddValueChoice(menu, g_TextsGlobalDlg.RecAnalysisStartAgain, std::uint32_t{2});
      AddValueChoice(menu, g_TextsGlobalDlg.RecAnalysisStartAsk, std::uint32_t{3});
      break;
    case kWavEncodingRow:
      // Despite its name, GetLanguageText supplies the wording of the two WAV encodings here.
      AddValueChoice(menu, GetLanguageText(0), std::uint32_t{0});
      AddValueChoice(menu, GetLanguageText(1), std::uint32_t{1});
      break;
    // The named constants exist because FormatPhaseDirection takes an address, and the braces keep
    // the jump to the default label from crossing their initialisation.
    case kAnglesRow: {
      const bool against = true;
      const bool with = false;
      AddValueChoice(menu, FormatPhaseDirection(&against), against);
      AddValueChoice(menu, FormatPhaseDirection(&with), with);
      break;
    }
    default:
      break;
  }
}

void CGlobalSettingsDialog::OnChoice() {
  TakeChoiceValue();
  if (GetCurItemId() == kLanguageRow) {
    if (languageIndex_ >= 0 && static_cast<std::size_t>(languageIndex_) < languages_.size()) {
      globals_.language = languages_[static_cast<std::size_t>(languageIndex_)];
    }
    return;
  }
  // Runs after every choice outside the language row, not just after the save row, because hiding
  // the route values is what makes the rule apply. With saving off and the values visible, picking
  // "off" for visibility turns saving on in the same step.
  if (!globals_.routeGraphVisibility) globals_.routeSave = true;
}

void CGlobalSettingsDialog::CheckValue(const CString& text, UINT rowId) {
  if (rowId != kPowerLineRow) return;
  const double factor = FrequencyUnitFactor();
  double value = 0.0;
  // The limits are defined in hertz, so they are scaled to the unit the user types in. The negated
  // comparison refuses zero, negative and NaN factors alike, which protects the division below.
  // With a factor of 60, a typed 3000 is stored as 50.
  if (!(factor > 0.0) || !TakeTypedNumber(PowerLineLabel(), text, ScaledLimits(kPowerLineLimits, factor), value)) return;
  globals_.utilityFrequency = value / factor;
}
