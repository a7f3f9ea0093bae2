#pragma once
// (x + offset) * factor: a value moved by an offset before it is scaled (the scale and
// offset of an axis).

#include "analysis/transforms/Transform.h"

class TransformLin2 : public Transform {
 public:
  TransformLin2(double factor, double offset, const Transform* inner = nullptr);

  double GetFactor() const { return factor_; }
  double GetOffset() const { return offset_; }

 protected:
  double Map(double x) const override;
  // A factor of 0 has no inverse: no value.
  double MapInverse(double y) const override;

 private:
  double factor_;
  double offset_;
};
