// What the balancing screens and the report show beyond the raw correction weights:
// corrections in the user's units, split onto angles or fixed positions, totals,
// residual and permissible unbalance, grades, vibration reduction; and the value-range
// checkers of the balancer's entries.
#include <cfloat>
#include <cmath>

#include "analysis/PolarComplex.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "projects/ProjectBalancer.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;
// Two split angles on one line leave no finite split.
constexpr double kSmallestSplitSine = 1e-9;

bool IsPositiveBalancerValue(double x) { return IsBalancerValue(x) && x > 0.0; }

// Turns a failed conversion into the undefined value, so callers test one number instead of a
// return code as well. Zero and negative inputs pass through like others.
double ConvertOrNone(double value, const m7100::Unit& from, const m7100::Unit& to) {
  double out = m7100::UndefinedValue();
  if (m7100::ConvertAmplitude(value, out, &from, &to, nullptr, nullptr) != 1) return m7100::UndefinedValue();
  return out;
}

}  // namespace

// Solves m at theta = m1 at a1 + m2 at a2 by the sine rule. With theta 30, m 10, a1 0 and a2 90
// the divisor is -1, so m1 = 8.66 and m2 = 5. A weight outside the sector between the two angles
// gives a negative part.
bool SplitWeight(double theta, double m, double a1, double a2, double& m1, double& m2) {
  const double divisor = std::sin((a1 - a2) * kRadiansPerDegree);
  // The negated comparison also rejects a NaN divisor. m1 and m2 are left untouched on this path.
  if (!(std::fabs(divisor) >= kSmallestSplitSine)) return false;
  m1 = m * std::sin((theta - a2) * kRadiansPerDegree) / divisor;
  m2 = -m * std::sin((theta - a1) * kRadiansPerDegree) / divisor;
  return true;
}

// Finds the two neighbouring positions that enclose the angle. With n 12 the step is 30 degrees,
// so 100 degrees lies between k1 = 3 and k2 = 4, reported as positions 4 and 5. One or two
// positions lie on one line and fail inside SplitWeight.
bool SplitOntoPositions(double theta, double m, int n, int& position1, int& position2, double& m1, double& m2) {
  if (n <= 0 || !IsBalancerValue(theta)) return false;
  const double angle = WrapAngle360(theta);
  const double step = 360.0 / n;
  int k1 = static_cast<int>(std::floor(angle / step));
  // The quotient can reach n by rounding just below the full circle; that is position index 0
  // again.
  if (k1 >= n) k1 = 0;
  int k2 = k1 + 1;
  // The last sector closes the circle: with 12 positions, 345 degrees falls between indices 11 and
  // 0, reported as positions 12 and 1.
  if (k2 == n) k2 = 0;
  return SplitOntoGivenPositions(angle, m, n, k1, k2, position1, position2, m1, m2);
}

// k1 and k2 count from zero, the reported positions from one. They need not be neighbours, but two
// equal or opposite positions are refused by SplitWeight, and then no output is written.
bool SplitOntoGivenPositions(double theta, double m, int n, int k1, int k2, int& position1, int& position2, double& m1,
                             double& m2) {
  if (n <= 0) return false;
  const double step = 360.0 / n;
  if (!SplitWeight(theta, m, step * k1, step * k2, m1, m2)) return false;
  position1 = k1 + 1;
  position2 = k2 + 1;
  return true;
}

