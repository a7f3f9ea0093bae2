// Feeds arbitrary bytes to the chunk readers through a memory stream: every field kind,
// texts, nested chunks, both list disciplines and records of records. Bad input must end
// in a failed read with a code, never in a crash, a sanitizer report or a huge allocation.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/io/Chunk.h"
#include "core/io/StreamMem.h"

namespace {

struct Entry {
  std::uint32_t channel = 0;
  double scale = 1.0;
  std::wstring name;
};

bool ReadEntry(m7100::Stream& s, Entry& e) {
  ChunkReader c;
  return c.Begin(s) && c.ReadU32(e.channel) && c.ReadDouble(e.scale) && c.ReadWString(e.name) && c.End();
}

enum class Mode : std::int32_t { Off = 0, On = 1 };

// A record that uses every reader once.
bool ReadRecord(m7100::Stream& s) {
  std::uint8_t u8 = 0;
  bool flag = false;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::int32_t i32 = 0;
  float f = 0;
  Mode mode = Mode::Off;
  double d = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  std::uint8_t run[20] = {};
  std::string narrow;
  std::wstring wide;
  std::wstring names[3];
  std::vector<Entry> entries;
  std::vector<std::uint32_t> words;
  unsigned char raw[6];
  ChunkReader c;
  if (!c.Begin(s)) return false;
  const bool fields = c.ReadU8(u8) && c.ReadBool(flag) && c.ReadU16(u16) && c.ReadU32(u32) && c.ReadI32(i32) &&
                      c.ReadFloat(f) && c.ReadEnum(mode) && c.ReadDouble(d) && c.ReadI64(i64) && c.ReadU64(u64) &&
                      c.ReadByteRun(run, sizeof run) && c.ReadString(narrow) && c.ReadWString(wide) &&
                      c.ReadWStrings(names, 3) && c.SkipNested() && c.ReadList(entries, ReadEntry);
  if (!fields) return false;
  // A plain list and a raw read inside the chunk, as the balancer's job data has them.
  if (u8 & 1) {
    auto readWord = [](m7100::Stream& st, std::uint32_t& w) { return st.ReadU32(w); };
    if (!ReadPlainList(s, words, readWord)) return false;
  }
  if ((u8 & 2) && !c.ReadRaw(raw, sizeof raw)) return false;
  return c.End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0xFFFFFFFFu) return 0;
  std::vector<unsigned char> block(data, data + size);
  m7100::StreamMem s;
  if (!s.Attach(block.data(), static_cast<std::uint32_t>(size))) std::abort();
  // Read records until one fails; every step must make progress or fail.
  for (int i = 0; i < 64; ++i) {
    const std::int64_t before = s.Tell();
    if (!ReadRecord(s)) {
      if (s.GetError() == 0) std::abort();  // a failure must leave its code
      break;
    }
    if (s.Tell() < before + 4) std::abort();  // a chunk read to its end is at least its length word
  }
  return 0;
}
