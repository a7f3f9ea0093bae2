/*
 * Builds the lists of bounds for entry fields and tests a value against them. Each builder empties
 * the list and adds the lower bound before the upper one, and CheckConstraints returns the code of
 * the first bound that fails.
 */
#include "datamodel/measdef/LimitValue.h"

#include "datamodel/units/Unit.h"

namespace m7100 {

// The order of the list decides the code reported. Against -1000 .. 1000, the value 1000.5 passes
// the lower bound and returns 4 from the upper; an empty list accepts everything, and null entries
// are skipped.
int CheckConstraints(const ConstraintList& constraints, double value) {
  for (const auto& constraint : constraints) {
    if (!constraint) continue;
    if (const int result = constraint->Check(value); result != 0) return result;
  }
  return 0;
}

}  // namespace m7100

namespace {

template <template <class> class Bound>
void Add(m7100::ConstraintList& list, double bound) {
  list.push_back(std::make_shared<Bound<double>>(bound));
}

double Converted(double value, const m7100::Unit& from, const m7100::Unit* to) {
  // The conversion works on a copy, so a failed one still returns the bound as it was given.
  double converted = value;
  if (to != nullptr && m7100::ConvertValueToUnit(converted, &from, to, nullptr, nullptr)) return converted;
  return value;
}

}  // namespace

void MakePositiveConstraints(m7100::ConstraintList& list) {
  list.clear();
  Add<m7100::StrongMin>(list, 0.0);
}

void MakeAngleConstraints(m7100::ConstraintList& list) {
  list.clear();
  Add<m7100::WeakMin>(list, BalancerLimits.minAngle);
  Add<m7100::WeakMax>(list, BalancerLimits.maxAngle);
}

void MakeFrequencyConstraints(m7100::ConstraintList& list, const m7100::Unit* targetUnit) {
  list.clear();
  Add<m7100::StrongMin>(list, 0.0);
  Add<m7100::StrongMax>(list, Converted(BalancerLimits.maxFrequency, m7100::kUnitHz, targetUnit));
}

void MakeMassConstraints(m7100::ConstraintList& list, const m7100::Unit* targetUnit) {
  list.clear();
  Add<m7100::StrongMin>(list, 0.0);
  Add<m7100::StrongMax>(list, Converted(BalancerLimits.maxMass, m7100::kUnitGram, targetUnit));
}

void MakeSymmetricConstraints(m7100::ConstraintList& list) {
  list.clear();
  Add<m7100::WeakMin>(list, -1000.0);
  Add<m7100::WeakMax>(list, 1000.0);
}

void MakeBoundedNonNegativeConstraints(m7100::ConstraintList& list) {
  list.clear();
  Add<m7100::WeakMin>(list, 0.0);
  Add<m7100::WeakMax>(list, 1000.0);
}
