/*
 * Sets up a cepstrum buffer without extremes and grows its value array on request.
 */
#include "buffers/signals/DataBufferCeps.h"

#include <algorithm>

#include "core/values/ValueFunctions.h"
#include "buffers/ArrayGrowth.h"

namespace m7100 {

DataBufferCeps::DataBufferCeps() : minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  abscissaKind_ = kAbscissaCepstrum;
  valueKinds_ = {17};
}

bool DataBufferCeps::Allocate(int count) {
  const auto n = static_cast<std::uint32_t>(count);
  if (count < 0 || !GrowArrays(ArrayNeed{values_, n})) return false;
  capacity_ = std::max(capacity_, n);
  // Growing can move the vector's storage, so the registered pointer must be taken again.
  mainArrays_ = {values_.data()};
  return true;
}

}  // namespace m7100
