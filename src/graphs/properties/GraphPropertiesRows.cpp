// The rows of the graph properties: which the measurement type, the mode and the other rows'
// values bring, with their labels and value texts.

#include <cmath>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferFrf.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "graphs/properties/GraphPropertiesDlg.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/EnumTexts.h"
#include "texts/NumberTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {
// Builds the dialog's list of rows from the measurement type, the mode and the current settings.
// FillRows resets the shared state and hands over to AddTypeRows, which runs the steps for the
// type; these add their rows through AddValueRow or directly through AddItem. Building is not
// read-only: some steps first correct the cursor, the spacing or a setting that does not suit the
// type, so the correction must come before the row that shows it. Unit and value texts rely on
// scaleDetection_, scaleDb_, workingY_ and frfUnits_, which the running step has to set
// beforehand.
const TextsGraphPropertiesDlg& GP = g_TextsGraphPropertiesDlg;

// An empty unit would leave bare brackets after the label, so the scale rows test for that before
// they call this.
CString Bracketed(const CString& label, const CString& unit) {
  CString text;
  text.Format(L"%s [%s]", label, unit);
  return text;
}

// "%.4f" without trailing zeros.
CString Fixed4(double value) {
  CString text;
  text.Format(L"%.4f", value);
  TrimZerosAndPoint(text);
  return text;
}

// Besides NaN and the infinities, magnitudes from 1e300 up also count as "no value", so
// PositionText shows a dash and not a number with hundreds of digits.
bool IsNoValue(double value) { return !std::isfinite(value) || std::fabs(value) >= 1e300; }
}  // namespace

CString GraphPropertiesDlg::LabelOf(UINT id) const {
  if (id >= kSpeedPeriod && id <= kSpeedPeriod + 4) {
    // Same order as the ids from kSpeedPeriod on, and as the marks array in Get.
    const CString* labels[] = {&GP.SpeedPeriod, &GP.FTFPeriod, &GP.BSF2Period, &GP.BPFOPeriod, &GP.BPFIPeriod};
    return *labels[id - kSpeedPeriod];
  }
  switch (id) {
    case kFrfView:
    case kOrbitView:
    case kApsView:
    case kOrbitKind:
    case kPhaseShiftView:
    case kRecordSpectrumView:
    case kLiveSpectrumView:
    case kTimeView: return GP.View;
    case kAxisX: return GP.AxeX;
    case kAxisY: return GP.AxeY;
    case kAxisZ: return GP.AxeZ;
    case kOrderZ: return GP.OrderZ;
    case kDbRange: return GP.RangeDb;
    case kOrdersTable: return GP.OrdaTable;
    case kPrimaryCursor: return GP.PrimaryCursor;
    case kCursorMode:
    case kCursorKind: return GP.CursorType;
    case kBearingFaults: return g_TextsBearingSettingsDlg.BearingFaults;
    case kDetection: return g_TextsMeasDlg.Detect;
    case kPeaksList: return g_TextsGlobalDlg.PeakList;
    case kSynchTable: return GP.SynchTable;
    case kStatistics: return GP.StatisticsTable;
    case kDisplay: return GP.Display;
    case kGraphLines:
    case kGraphLines3: return GP.GraphLines;
    case kFftOutput: return GP.FftOutput;
    case kGraphUnit: return GP.GraphUnit;
    case kFrfFormat: return GP.FrfFormat;
    case kTimeAxisUnit: return GP.TimeAxeUnit;
    default: return CString(L"???");
  }
}

void GraphPropertiesDlg::AddValueRow(UINT id, const CString& label, const CString& value, bool enabled,
                                     const CString& extra) {
  // The row is given the address of this entry. Entries of a std::map stay in place when others
  // are added, so earlier rows remain valid while the list grows; a vector would move them.
  std::uint64_t& shadow = shadow_[id];
  shadow = Get(id);
  AddItem(label, value, id, &shadow, &shadow, sizeof shadow, CString(), extra, 0, enabled);
}

