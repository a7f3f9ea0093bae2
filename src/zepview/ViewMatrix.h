#pragma once
// 4 x 4 row-major matrices of the model views, working on row vectors: a point is the row
// (x, y, z, w) multiplied from the left, so a transform made of steps A then B is A · B.

#include <array>

using Matrix4 = std::array<double, 16>;

// out = b · a (out may be a or b).
void MultiplyMatrix4(double* out, const double* a, const double* b);
// out = the row vector in · m (out may be in).
void TransformPoint(const double* m, const double* in, double* out);

Matrix4 IdentityMatrix4();
Matrix4 TranslationMatrix4(double x, double y, double z);
Matrix4 ScaleMatrix4(double factor);
// x' = x cos a + y sin a, y' = -x sin a + y cos a.
Matrix4 RotationZMatrix4(double angle);
// y' = y cos a - z sin a, z' = y sin a + z cos a.
Matrix4 RotationXMatrix4(double angle);
