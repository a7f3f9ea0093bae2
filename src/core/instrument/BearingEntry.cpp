#include "core/instrument/BearingEntry.h"

#include <algorithm>
#include <string>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/values/ValueFunctions.h"
#include "platform/base/TextCodec.h"

namespace {

// Stored bytes of a name at most; a longer stored name is cut when it is read.
constexpr std::size_t kMaxNameBytes = 2 * BearingEntry::kMaxNameLength;
// Block length without the name's bytes: length, identifier, byte count, doubles, flags.
constexpr std::uint32_t kFixedBlockBytes = 4 + 4 + 4 + 8 * 8 + 4;

// The chunk size of a text counts its 4-byte count word too.
std::uint32_t BlockSizeFor(const CString& storedName) {
  return kFixedBlockBytes + ChunkSizeOfWString(storedName) - 4;
}

int Utf16UnitsOf(wchar_t c) { return (c >= 0x10000 && c <= 0x10FFFF) ? 2 : 1; }

}  // namespace

CString BearingEntry::FitName(const CString& name) {
  int units = 0;
  int length = 0;
  for (; length < name.GetLength(); ++length) {
    units += Utf16UnitsOf(name[length]);
    if (units > kMaxNameLength) break;
  }
  return name.Left(length);
}

std::uint32_t BearingEntry::BlockSize() const { return BlockSizeFor(FitName(name)); }

bool BearingEntry::Write(m7100::Stream& stream) const {
  const CString stored = FitName(name);
  ChunkWriter writer(stream);
  if (!writer.Begin(BlockSizeFor(stored)) || !stream.WriteI32(identifier) || !writer.WriteWString(stored)) {
    return false;
  }
  for (const double* value : Doubles()) {
    if (!stream.WriteDouble(*value)) return false;
  }
  return stream.WriteI32(flags) && writer.End();
}

bool BearingEntry::Read(m7100::Stream& stream) {
  BearingEntry entry;
  std::string nameBytes;
  ChunkReader reader(stream);
  if (!reader.Begin() || !reader.ReadI32(entry.identifier) || !reader.ReadString(nameBytes)) return false;
  for (double* value : entry.Doubles()) {
    if (!reader.ReadDouble(*value)) return false;
  }
  if (!reader.ReadI32(entry.flags) || !reader.End()) return false;
  // An odd count is rounded down; a longer name was read whole (so the rest is skipped)
  // and is cut to the capacity.
  nameBytes.resize(std::min(nameBytes.size() & ~static_cast<std::size_t>(1), kMaxNameBytes));
  entry.name = CString(pm::Utf16LEBytesToWide(nameBytes));
  *this = std::move(entry);
  return true;
}

bool BearingEntry::operator==(const BearingEntry& other) const {
  if (identifier != other.identifier || name != other.name || flags != other.flags) return false;
  const auto mine = Doubles();
  const auto theirs = other.Doubles();
  for (std::size_t i = 0; i < mine.size(); ++i) {
    if (!EqualOrBothNaN(*mine[i], *theirs[i])) return false;
  }
  return true;
}
