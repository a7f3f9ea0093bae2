#pragma once
// Angle and small number arithmetic of the dials, polar drawings and forms. Angles are in
// degrees. The largest double (DBL_MAX) marks a missing value in the double functions and
// passes through them unchanged where said; the largest finite float does the same in the
// float ones.

#include "platform/base/WinTypes.h"

// x = r cos(angle), y = r sin(angle).
void PolarToCartesian(const double& r, const double& angle, double& x, double& y);
// r = the length of (x, y); angle = atan2(y, x) in degrees.
void CartesianToPolar(const double& x, const double& y, double& r, double& angle);
// Into (-180, 180]; DBL_MAX or more gives DBL_MAX; NaN stays NaN.
double NormalizeAngle180(double angle);
// Into [0, 360); DBL_MAX or more gives DBL_MAX; NaN stays NaN.
double NormalizeAngle0To360(double angle);
// The shorter distance between two angles, 0 to 180. A missing angle is not normalised,
// so one missing angle gives a huge negative number and two give 0.
double AngleDistance(double a, double b);
// The line through (x1, y1) and (x2, y2).
void LinearCoefficients(double x1, double x2, double y1, double y2, double& slope, double& offset);
// x limited to [low, high] (low tested first); DBL_MAX or more gives DBL_MAX.
double ClampValue(double x, double low, double high);
// Decimal digits of n; 1 for 0 and below.
int DigitCount(int n);
bool HasAnyBit(int a, int b);
void SetFlagIf(bool cond, int& flags, int bits);

// Screen angles: counter-clockwise from the positive x axis with y pointing up.
// The offset (r cos a, -r sin a), each truncated toward zero.
POINT PolarToPoint(double radius, double angle);
// The direction from b to a, in (-180, 180].
float AngleBetweenPoints(const POINT& a, const POINT& b);
// +1 or -1: the sense of the shorter turn from one angle to the other; equal angles and a
// difference of exactly 180 give -1.
int RotationDirection(double from, double to);
// Into [0, 360), computed in double; the no-value marker stays.
float NormalizeAngleF(float angle);
// Equal to or above the largest finite float.
bool IsNoValueFloat(double x);
// fmod(angle, 360), keeping the sign of the angle.
double FmodAngle360(double angle);
double FmodFloat(float value, double modulus);
