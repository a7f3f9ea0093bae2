/*
 * Starts the four order arrays as no value and registers them once, as fixed-size members do not
 * move while the buffer lives.
 */
#include "buffers/signals/DataBufferFOrbit.h"

#include "core/values/ValueFunctions.h"

namespace m7100 {

DataBufferFOrbit::DataBufferFOrbit() {
  abscissaKind_ = kAbscissaOrders;
  valueKinds_ = {7, 9, 7, 9};
  for (auto* array : {&amplitudeA_, &phaseA_, &amplitudeB_, &phaseB_}) array->fill(UndefinedValue());
  mainArrays_ = {amplitudeA_.data(), phaseA_.data(), amplitudeB_.data(), phaseB_.data()};
}

}  // namespace m7100
