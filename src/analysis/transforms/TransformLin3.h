#pragma once
// The straight line through two points: y = a x + b with a = (y1 - y0) / (x1 - x0), or 0
// when x0 equals x1, and b = y0 - a x0. Has no inner mapping.

#include "analysis/transforms/Transform.h"

class TransformLin3 : public Transform {
 public:
  TransformLin3(double x0, double y0, double x1, double y1);

  double GetSlope() const { return slope_; }
  double GetOffset() const { return offset_; }

 protected:
  double Map(double x) const override;

 private:
  double slope_;
  double offset_;
};
