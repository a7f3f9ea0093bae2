/*
 * Builds the rows of the bearing calculator and turns a speed into five defect frequencies. The
 * bearing reaches bearing_ by two routes: the designation entry's check runs the search dialog and
 * ShowBearing spreads the chosen record over the geometry entries, while an edit of a geometry
 * entry goes to ResetBearing, which drops the designation and builds a bearing from the entries.
 * Both routes, like a change of speed or race, lead to Recalculate, which scales the bearing's
 * factors by the speed.
 */
#include "modules/calculator/BearingsLayer.h"

#include <cmath>

#include "calculator/TextNumbers.h"
#include "calculator/ValueEntryComparator.h"
#include "controls/lists/DlgFindBear.h"
#include "core/log/Logger.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsModules.h"

namespace {

// The values double as the flag outerRingRotates: 0 is the inner race and 1 the outer, so a race
// is assigned to the flag without translation. New values would break that.
const unsigned char kRaces[] = {0, 1};

CString RaceName(const unsigned char& race) {
  if (race == 0) return g_TextsBearingSettingsDlg.RotationRaceIn;
  if (race == 1) return g_TextsBearingSettingsDlg.RotationRaceOut;
  return L"???";
}

}  // namespace

BearingsLayer::BearingsLayer(BearDtbReader* database)
    : database_(database),
      ftRecalculate_(this, &BearingsLayer::Recalculate, false),
      ftSpeedUnit_(this, &BearingsLayer::Recalculate, false),
      ftShowBearing_(this, &BearingsLayer::ShowBearing, false),
      ftRace_(this, &BearingsLayer::OnRaceChanged, false),
      ftReset_(this, &BearingsLayer::ResetAsking, false),
      showBearingChange_(&ftShowBearing_),
      raceChange_(&ftRace_),
      chooser_(this) {}

// The window goes here, while the entries and actions are still alive; members are already gone
// when a base destructor runs.
BearingsLayer::~BearingsLayer() { DestroyWindow(); }

