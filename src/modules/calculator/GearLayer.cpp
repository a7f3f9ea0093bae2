/*
 * Lays out the gearbox form and computes its stages one after the other. A change of the speed or
 * its unit recalculates all stages; a change of teeth recalculates its own stage and those after
 * it, in rising order, because each takes its input from the stage before. The unrounded speeds
 * pass along in stageSpeeds_, while the output rows show them and tell by being empty that the
 * chain is broken.
 */
#include "modules/calculator/GearLayer.h"

#include <algorithm>

#include "calculator/TextNumbers.h"
#include "settings/texts/TextsModules.h"
#include "settings/texts/TextsCommon.h"

// The callbacks carry no argument, so each stage has its own instance of the handler template with
// the stage number built in.
GearLayer::GearLayer()
    : ftSpeed_(this, &GearLayer::SpeedChanged, false),
      ftSpeedUnit_(this, &GearLayer::SpeedChanged, false),
      ftDriving_{{this, &GearLayer::DrivingChanged<0>, false}, {this, &GearLayer::DrivingChanged<1>, false},
                 {this, &GearLayer::DrivingChanged<2>, false}, {this, &GearLayer::DrivingChanged<3>, false}},
      ftDriven_{{this, &GearLayer::DrivenChanged<0>, false}, {this, &GearLayer::DrivenChanged<1>, false},
                {this, &GearLayer::DrivenChanged<2>, false}, {this, &GearLayer::DrivenChanged<3>, false}} {}

// The window goes while the child controls, which are members, still exist.
GearLayer::~GearLayer() { DestroyWindow(); }

int GearLayer::OnCreate(LPCREATESTRUCT create) {
  if (CalculatorLayer::OnCreate(create) == -1) return -1;
  const GridLines rows = GridLines::MakeEven(100, 0, 3, 16);
  GridLayout top(GridLines::MakeWeighted(100, 3, 3, {2, 1, 2, 1, 2, 1}), rows);
  // The nine numbers are weights, not percentages: they add up to 109. Column 4 stays empty as a
  // gap between the teeth and the results.
  GridLayout table(GridLines::MakeWeighted(100, 3, 3, {12, 12, 3, 12, 10, 20, 10, 20, 10}), rows);
  const TextsGearboxCalculator& t = g_TextsGearboxCalculator;
  const smart::Style entry = EntryStyle();
  const smart::Style unit = UnitStyle();
  AddLabel(title_, top.GetCellSpan(0, 0, 6, 1), g_TextsCalculator.GearboxCalculator, DT_CENTER | DT_VCENTER);
  if (AddEntryRow(speed_, this, top.GetCell(0, 2), top.GetCell(1, 2), entry, unit, GetSpeedUnit(), g_TextsCommon.Speed,
                  &ftSpeed_, &ftSpeedUnit_)) {
    AddLabel(speedLabel_, top.GetCellSpan(0, 1, 2, 1), g_TextsCommon.Speed);
    OfferSpeedUnits(speed_);
    speed_.Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<double>(0, CString()));
  }
  AddLabel(headers_[0], table.GetCellRange(1, 7, 4, 8), t.NmbOfTeeth, DT_CENTER | DT_VCENTER);
  AddLabel(headers_[1], table.GetCellRange(5, 7, 7, 8), t.GearmeshFreq, DT_CENTER | DT_VCENTER);
  AddLabel(headers_[2], table.GetCellRange(7, 7, 9, 8), t.OutputSpeed, DT_CENTER | DT_VCENTER);
  for (int s = 0; s < kStages; ++s) {
    // A stage takes every second row below the headers in row 7: stages 0 to 3 stand in rows 8,
    // 10, 12 and 14 of the 16.
    const int row = 8 + 2 * s;
    CString stage;
    stage.Format(L"%s %d", t.Stage, s + 1);
    AddLabel(stageLabels_[s], table.GetCell(0, row), stage);
    const CString teethName = stage + L": " + t.NmbOfTeeth;
    // The teeth rows have no unit entry of their own to show: it takes no room.
    const GridCell none{};
    if (AddEntryRow(driving_[s], this, table.GetCell(1, row), none, entry, unit, m7100::kUnitUndefined,
                    teethName + L" 1", &ftDriving_[s], nullptr)) {
      driving_[s].Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<int>(0, CString()));
    }
    AddLabel(slashes_[s], table.GetCell(2, row), L"/", DT_CENTER | DT_VCENTER);
    if (AddEntryRow(driven_[s], this, table.GetCell(3, row), none, entry, unit, m7100::kUnitUndefined,
                    teethName + L" 2", &ftDriven_[s], nullptr)) {
      driven_[s].Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<int>(0, CString()));
    }
    AddEntryRow(mesh_[s], this, table.GetCell(5, row), table.GetCell(6, row), entry, unit, GetFrequencyUnit(),
                CString(), nullptr, nullptr);
    AddEntryRow(output_[s], this, table.GetCell(7, row), table.GetCell(8, row), entry, unit, GetSpeedUnit(), CString(),
                nullptr, nullptr);
    // Mesh frequency and output speed are results, so they cannot be edited.
    mesh_[s].EnableEdit(false);
    output_[s].EnableEdit(false);
  }
  AddPicture(pictureBox_, picture_, L"gearbox.png", top.GetCellRange(2, 1, 6, 7), 0);
  return 0;
}

