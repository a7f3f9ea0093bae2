// The units converter's file "units" read as the converter reads it when it is made, then
// written as it writes it when it goes. Whatever the file held, what is written reads back
// to the same table: a second round writes the same document.

#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "fuzz/FuzzSupport.h"
#include "modules/calculator/UnitsLayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  // The converter tells a file it cannot read in a box: none here.
  utils::SetShowSink([](const CString&, const CString&) {});
  return 0;
}

namespace {

std::string TableText(const UnitsLayer& layer) {
  Json::Value object;
  layer.SettingsToJson(object);
  std::string text;
  JsonToCompactString(object, text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"units", fuzz::AsText(data, size), {L"units"});
  const std::wstring path = folder + L"/units";
  std::string first;
  {
    UnitsLayer layer(path);
    first = TableText(layer);
  }
  UnitsLayer again(path);
  if (TableText(again) != first) std::abort();
  return 0;
}
