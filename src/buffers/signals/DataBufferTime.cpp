#include "buffers/signals/DataBufferTime.h"

#include <exception>

#include "core/values/ValueFunctions.h"

namespace m7100 {

DataBufferTime::DataBufferTime() : minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  abscissaKind_ = kAbscissaTime;
  valueKinds_ = {3};
}

bool DataBufferTime::Allocate(int count) {
  if (count < 0) return false;
  const auto n = static_cast<std::uint32_t>(count);
  if (n > capacity_) {
    try {
      samples_.resize(n);
      status_.resize(n);
    } catch (const std::exception&) {
      samples_.resize(capacity_);
      status_.resize(capacity_);
      return false;
    }
    capacity_ = n;
  }
  mainArrays_ = {samples_.data()};
  byteArrays_ = {status_.data()};
  return true;
}

}  // namespace m7100
