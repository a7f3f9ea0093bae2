#include "datamodel/records/ValueCondition.h"

bool ValueCondition::Accepts(double x) const {
  switch (type) {
    case kAlways:
      return true;
    case kAtMost:
      return x <= threshold;
    case kAtLeast:
      return x >= threshold;
    case kInside:
      return threshold <= x && x <= high;
    default:
      return false;
  }
}

bool ValueCondition::AcceptsState(std::uint8_t b) const {
  switch (type) {
    case kAlways:
      return true;
    case kAtMost:
      return b == 0;
    case kAtLeast:
      return b != 0;
    case kInside:
      return Accepts(static_cast<double>(b));
    default:
      return false;
  }
}

bool ValueCondition::operator==(const ValueCondition& other) const {
  return label == other.label && type == other.type && EqualOrBothNaN(threshold, other.threshold) &&
         EqualOrBothNaN(high, other.high);
}
