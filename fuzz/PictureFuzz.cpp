// Picture files (PNG, JPEG, GIF, BMP by their leading bytes) into a surface: a damaged file is
// an error, never a crash, and never an allocation its bytes could not fill.

#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pm::Surface out;
  const pm::ImageError e = pm::DecodeImage(fuzz::AsText(data, size), out);
  if ((e == pm::ImageError::None) == out.IsEmpty()) std::abort();  // a picture exactly on success
  return 0;
}
