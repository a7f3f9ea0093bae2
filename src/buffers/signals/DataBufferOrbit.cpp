#include "buffers/signals/DataBufferOrbit.h"

#include <exception>

#include "core/values/ValueFunctions.h"

namespace m7100 {

DataBufferOrbit::DataBufferOrbit() : minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  abscissaKind_ = kAbscissaTime;
  valueKinds_ = {4, 5, 2, 3};
}

bool DataBufferOrbit::Allocate(int count) {
  if (count < 0) return false;
  const auto n = static_cast<std::uint32_t>(count);
  if (n > capacity_) {
    try {
      for (std::vector<double>* array : {&a_, &b_, &x_, &y_}) array->resize(n);
      status_.resize(n);
    } catch (const std::exception&) {
      for (std::vector<double>* array : {&a_, &b_, &x_, &y_}) array->resize(capacity_);
      status_.resize(capacity_);
      return false;
    }
    capacity_ = n;
  }
  mainArrays_ = {a_.data(), b_.data()};
  derivedArrays_ = {x_.data(), y_.data()};
  byteArrays_ = {status_.data()};
  return true;
}

}  // namespace m7100