// Converts a data index to the axis value. A missing axis, a missing chain or a result without a
// value gives a dash, so callers may pass a null axis.
CString GraphPropertiesDlg::PositionText(const Axe* axis, double index) const {
  const Transform* chain = axis ? axis->GetValueChain() : nullptr;
  if (!chain) return CString(L"-");
  const double value = chain->Apply(index);
  return IsNoValue(value) ? CString(L"-") : Fixed4(value);
}

CString GraphPropertiesDlg::CursorText() const {
  if (bandLabels_ && !bandLabels_->empty()) {
    // A cursor outside the labels, for instance one taken over from a graph with more bands, shows
    // the first label.
    const std::size_t at = cursor_ >= 0 && static_cast<std::size_t>(cursor_) < bandLabels_->size()
                               ? static_cast<std::size_t>(cursor_)
                               : 0;
    return (*bandLabels_)[at];
  }
  return PositionText(signalAxis_, cursor_);
}

// Adds the cursor and spacing rows after bringing both values into line with the cursor kind. Time
// signals and spectra number their kinds differently, so timeSignal selects both the setting and
// its meaning: 2 is the delta cursor of a time signal, while in a spectrum 2 only uses a spacing
// and 3 is the delta cursor.
void GraphPropertiesDlg::CursorStep(bool timeSignal) {
  const std::uint32_t mode = timeSignal ? settings_.GetTimeCursorKind() : settings_.GetSpectrumCursorMode();
  const bool spacingNeeded = timeSignal ? (mode == 1 || mode == 2) : (mode == 2 || mode == 3);
  const bool delta = timeSignal ? mode == 2 : mode == 3;
  // A cursor kind that needs a spacing but has none yet starts with the points of one revolution.
  // This must precede the limit below, which subtracts the spacing.
  if (spacingNeeded && spacing_ < 1 && buffer_) spacing_ = buffer_->GetPointsPerRevolution();
  // A delta cursor's partner must stay on the data too.
  const int limit = delta ? last_ - spacing_ : last_;
  // With last_ 1000 and a spacing of 256, a delta cursor may stand at 744 at most, so one at 900
  // is moved to 744. The change is made in cursor_ itself, which is also what GetCursorIndex
  // returns.
  if (cursor_ > limit) cursor_ = limit;
  AddItem(Bracketed(GP.CursorPosition, indexUnit_), CursorText(), kCursor, &cursor_, &cursor_, sizeof cursor_);
  const Transform* chain = signalAxis_ ? signalAxis_->GetValueChain() : nullptr;
  // The difference of two neighbouring indices is the width of one step without the axis offset.
  // If index 0 is 10.0 and index 1 is 10.5, a spacing of 4 shows 2; applying the chain to 4
  // directly would give 12.
  const CString spacing = chain ? Fixed4(spacing_ * (chain->Apply(1.0) - chain->Apply(0.0))) : CString(L"-");
  // The row is there for every cursor kind and is only disabled when no spacing is used, so the
  // list does not jump when the kind changes.
  AddItem(Bracketed(g_TextsGraph.DeltaX, indexUnit_), spacing, kSpacing, &spacing_, &spacing_, sizeof spacing_,
          CString(), CString(), 0, spacingNeeded);
}

// Depends on scaleDetection_ and scaleDb_, so ScaleStep must set them first. A null pointer tells
// the formatter to leave out the detection or the axis kind.
CString GraphPropertiesDlg::ScaleUnitText(bool density) const {
  const MeasDef& def = Def();
  const m7100::Unit* unit = density ? def.GetDensityUnit() : def.GetValueUnit();
  const int detection = static_cast<int>(settings_.AmplitudeMode(static_cast<std::uint32_t>(GetSpecSettings().detect)));
  const int axis = static_cast<int>(settings_.GetAxisKindY());
  const bool dimensionless = def.IsCepstrum() || def.IsDimensionlessDetection();
  CString text;
  FormatValueUnitTo(text, unit, scaleDetection_ ? &detection : nullptr, scaleDb_ ? &axis : nullptr, dimensionless,
                    scaleDb_ && axis == 2, false, nullptr);
  return text;
}

