#include "analysis/limits/SpeedLimit.h"

namespace {

struct Segment {
  double upperRpm;
  double slope;
  double offset;
};

// Four segments per curve; the bound of the last is never compared. The linear pieces
// do not meet the constant ones exactly, as the instrument has always drawn them.
constexpr Segment kCurves[2][4] = {
    {{400.0, 0.0, 0.15}, {2300.0, 0.001227, -0.34}, {12000.0, 0.0, 2.5}, {32760.0, 0.0, 2.5}},
    {{400.0, 0.0, 0.15}, {7000.0, 0.000204, 0.068}, {12000.0, 0.0, 1.5}, {32760.0, 0.0, 1.5}},
};

}  // namespace

double BrenkLimitAtSpeed(double rpm, int curve, double coef) {
  const Segment* segments = kCurves[curve == kSpeedLimitVelocityCurve ? 0 : 1];
  int i = 0;
  while (i < 3 && !(segments[i].upperRpm >= rpm)) ++i;
  return (rpm * segments[i].slope + segments[i].offset) * coef;
}
