/*
 * Hands out the one shared live window and empties it whenever its span changes.
 */
#include "graphs/base/LiveTrendWindow.h"

LiveTrendWindow& GetLiveTrendWindow() {
  static LiveTrendWindow window;
  return window;
}

void SetTrendSpanMinutes(int minutes) {
  LiveTrendWindow& window = GetLiveTrendWindow();
  window.span = static_cast<std::int64_t>(minutes) * 600000000LL;
  window.ClearWindow();
}
