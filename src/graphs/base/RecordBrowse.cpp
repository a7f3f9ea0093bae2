/*
 * Converts record times between signed 100 ns counts and FILETIME, and holds the one shared
 * browsing state.
 */
#include "graphs/base/RecordBrowse.h"

FILETIME RecordBrowse::ToFileTime(std::int64_t t) {
  const auto u = static_cast<std::uint64_t>(t < 0 ? 0 : t);
  FILETIME f;
  f.dwLowDateTime = static_cast<DWORD>(u & 0xFFFFFFFFu);
  f.dwHighDateTime = static_cast<DWORD>(u >> 32);
  return f;
}

// Counts above INT64_MAX are capped, so the result is never negative.
std::int64_t RecordBrowse::FromFileTime(const FILETIME& t) {
  const std::uint64_t u = (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
}

RecordBrowse& GetRecordBrowse() {
  static RecordBrowse browse;
  return browse;
}
