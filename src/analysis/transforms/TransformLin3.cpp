#include "analysis/transforms/TransformLin3.h"

TransformLin3::TransformLin3(double x0, double y0, double x1, double y1)
    : slope_(x0 == x1 ? 0.0 : (y1 - y0) / (x1 - x0)), offset_(y0 - slope_ * x0) {}

double TransformLin3::Map(double x) const { return slope_ * x + offset_; }
