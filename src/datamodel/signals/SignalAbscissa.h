#pragma once
// The x axis of a signal set: first value, spacing, label and unit. Shared between sets
// and read-only once made.

#include <memory>
#include <string>

#include "datamodel/units/Unit.h"

namespace m7100 {

struct SignalAbscissa {
  double start = 0.0;
  double step = 1.0;
  std::wstring label;
  Unit unit;
};

// Start 0, step 1, no label, the undefined unit: the abscissa of a set that got none.
const std::shared_ptr<const SignalAbscissa>& DefaultSignalAbscissa();

}  // namespace m7100
