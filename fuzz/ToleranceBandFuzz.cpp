// A tolerance-band file of a data buffer's curve, read at a step and a point count taken from
// the first input byte, then checked against the curve. A file that loads gives as many lower
// as upper limits, no more than the curve has points, and the check marks no more points.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "buffers/CurveFileList.h"
#include "datamodel/signals/SignalSet.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Steps of 0.25 to 4 and up to 64 points: enough for every line to matter.
  const double step = 0.25 * static_cast<double>(1 + (data[0] & 0x0F));
  const int points = 1 + (data[0] >> 2);
  m7100::SignalSet set{L"curve", nullptr};
  CurveFileList list({}, &set, step, points);
  std::istringstream stream(std::string(fuzz::AsText(data + 1, size - 1)));
  if (list.ParseTable(stream) != 0) return 0;
  const std::vector<double> low = set.GetValueVector(1);
  const std::vector<double> high = set.GetValueVector(2);
  if (high.size() != low.size() || low.size() > static_cast<std::size_t>(points)) std::abort();
  std::vector<bool> bits;
  list.CheckInside(bits);
  if (bits.size() > static_cast<std::size_t>(points)) std::abort();
  return 0;
}
