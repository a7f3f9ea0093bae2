// A colour-scheme file (private-profile text) over a built-in scheme.

#include <cstdint>

#include "controls/ColourScheme.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring path = fuzz::WriteScratchFile(L"scheme.ini", fuzz::AsText(data, size));
  // The input's length, not one of its bytes, picks the base scheme, so the whole input stays file
  // text: 7 bytes give 1, 8 give 0.
  ColourScheme scheme = BuiltInColourScheme(size % 2);
  ReadColourSchemeFile(path, scheme);
  return 0;
}
