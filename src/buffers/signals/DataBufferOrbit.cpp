/*
 * Sizes the five parallel arrays of an orbit together and lists them by role for the base class.
 */
#include "buffers/signals/DataBufferOrbit.h"

#include <algorithm>

#include "core/values/ValueFunctions.h"
#include "buffers/ArrayGrowth.h"

namespace m7100 {

DataBufferOrbit::DataBufferOrbit() : minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  abscissaKind_ = kAbscissaTime;
  valueKinds_ = {4, 5, 2, 3};
}

bool DataBufferOrbit::Allocate(int count) {
  const auto n = static_cast<std::uint32_t>(count);
  if (count < 0 || !GrowArrays(ArrayNeed{a_, n}, ArrayNeed{b_, n}, ArrayNeed{x_, n}, ArrayNeed{y_, n},
                               ArrayNeed{status_, n}))
    return false;
  // Capacity keeps the largest count so far, while the lists are rebuilt because growth can move
  // the arrays.
  capacity_ = std::max(capacity_, n);
  mainArrays_ = {a_.data(), b_.data()};
  derivedArrays_ = {x_.data(), y_.data()};
  byteArrays_ = {status_.data()};
  return true;
}

}  // namespace m7100