// Shows the number for mode 2, the user value, and otherwise the name of the mode. With asUser the
// stored number is given whatever the mode is. Any id other than the two X limits reads the common
// scale setting.
CString GraphPropertiesDlg::ScaleValueText(UINT id, bool asUser) const {
  const std::uint32_t mode = id == kXMin ? settings_.GetXMinMode() : id == kXMax ? settings_.GetXMaxMode()
                                                                                 : settings_.GetScaleMode();
  if (mode != 2 && !asUser) {
    const int m = static_cast<int>(mode);
    return FormatScaleMode(&m);
  }
  const double value = id == kXMin ? settings_.GetXMin() : id == kXMax ? settings_.GetXMax() : settings_.GetUserScale();
  const int digits = GetInstrumentGlobals().precisionParams;
  // The spectrum scale is converted by the chain of workingY_, which SpectrumSequence has to set
  // up before it adds the row. Without a chain the stored number is shown as it is.
  if (id == kSpectrumScale) {
    const Transform* chain = workingY_.GetValueChain();
    return FormatNumber(chain ? chain->Apply(value) : value, digits, true, true, true, false);
  }
  if (scaleDb_ && settings_.GetAxisKindY() == 2) {
    const m7100::Unit* unit = Def().GetValueUnit();
    const double reference = unit ? unit->GetDbReference() : 1.0;
    // A value of 10 against a reference of 0.001 gives 20 * log10(10000) = 80 dB. Zero and
    // negative values have no logarithm and show as 0. This branch returns before the detection
    // factor below, so that factor is not applied to decibels.
    const double db = value > 0.0 ? 20.0 * std::log10(value / reference) : 0.0;
    return FormatNumber(db, 3, true, false, false, false);
  }
  double shown = value;
  if (scaleDetection_) {
    // The stored scale counts as code 3, RMS, whatever detection is shown. Only the displayed
    // number is converted, so a change of detection leaves the setting alone.
    const int to = PickValidMode(GetSpecSettings().detect, static_cast<int>(settings_.amplitudeMode));
    shown = value * AmplitudeModeFactor(3, to);
  }
  return FormatNumber(shown, digits, true, true, true, false);
}

// Adds either the scale row or the two X limits. With recordOnly it does nothing on live data and
// also leaves the two flags as they were. The flags stay set after the call until the next
// ScaleStep or FillRows, since the text methods read them from the members.
void GraphPropertiesDlg::ScaleStep(bool recordOnly, bool withDetection, bool withDbAxis, bool xRows) {
  if (recordOnly && !recordMode_) return;
  scaleDetection_ = withDetection;
  scaleDb_ = withDbAxis;
  // All three ids are noted, even though one call adds only one group, so a later call in the same
  // build overrides what an earlier one noted. The spectrum scale is absent because it is
  // converted through workingY_.
  for (UINT id : {kScale, kXMin, kXMax}) scaleReading_[id] = {withDetection, withDbAxis};
  auto label = [&](const CString& name, bool density) {
    const CString unit = ScaleUnitText(density);
    return unit.IsEmpty() ? name : Bracketed(name, unit);
  };
  // The X limits are labelled with the density unit, the plain scale with the value unit.
  if (xRows) {
    AddValueRow(kXMin, label(GP.XScaleMinimum, true), ScaleValueText(kXMin));
    AddValueRow(kXMax, label(GP.XScaleMaximum, true), ScaleValueText(kXMax));
  } else {
    AddValueRow(kScale, label(GP.Scale, false), ScaleValueText(kScale));
  }
}

void GraphPropertiesDlg::TimeStep(bool withView) {
  CursorStep(true);
  ScaleStep(false, false, false, false);
  AddValueRow(kCursorKind, LabelOf(kCursorKind), ValueText(kCursorKind));
  if (withView) AddValueRow(kTimeView, LabelOf(kTimeView), ValueText(kTimeView));
  AddValueRow(kTimeAxisUnit, LabelOf(kTimeAxisUnit), ValueText(kTimeAxisUnit));
}

// Tells whether the channel's bearing brings fault frequencies: one whose source is kDefault
// counts as none. A definition without a channel is looked up as channel 0.
bool GraphPropertiesDlg::ChannelHasBearing() const {
  const std::uint8_t* channel = Def().GetChannelPtrConst();
  const Bearing* bearing = GetInstrument().GetChannelBearing(channel ? *channel : 0);
  return bearing && bearing->GetFrequencySource() != Bearing::kDefault;
}