namespace m7100 {

// Gives the stored weight in the user's mass unit. Both outputs stay undefined on failure, which
// GetTotalCorrection uses as the end of its run loop.
bool ProjectBalancer::GetCorrectionWeight(int run, int plane, double& mass, double& angle) const {
  mass = angle = UndefinedValue();
  const BalancerRunRecord* r = GetRunRecord(run, plane);
  if (!r || r->IsFlagged() || !r->HasWeight()) return false;
  const double converted = ConvertOrNone(r->weightMass, r->massUnit, settings.massUnit);
  if (!IsBalancerValue(converted)) return false;
  mass = converted;
  angle = r->weightAngle;
  // Removing material is the same vector written the other way: 5 at 30 degrees becomes -5 at -150
  // degrees. Sums and splits built on the pair therefore still come out right.
  if (settings.correctionByRemoval) {
    mass = -mass;
    angle = WrapAngle180(angle + 180.0);
  }
  return true;
}

// Gives kilograms whatever the display unit, without the sign change for removal, because the
// unbalance formulas below need a plain magnitude.
bool ProjectBalancer::GetCorrectionMass(int run, int plane, double& kg) const {
  kg = UndefinedValue();
  if (run > 0 && run <= PlaneCount() && (settings.keepFlags & 0x03) != 0) {
    // A trial run's correction is always given against the initial run's vibration.
    ProjectBalancer copy;
    // Calculate writes into the runs, so the work is done on a copy and this const object stays as
    // it was.
    copy.settings = settings;
    copy.channels_ = channels_;
    copy.runs_ = runs_;
    copy.Calculate(run, true);
    // Clearing both bits ends the recursion, since the second call then skips this branch. It has
    // to come after Calculate, which still works with the job's own flags.
    copy.settings.keepFlags &= static_cast<std::uint8_t>(~0x03u);
    return copy.GetCorrectionMass(run, plane, kg);
  }
  const BalancerRunRecord* r = GetRunRecord(run, plane);
  if (!r || r->IsFlagged() || !r->HasWeight()) return false;
  kg = ConvertOrNone(r->weightMass, r->massUnit, kUnitKilogram);
  return IsBalancerValue(kg);
}

// Returns true as soon as there is a weight, even when it can't be split. The caller must look at
// c.kind before reading the partial masses.
bool ProjectBalancer::GetSplitCorrection(int run, int plane, BalancerSplitCorrection& c) const {
  c = BalancerSplitCorrection();
  if (!GetCorrectionWeight(run, plane, c.mass, c.angle)) return false;
  const BalancerRunRecord* r = GetRunRecord(run, plane);
  const int positions = PositionCount(plane);
  if (positions > 2) {
    // Equal stored positions mean that none were chosen, so the neighbours of the weight's angle
    // are taken. Otherwise the record's values go in as zero-based indices.
    const bool split = r->position1 == r->position2
                           ? SplitOntoPositions(c.angle, c.mass, positions, c.position1, c.position2, c.mass1, c.mass2)
                           : SplitOntoGivenPositions(c.angle, c.mass, positions, r->position1, r->position2,
                                                     c.position1, c.position2, c.mass1, c.mass2);
    if (split) c.kind = BalancerSplitCorrection::Positions;
    return true;
  }
  // Split angles count only for a plane without fixed positions; a failed position split above
  // does not fall back to them.
  if (RunRecordHasRange(run, plane) && SplitWeight(c.angle, c.mass, r->splitAngle1, r->splitAngle2, c.mass1, c.mass2)) {
    c.kind = BalancerSplitCorrection::Angles;
    c.angle1 = r->splitAngle1;
    c.angle2 = r->splitAngle2;
  }
  return true;
}

// Adds the corrections as vectors, from the last trial run onward: 10 at 0 degrees and 10 at 90
// degrees give 14.14 at 45 degrees. The result is false if nothing contributed, and c then
// describes a zero sum.
bool ProjectBalancer::GetTotalCorrection(int plane, BalancerSplitCorrection& c) const {
  c = BalancerSplitCorrection();
  BalancerComplex sum(0.0, 0.0);
  bool any = false;
  // No upper bound is needed: past the last run there is no record, so GetCorrectionWeight fails
  // and ends the loop. A gap ends it as well, and later runs are not added.
  for (int run = PlaneCount();; ++run) {
    double mass = 0.0;
    double angle = 0.0;
    if (!GetCorrectionWeight(run, plane, mass, angle)) break;
    sum += MakeComplexFromPolar(mass, angle);
    any = true;
  }
  // A trial weight that stays mounted is part of the correction.
  if (TrialWeightStays(plane) && TrialWeightEntered(plane)) {
    const BalancerRunRecord* r = GetRunRecord(0, plane);
    const double mass = ConvertOrNone(r->weightMass, r->massUnit, settings.massUnit);
    if (IsBalancerValue(mass)) {
      sum += MakeComplexFromPolar(mass, IsBalancerValue(r->weightAngle) ? r->weightAngle : 0.0);
      any = true;
    }
  }
  BalancerPolar(sum, c.mass, c.angle);
  const int positions = PositionCount(plane);
  if (positions > 2 && SplitOntoPositions(c.angle, c.mass, positions, c.position1, c.position2, c.mass1, c.mass2))
    c.kind = BalancerSplitCorrection::Positions;
  return any;
}

// A grade of zero stands for none set.
double ProjectBalancer::GetBalanceGrade() const {
  return IsBalancerValue(settings.qualityGrade) && settings.qualityGrade != 0.0 ? settings.qualityGrade
                                                                                 : UndefinedValue();
}

// A zero second radius means that plane 2 shares the radius of plane 1.
double ProjectBalancer::PlaneRadius(int plane) const {
  if (plane == 1 && settings.radius2Mm != 0.0) return settings.radius2Mm;
  return settings.radius1Mm;
}

// Takes the fixed speed first, then the speed measured in the run, then the nominal speed. Success
// guarantees a value above DBL_MIN, so callers can divide by it.
bool ProjectBalancer::GetRotationSpeed(int run, int sensor, const BalancerSettings& with, double& hz) const {
  hz = UndefinedValue();
  if (IsPositiveBalancerValue(with.fixedSpeedHz)) {
    hz = with.fixedSpeedHz;
  } else {
    const BalancerRunRecord* r = GetRunRecord(run, sensor);
    if (r && IsBalancerValue(r->speed)) hz = ConvertOrNone(r->speed, r->speedUnit, kUnitHz);
    if (!IsPositiveBalancerValue(hz)) hz = with.nominalSpeedHz;
  }
  return IsBalancerValue(hz) && hz > DBL_MIN;
}

// Works in g*m whatever the display units. Grade 6.3 at 50 Hz allows 6.3 / 314.16 = 0.02005 mm,
// which for a 100 kg rotor is 2.005 g*m.
bool ProjectBalancer::GetPermissibleUnbalance(int run, int sensor, const BalancerSettings& with,
                                              double& unbalance) const {
  unbalance = UndefinedValue();
  double hz = 0.0;
  if (!IsPositiveBalancerValue(with.qualityGrade) || !IsPositiveBalancerValue(with.rotorMassKg) ||
      !GetRotationSpeed(run, sensor, with, hz))
    return false;
  // mm/s over 1/s is mm; times kg gives g*m.
  unbalance = with.qualityGrade / (kTwoPi * hz) * with.rotorMassKg;
  return true;
}

double ProjectBalancer::GetPermissibleUnbalanceInUnit(int run, int sensor) const {
  return GetPermissibleUnbalanceFor(run, sensor, settings);
}

// Grade, rotor mass and output unit come from the settings passed in, which need not be the stored
// ones; only a measured run speed is read from this job.
double ProjectBalancer::GetPermissibleUnbalanceFor(int run, int sensor, const BalancerSettings& with) const {
  double unbalance = 0.0;
  if (!GetPermissibleUnbalance(run, sensor, with, unbalance)) return UndefinedValue();
  return ConvertOrNone(unbalance, kUnitGramMeter, with.unbalanceUnit);
}

// Shares the permissible unbalance equally among the planes and uses the speed of the initial run.
// With 2 g*m, two planes and a 100 mm radius the result is 2 / 2 / 100 * 8 = 0.08 kg.
bool ProjectBalancer::GetPermissibleMass(int plane, double& mass) const {
  mass = UndefinedValue();
  const double radius = PlaneRadius(plane);
  double unbalance = 0.0;
  if (!IsPositiveBalancerValue(radius) || !GetPermissibleUnbalance(0, plane, settings, unbalance)) return false;
  // U / P / r is already kg (g*m over mm); the factor 8 is the instrument's own.
  const double kg = unbalance / PlaneCount() / radius * 8.0;
  mass = ConvertOrNone(kg, kUnitKilogram, settings.massUnit);
  return IsBalancerValue(mass);
}

// True says only that the run is complete and late enough. Without a radius or correction mass
// both values remain undefined, so callers must test them too.
bool ProjectBalancer::GetPlaneResidualUnbalance(int run, int plane, double& unbalance, double& grade) const {
  unbalance = grade = UndefinedValue();
  if (run < PlaneCount() || !IsRunComplete(run)) return false;
  const double radius = PlaneRadius(plane);
  double kg = 0.0;
  if (!IsPositiveBalancerValue(radius) || !GetCorrectionMass(run, plane, kg)) return true;
  const double gramMetre = kg * radius;
  unbalance = ConvertOrNone(gramMetre, kUnitGramMeter, settings.unbalanceUnit);
  double hz = 0.0;
  if (IsPositiveBalancerValue(settings.rotorMassKg) && GetRotationSpeed(run, plane, settings, hz))
    grade = gramMetre / (settings.rotorMassKg / PlaneCount()) * kTwoPi * hz;
  return true;
}

// Adds the planes' unbalances as amounts, without their angles, so opposite corrections do not
// cancel. One plane without radius or mass leaves the whole result undefined, though the return is
// still true.
bool ProjectBalancer::GetResidualUnbalance(int run, double& unbalance, double& grade) const {
  unbalance = grade = UndefinedValue();
  if (run < PlaneCount() || !IsRunComplete(run)) return false;
  double gramMetre = 0.0;
  for (int plane = 0; plane < PlaneCount(); ++plane) {
    const double radius = PlaneRadius(plane);
    double kg = 0.0;
    if (!IsPositiveBalancerValue(radius) || !GetCorrectionMass(run, plane, kg)) return true;
    gramMetre += kg * radius;
  }
  unbalance = ConvertOrNone(gramMetre, kUnitGramMeter, settings.unbalanceUnit);
  double hz = 0.0;
  if (IsPositiveBalancerValue(settings.rotorMassKg) && GetRotationSpeed(run, 0, settings, hz))
    grade = gramMetre / settings.rotorMassKg * kTwoPi * hz;
  return true;
}

// Compares a run after the trial runs with the initial run, in percent. A fall from 8 to 2 gives
// 75, a rise from 8 to 10 gives -25. A zero initial amplitude is refused because it is the
// divisor.
bool ProjectBalancer::GetVibrationReduction(int run, int sensor, double& initialAmplitude, double& reduction) const {
  initialAmplitude = reduction = UndefinedValue();
  if (run <= PlaneCount() || !IsRunComplete(run)) return false;
  double phase = 0.0;
  double speed = 0.0;
  double amplitude = 0.0;
  if (!GetRunValues(0, sensor, initialAmplitude, phase, speed) || !IsBalancerValue(initialAmplitude) ||
      initialAmplitude == 0.0 || !GetRunValues(run, sensor, amplitude, phase, speed) || !IsBalancerValue(amplitude))
    return false;
  reduction = 100.0 - amplitude * 100.0 / initialAmplitude;
  return true;
}

// Gives one state per plane, all zero unless the run is a complete trial run. With two planes and
// nothing kept, run 1 gives {3, 0} and run 2 gives {0, 2}; with only plane 0's trial weight
// staying, run 2 gives {1, 2}.
std::vector<int> ProjectBalancer::GetPlaneWeightStates(int run) const {
  const int planes = PlaneCount();
  std::vector<int> states(static_cast<std::size_t>(planes), 0);
  if (run < 1 || run > planes || !IsRunComplete(run)) return states;
  const auto at = [&states](int plane) -> int& { return states[static_cast<std::size_t>(plane)]; };
  if (run == planes) {
    for (int plane = 0; plane < planes; ++plane)
      if (TrialWeightStays(plane)) at(plane) = 1;
    // The second keep option matters only for the first plane, and only when its trial weight does
    // not stay.
    if (!TrialWeightStays(0) && settings.keepOption2 != 0) at(0) = 2;
    at(run - 1) = TrialWeightStays(run - 1) ? 1 : 2;
  } else {
    at(run - 1) = TrialWeightStays(run - 1) ? 1 : 3;
  }
  return states;
}

// The upper limit is read now, so a checker made before the number of positions changes keeps the
// old limit.
IntConstraintList ProjectBalancer::MakePositionChecker(bool plane2) const {
  return {std::make_shared<WeakMin<int>>(1), std::make_shared<WeakMax<int>>(PositionCount(plane2 ? 1 : 0))};
}

}  // namespace m7100

m7100::ConstraintList BalancerLimits::PositiveBounds() {
  m7100::ConstraintList list;
  MakePositiveConstraints(list);
  return list;
}

m7100::ConstraintList BalancerLimits::AngleBounds() {
  m7100::ConstraintList list;
  MakeAngleConstraints(list);
  return list;
}

// Unit 1 is the speed unit: these are frequency limits.
m7100::ConstraintList BalancerLimits::BoundsInUnit1(const BalancerSettings& settings) {
  m7100::ConstraintList list;
  MakeFrequencyConstraints(list, &settings.speedUnit);
  return list;
}

// Unit 2 is the mass unit, the one in which GetCorrectionWeight reports.
m7100::ConstraintList BalancerLimits::BoundsInUnit2(const BalancerSettings& settings) {
  m7100::ConstraintList list;
  MakeMassConstraints(list, &settings.massUnit);
  return list;
}
