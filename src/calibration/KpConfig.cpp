#include "calibration/KpConfig.h"

bool KpConfig::CopyIfNewer(const KpConfig& source, KpConfig& destination) {
  if (source.stamp == destination.stamp) return false;
  destination = source;
  return true;
}