void GraphPropertiesDlg::PeriodStep(bool speed, bool bearing) {
  if (speed) AddValueRow(kSpeedPeriod, LabelOf(kSpeedPeriod), ValueText(kSpeedPeriod));
  if (!bearing) return;
  const bool faults = ChannelHasBearing();
  for (UINT id = kSpeedPeriod + 1; id <= kSpeedPeriod + 4; ++id) {
    // A mark that is already on keeps its row enabled even without bearing frequencies, so that it
    // can still be switched off.
    AddValueRow(id, LabelOf(id), ValueText(id), faults || Get(id) != 0);
  }
}

void GraphPropertiesDlg::DisplayStep() {
  if (!recordMode_) AddValueRow(kDisplay, LabelOf(kDisplay), ValueText(kDisplay));
}

void GraphPropertiesDlg::AxisYRow() {
  const CString extra = settings_.GetAxisKindY() == 2 ? FormatUnitRatio(Def().GetValueUnit()) : CString();
  AddValueRow(kAxisY, LabelOf(kAxisY), ValueText(kAxisY), true, extra);
}

// Callers need not check the type: outside record mode, or for a type not listed, nothing is
// added. The own type decides here, not the effective type that chose the sequence.
void GraphPropertiesDlg::StatisticsStep() {
  const MeasType own = OwnType();
  if (!recordMode_) return;
  if (own != kMeasStat && own != kMeasSpeed && own != kMeasEnvStat && own != kMeasDc && own != kMeasSmax) return;
  AddValueRow(kStatistics, LabelOf(kStatistics), ValueText(kStatistics), statisticsPossible_);
}

// Clearing shadow_ ends the life of the values whose addresses earlier rows were given, so the
// whole list has to be built anew after it. The scale flags are reset too, because a type without
// a ScaleStep would otherwise inherit those of the previous build.
void GraphPropertiesDlg::FillRows() {
  shadow_.clear();
  scaleReading_.clear();
  scaleDetection_ = scaleDb_ = false;
  // A density graph has a scale on both axes, so ScaleStep runs once for the values and once for
  // the X limits, with the same flags both times.
  if (OwnType() == kMeasDensity) {
    ScaleStep(false, false, false, false);
    ScaleStep(false, false, false, true);
    return;
  }
  AddTypeRows();
}

