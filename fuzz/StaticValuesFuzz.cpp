// The static-values record: its chunk (tolerant of shorter and longer records), its JSON
// object and its packed old layout, the first byte choosing which.

#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/records/StaticValues.h"
#include "core/io/JsonLayer.h"
#include "core/io/StreamMem.h"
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
  // Whatever was read is stored again in all three forms and reads back: the chunk to an
  // equal record, the JSON object to the same object.
  Json::Value object;
  values.WriteJson(object);
  StaticValues fromJson;
  fromJson.ReadJson(object);
  Json::Value again;
  fromJson.WriteJson(again);
  std::string first;
  std::string second;
  JsonToCompactString(object, first);
  JsonToCompactString(again, second);
  if (first != second) std::abort();
  std::uint8_t packed[StaticValues::kPackedSize];
  values.Pack(packed);
  StaticValues fromPacked;
  fromPacked.Unpack(packed);
  std::vector<std::uint8_t> chunk(StaticValues::kChunkSize + 64);
  m7100::StreamMem written;
  if (!written.Attach(chunk.data(), static_cast<std::uint32_t>(chunk.size())) || !values.WriteChunk(written))
    std::abort();
  m7100::StreamMem reread;
  StaticValues fromChunk;
  if (!reread.Attach(chunk.data(), static_cast<std::uint32_t>(written.Tell())) || !fromChunk.ReadChunk(reread) ||
      fromChunk != values)
    std::abort();
  return 0;
}
