/*
 * Keeps the capacity as the vector's size and the used length in fill_, where Append writes next.
 */
#include "analysis/FillCountBuffer.h"

#include <algorithm>

#include "platform/dsp/ipps.h"

void FillCountBuffer::Allocate(int n) {
  // Swapping releases the memory; clear() would keep the capacity.
  std::vector<double>().swap(values_);
  values_.resize(static_cast<std::size_t>(std::max(n, 0)));
  fill_ = 0;
}

int FillCountBuffer::Append(const double* values, int n) {
  const int copied = std::min(std::max(n, 0), GetCapacity() - fill_);
  if (!values || copied <= 0) return 0;
  ippsCopy_64f(values, values_.data() + fill_, copied);
  fill_ += copied;
  return copied;
}

void FillCountBuffer::SetFill(int fill) { fill_ = std::clamp(fill, 0, GetCapacity()); }