// Works in a fixed order: align the two view settings, set up workingY_ for the resulting view,
// then add rows. The scale label, its number and the decibel title all read workingY_, so no row
// may come before it.
void GraphPropertiesDlg::SpectrumSequence() {
  const MeasDef& def = Def();
  const MeasType own = OwnType();
  // The two spectrum views follow each other in amplitude and phase.
  if (!recordMode_) {
    // Amplitude is 0 in both numberings, but phase is 2 live and 3 in a record. The live time
    // signal (1) and the record views 1 and 2 have no counterpart and leave the other setting
    // untouched.
    if (settings_.GetLiveSpectrumView() == 0) settings_.SetRecordSpectrumView(0);
    if (settings_.GetLiveSpectrumView() == 2) settings_.SetRecordSpectrumView(3);
  } else {
    if (settings_.GetRecordSpectrumView() == 0) settings_.SetLiveSpectrumView(0);
    if (settings_.GetRecordSpectrumView() == 3) settings_.SetLiveSpectrumView(2);
  }
  const bool liveTime = !recordMode_ && settings_.GetLiveSpectrumView() == 1;
  if (liveTime) {
    workingY_.SetUnitsFromMeasDef(def, settings_);
  } else {
    workingY_.SetUpSpectrumAxis(def, settings_, false);
  }
  // The time signal has a cursor of its own, on its own axis; without that axis no cursor row
  // appears. The spectrum cursor and its spacing are left unchanged meanwhile.
  if (liveTime) {
    if (timeAxis_) {
      AddItem(Bracketed(GP.CursorPosition, secondUnit_), PositionText(timeAxis_, secondCursor_), kSecondCursor,
              &secondCursor_, &secondCursor_, sizeof secondCursor_);
    }
  } else {
    CursorStep(false);
  }
  const CString yUnit = workingY_.GetUnitText();
  AddValueRow(kSpectrumScale, yUnit.IsEmpty() ? GP.Scale : Bracketed(GP.Scale, yUnit), ScaleValueText(kSpectrumScale));
  // The live and the record view are separate settings with different choices, so each has its own
  // row id.
  const UINT viewRow = recordMode_ ? kRecordSpectrumView : kLiveSpectrumView;
  AddValueRow(viewRow, LabelOf(viewRow), ValueText(viewRow));
  if (!liveTime) {
    // No unit of its own means that the graph follows the measurement; the row then says so and
    // names the measured unit beside it.
    const m7100::Unit& unit = settings_.GetGraphUnit();
    const CString name = unit.id == m7100::kUnitNone ? GP.sameAsMeas : FormatUnit(&unit);
    const CString extra = unit.id == m7100::kUnitNone ? FormatUnit(def.GetUnitConst()) : CString();
    // The row is given this copy, so a choice in the list does not write straight into the
    // settings.
    graphUnit_ = unit;
    AddItem(GP.GraphUnit, name, kGraphUnit, &graphUnit_, &graphUnit_, sizeof graphUnit_, CString(), extra);
  }
  // In a record, views 0, 1 and 2 all show amplitudes and only 3 does not; live, only view 0 does.
  const bool amplitudeView = recordMode_ ? settings_.GetRecordSpectrumView() != 3 : settings_.GetLiveSpectrumView() == 0;
  if (amplitudeView) {
    // An output such as 3, left from another spectrum type, becomes 0 before the row shows it, in
    // line with the two choices ChoicesOf offers.
    if (own == kMeasOrderSpectrum && settings_.GetFftOutput() > 1) settings_.SetFftOutput(0);
    AddValueRow(kFftOutput, LabelOf(kFftOutput), ValueText(kFftOutput));
    if (!IsTwoSided()) AddValueRow(kAxisX, LabelOf(kAxisX), ValueText(kAxisX));
    // Reading the record view is correct for live data as well: an amplitude view there has just
    // set it to 0, so this is false.
    const bool spectrograph = settings_.GetRecordSpectrumView() == 2;
    const CString dbExtra = settings_.GetAxisKindY() == 2 ? workingY_.GetTitleWithScale() : CString();
    if (!spectrograph) AddValueRow(kAxisY, LabelOf(kAxisY), ValueText(kAxisY), true, dbExtra);
    // A spectrograph has no Y axis row but needs the range even if the stored axis kind is linear;
    // the other views show it only for a non-linear axis.
    if (settings_.GetAxisKindY() != 0 || spectrograph) AddValueRow(kDbRange, LabelOf(kDbRange), ValueText(kDbRange));
  }
  if (!liveTime) AddValueRow(kCursorMode, LabelOf(kCursorMode), ValueText(kCursorMode));
  if (recordMode_) {
    const std::uint32_t view = settings_.GetRecordSpectrumView();
    // Views 1 and 2 have a depth axis; which spectrum stands in front matters only in view 1.
    if (view == 1 || view == 2) AddValueRow(kAxisZ, LabelOf(kAxisZ), ValueText(kAxisZ));
    if (view == 1) AddValueRow(kOrderZ, LabelOf(kOrderZ), ValueText(kOrderZ));
  }
  // The rows from here on concern amplitudes, so a phase view and the live time signal end here.
  if (!amplitudeView) return;
  AddValueRow(kDetection, LabelOf(kDetection), ValueText(kDetection));
  AddValueRow(kPeaksList, LabelOf(kPeaksList), ValueText(kPeaksList));
  if (!IsTwoSided()) {
    if (own != kMeasEnvSpectrum) AddValueRow(kSynchTable, LabelOf(kSynchTable), ValueText(kSynchTable));
    // As with the period marks, a table that is on can be switched off even when the bearing
    // brings no frequencies.
    AddValueRow(kBearingFaults, LabelOf(kBearingFaults), ValueText(kBearingFaults),
                ChannelHasBearing() || settings_.GetBearingFaults() != 0);
  }
  AddValueRow(kGraphLines, LabelOf(kGraphLines), ValueText(kGraphLines));
}

