#include "analysis/transforms/TransformLin1.h"

TransformLin1::TransformLin1(double factor, double offset, std::unique_ptr<Transform> inner)
    : Transform(std::move(inner)), factor_(factor), offset_(offset) {}

double TransformLin1::Map(double x) const { return x * factor_ + offset_; }
