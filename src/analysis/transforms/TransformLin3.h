#pragma once
// The straight line y = slope x + intercept, given by slope and intercept or by two
// points (slope (y1 - y0) / (x1 - x0), or 0 when x0 equals x1). A line of slope 0 has no
// inverse: every value maps back to no value.

#include "analysis/transforms/Transform.h"

class TransformLin3 : public Transform {
 public:
  TransformLin3(double x0, double y0, double x1, double y1);
  TransformLin3(double slope, double intercept, const Transform* inner = nullptr);

  double GetSlope() const { return slope_; }
  double GetOffset() const { return offset_; }

 protected:
  double Map(double x) const override;
  void MapMany(std::span<double> values) const override;
  double MapInverse(double y) const override;

 private:
  double slope_;
  double offset_;
};
