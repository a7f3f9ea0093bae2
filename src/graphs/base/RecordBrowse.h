#pragma once
// The program-wide state of browsing stored records: whether the pages show records
// instead of live data, the time of the record shown, the time range the records cover
// and the range the trend graphs show of it, and the record time the user picked in a
// trend. Times are 100 ns counts as in FILETIME. User-interface thread only.

#include <cstdint>

#include "platform/base/WinTime.h"

struct RecordBrowse {
  bool recordMode = false;
  // Trend axes count the time since the record range started instead of the clock time.
  bool showElapsed = false;
  std::int64_t current = 0;
  std::int64_t rangeStart = 0;
  std::int64_t rangeEnd = 0;
  std::int64_t shownStart = 0;
  std::int64_t shownEnd = 0;
  // Set by a trend click; the graph window loads the records of this time.
  std::int64_t selected = 0;

  static FILETIME ToFileTime(std::int64_t t);
  static std::int64_t FromFileTime(const FILETIME& t);
};

RecordBrowse& GetRecordBrowse();
