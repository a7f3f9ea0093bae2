/*
 * Gives the base the address of the single value byte.
 */
#include "buffers/values/DataBufferBinary.h"

namespace m7100 {

DataBufferBinary::DataBufferBinary() { byteArrays_ = {&value_}; }

}  // namespace m7100
