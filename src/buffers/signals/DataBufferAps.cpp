/*
 * Sets up a buffer whose amplitude, phase and extremes are no value until stored.
 */
#include "buffers/signals/DataBufferAps.h"

#include "core/values/ValueFunctions.h"

namespace m7100 {

DataBufferAps::DataBufferAps()
    : amplitude_(UndefinedValue()), phase_(UndefinedValue()), minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  valueKinds_ = {7, 9, 10, 11, 12};
}

}  // namespace m7100
