#pragma once
// The program-wide span of the live trends and the window that follows the newest data:
// its ends as times (100 ns counts) and as seconds after the trend origin. The first trend
// graph that draws after new data moves the window; the others of the page share it.
// User-interface thread only.

#include <cstdint>

struct LiveTrendWindow {
  // Ten minutes.
  std::int64_t span = 10LL * 600000000LL;
  std::int64_t start = 0;
  std::int64_t end = 0;
  double startSeconds = 0.0;
  double endSeconds = 0.0;

  void ClearWindow() {
    start = end = 0;
    startSeconds = endSeconds = 0.0;
  }
};

LiveTrendWindow& GetLiveTrendWindow();

// The live trend span in minutes; the window starts again.
void SetTrendSpanMinutes(int minutes);
