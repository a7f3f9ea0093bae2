// Private-profile INI files and the settings store: parsing in every encoding, reads of
// typed values, an edit and the text written back (which must parse to the same
// values); the settings file loaded, changed and rebuilt. The first byte picks the
// reader.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/io/Config.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/IniFile.h"
#include "settings/IniValues.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

void FuzzIniFile(std::string_view bytes) {
  pm::IniFile ini;
  ini.Parse(bytes);
  const std::wstring before = ini.Read(L"Graph", L"Colour6", L"none", 1024);
  if (!ini.Write(L"Fuzz", L"Key", L"value")) return;
  pm::IniFile again;
  again.Parse(ini.ToBytes());
  // The edit touched only its own key: other values survive the round trip.
  if (again.Read(L"Graph", L"Colour6", L"none", 1024) != before) std::abort();
  if (again.Read(L"Fuzz", L"Key", L"", 1024) != L"value") std::abort();
}

void FuzzIniValues(std::string_view bytes) {
  const std::wstring path = fuzz::WriteScratchFile(L"values.ini", bytes);
  ReadIniRgb(L"MAIN", L"transparent color", RGB(1, 2, 3), path.c_str());
  ReadIniInt(L"ICON", L"top", 0, path.c_str());
  ReadIniBool(L"MAIN", L"on", false, path.c_str());
  ReadIniIndex(L"MAIN", L"index", 0, path.c_str(), 4);
  ReadIniString(L"MAIN", L"name", L"", path.c_str());
}

void FuzzConfig(std::string_view bytes) {
  const std::wstring path = fuzz::WriteScratchFile(L"settings.ini", bytes);
  Tools::Config config{CString(path.c_str())};
  config.Load();
  config.GetValue(L"General", L"Language", L"");
  config.SetValue(L"General", L"Fuzz", L"1");
  config.Save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: FuzzIniFile(bytes); break;
    case 1: FuzzIniValues(bytes); break;
    default: FuzzConfig(bytes); break;
  }
  return 0;
}
