/*
 * Builds and applies the 4 x 4 transforms as plain arrays, with the translation in elements 12 to
 * 14.
 */
#include "zepview/ViewMatrix.h"

#include <cmath>

void MultiplyMatrix4(double* out, const double* a, const double* b) {
  // The product is gathered here first because out may overlap an input that later sums still
  // read.
  double r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += b[i * 4 + k] * a[k * 4 + j];
      r[i * 4 + j] = sum;
    }
  }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
}

void TransformPoint(const double* m, const double* in, double* out) {
  double r[4];
  // in[3] weights the translation row: 1 moves a point, 0 leaves a direction vector unshifted.
  for (int j = 0; j < 4; ++j) r[j] = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + in[3] * m[12 + j];
  for (int j = 0; j < 4; ++j) out[j] = r[j];
}

Matrix4 IdentityMatrix4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix4 TranslationMatrix4(double x, double y, double z) {
  Matrix4 m = IdentityMatrix4();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

Matrix4 ScaleMatrix4(double factor) { return {factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, 1}; }

Matrix4 RotationZMatrix4(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // A quarter turn takes (1, 0, 0) to (0, -1, 0).
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 RotationXMatrix4(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // A quarter turn takes (0, 1, 0) to (0, 0, 1).
  return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}
