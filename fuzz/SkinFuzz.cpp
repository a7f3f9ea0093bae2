// A skin folder's "skin.cfg" (private-profile text): colours, icon geometry and the
// style that decides where the pictures are looked for.

#include <cstdint>

#include "controls/Skin.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteScratchFile(L"skin.cfg", fuzz::AsText(data, size));
  Skin skin;
  skin.Load(fuzz::ScratchFolder(), fuzz::ScratchFolder());
  return 0;
}
