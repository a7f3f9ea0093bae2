#pragma once
// Chunk bytes of the sensor records written out by hand from their documented layout,
// independent of the code under test. Shared by the tests of every record that embeds
// sensor chunks.

#include <cstdint>
#include <cstring>
#include <string>

namespace pm::test {

class LeBytes {
 public:
  LeBytes& U8(std::uint8_t v) {
    s_ += static_cast<char>(v);
    return *this;
  }
  LeBytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  LeBytes& U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  LeBytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  LeBytes& F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  LeBytes& F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return U64(bits);
  }
  LeBytes& Text(const std::string& bytes) {
    s_ += bytes;
    return *this;
  }
  // A name field: the count, then the bytes without terminator.
  LeBytes& Name(const std::string& name) { return U32(static_cast<std::uint32_t>(name.size())).Text(name); }
  // A table unit's 36-byte chunk: length, id, prefix, 20 zero name bytes, code page 0.
  LeBytes& Unit(std::uint32_t id, std::uint32_t prefix) {
    return U32(36).U32(id).U32(prefix).Text(std::string(20, '\0')).U32(0);
  }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

inline constexpr float kLargestFloat = 3.40282346638528859812e+38f;

// The chunk of a default AC sensor (ICP on, 100 mV/g, no position, gap channel 255, no
// name, axis 0): 62 bytes.
inline std::string DefaultAcSensorChunk() {
  return LeBytes().U32(62).U32(0).U8(1).F32(100.0f).F32(kLargestFloat).Unit(8, 4).U8(255).Name("").U32(0).str();
}

// The chunk of a default DC sensor (1 mV/mV, offset 0, no position, no name): 60 bytes.
inline std::string DefaultDcSensorChunk() {
  return LeBytes().U32(60).F32(1.0f).F32(0.0f).F32(kLargestFloat).Unit(12, 5).Name("").U32(0).str();
}

// The chunk of a default tacho sensor: 32 bytes.
inline std::string DefaultTachoSensorChunk() {
  return LeBytes().U32(32).F32(1.0f).I32(1).F64(1.0).F64(0.5).I32(1).str();
}

}  // namespace pm::test
