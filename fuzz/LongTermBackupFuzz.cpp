// A long-term averaging backup (".bck") loaded as the averaging loads it at start, a few
// values added across interval closes, and the state saved. The loaded state, saved and
// read into a new averaging, saves to the same bytes: the reader and the writer agree on
// every state a backup can give (compared as bytes, so that NaNs compare too). The
// parameter-tree form of the loaded state, written as JSON text and read into a new
// averaging, writes the same text again. (The tree holds less than the file: no "started"
// flag of the interval, and every completed flag as a bool, so a file's state does not come
// back byte for byte through it; what the tree holds does.)

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include <json/json.h>

#include "analysis/averaging/LongTermAveraging.h"
#include "analysis/averaging/LongTermAveragingLimits.h"
#include "core/io/JsonLayer.h"
#include "core/io/StreamMem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

using SignalAnalysis::LongTermAveraging;

constexpr std::int64_t kHour = 3600LL * 10000000LL;

// Reads the bytes into the averaging; false when they do not read.
bool ReadInto(std::string& bytes, LongTermAveraging& lta) {
  m7100::StreamMem stream;
  return !bytes.empty() && stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())) &&
         lta.ReadFrom(stream);
}

// The state of the bytes, saved again; empty when they do not read.
std::string Resaved(std::string bytes, const SignalAnalysis::LongTermAveragingLimits& limits) {
  LongTermAveraging lta(&limits, L"", false, 0, SignalAnalysis::LongTermAveragingSetup());
  return ReadInto(bytes, lta) ? lta.SaveToBytes() : std::string();
}

// The tree form as text: the tree of the state the bytes hold, and the tree of the state read
// back from that text. Empty when the bytes do not read.
std::pair<std::string, std::string> TreeTwice(std::string bytes, const SignalAnalysis::LongTermAveragingLimits& limits) {
  LongTermAveraging lta(&limits, L"", false, 0, SignalAnalysis::LongTermAveragingSetup());
  if (!ReadInto(bytes, lta)) return {};
  Json::Value tree(Json::objectValue);
  lta.WriteTree(tree);
  std::string text;
  JsonToCompactString(tree, text);
  Json::Value parsed;
  std::string errors;
  if (!JsonParseRange(text.data(), text.data() + text.size(), parsed, errors)) std::abort();
  LongTermAveraging again(&limits, L"", false, 0, SignalAnalysis::LongTermAveragingSetup());
  again.ReadTree(parsed);
  if (again != lta) std::abort();  // the tree holds the whole state
  Json::Value second(Json::objectValue);
  again.WriteTree(second);
  std::string secondText;
  JsonToCompactString(second, secondText);
  return {text, secondText};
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
  if (!saved.empty()) {
    const auto [first, second] = TreeTwice(saved, limits);
    if (first != second) std::abort();
  }
  return 0;
}
