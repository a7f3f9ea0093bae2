/*
 * Constructs the buffer with an empty list of image paths.
 */
#include "buffers/values/DataBufferImage.h"

namespace m7100 {

DataBufferImage::DataBufferImage() = default;

}  // namespace m7100
