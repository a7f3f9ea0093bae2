#pragma once
// The units a frequency-response view shows: the FRF format code picks them from the
// force unit and the response units of a force and response sensor pair.

#include "datamodel/Unit.h"

namespace m7100 {

// With a source (forceAndResponse set), the FRF format code picks from the force unit
// of the sensor pair and the response as acceleration, velocity and displacement in the
// unit system of the acceleration sensor; without one, or for code 0 and codes above 6,
// the default units. The numerator is the excitation side (the first unit of the pair).
void SelectFrfViewUnits(int code, const Unit& sensorA, const Unit& sensorB, bool forceAndResponse,
                        const Unit& defaultNumerator, const Unit& defaultDenominator, Unit& numerator,
                        Unit& denominator);

}  // namespace m7100
