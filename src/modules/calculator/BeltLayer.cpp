/*
 * Computes a two-sheave belt drive over seven rows, A to G. The edit handlers note which speed and
 * which of belt length and centre distance the user gave last, and Recalculate derives the rest
 * from these two directions. Edits of a diameter and changes of a unit leave the directions as
 * they are and just recalculate. Recalculate both reads and writes the rows, so the directions are
 * what tells an input from a result.
 */
#include "modules/calculator/BeltLayer.h"

#include <cmath>

#include "calculator/ValueEntryComparator.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsModules.h"

namespace {

constexpr double kPi = 3.141592653589793;
// OnCreate passes the number of these units as a literal 5, which must follow any change here.
const m7100::Unit kLengthUnits[] = {m7100::kUnitMillimeter, m7100::Unit(2, 10), m7100::Unit(2, m7100::kNoPrefix),
                                    m7100::kUnitInch, m7100::Unit(36, m7100::kNoPrefix)};

}  // namespace

// The diameters C and D are bound directly to Recalculate because they are inputs in either
// direction. G belongs to neither unit group, as its unit is set with its result.
BeltLayer::BeltLayer()
    : speedRows_{kA, kB},
      lengthRows_{kC, kD, kE, kF},
      ftEditedA_(this, &BeltLayer::EditedA, false),
      ftEditedB_(this, &BeltLayer::EditedB, false),
      ftEditedC_(this, &BeltLayer::Recalculate, false),
      ftEditedD_(this, &BeltLayer::Recalculate, false),
      ftEditedE_(this, &BeltLayer::EditedE, false),
      ftEditedF_(this, &BeltLayer::EditedF, false),
      ftUnitA_(this, &BeltLayer::SpeedUnitOfA, false),
      ftUnitB_(this, &BeltLayer::SpeedUnitOfB, false),
      ftUnitC_(this, &BeltLayer::LengthUnitOfC, false),
      ftUnitD_(this, &BeltLayer::LengthUnitOfD, false),
      ftUnitE_(this, &BeltLayer::LengthUnitOfE, false),
      ftUnitF_(this, &BeltLayer::LengthUnitOfF, false) {}

BeltLayer::~BeltLayer() { DestroyWindow(); }

int BeltLayer::OnCreate(LPCREATESTRUCT create) {
  if (CalculatorLayer::OnCreate(create) == -1) return -1;
  GridLayout grid(GridLines::MakeWeighted(100, 3, 3, {2, 1, 1.5f, 2, 1, 0.5f}), GridLines::MakeEven(100, 0, 3, 16));
  const TextsBeltFreqCalculator& t = g_TextsBeltFreqCalculator;
  const m7100::Unit length =
      GetInstrumentGlobals().unitsType == 1 ? m7100::kUnitInch : m7100::kUnitMillimeter;
  struct RowSetup {
    const CString* name;
    int labelColumn, labelRow;
    m7100::Unit unit;
    Ftion* onChange;
    Ftion* onUnit;
  };
  // The entries must stand in the order of the Row enum, since the loop below uses one index for
  // the setup, the row and its label.
  const RowSetup setups[kRows] = {
      {&t.DrivingSheaveSpeed, 0, 1, GetSpeedUnit(), &ftEditedA_, &ftUnitA_},
      {&t.DrivenSheaveSpeed, 3, 1, GetSpeedUnit(), &ftEditedB_, &ftUnitB_},
      {&t.DrivingSheaveDiameter, 0, 4, length, &ftEditedC_, &ftUnitC_},
      {&t.DrivenSheaveDiameter, 3, 4, length, &ftEditedD_, &ftUnitD_},
      {&t.BeltLength, 0, 7, length, &ftEditedE_, &ftUnitE_},
      {&t.SheaveCentersDistance, 0, 10, length, &ftEditedF_, &ftUnitF_},
      {&t.BeltFreq, 0, 13, GetFrequencyUnit(), nullptr, nullptr},
  };
  AddLabel(title_, grid.GetCellSpan(0, 0, 6, 1), g_TextsCalculator.BeltFrequencyCalculator, DT_CENTER | DT_VCENTER);
  auto checkers = [this](int row) -> ValueCheckerCompound<double>& { return rows_[row].Value().GetCheckers(); };
  for (int r = 0; r < kRows; ++r) {
    const RowSetup& s = setups[r];
    smart::ValueEntry<double>& row = rows_[r];
    if (AddEntryRow(row, this, grid.GetCell(s.labelColumn, s.labelRow + 1), grid.GetCell(s.labelColumn + 1, s.labelRow + 1),
                    EntryStyle(), UnitStyle(), s.unit, *s.name, s.onChange, s.onUnit)) {
      AddLabel(labels_[r], grid.GetCellSpan(s.labelColumn, s.labelRow, 2, 1), *s.name);
    }
    // G is only ever computed, so it gets no limit; the six input rows must be above 0.
    if (r != kG) checkers(r).Append(new ValueCheckerLowLimitExcl<double>(0, CString()));
    if (r == kA) AddLabel(or_[0], grid.GetCell(2, 1), g_TextsCommon.or_, DT_CENTER | DT_VCENTER);
    if (r == kC) AddLabel(or_[1], grid.GetCell(2, 4), g_TextsCommon.or_, DT_CENTER | DT_VCENTER);
    if (r == kE) AddLabel(or_[2], grid.GetCell(0, 9), g_TextsCommon.or_, DT_CENTER | DT_VCENTER);
  }
  // Holds a row below the difference of two others: with F at 500 and D at 200, less(kC, kF, kD)
  // keeps C below 300. The counterpart below holds a row above a sum. Each relation is attached to
  // all the rows it involves, so it is checked whichever of them is edited.
  auto less = [this](int own, int first, int second) {
    return new smart::ValueEntryComparatorSub<double>(&rows_[own], &rows_[first], &rows_[second],
                                                      new ValueCheckerHighLimitExcl<double>(0, CString()));
  };
  auto more = [this](int own, int first, int second) {
    return new smart::ValueEntryComparatorAdd<double>(&rows_[own], &rows_[first], &rows_[second],
                                                      new ValueCheckerLowLimitExcl<double>(0, CString()));
  };
  checkers(kC).Append(less(kC, kF, kD));
  checkers(kC).Append(less(kC, kE, kD));
  checkers(kD).Append(less(kD, kF, kC));
  checkers(kD).Append(less(kD, kE, kC));
  checkers(kE).Append(more(kE, kC, kD));
  checkers(kF).Append(more(kF, kC, kD));
  for (int r : speedRows_) OfferSpeedUnits(rows_[r]);
  for (int r : lengthRows_) rows_[r].SetUnitChoices(kLengthUnits, 5);
  rows_[kG].EnableEdit(false);
  AddPicture(pictureBox_, picture_, L"belt.png", grid.GetCellRange(3, 7, 5, 15), 1);
  return 0;
}

