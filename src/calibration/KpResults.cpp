#include "calibration/KpResults.h"

#include <cstdio>

#include "platform/base/WinTime.h"

void KpResults::Clear() {
  amplitudes = {};
  frequencies = {};
  viewSamples = {};
  spectrum = {};
  orders = {};
}

std::uint32_t NextStamp(std::uint32_t previous) {
  std::uint32_t stamp = GetTickCount();
  // Not later than the previous version (in wrapping order): that one + 1, so that a run
  // of versions within one tick never comes back to a stamp a reader may hold.
  if (static_cast<std::int32_t>(stamp - previous) <= 0) stamp = previous + 1;
  return stamp == 0 ? 1 : stamp;
}

void WriteDoubleVectorText(std::ostream& out, const std::vector<double>& values) {
  out << values.size() << ' ';
  char buffer[32];
  for (const double v : values) {
    std::snprintf(buffer, sizeof buffer, "%g ", v);
    out << buffer;
  }
}
