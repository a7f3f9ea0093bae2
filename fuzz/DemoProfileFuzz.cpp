// A demonstration profile read at a rate taken from the first two input bytes, then played
// for a few thousand samples: nothing may crash, hang or throw anything but the reader's
// own error, whatever the times and values (a point of time 0 is jumped to).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "analysis/simulation/DemoProfile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Rates from 0 up to 65535 calls a second, the program's rates among them.
  const std::int32_t rate = data[0] | (data[1] << 8);
  std::istringstream in(std::string(fuzz::AsText(data + 2, size - 2)));
  try {
    DemoProfile profile(rate, in);
    for (int i = 0; i < 4096; ++i) profile.Next();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