int BearingsLayer::OnCreate(LPCREATESTRUCT create) {
  if (CalculatorLayer::OnCreate(create) == -1) return -1;
  bearing_.SetDefault();
  GridLayout grid(GridLines::MakeWeighted(100, 3, 3, {2, 1, 2, 1, 2, 1}), GridLines::MakeEven(100, 0, 3, 16));
  const smart::Style entry = EntryStyle();
  const smart::Style unit = UnitStyle();
  const TextsBearingsCalculator& t = g_TextsBearingsCalculator;
  const TextsBearingSettingsDlg& b = g_TextsBearingSettingsDlg;

  AddLabel(title_, grid.GetCellSpan(0, 0, 6, 1), g_TextsCalculator.BearingsCalculator, DT_CENTER | DT_VCENTER);
  // A new speed or speed unit goes straight to Recalculate and keeps the bearing, whereas the
  // geometry rows below use ftReset_, which discards a chosen one.
  if (AddEntryRow(speed_, this, grid.GetCell(0, 2), grid.GetCell(1, 2), entry, unit, GetSpeedUnit(),
                  g_TextsCommon.Speed, &ftRecalculate_, &ftSpeedUnit_)) {
    AddLabel(speedLabel_, grid.GetCellSpan(0, 1, 2, 1), g_TextsCommon.Speed);
    OfferSpeedUnits(speed_);
    speed_.Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<double>(0, CString()));
  }
  if (AddLabel(raceLabel_, grid.GetCellSpan(0, 6, 2, 1), b.BearingRotationRace)) {
    const GridCell cell = grid.GetCell(0, 7);
    if (race_.Create(this, CRect(0, 0, 0, 0), unit, L"???")) {
      Place(&race_, cell);
      race_.SetNameFunction(RaceName);
      race_.SetValues(kRaces, 2);
      race_.SetShowArrow(true);
      race_.SetTitle(b.BearingRotationRace);
      race_.SetOnChange(&raceChange_);
    }
  }
  const CString ballsName = t.NmbBalls + L" (Nb)";
  if (AddEntryRow(balls_, this, grid.GetCell(0, 9), grid.GetCell(1, 9), entry, unit, m7100::kUnitUndefined, ballsName,
                  &ftReset_, nullptr)) {
    AddLabel(ballsLabel_, grid.GetCellSpan(0, 8, 2, 1), ballsName);
    balls_.Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<int>(0, CString()));
  }
  const CString ballName = t.BallDiam + L" (Bd)";
  const CString pitchName = t.PitchDiam + L" (Pd)";
  const CString angleName = t.ContactAngle + L" (\u03C6)";
  // The diameters are in the bearing database's millimetres. Only their ratio counts, so
  // both typed in another length unit give the same frequencies.
  if (AddEntryRow(ballDiameter_, this, grid.GetCell(0, 11), grid.GetCell(1, 11), entry, unit, m7100::kUnitMillimeter,
                  ballName, &ftReset_, nullptr)) {
    AddLabel(ballDiameterLabel_, grid.GetCellSpan(0, 10, 2, 1), ballName);
  }
  if (AddEntryRow(pitchDiameter_, this, grid.GetCell(0, 13), grid.GetCell(1, 13), entry, unit, m7100::kUnitMillimeter,
                  pitchName, &ftReset_, nullptr)) {
    AddLabel(pitchDiameterLabel_, grid.GetCellSpan(0, 12, 2, 1), pitchName);
  }
  // The two diameters are checked against each other, so the rule holds whichever is edited: the
  // ball must stay below the pitch diameter. With a pitch diameter of 40, a ball of 39 passes and
  // one of 40 is refused, as the limits are exclusive.
  ballDiameter_.Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<double>(0, CString()));
  ballDiameter_.Value().GetCheckers().Append(new smart::ValueEntryComparator<double>(
      &ballDiameter_, &pitchDiameter_, new ValueCheckerHighLimitExcl<double>(0, pitchName)));
  pitchDiameter_.Value().GetCheckers().Append(new ValueCheckerLowLimitExcl<double>(0, CString()));
  pitchDiameter_.Value().GetCheckers().Append(new smart::ValueEntryComparator<double>(
      &pitchDiameter_, &ballDiameter_, new ValueCheckerLowLimitExcl<double>(0, ballName)));
  if (AddEntryRow(contactAngle_, this, grid.GetCell(0, 15), grid.GetCell(1, 15), entry, unit, m7100::kUnitDegree,
                  angleName, &ftReset_, nullptr)) {
    AddLabel(contactAngleLabel_, grid.GetCellSpan(0, 14, 2, 1), angleName);
  }
  // The order must match the Result enum, because the same index picks the name here and the row
  // in Recalculate.
  const CString* resultNames[kResults] = {&b.BPFO, &b.BPFI, &b.BSF, &b.BSF2, &b.FTF};
  for (int i = 0; i < kResults; ++i) {
    // Each label has its value in the row below: i = 0 takes rows 6 and 7, i = 4 takes rows 14 and
    // 15, the last of the grid.
    const int row = 6 + 2 * i;
    if (AddEntryRow(results_[i], this, grid.GetCell(4, row + 1), grid.GetCell(5, row + 1), entry, unit,
                    GetFrequencyUnit(), *resultNames[i], nullptr, nullptr)) {
      AddLabel(resultLabels_[i], grid.GetCellSpan(4, row, 2, 1), *resultNames[i]);
    }
  }
  for (auto& result : results_) result.EnableEdit(false);
  if (AddLabel(designationLabel_, grid.GetCellSpan(3, 1, 2, 1), t.Designation)) {
    if (designation_.Create(this, CRect(0, 0, 0, 0), unit, CString())) {
      Place(&designation_, grid.GetCellSpan(3, 2, 2, 1));
      designation_.SetTitle(t.Designation);
      // The check of this entry is the search itself: chooser_ calls ChooseBearing, and a
      // cancelled dialog counts as a failed check.
      designation_.SetChecker(&chooser_);
      designation_.SetOnChange(&showBearingChange_);
    }
  }
  AddPicture(pictureBox_, picture_, L"bearing.png", grid.GetCellRange(2, 4, 3, 16), 1);
  return 0;
}

