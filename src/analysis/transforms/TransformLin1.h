#pragma once
// x * factor + offset: a change of unit (mm/s to in/s, degrees Celsius to Fahrenheit) or
// of amplitude detection (RMS to peak).

#include "analysis/transforms/Transform.h"

class TransformLin1 : public Transform {
 public:
  TransformLin1(double factor, double offset, std::unique_ptr<Transform> inner = nullptr);
  TransformLin1(double factor, double offset, const Transform* inner);

  double GetFactor() const { return factor_; }
  double GetOffset() const { return offset_; }

 protected:
  double Map(double x) const override;
  void MapMany(std::span<double> values) const override;
  // A factor of 0 has no inverse: no value.
  double MapInverse(double y) const override;

 private:
  double factor_;
  double offset_;
};
