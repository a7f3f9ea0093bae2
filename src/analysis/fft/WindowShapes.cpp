/*
 * Computes window coefficients into the caller's array without checking the array or the length.
 * The cosine shapes and the gate evaluate each index on its own, while the exponential builds each
 * value after its start from the one before.
 */
#include "analysis/fft/WindowShapes.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
constexpr double kSixPi = 18.84955592153876;
constexpr double kEightPi = 25.132741228718345;

}  // namespace

namespace WindowShapes {

void Hanning(double* w, int n) {
  // Dividing by n - 1 puts both ends on 0: n = 5 gives 0, 1, 2, 1, 0.
  const double step = kTwoPi / (n - 1);
  for (int i = 0; i < n; ++i) w[i] = 1.0 - std::cos(step * i);
}

void HanningPeriodic(double* w, int n) {
  const double step = kTwoPi / n;
  for (int i = 0; i < n; ++i) w[i] = 1.0 - std::cos(step * i);
}

void FlatTop(double* w, int n) {
  const double d = n - 1;
  for (int i = 0; i < n; ++i) {
    w[i] = 1.0 - 1.93 * std::cos(kTwoPi * i / d) + 1.29 * std::cos(kFourPi * i / d) -
           0.388 * std::cos(kSixPi * i / d) + 0.0322 * std::cos(kEightPi * i / d);
  }
}

void Gate(double* w, int n, int start, int width) {
  // Added in 64 bits, since a large start plus width could overflow an int.
  const long long last = static_cast<long long>(start) + width;
  for (int i = 0; i < n; ++i) w[i] = (start <= i && i <= last) ? 1.0 : 0.0;
}

void Exponential(double* w, int n, int start, double factor) {
  int i = 0;
  // With factor 0.5 and start -2, w[0] is 0.25 and w[1] is 0.125.
  if (start < 0) {
    w[0] = std::pow(factor, -static_cast<double>(start));
    i = 1;
  }
  for (; i < n; ++i) {
    if (i < start) {
      w[i] = 0.0;
    } else if (i == start) {
      w[i] = 1.0;
    } else {
      const double next = w[i - 1] * factor;
      w[i] = next > 0.0 ? next : w[i - 1];
    }
  }
}

}  // namespace WindowShapes
