#pragma once
// The small statistics of calibration results (all on copies; inputs are not changed).

#include <vector>

// 0 for no values; the middle value, or the mean of the two middle values; NaN when a
// value is NaN.
double Median(const std::vector<double>& values);
// The largest |value - reference|; 0 for no values.
double MaxAbsDeviation(double reference, const std::vector<double>& values);
// |part| x 100 / base; 0 for a base of 0.
double PercentOf(double base, double part);
// Root of the mean square; 0 for no values.
double Rms(const std::vector<double>& values);
double Rms(const double* values, std::size_t count);
// (2 pi f) to the power -n: converts between acceleration, velocity and displacement
// readings at f, n being the difference of their integration orders.
double IntegrationFactor(int order, double frequency);
