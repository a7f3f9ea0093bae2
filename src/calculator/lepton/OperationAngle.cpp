#include "calculator/lepton/OperationAngle.h"

#include <cmath>

namespace Lepton {

namespace {

struct AngleUnit {
  double argumentFactor;  // the unit to radians
  double resultFactor;    // radians to the unit
  double quarterTurn;     // the arc cotangent's offset
};

constexpr AngleUnit kUnits[3] = {
    {1.0, 1.0, 1.5707963267948966},
    {0.017453292519943295, 57.29577951308232, 90.0},
    {0.015707963267948967, 63.66197723675813, 100.0},
};

// Results this close to zero are rounding left-overs of a true zero.
double Snap(double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; }

}  // namespace

double EvaluateAngleOperation(int kind, double x) {
  const int index = kind - Operation::SIN_R;
  const int unitIndex = index / 8;
  const AngleUnit& unit = kUnits[unitIndex];
  switch (index % 8) {
    case 0: return Snap(std::sin(x * unit.argumentFactor));
    case 1: return Snap(std::cos(x * unit.argumentFactor));
    case 2: return Snap(std::tan(x * unit.argumentFactor));
    case 3:
      // In grads the tangent is snapped before the division: a multiple of 200 grads
      // gives an infinity.
      if (unitIndex == 2) return 1.0 / Snap(std::tan(x * unit.argumentFactor));
      return Snap(1.0 / std::tan(x * unit.argumentFactor));
    case 4: return Snap(std::asin(x)) * unit.resultFactor;
    case 5: return Snap(std::acos(x)) * unit.resultFactor;
    case 6: return Snap(std::atan(x)) * unit.resultFactor;
    default:
      if (unitIndex == 0) return Snap(unit.quarterTurn - std::atan(x));
      return unit.quarterTurn - Snap(std::atan(x)) * unit.resultFactor;
  }
}

}  // namespace Lepton