// Needs a bearing other than the default one and, unless its factors came ready from the database,
// a race, since the factors worked out from geometry depend on which ring turns. Without these it
// returns and leaves the result rows alone.
void BearingsLayer::Recalculate() {
  if (bearing_.GetFrequencySource() == Bearing::kDefault) return;
  if (!(bearing_.entry.flags & BearingEntry::kFactorsGiven) && !race_.HasValue()) return;
  try {
    const double speed = speed_.GetValue(m7100::kUnitUndefined, true);
    // The unit of the BPFO row serves all five results.
    const m7100::Unit u = results_[kBpfo].GetUnit();
    const m7100::Unit speedUnit = speed_.GetUnit();
    // The speed is converted to the result unit once, so each factor is simply multiplied by it.
    // For example, 1500 per minute with results in Hz gives f = 25, and a factor of 3.5 then shows
    // 87.5.
    const double f = u.IsNone() ? speed : m7100::RecalculateValue(speed, &speedUnit, &u);
    results_[kBpfo].SetValue(bearing_.Bpfo() * f, u);
    results_[kBpfi].SetValue(bearing_.Bpfi() * f, u);
    results_[kBsf].SetValue(bearing_.Bsf() * f, u);
    results_[kBsf2].SetValue(2 * f * bearing_.Bsf(), u);
    results_[kFtf].SetValue(bearing_.Ftf() * f, u);
    // As the calculator logs its results: what a user read can be told afterwards.
    MainLog.WriteLog(1, L"Bearings: %s at %g: BPFO %g, BPFI %g, BSF %g, BSF2 %g, FTF %g", bearing_.entry.name, speed,
                     bearing_.Bpfo() * f, bearing_.Bpfi() * f, bearing_.Bsf() * f, 2 * f * bearing_.Bsf(),
                     bearing_.Ftf() * f);
  } catch (...) {
    // A missing or refused speed leaves the results as they were.
  }
}

// Cancelling leaves both bearing_ and the designation as they were. Only the name is shown here;
// the geometry entries are filled by ShowBearing.
bool BearingsLayer::ChooseBearing() {
  DlgFindBear dialog(bearing_, database_);
  if (dialog.DoModal() != MyDialog::kOk) return false;
  dialog.GetSelectedBearing(&bearing_);
  designation_.SetText(bearing_.entry.name, true);
  return true;
}

void BearingsLayer::ShowBearing() {
  if (bearing_.GetFrequencySource() != Bearing::kFromList) return;
  // A record with ready factors needs neither geometry nor race, so those entries are emptied
  // rather than left showing values that play no part in the results.
  if (bearing_.entry.flags & BearingEntry::kFactorsGiven) {
    race_.ClearValue();
    race_.SetText(CString(), true);
    balls_.Clear();
    ballDiameter_.Clear();
    pitchDiameter_.Clear();
    contactAngle_.Clear();
    Recalculate();
    return;
  }
  // The record holds the ball count as a floating-point number but the entry takes whole ones, so
  // the fraction is cut off for display: 8.9 shows as 8. bearing_ itself keeps the full value.
  balls_.Value().SetText(IntToText(static_cast<int>(std::trunc(bearing_.entry.ballCount))), true);
  ballDiameter_.SetValue(bearing_.entry.ballDiameter, m7100::kUnitUndefined);
  pitchDiameter_.SetValue(bearing_.entry.pitchDiameter, m7100::kUnitUndefined);
  contactAngle_.SetValue(bearing_.entry.contactAngle, m7100::kUnitUndefined);
  // The results depend on the rotating ring, so the user is asked for it now. If that brings no
  // new choice, a race chosen earlier still applies, and without one Recalculate returns early.
  if (race_.Activate()) {
    OnRaceChanged();
    return;
  }
  if (race_.HasValue()) bearing_.outerRingRotates = race_.GetValue();
  Recalculate();
}

// Makes a bearing from the typed geometry. The old one is dropped first, so any early return below
// leaves the default bearing, for which Recalculate does nothing. With ask set, a missing race is
// requested from the user before giving up.
void BearingsLayer::ResetBearing(bool ask) {
  designation_.SetText(CString(), true);
  bearing_.SetDefault();
  if (!race_.HasValue()) {
    if (ask) race_.Activate();
    if (!race_.HasValue()) return;
  }
  // The geometry is gathered in a local record, so that an exception from a missing or refused
  // entry cannot leave bearing_ half filled.
  BearingEntry geometry = Bearing::DefaultEntry();
  try {
    const int balls = GetEntryValue(balls_, ask);
    geometry.ballCount = static_cast<double>(static_cast<unsigned>(balls));
    geometry.ballDiameter = GetEntryValue(ballDiameter_, ask);
    geometry.pitchDiameter = GetEntryValue(pitchDiameter_, ask);
    geometry.contactAngle = GetEntryValue(contactAngle_, ask);
  } catch (...) {
    return;
  }
  bearing_.SetGeometry(&geometry);
  bearing_.outerRingRotates = race_.GetValue();
  Recalculate();
}

// Changes only the rotating ring of the current bearing and does not read the geometry entries
// again.
void BearingsLayer::OnRaceChanged() {
  if (race_.HasValue()) bearing_.outerRingRotates = race_.GetValue();
  Recalculate();
}
