// A sensor's linearisation file "<sensor>.lin" (biquad sections per cut-off, the syntax of
// the filter coefficient files) loaded as a board loads it for an AC input when a
// measurement starts, at the sample rate the first two input bytes give, then run over a
// block. A filter is built exactly when its file loads.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/filters/IirFilter.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const float rate = static_cast<float>(data[0] | (data[1] << 8));
  const std::wstring folder = fuzz::WriteScratchFolder(L"sensors", fuzz::AsText(data + 2, size - 2), {L"probe.lin"});
  IirFilter filter;
  const bool loaded = filter.InitFromFile(folder + L"/probe.lin", rate);
  if (loaded != filter.IsBuilt()) std::abort();
  std::vector<double> block(256, 0.0);
  block[0] = 1.0;
  block[100] = -1.0;
  filter.FilterInPlace(block.data(), static_cast<int>(block.size()));
  return 0;
}
