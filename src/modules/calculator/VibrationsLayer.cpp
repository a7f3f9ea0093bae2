/*
 * Shows one vibration amplitude in fourteen units at a given frequency. The two frequency rows
 * mirror each other, and the conversions read the frequency from the Hz row. Editing an amplitude
 * makes its row the source, remembered in source_, and refills the others; editing a frequency
 * refills them again from that same source. ConvertAmplitudeRow does the work for one target and
 * falls back to a plain unit conversion when there is no usable frequency.
 */
#include "modules/calculator/VibrationsLayer.h"

#include <utility>

#include "core/io/TextFile.h"
#include "modules/calculator/UnitsLayer.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsModules.h"

namespace {

// Places one amplitude row: the value goes into the given column and its unit into the next one.
// The quantity only selects the name passed to AddEntryRow.
struct AmplitudeRow {
  int quantity;  // 0 acceleration, 1 velocity, 2 displacement
  m7100::Unit unit;
  int column, row;
};

// The position in this table is the row's index in amplitudes_, in ftAmplitudes_ and in source_,
// so the entries must number exactly kAmplitudes. The first seven form the metric column, the last
// seven the imperial one.
const AmplitudeRow kRows[VibrationsLayer::kAmplitudes] = {
    {0, m7100::kUnitGAcc, 2, 7},       {0, m7100::kUnitMPerS2, 2, 8},  {0, m7100::Unit(7, 5), 2, 9},
    {1, m7100::kUnitMmPerS, 2, 11},    {1, m7100::kUnitMPerS, 2, 12},  {2, m7100::kUnitMicrometer, 2, 14},
    {2, m7100::kUnitMillimeter, 2, 15}, {0, m7100::kUnitGAcc, 4, 7},    {0, m7100::kUnitInPerS2, 4, 8},
    {0, m7100::Unit(38, m7100::kNoPrefix), 4, 9}, {1, m7100::kUnitInPerS, 4, 11},
    {1, m7100::Unit(37, m7100::kNoPrefix), 4, 12}, {2, m7100::kUnitMil, 4, 14}, {2, m7100::kUnitInch, 4, 15},
};


}  // namespace

VibrationsLayer::VibrationsLayer() : ftRpm_(this, &VibrationsLayer::RpmEdited, false), ftHz_(this, &VibrationsLayer::HzEdited, false) {
  // OnCreate passes addresses of these elements to the rows, so the vector must not grow after the
  // constructor.
  ftAmplitudes_.reserve(kAmplitudes);
  [this]<std::size_t... I>(std::index_sequence<I...>) {
    (ftAmplitudes_.emplace_back(this, &VibrationsLayer::AmplitudeEdited<static_cast<int>(I)>, false), ...);
  }(std::make_index_sequence<kAmplitudes>());
}

// Destroys the window while the rows and callbacks it uses still exist.
VibrationsLayer::~VibrationsLayer() { DestroyWindow(); }