// Builds the rows for the current view, where 6 is the time signal and 7 the single amplitudes.
// The time signal uses the second cursor and gets no axis or primary cursor rows. The unit pair is
// settled before the format row, because that row's text is made from frfUnits_.
void GraphPropertiesDlg::FrfSequence() {
  const MeasDef& def = Def();
  const std::uint32_t view = settings_.GetFrfView();
  if (view == 6) {
    if (timeAxis_) {
      AddItem(Bracketed(GP.CursorPosition, secondUnit_), PositionText(timeAxis_, secondCursor_), kSecondCursor,
              &secondCursor_, &secondCursor_, sizeof secondCursor_);
    }
  } else {
    AddItem(Bracketed(GP.CursorPosition, indexUnit_), CursorText(), kCursor, &cursor_, &cursor_, sizeof cursor_);
  }
  ScaleStep(false, false, true, false);
  AddValueRow(kFrfView, LabelOf(kFrfView), ValueText(kFrfView));
  if (view != 6) {
    AddValueRow(kAxisX, LabelOf(kAxisX), ValueText(kAxisX));
    AxisYRow();
    if (settings_.GetAxisKindY() != 0) AddValueRow(kDbRange, LabelOf(kDbRange), ValueText(kDbRange));
    AddValueRow(kPrimaryCursor, LabelOf(kPrimaryCursor), ValueText(kPrimaryCursor));
  }
  // Of these views only the single amplitudes depend on the detection.
  if (view == 7) AddValueRow(kDetection, LabelOf(kDetection), ValueText(kDetection));
  bool pair = false;
  // Looks for a force and response pair, first in the buffer's own channel descriptors. The cast
  // gives null for a null buffer as well as for another kind of buffer, and then there is no
  // format row.
  if (dynamic_cast<m7100::DataBufferFrf*>(buffer_)) {
    pair = buffer_->HasForceAndResponseSensors();
    if (pair) {
      frfUnits_ = m7100::MakeFrfUnitSource(buffer_->GetAcChannelDescriptor(0).unit,
                                           buffer_->GetAcChannelDescriptor(1).unit);
    }
    const std::uint8_t* a = def.GetChannelPtrConst();
    const std::uint8_t* b = def.GetSecondChannelPtrConst();
    Instrument& instrument = GetInstrument();
    // Only live data falls back on the sensors now set on the instrument; a record has to go by
    // its own descriptors. Both channel numbers are checked against the channel count before they
    // are used as sensor indices.
    if (!pair && !recordMode_ && a && b && *a < instrument.GetAcChannelCount() && *b < instrument.GetAcChannelCount()) {
      const AcSensor* force = instrument.GetAcSensor(*a);
      const AcSensor* response = instrument.GetAcSensor(*b);
      pair = force && response && m7100::IsForceAndResponsePair(force->unit, response->unit);
      if (pair) frfUnits_ = m7100::MakeFrfUnitSource(force->unit, response->unit);
    }
  }
  if (pair) AddValueRow(kFrfFormat, LabelOf(kFrfFormat), ValueText(kFrfFormat));
  // Views 0 and 3 offer three ways of drawing the lines and view 7 two, which are separate
  // settings.
  if (view == 0 || view == 3) AddValueRow(kGraphLines3, LabelOf(kGraphLines3), ValueText(kGraphLines3));
  if (view == 7) AddValueRow(kGraphLines, LabelOf(kGraphLines), ValueText(kGraphLines));
  // One row per table position, then one to add a position.
  const std::vector<std::uint32_t>& positions = settings_.GetTablePositions();
  // The loop runs one past the end on purpose: two stored positions give Table 1, Table 2 and an
  // extra Table 3 that is off, with id 1002.
  for (std::size_t i = 0; i <= positions.size(); ++i) {
    CString label;
    label.Format(L"Table %d [%s]", static_cast<int>(i + 1), indexUnit_);
    // The end test must come first, as it keeps positions[i] from being read for the extra row.
    // 0xFFFFFFFF marks a stored position that is switched off.
    const bool off = i == positions.size() || positions[i] == 0xFFFFFFFFu;
    const CString value = off ? g_TextsCommon.Off : PositionText(signalAxis_, positions[i]);
    // These rows are given no value address; the id minus kTable is what identifies the position.
    AddItem(label, value, kTable + static_cast<UINT>(i), nullptr, nullptr, 0);
  }
}

