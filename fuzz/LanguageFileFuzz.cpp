// A language file applied to the registered text sections of the whole program: lines,
// section headers, entries with their flags and notes, the localization section.

#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "settings/TextCatalogue.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  g_TextCatalogue.RegisterAll();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring path = fuzz::WriteScratchFile(L"language.txt", fuzz::AsText(data, size));
  g_TextCatalogue.LoadLanguage(CString(path.c_str()), CString());
  return 0;
}
