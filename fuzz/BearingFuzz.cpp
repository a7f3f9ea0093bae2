// The bearing database file ("BEAR", version, count, entries) and the text table it is
// converted from, the first byte choosing which.

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/instrument/BearingDatabase.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/TextCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  BearingDatabase database;
  if (data[0] % 2 == 0) {
    const std::wstring path = fuzz::WriteScratchFile(L"bearings.dtb", bytes);
    if (database.Read(path)) {
      database.SortByName();
      if (!database.Entries().empty()) database.FindByName(database.Entries().front().name);
    }
  } else {
    const std::wstring path = fuzz::WriteScratchFile(L"bearings.csv", bytes);
    std::FILE* file = std::fopen(pm::WideToUtf8(path).c_str(), "rb");
    if (file == nullptr) return 0;
    std::wstring line;
    database.ParseTable(file, line);
    std::fclose(file);
  }
  return 0;
}
