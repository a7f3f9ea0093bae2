#include "buffers/signals/DataBufferCeps.h"

#include <exception>

#include "core/values/ValueFunctions.h"

namespace m7100 {

DataBufferCeps::DataBufferCeps() : minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  abscissaKind_ = kAbscissaCepstrum;
  valueKinds_ = {17};
}

bool DataBufferCeps::Allocate(int count) {
  if (count < 0) return false;
  const auto n = static_cast<std::uint32_t>(count);
  if (n > capacity_) {
    try {
      values_.resize(n);
    } catch (const std::exception&) {
      return false;
    }
    capacity_ = n;
  }
  mainArrays_ = {values_.data()};
  return true;
}

}  // namespace m7100
