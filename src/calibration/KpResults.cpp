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
  if (stamp == previous) ++stamp;
  if (stamp == 0) stamp = previous == 1 ? 2 : 1;
  return stamp;
}

void WriteDoubleVectorText(std::ostream& out, const std::vector<double>& values) {
  out << values.size() << ' ';
  char buffer[32];
  for (const double v : values) {
    std::snprintf(buffer, sizeof buffer, "%g ", v);
    out << buffer;
  }
}
