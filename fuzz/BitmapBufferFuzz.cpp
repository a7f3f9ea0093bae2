// The bitmap buffer's BMP file, read from disc: only the headers and the pixel rows they
// promise are read, and any file that does not fit them leaves the buffer empty.

#include <cstdint>
#include <cstdlib>

#include "controls/BitmapBuffer.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring path = fuzz::WriteScratchFile(L"input.bmp", fuzz::AsText(data, size));
  BitmapBuffer buffer;
  const bool loaded = buffer.LoadFromFile(path);
  if (loaded == buffer.IsEmpty()) std::abort();
  if (loaded) {
    const CSize size2 = buffer.GetSize();
    (void)buffer.GetPixelAt(size2.cx - 1, size2.cy - 1);
    buffer.RecolourAllBut(RGB(0, 0, 0), RGB(255, 255, 255));
  }
  return 0;
}