// Editing a speed makes it the given one, and the other speed becomes a result that Recalculate
// clears and overwrites.
void BeltLayer::EditedA() {
  speedDirection_ = 0;
  Recalculate();
}

void BeltLayer::EditedB() {
  speedDirection_ = 1;
  Recalculate();
}

// A typed length is used as it stands, and Recalculate then clears the centre distance instead of
// computing one.
void BeltLayer::EditedE() {
  lengthDirection_ = 0;
  Recalculate();
}

void BeltLayer::EditedF() {
  lengthDirection_ = 1;
  Recalculate();
}

// Only rows without text follow the new unit; a row already filled keeps the unit its number was
// entered in.
void BeltLayer::SpreadUnit(int changed, const std::vector<int>& group) {
  const m7100::Unit unit = rows_[changed].GetUnit();
  for (int r : group)
    if (r != changed && rows_[r].GetText().IsEmpty()) rows_[r].SetUnit(unit);
  Recalculate();
}

bool BeltLayer::Read(int row, const m7100::Unit& unit, double& value) {
  try {
    value = rows_[row].GetValue(unit, true);
    return true;
  } catch (...) {
    // The zero lets callers skip the return value: Recalculate ignores it for both diameters and
    // tests them with > 0 instead.
    value = 0;
    return false;
  }
}

void BeltLayer::Recalculate() {
  const bool drivenGiven = speedDirection_ == 1;
  const int givenSpeed = drivenGiven ? kB : kA;
  const int computedSpeed = drivenGiven ? kA : kB;
  const int givenDiameter = drivenGiven ? kD : kC;
  const int otherDiameter = drivenGiven ? kC : kD;
  rows_[kG].Clear();
  rows_[computedSpeed].Clear();
  // All lengths are brought to the unit of the given sheave's diameter, so they can be combined.
  // d1 is read as typed because it is already in that unit.
  const m7100::Unit working = rows_[givenDiameter].GetUnit();
  double d1 = 0;
  double d2 = 0;
  Read(givenDiameter, m7100::kUnitUndefined, d1);
  Read(otherDiameter, working, d2);
  double length = 0;
  if (lengthDirection_ == 1) {
    if (d1 > 0 && d2 > 0) {
      double c = 0;
      if (Read(kF, working, c)) {
        const double big = d1 > d2 ? d1 : d2;
        const double small = d1 > d2 ? d2 : d1;
        // This is the sine of the angle by which the straight belt runs lean from the centre line.
        // Diameters 200 and 100 at distance 500 give u = 0.1, phi = 0.1002 and a length of about
        // 995.0 + 471.2 + 10.0 = 1476.2. Above 1 no such angle exists, as one sheave would lie
        // inside the other.
        const double u = (big - small) / (2 * c);
        if (std::fabs(u) <= 1) {
          const double phi = std::asin(u);
          length = 2 * c * std::cos(phi) + kPi / 2 * (big + small) + phi * (big - small);
          // If row E refuses the value, length still holds it and the belt frequency is computed
          // all the same.
          try {
            rows_[kE].SetValue(length, working);
          } catch (...) {
          }
        } else {
          rows_[kE].Clear();
          rows_[kF].Clear();
        }
      }
    } else {
      // The typed centre distance stays, so the length can be worked out once both diameters are
      // there.
      rows_[kE].Clear();
    }
  } else if (Read(kE, working, length)) {
    rows_[kF].Clear();
  }
  double n = 0;
  const bool haveSpeed = Read(givenSpeed, m7100::kUnitUndefined, n);
  const m7100::Unit speedUnit = rows_[givenSpeed].GetUnit();
  try {
    // Both sheaves have the same rim speed, so speeds go inversely with diameters: 1500 on a
    // diameter of 100 gives 750 on one of 200.
    if (haveSpeed && d1 > 0 && d2 > 0) rows_[computedSpeed].SetValue(n * d1 / d2, speedUnit);
    // Rim speed divided by belt length gives the belt's turns. d1 and n belong to the same sheave,
    // so the formula holds in both directions: 100, 1500 and a length of 1476.2 give about 319.2,
    // in the unit of the given speed.
    if (length > 0 && n > 0) rows_[kG].SetValue(kPi * d1 * n / length, speedUnit);
  } catch (...) {
  }
}
