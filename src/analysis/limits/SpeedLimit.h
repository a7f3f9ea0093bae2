#pragma once
// The maker's alarm limit of overall vibration as a function of machine speed, on the
// velocity curve (mm/s RMS) or the acceleration curve (g RMS).

inline constexpr int kSpeedLimitVelocityCurve = 0;
inline constexpr int kSpeedLimitAccelerationCurve = 1;

// The limit at rpm on curve 0 (velocity) or 1 (acceleration), times coef. Speeds above
// the last bound (and NaN) take the last segment. Any other curve number counts as 1.
double BrenkLimitAtSpeed(double rpm, int curve, double coef);
