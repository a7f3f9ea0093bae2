/*
 * Builds a single-value buffer whose value, minimum and maximum all start undefined.
 */
#include "buffers/values/DataBufferStatic.h"

#include "core/values/ValueFunctions.h"

namespace m7100 {

DataBufferStatic::DataBufferStatic() : value_(UndefinedValue()), minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  valueKinds_ = {1};
}

}  // namespace m7100
