#pragma once
// A custom tick layout of an axis (degrees of shaft rotation, density classes): it makes
// the labels of the shown range and maps axis positions to the values it shows.

#include <vector>

#include "graphs/axes/AxeLabel.h"

class Axe;
class AxeTextMeasure;

class AxeValuesCreator {
 public:
  virtual ~AxeValuesCreator() = default;
  virtual void CreateLabels(std::vector<AxeLabel>& out, const AxeTextMeasure& measure, const Axe& axis, double lo,
                            double hi) = 0;
  // The value shown for an axis position, and back.
  virtual double ToAxisValue(double x) = 0;
  virtual double FromAxisValue(double v) = 0;
};