int VibrationsLayer::OnCreate(LPCREATESTRUCT create) {
  if (CalculatorLayer::OnCreate(create) == -1) return -1;
  // No amplitude has been typed yet, so a frequency edit converts nothing until one is.
  source_ = -1;
  GridLayout grid(GridLines::MakeWeighted(100, 3, 3, {2, 1, 2, 1, 2, 1}), GridLines::MakeEven(100, 0, 3, 16));
  const TextsCommon& c = g_TextsCommon;
  const smart::Style entry = EntryStyle();
  const smart::Style unit = UnitStyle();
  AddLabel(title_, grid.GetCellSpan(0, 0, 6, 1), g_TextsCalculator.VibrationUnitsConverter, DT_CENTER | DT_VCENTER);
  AddLabel(speedLabel_, grid.GetCellSpan(0, 1, 2, 1), c.Speed);
  AddEntryRow(frequency_[0], this, grid.GetCell(0, 2), grid.GetCell(1, 2), entry, unit, m7100::kUnitRpm, c.Speed,
              &ftRpm_, nullptr);
  // The limit is exclusive, so 0 is refused like a negative speed. ConvertRowValue then empties
  // both frequency rows, and the amplitudes fall back to plain unit conversion.
  frequency_[0].Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<double>(0, CString()));
  AddLabel(or_, grid.GetCell(0, 3), c.or_, DT_CENTER | DT_VCENTER);
  AddEntryRow(frequency_[1], this, grid.GetCell(0, 4), grid.GetCell(1, 4), entry, unit, m7100::kUnitHz, c.Speed,
              &ftHz_, nullptr);
  frequency_[1].Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<double>(0, CString()));
  // Indexed by AmplitudeRow::quantity, so the order must stay acceleration, velocity,
  // displacement.
  const CString* quantities[3] = {&c.Acceleration, &c.Velocity, &c.Displacement};
  AddLabel(quantityLabels_[0], grid.GetCellSpan(0, 7, 2, 1), c.Acceleration);
  AddLabel(quantityLabels_[1], grid.GetCellSpan(0, 11, 2, 1), c.Velocity);
  AddLabel(quantityLabels_[2], grid.GetCellSpan(0, 14, 2, 1), c.Displacement);
  AddLabel(systemLabels_[0], grid.GetCellSpan(2, 6, 2, 1), g_TextsGlobalDlg.UnitsMetric, DT_CENTER | DT_VCENTER);
  AddLabel(systemLabels_[1], grid.GetCellSpan(4, 6, 2, 1), g_TextsGlobalDlg.UnitsImperial, DT_CENTER | DT_VCENTER);
  for (int i = 0; i < kAmplitudes; ++i) {
    const AmplitudeRow& r = kRows[i];
    AddEntryRow(amplitudes_[i], this, grid.GetCell(r.column, r.row), grid.GetCell(r.column + 1, r.row), entry, unit,
                r.unit, *quantities[r.quantity], &ftAmplitudes_[static_cast<std::size_t>(i)], nullptr);
  }
  return 0;
}

void VibrationsLayer::RpmEdited() {
  // The Hz row has to be updated first because ConvertFromSource reads it: 3000 rpm must have
  // become 50 Hz before the amplitudes are computed.
  ConvertRowValue(frequency_[0], frequency_[1]);
  ConvertFromSource(source_);
}

void VibrationsLayer::HzEdited() {
  ConvertRowValue(frequency_[1], frequency_[0]);
  ConvertFromSource(source_);
}

void VibrationsLayer::ConvertFromSource(int k) {
  // Also covers the -1 that source_ holds before the first amplitude edit.
  if (k < 0 || k >= kAmplitudes) return;
  source_ = k;
  for (int j = 0; j < kAmplitudes; ++j)
    if (j != k) ConvertAmplitudeRow(amplitudes_[k], frequency_[1], amplitudes_[j]);
}

void ConvertAmplitudeRow(smart::ValueEntry<double>& source, smart::ValueEntry<double>& frequency,
                         smart::ValueEntry<double>& target) {
  double hz = 0;
  try {
    hz = frequency.GetValue(m7100::kUnitHz, true);
  } catch (...) {
    // Without a frequency, only targets whose unit converts directly from the source's can be
    // filled; ConvertRowValue empties the rest.
    ConvertRowValue(source, target);
    return;
  }
  double value = 0;
  try {
    // Takes the number as typed, in the source row's own unit; RecalculateAmplitude is given that
    // unit separately.
    value = ParseDoubleText(source.GetText());
  } catch (...) {
    source.Clear();
    target.Clear();
    return;
  }
  try {
    const m7100::Unit from = source.GetUnit();
    const m7100::Unit to = target.GetUnit();
    // The result is already in the target's unit, so no source unit is passed that could cause a
    // second conversion.
    target.SetValue(m7100::RecalculateAmplitude(value, hz, &from, &to), m7100::kUnitUndefined);
  } catch (...) {
    target.Clear();
  }
}
