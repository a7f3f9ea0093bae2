#pragma once
// Old route records written byte by byte from their documented layouts: 1024-byte item
// records (measuring place and measurement record in the node part at 74) and 131-byte
// record headers of old data files.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pm::test {

class OldBytes {
 public:
  explicit OldBytes(std::size_t size) : bytes_(size, '\0') {}
  OldBytes& U8(std::size_t at, std::uint8_t v) {
    bytes_[at] = static_cast<char>(v);
    return *this;
  }
  OldBytes& U32(std::size_t at, std::uint32_t v) { return Put(at, v); }
  OldBytes& F32(std::size_t at, float v) { return Put(at, v); }
  OldBytes& F64(std::size_t at, double v) { return Put(at, v); }
  OldBytes& Text(std::size_t at, const std::string& text) {
    std::memcpy(bytes_.data() + at, text.data(), text.size());
    return *this;
  }
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes_.data()); }
  const std::string& str() const { return bytes_; }

 private:
  template <class T>
  OldBytes& Put(std::size_t at, T v) {
    std::memcpy(bytes_.data() + at, &v, sizeof v);
    return *this;
  }
  std::string bytes_;
};

constexpr std::size_t kNode = 74;  // the node part of an old item

inline OldBytes OldItem(std::uint32_t id, std::uint32_t parent, std::uint32_t nodeType, const std::string& name) {
  OldBytes item(1024);
  item.U32(0, id).Text(4, name).U32(54, parent).U32(58, nodeType).U32(62, 11).U32(66, 22).U32(70, 33);
  return item;
}

// A measurement item of the old type with unit id/prefix and source word.
inline OldBytes OldMeasurement(std::uint32_t id, std::uint32_t parent, std::uint32_t oldType, const std::string& name,
                               std::uint32_t unitId = 5, std::uint32_t prefix = 5, std::uint32_t source = 0) {
  OldBytes item = OldItem(id, parent, 3, name);
  item.U8(kNode + 0, 1).U8(kNode + 1, 1).U32(kNode + 2, oldType).U8(kNode + 6, 4).U32(kNode + 7, unitId)
      .U32(kNode + 11, prefix).U32(kNode + 155, source);
  return item;
}

inline std::string OldScript(std::uint32_t version, std::uint32_t second, const std::vector<OldBytes>& items) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &version, 4);
  std::memcpy(bytes.data() + 4, &second, 4);
  for (const OldBytes& item : items) bytes += item.str();
  return bytes;
}

// An old record header with its time and average byte; for speed items the speed and its unit.
inline OldBytes OldRecordHeader(std::uint32_t itemId, std::uint64_t time, std::uint8_t averages) {
  OldBytes header(131);
  header.U32(0, itemId).U32(4, static_cast<std::uint32_t>(time)).U32(8, static_cast<std::uint32_t>(time >> 32))
      .U32(12, static_cast<std::uint32_t>(time)).U32(16, static_cast<std::uint32_t>(time >> 32)).U8(24, averages);
  return header;
}

}  // namespace pm::test
