/*
 * Picks the numerator and denominator units for a view code, handing the choice to SelectFrfUnits.
 * When a force and a response sensor are present, their units are first put in a fixed order, with
 * matching velocity and displacement units added.
 */
#include "datamodel/FrfViewUnits.h"

#include "files/IsoRecords.h"

namespace m7100 {

namespace {

FrfUnitSource MakeFrfUnitSource(const Unit& first, const Unit& second) {
  // The sensors may come in either order; when the first is not a force, the second is taken as
  // one without a check.
  const bool firstIsForce = first.GetQuantity() == QuantityForce;
  const Unit& force = firstIsForce ? first : second;
  const Unit& acceleration = firstIsForce ? second : first;
  // Any acceleration unit other than kUnitInPerS2 gets the metric pair.
  const bool imperial = acceleration.id == kUnitInPerS2.id;
  FrfUnitSource source;
  source.units[0] = force;
  source.units[1] = acceleration;
  source.units[2] = imperial ? kUnitInPerS : kUnitMmPerS;
  source.units[3] = imperial ? kUnitMil : kUnitMicrometer;
  return source;
}

}  // namespace

void SelectFrfViewUnits(int code, const Unit& sensorA, const Unit& sensorB, bool forceAndResponse,
                        const Unit& defaultNumerator, const Unit& defaultDenominator, Unit& numerator,
                        Unit& denominator) {
  FrfUnitSource source;
  if (forceAndResponse) source = MakeFrfUnitSource(sensorA, sensorB);
  const FrfUnits picked =
      SelectFrfUnits(code, defaultNumerator, defaultDenominator, forceAndResponse ? &source : nullptr);
  numerator = picked.numerator;
  denominator = picked.denominator;
}

}  // namespace m7100
