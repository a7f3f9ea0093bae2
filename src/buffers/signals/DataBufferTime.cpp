/*
 * Sizes samples and status bytes together and publishes their pointers in the base class's lists.
 */
#include "buffers/signals/DataBufferTime.h"

#include <algorithm>

#include "core/values/ValueFunctions.h"
#include "buffers/ArrayGrowth.h"

namespace m7100 {

DataBufferTime::DataBufferTime() : minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  abscissaKind_ = kAbscissaTime;
  valueKinds_ = {3};
}

bool DataBufferTime::Allocate(int count) {
  const auto n = static_cast<std::uint32_t>(count);
  if (count < 0 || !GrowArrays(ArrayNeed{samples_, n}, ArrayNeed{status_, n})) return false;
  capacity_ = std::max(capacity_, n);
  // Growth can move either array, so the lists are renewed even when capacity_ stays the same.
  RegisterArrays();
  return true;
}

void DataBufferTime::RegisterArrays() {
  mainArrays_ = {samples_.data()};
  byteArrays_ = {status_.data()};
}

}  // namespace m7100
