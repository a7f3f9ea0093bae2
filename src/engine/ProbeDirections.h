#pragma once
// Two probes at angles A and B (degrees) seen as the orthogonal directions x and y of the shaft's motion:
// u = (b cos A - a cos B) / D and v = (a sin B - b sin A) / D with D = sin(A - B). The conversion needs two valid
// angles whose D is at least 0.5 in magnitude.

struct ProbeDirections {
  double sinA = 0.0;
  double sinB = 0.0;
  double cosA = 0.0;
  double cosB = 0.0;
  double d = 0.0;  // sin(A - B); 0 when the angles cannot be used

  // From two angles; d stays 0 for an angle that is not valid.
  static ProbeDirections FromAngles(double a, double b);
  bool IsUsable() const;
  // False (and u, v untouched) when the conversion is not usable or a sample holds no value.
  bool Convert(double a, double b, double& u, double& v) const;
};

// Whether probe B lies after probe A in the positive sense: B - A, both brought into (-180, 180] first and the
// difference too, is above 0. False when an angle holds no value.
bool ProbeOrientation(double a, double b);
