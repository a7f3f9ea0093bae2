#include "files/BalancerSettings.h"

#include <cmath>

namespace {

bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

void BalancerSettings::Init(void* ownerLink) {
  *this = BalancerSettings{};
  owner = ownerLink;
}

int BalancerSettings::PlaneCountOfMode(std::uint32_t mode) { return mode == 0 || mode == 1 || mode == 4 ? 1 : 2; }

bool BalancerSettings::IsBasicModeNumber(std::uint32_t mode) { return mode == 0 || mode == 1 || mode == 6; }

void BalancerSettings::SetDefaultUnits(bool imperial) {
  using namespace m7100;
  amplitudeUnit = imperial ? kUnitInPerS : kUnitMmPerS;
  speedUnit = kUnitRpm;
  massUnit = imperial ? kUnitOunce : kUnitGram;
  rotorMassUnit = imperial ? kUnitPound : kUnitKilogram;
  radiusUnit = imperial ? kUnitInch : kUnitMillimeter;
  unbalanceUnit = imperial ? kUnitOunceMeter : kUnitGramMeter;
}

void BalancerSettings::InitUnits() {
  amplitudeUnit = speedUnit = massUnit = rotorMassUnit = radiusUnit = m7100::kUnitUndefined;
}

bool BalancerSettings::operator==(const BalancerSettings& o) const {
  return mode == o.mode && angleMode == o.angleMode && twoValuedOption == o.twoValuedOption &&
         setting32 == o.setting32 && displayDetector == o.displayDetector && measurementByte == o.measurementByte &&
         SameDouble(nominalSpeedHz, o.nominalSpeedHz) && fixedPositions1 == o.fixedPositions1 &&
         runCountByte == o.runCountByte && amplitudeUnit == o.amplitudeUnit && speedUnit == o.speedUnit &&
         massUnit == o.massUnit && SameDouble(rotorMassKg, o.rotorMassKg) && SameDouble(radius1Mm, o.radius1Mm) &&
         keepFlags == o.keepFlags && SameDouble(qualityGrade, o.qualityGrade) &&
         correctionByRemoval == o.correctionByRemoval && CompareFileTime(&time, &o.time) == 0 &&
         fixedPositions2 == o.fixedPositions2 && SameDouble(radius2Mm, o.radius2Mm) &&
         rotorMassUnit == o.rotorMassUnit && radiusUnit == o.radiusUnit && angleCounting == o.angleCounting &&
         SameDouble(fixedSpeedHz, o.fixedSpeedHz) && unbalanceUnit == o.unbalanceUnit &&
         keepOption2 == o.keepOption2 && runCount == o.runCount;
}
