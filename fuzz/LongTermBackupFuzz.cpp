// A long-term averaging backup (".bck") loaded as the averaging loads it at start, a few
// values added across interval closes, and the state saved. The loaded state, saved and
// read into a new averaging, saves to the same bytes: the reader and the writer agree on
// every state a backup can give (compared as bytes, so that NaNs compare too).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/averaging/LongTermAveraging.h"
#include "analysis/averaging/LongTermAveragingLimits.h"
#include "core/io/StreamMem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

using SignalAnalysis::LongTermAveraging;

constexpr std::int64_t kHour = 3600LL * 10000000LL;

// The state of the bytes, saved again; empty when they do not read.
std::string Resaved(std::string bytes, const SignalAnalysis::LongTermAveragingLimits& limits) {
  LongTermAveraging lta(&limits, L"", false, 0, SignalAnalysis::LongTermAveragingSetup());
  m7100::StreamMem stream;
  if (bytes.empty() || !stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())) ||
      !lta.ReadFrom(stream))
    return {};
  return lta.SaveToBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder =
      fuzz::WriteScratchFolder(L"averaging", fuzz::AsText(data, size), {L"Trend_7_3.bck"});
  const SignalAnalysis::LongTermAveragingLimits limits(nullptr, 1.0);
  std::string saved;
  {
    LongTermAveraging lta(&limits, folder + L"/Trend_7_3.bck", false, 1000, SignalAnalysis::LongTermAveragingSetup());
    saved = lta.SaveToBytes();
    StaticValues status;
    lta.GetStatus(status);
    const std::int64_t end = lta.GetInterval().end;
    const std::int64_t start = end > 0 && end < (std::int64_t{1} << 60) ? end : 134168832000000000LL;
    for (int k = 0; k < 3; ++k) lta.AddValue(start + k * kHour, start + k * kHour, 1.5 + k);
  }  // saved at the end
  if (!saved.empty() && Resaved(saved, limits) != saved) std::abort();
  return 0;
}