void GearLayer::SpeedChanged() {
  for (int s = 0; s < kStages; ++s) Recalculate(s, false, false);
}

// When one gear changes, only the other gear of the same stage may be asked for; the later stages
// are recalculated without opening an editor.
void GearLayer::StageChanged(int stage, bool askDriving, bool askDriven) {
  Recalculate(stage, askDriving, askDriven);
  for (int s = stage + 1; s < kStages; ++s) Recalculate(s, false, false);
}

// Without asking, the exception goes on to Recalculate, which empties the stage. With asking, the
// editor is opened and the text is read again; the result still has to pass the test for more than
// 0 there.
int GearLayer::ReadTeeth(smart::ValueEntry<int>& row, bool ask) {
  try {
    return static_cast<int>(row.GetValue(m7100::kUnitUndefined, true));
  } catch (...) {
    if (!ask) throw;
  }
  row.Value().Activate();
  return TextToInt(row.GetText());
}

void GearLayer::Recalculate(int s, bool askDriving, bool askDriven) {
  if (s < 0 || s >= kStages) return;
  const m7100::Unit speedUnit = speed_.GetUnit();
  output_[s].SetUnit(speedUnit);
  try {
    double n = 0;
    if (s == 0) {
      n = speed_.GetValue(m7100::kUnitUndefined, true);
    } else {
      // Called only for its exception: an empty output of the previous stage ends this one too.
      // The number itself comes from stageSpeeds_, so the rounding of the display does not add up
      // over the stages.
      output_[s - 1].GetValue(m7100::kUnitUndefined, false);
      n = stageSpeeds_[s];
    }
    const int z1 = ReadTeeth(driving_[s], askDriving);
    const int z2 = ReadTeeth(driven_[s], askDriven);
    if (n > 0 && z1 > 0 && z2 > 0) {
      // With n = 1500, z1 = 20 and z2 = 40 the output speed is 20 * 1500 / 40 = 750 and the mesh
      // value 20 * 1500 = 30000, both handed over in the speed unit. The product is a double, so
      // nothing is cut off.
      const double out = z1 * n / z2;
      stageSpeeds_[s + 1] = out;
      output_[s].SetDigits(std::max(ParseNumberText(speed_.GetText()), 3));
      output_[s].SetValue(out, speedUnit);
      mesh_[s].SetValue(z1 * n, speedUnit);
      return;
    }
  } catch (...) {
    // A missing, refused or cancelled value: the stage (and so every later one) is empty.
  }
  // Reached after an exception as well as for values that are not above 0, so no old result stays
  // on show.
  mesh_[s].Clear();
  output_[s].Clear();
}
