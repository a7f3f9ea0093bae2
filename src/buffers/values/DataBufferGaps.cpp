/*
 * Starts both gaps and both coordinates at no value and sets four value kinds.
 */
#include "buffers/values/DataBufferGaps.h"

#include "core/values/ValueFunctions.h"

namespace m7100 {

DataBufferGaps::DataBufferGaps() : gapA_(UndefinedValue()), gapB_(UndefinedValue()), x_(UndefinedValue()), y_(UndefinedValue()) {
  valueKinds_ = {4, 5, 2, 3};
}

}  // namespace m7100
