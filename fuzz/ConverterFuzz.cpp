// An old route project ("script" of 1024-byte items and old-format data files of items 1
// to 8) converted as the program converts it. A conversion that reports success has
// swapped in a route that opens.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "projects/ProjectAnalyser.h"
#include "projects/ScriptConverter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::wstring> names = fuzz::OldRouteFiles();
  fuzz::WriteScratchFolder(L"old/route", fuzz::AsText(data, size), names);
  const std::wstring parent = fuzz::ScratchFolder() + L"/old";
  m7100::ScriptConverter converter(parent, L"route", nullptr);
  if (converter.Run() != 0) return 0;
  m7100::ProjectAnalyser project;
  if (project.Open(parent, L"route", true) != m7100::NoError) std::abort();
  return 0;
}
