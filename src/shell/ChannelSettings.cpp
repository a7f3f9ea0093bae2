#include "shell/ChannelSettings.h"

#include "files/MeasPlaceSetup.h"

namespace ChannelSettings {

bool IsRecentCandidate(const Bearing& bearing) {
  BearingEntry entry = bearing.entry;
  bool anyNumber = false;
  for (const double* value : entry.Doubles()) {
    if (!(*value == 0.0)) anyNumber = true;  // NaN compares unequal, so it counts
  }
  return anyNumber && bearing.kind == Bearing::kFromList;
}

}  // namespace ChannelSettings
