/*
 * Rescales the three RMS velocity limits of a machine class to the unit and detection type of a
 * measurement, then sorts measured values against them. Evaluate and GetThresholds depend on the
 * flag and boundaries that the last Set left behind.
 */
#include "analysis/limits/IsoZoneLimits.h"

#include <cmath>

#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/units/Unit.h"

void IsoZoneLimits::Set(const MeasDef* measurement, const IsoMachineClass* machineClass) {
  // Cleared first, so every early return below leaves the object invalid even after an earlier
  // success.
  valid_ = false;
  if (measurement == nullptr || machineClass == nullptr || !machineClass->IsValid()) return;
  if (!measurement->IsIsoVelocityStat()) return;
  double factor = 1.0;
  double offset = 0.0;
  int order = 0;
  const m7100::Unit unit = measurement->GetUnitOrDefault();
  if (!m7100::GetUnitConversion(m7100::kUnitMmPerS, unit, factor, offset, order) || order != 0) return;
  // The table gives RMS values.
  const std::uint32_t* detection = measurement->GetDetectionTypePtrConst();
  // A measurement without a detection type counts as RMS.
  factor *= DetectionTypeFactor(kDetectionRms, detection != nullptr ? static_cast<int>(*detection) : kDetectionRms);
  valid_ = true;
  boundaryAB_ = machineClass->LimitAB() * factor + offset;
  boundaryBC_ = machineClass->LimitBC() * factor + offset;
  boundaryCD_ = machineClass->LimitCD() * factor + offset;
}

void IsoZoneLimits::Evaluate(double value, unsigned& zone, float& exceeded) const {
  exceeded = 0.0F;
  if (!valid_) return;
  const double a = std::fabs(value);
  // Tested from the top down, so the first boundary exceeded decides; NaN exceeds none and ends in
  // zone 1.
  if (a > boundaryCD_) {
    zone = 4;
    exceeded = static_cast<float>(boundaryCD_);
  } else if (a > boundaryBC_) {
    zone = 3;
    exceeded = static_cast<float>(boundaryBC_);
  } else if (a > boundaryAB_) {
    zone = 2;
    exceeded = static_cast<float>(boundaryAB_);
  } else {
    zone = 1;
  }
}

std::vector<double> IsoZoneLimits::GetThresholds() const {
  if (!valid_) return {};
  return {boundaryAB_, boundaryBC_, boundaryCD_};
}
