/*
 * Turns the stored run-up option codes into byte, tick and yes/no limits; the one shared object
 * holds the raw values.
 */
#include "settings/RunupGlobals.h"

#include <algorithm>

#include "settings/InstrumentGlobals.h"

namespace {

constexpr std::uint64_t kMiB = 1048576;
constexpr std::uint64_t kMaxSizeLimitMiB = 10000;
constexpr std::uint64_t kTicksPerMinute = 600000000ULL;

}  // namespace

void RunupGlobals::Reset() {
  // The assignment below puts every field back, the limit to -1, so it is carried across.
  const std::int32_t limit = readingLimit;
  *this = RunupGlobals();
  readingLimit = limit;
}

std::uint64_t RunupGlobals::GetMaxFileBytes() const {
  if (sizeLimit == 0) return kMiB;
  return std::min<std::uint64_t>(static_cast<std::uint32_t>(sizeLimit), kMaxSizeLimitMiB) * kMiB;
}

std::uint64_t RunupGlobals::GetDuration() const {
  std::uint64_t unit = kTicksPerMinute * 60 * 24;
  if (timeUnit == 1) unit = kTicksPerMinute * 60;
  if (timeUnit == 2) unit = kTicksPerMinute;
  // Widened before multiplying: 2 with unit 1 gives 2 * 36000000000 = 72000000000 ticks.
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(duration)) * unit;
}

bool RunupGlobals::IsOverReadingLimit(std::int32_t readingCount) const {
  // With a limit of 5, reading 5 still passes and 6 is over.
  return readingLimit > 0 && GetCurrentModule() == kRunupModule && readingCount > readingLimit;
}

RunupGlobals& GetRunupGlobals() {
  static RunupGlobals globals;
  return globals;
}
