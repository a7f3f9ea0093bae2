/*
 * Starts the buffer with value, minimum and maximum marked as not measured.
 */
#include "datamodel/DataBufferStatic.h"

#include "datamodel/ValueFunctions.h"

namespace m7100 {

DataBufferStatic::DataBufferStatic() : value_(UndefinedValue()), minimum_(UndefinedValue()), maximum_(UndefinedValue()) {
  valueKinds_ = {1};
}

}  // namespace m7100
