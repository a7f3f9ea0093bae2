// The launcher's "icons.json" (the object "hidden" by module keyword) read as the launcher
// reads it for every module. A module is hidden only by a value the JSON library takes as
// true; the answer does not change between two reads of the same file.

#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "shell/ScreenLauncher.h"
#include "texts/MeasNames.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring path = fuzz::WriteScratchFile(L"icons.json", fuzz::AsText(data, size));
  for (int module = 0; module <= 21; ++module) {
    const std::string keyword = GetModulKeyword(module);
    if (IsModuleHidden(path, keyword) != IsModuleHidden(path, keyword)) std::abort();
  }
  return 0;
}
