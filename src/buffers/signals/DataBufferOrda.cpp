/*
 * Starts all orders as undefined and lists the arrays that hold values.
 */
#include "buffers/signals/DataBufferOrda.h"

#include "core/values/ValueFunctions.h"

namespace m7100 {

DataBufferOrda::DataBufferOrda() {
  abscissaKind_ = kAbscissaOrders;
  valueKinds_ = {7, 9, 22, 23};
  amplitudes_.fill(UndefinedValue());
  phases_.fill(UndefinedValue());
  UpdateArrayList();
}

void DataBufferOrda::UpdateArrayList() {
  mainArrays_ = {amplitudes_.data(), phases_.data()};
  if (!c_.empty()) {
    mainArrays_.push_back(c_.data());
    // D is listed only behind C, so the third entry is always C.
    if (!d_.empty()) mainArrays_.push_back(d_.data());
  }
}

}  // namespace m7100
