/*
 * Collects local maxima in one pass straight into the caller's table and sorts them by value at
 * the end. While the table has room, peaks are appended; once it is full, a new peak must beat the
 * smallest kept one to take its slot. Equal neighbours do not rule each other out, so 1, 4, 4, 1
 * gives two peaks, at 1 and 2.
 */
#include "graphs/spectrum/SpectrumPeaks.h"

#include <algorithm>
#include <cmath>

#include "core/values/ValueFunctions.h"

namespace {

bool Defined(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// The neighbour does not stop line i from being a peak.
bool NotAbove(const double* values, int neighbour, double v) {
  return !Defined(values[neighbour]) || v >= values[neighbour];
}

int SmallestSlot(const SpectrumPeak* out, int used) {
  int smallest = 0;
  for (int k = 1; k < used; ++k)
    if (out[k].value < out[smallest].value) smallest = k;
  return smallest;
}

}  // namespace

void FindSpectrumPeaks(const double* values, int count, SpectrumPeak* out, int n) {
  if (out == nullptr || n <= 0) return;
  std::fill(out, out + n, SpectrumPeak{});
  if (values == nullptr || count < 2) return;
  int used = 0;
  int smallest = 0;
  // The smallest slot is tracked only from the moment the table is full. With n = 2 and 5 and 3
  // kept, a 4 replaces the 3, while another 3 is dropped and the earlier line stays.
  auto keep = [&](int i) {
    if (used < n) {
      out[used++] = SpectrumPeak{i, values[i]};
      if (used == n) smallest = SmallestSlot(out, used);
    } else if (values[i] > out[smallest].value) {
      out[smallest] = SpectrumPeak{i, values[i]};
      smallest = SmallestSlot(out, used);
    }
  };
  for (int i = 0; i < count - 1; ++i) {
    const double v = values[i];
    if (!Defined(v)) continue;
    if ((i == 0 || NotAbove(values, i - 1, v)) && NotAbove(values, i + 1, v)) keep(i);
  }
  const int last = count - 1;
  const double v = values[last];
  // The test of used comes first because SmallestSlot reads out[0] even when nothing was kept.
  if (used > 0 && Defined(v) && NotAbove(values, last - 1, v) && v >= out[SmallestSlot(out, used)].value) keep(last);
  std::stable_sort(out, out + used, [](const SpectrumPeak& a, const SpectrumPeak& b) { return a.value > b.value; });
}
