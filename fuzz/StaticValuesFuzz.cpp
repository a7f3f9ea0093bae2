// The static-values record: its chunk (tolerant of shorter and longer records), its JSON
// object and its packed old layout, the first byte choosing which.

#include <json/json.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "datamodel/StaticValues.h"
#include "files/JsonLayer.h"
#include "files/StreamMem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::vector<std::uint8_t> block(data + 1, data + size);
  StaticValues values;
  switch (data[0] % 3) {
    case 0: {
      m7100::StreamMem stream;
      if (block.empty() || !stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()))) return 0;
      for (int i = 0; i < 8 && values.ReadChunk(stream); ++i) {
      }
      break;
    }
    case 1: {
      Json::Value root;
      std::string errors;
      const char* begin = reinterpret_cast<const char*>(block.data());
      if (!JsonParseRange(begin, begin + block.size(), root, errors)) return 0;
      values.ReadJson(root);
      break;
    }
    default:
      if (block.size() < StaticValues::kPackedSize) return 0;
      values.Unpack(block.data());
      break;
  }
  std::ostringstream text;
  values.ToText(text);
  Json::Value object;
  values.WriteJson(object);
  return 0;
}