// Rows for types that measure single values. A record has a scale and perhaps statistics. Live
// data gets the display row if it is continuous or displayAlways is set, and a scale only for
// display kind 1. A single live measurement without displayAlways adds nothing here.
void GraphPropertiesDlg::ValueTypeRows(bool yAxis, bool displayAlways) {
  if (recordMode_) {
    ScaleStep(true, false, yAxis, false);
    StatisticsStep();
  } else if (continuous_ || displayAlways) {
    DisplayStep();
    if (settings_.GetDisplayKind() == 1) ScaleStep(false, false, yAxis, false);
  }
}

// Chooses the rows by the effective type and asks for the own type only where types sharing a
// branch differ. Settings that the type does not support are corrected at the head of their
// branch, before a row reads them.
void GraphPropertiesDlg::AddTypeRows() {
  const MeasType t = EffectiveType();
  const MeasType own = OwnType();
  const auto row = [&](UINT id, bool enabled = true) { AddValueRow(id, LabelOf(id), ValueText(id), enabled); };
  // Axis kind 1 is neither of the two. For an octave graph, kind 0 therefore brings only the
  // detection row, kind 2 only the range row, and kind 1 both.
  const bool yLin = settings_.GetAxisKindY() == 0;
  const bool yDb = settings_.GetAxisKindY() == 2;
  switch (t) {
    case kMeasTime:
    case kMeasEnvTime:
      TimeStep(true);
      PeriodStep(true, true);
      return;
    case kMeasKlox:
      // This type has no delta cursor. The reset must come before CursorStep, which would
      // otherwise limit the cursor by the spacing as for a delta cursor.
      if (settings_.GetTimeCursorKind() == 2) settings_.SetTimeCursorKind(1);
      [[fallthrough]];
    case kMeasCepstrum:
      CursorStep(true);
      ScaleStep(false, false, false, false);
      row(kCursorKind);
      PeriodStep(true, true);
      return;
    case kMeasOrbit:
      CursorStep(true);
      ScaleStep(false, false, false, false);
      row(kCursorKind);
      row(kTimeAxisUnit);
      row(kOrbitView);
      row(kPrimaryCursor);
      PeriodStep(true, false);
      return;
    case kMeasSpectrum:
    case kMeasEnvSpectrum:
    case kMeasOrderSpectrum:
    case kMeasMedSpectrum:
      SpectrumSequence();
      return;
    case kMeasFrf:
      FrfSequence();
      return;
    case kMeasOrda:
      ScaleStep(false, true, false, false);
      if (recordMode_ || continuous_) row(kApsView);
      row(kDetection);
      // Live data can switch the table at any time; in a record the row is enabled only in view 0.
      row(kOrdersTable, !recordMode_ || settings_.GetApsView() == 0);
      return;
    case kMeasAps:
    case kMeasComplexSmax:
      // These types do not use view 0, which may be left from an order analysis, so it becomes 1
      // before the view row is built.
      if (settings_.GetApsView() == 0) settings_.SetApsView(1);
      if (recordMode_) {
        ScaleStep(true, false, false, false);
        row(kApsView);
      } else if (continuous_) {
        DisplayStep();
        if (settings_.GetDisplayKind() == 1) {
          ScaleStep(false, false, false, false);
          row(kApsView);
        }
      }
      // The complex Smax shares this branch but gets no detection row.
      if (own == kMeasAps) row(kDetection);
      return;
    case kMeasCenterLine:
    case kMeasPhaseShift: {
      // The centre line shares the orbit's view setting, so a change here also shows in an orbit
      // using the same settings.
      const UINT view = t == kMeasCenterLine ? kOrbitView : kPhaseShiftView;
      if (recordMode_) {
        ScaleStep(true, false, false, false);
        row(view);
      } else if (t == kMeasCenterLine || continuous_) {
        // A phase shift shows its trend only while measured continuously.
        DisplayStep();
        if (settings_.GetDisplayKind() == 1) {
          ScaleStep(false, false, false, false);
          row(view);
        }
      }
      return;
    }
    case kMeasOctave:
      // Added directly and not through CursorStep: there is no spacing row, and the cursor is not
      // limited. The text is the band label where labels exist.
      AddItem(Bracketed(GP.CursorPosition, indexUnit_), CursorText(), kCursor, &cursor_, &cursor_, sizeof cursor_);
      ScaleStep(false, true, true, false);
      AxisYRow();
      if (!yLin) row(kDbRange);
      if (!yDb) row(kDetection);
      return;
    case kMeasSoundLevel:
    case kMeasEqSoundLevel:
      // Scale and range belong to a curve, which exists in a record or in a continuous measurement
      // with display kind 1. Otherwise only the axis kind, the detection and, if continuous, the
      // display row remain.
      if (recordMode_ || (continuous_ && settings_.GetDisplayKind() == 1)) {
        if (!recordMode_) DisplayStep();
        ScaleStep(false, true, true, false);
        AxisYRow();
        if (!yLin) row(kDbRange);
      } else {
        if (continuous_) DisplayStep();
        AxisYRow();
      }
      if (!yDb) row(kDetection);
      return;
    case kMeasFilteredOrbit:
      // Only orbit kind 1 is read in the chosen detection; the other kind has the order marks in
      // place of the detection row, and none if the definition has no order range.
      ScaleStep(false, settings_.GetOrbitKind() == 1, false, false);
      row(kOrbitKind);
      if (settings_.GetOrbitKind() == 1) {
        row(kDetection);
      } else if (const OrderRange* range = Def().GetOrderRangePtrConst()) {
        // All order rows share the id kOrderMark, so their shadow entries are keyed by order:
        // order 3 uses 100003. Keyed by the row id, they would all write to one entry.
        auto orderRow = [&](int k, const CString& text) {
          // One row per order; the tag tells which order the row's mark is.
          std::uint64_t& shadow = shadow_[kOrderMarkShadow + static_cast<UINT>(k)];
          shadow = settings_.GetOrderUse(k);
          const std::uint64_t tag = static_cast<std::uint64_t>(k);
          AddItem(GP.Order + L" " + text, shadow ? g_TextsCommon.On : g_TextsCommon.Off, kOrderMark, &shadow, &shadow,
                  sizeof shadow, CString(), CString(), 0, true, CString(), CString(), &tag);
        };
        // The half order is kept as order 0, since the marks are addressed by whole numbers.
        if (range->halfOrders) orderRow(0, L"1/2");
        // At most ten orders get a row: a highest order of 4 gives rows 1 to 4, one of 15 gives 1
        // to 10.
        for (int k = 1; k <= 10 && k <= range->highestOrder; ++k) {
          CString text;
          text.Format(L"%d", k);
          orderRow(k, text);
        }
      }
      return;
    case kMeasStat:
    case kMeasSeverity1:
    case kMeasLongTermAvg:
    case kMeasIsoMach:
    case kMeasUnbalance:
    case kMeasLooseness:
    case kMeasMisalignment:
    case kMeasOther:
    case kMeasBear:
    case kMeasSeverity2:
    case kMeasSeverity3:
      // A live measurement that is not continuous gets only the axis row below; the range row is
      // kept for records.
      ValueTypeRows(true, false);
      AxisYRow();
      if (recordMode_ && !yLin) row(kDbRange);
      return;
    case kMeasSpeed:
    case kMeasEnvStat:
    case kMeasDc:
    case kMeasSmax:
    case kMeasIrTemperature:
    case kMeasUltrasound:
      // The display row appears even when the measurement is not continuous. With no axis kind
      // row, the scale is not read in decibels either.
      ValueTypeRows(false, true);
      return;
    default:
      return;
  }
}
