/*
 * Stores relay settings as nested chunks, reads them back and compares them. An extension's chunk
 * holds the relay count, one chunk per relay and then the thresholds' chunk. A writer announces
 * its size before any field, so a changed field also needs its size constant or ChunkSize changed,
 * and the reader must take the fields in the same order. Readers reset the object first, so after
 * a failure it holds defaults plus whatever was read up to then.
 */
#include "files/ItemExtension.h"

#include <limits>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/values/ValueFunctions.h"

bool AlarmThresholds::AllFourUndefined() const {
  for (double limit : limits) {
    // The negated test makes a NaN count as a set limit. Infinity counts as not set, the default 0
    // as set.
    if (!(limit >= std::numeric_limits<double>::max())) return false;
  }
  return true;
}

bool AlarmThresholds::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer(stream);
  // The 36 bytes are four doubles of 8 bytes plus 4 for the chunk itself.
  if (!writer.Begin(kChunkSize)) return false;
  for (double limit : limits) {
    if (!stream.WriteDouble(limit)) return false;
  }
  return writer.End();
}

bool AlarmThresholds::ReadChunk(m7100::Stream& stream) {
  *this = AlarmThresholds();
  ChunkReader reader(stream);
  if (!reader.Begin()) return false;
  for (double& limit : limits) {
    // Limits missing from a shorter chunk stay 0, which AllFourUndefined takes for set limits.
    if (!reader.ReadDouble(limit)) return false;
  }
  return reader.End();
}

bool AlarmThresholds::operator==(const AlarmThresholds& other) const {
  for (int i = 0; i < 4; ++i) {
    // With plain == a NaN limit would differ even from its own copy.
    if (!EqualOrBothNaN(limits[i], other.limits[i])) return false;
  }
  return true;
}

bool RelayAssignment::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer(stream);
  // The 13 bytes are 4 for the chunk, 4 for the relay and 5 zone flags.
  if (!writer.Begin(kChunkSize) || !stream.WriteU32(relay)) return false;
  for (std::uint8_t flag : zoneFlags) {
    if (!stream.WriteU8(flag)) return false;
  }
  return writer.End();
}

bool RelayAssignment::ReadChunk(m7100::Stream& stream) {
  *this = RelayAssignment();
  ChunkReader reader(stream);
  return reader.Begin() && reader.ReadU32(relay) && reader.ReadByteRun(zoneFlags, 5) && reader.End();
}

bool RelayAssignment::operator==(const RelayAssignment& other) const {
  if (relay != other.relay) return false;
  for (int i = 0; i < 5; ++i) {
    if (zoneFlags[i] != other.zoneFlags[i]) return false;
  }
  return true;
}

std::uint32_t ItemExtension::ChunkSize() const {
  // Two relays give 8 + 26 + 36 = 70 bytes; the 8 cover the chunk's own 4 and the relay count.
  return 8 + RelayAssignment::kChunkSize * static_cast<std::uint32_t>(relays.size()) + AlarmThresholds::kChunkSize;
}

bool ItemExtension::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer(stream);
  if (!writer.Begin(ChunkSize()) || !stream.WriteU32(static_cast<std::uint32_t>(relays.size()))) return false;
  for (const RelayAssignment& relay : relays) {
    if (!relay.WriteChunk(stream)) return false;
  }
  // The thresholds are written before End because their chunk lies inside this one and is counted
  // in its size.
  return thresholds.WriteChunk(stream) && writer.End();
}

bool ItemExtension::ReadChunk(m7100::Stream& stream) {
  *this = ItemExtension();
  ChunkReader reader(stream);
  if (!reader.Begin()) return false;
  const bool listRead = reader.ReadList(
      relays, [](m7100::Stream& s, RelayAssignment& relay) { return relay.ReadChunk(s); });
  if (!listRead) return false;
  // A chunk may end right after the relay list; the thresholds then keep their defaults. IsInside
  // reports its own failure by its result and the answer through the argument.
  bool inside = false;
  if (!reader.IsInside(inside)) return false;
  if (inside && !thresholds.ReadChunk(stream)) return false;
  return reader.End();
}

bool ItemExtension::operator==(const ItemExtension& other) const {
  // The order of the relays counts: the same assignments in another order compare unequal.
  return relays == other.relays && thresholds == other.thresholds;
}

// The fixed part is 4 bytes for the chunk, five 4-byte numbers and the latch byte.
std::uint32_t ExtensionEntry::ChunkSize() const { return 25 + ChunkSizeOfWString(name); }

bool ExtensionEntry::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer(stream);
  // This order is the stored layout and must match ReadChunk. The name has a variable length and
  // comes last.
  return writer.Begin(ChunkSize()) && stream.WriteU32(relay) && stream.WriteI32(onDelay) &&
         stream.WriteI32(offDelay) && stream.WriteU8(latch) && stream.WriteU32(mode) &&
         stream.WriteU32(normalState) && writer.WriteWString(name) && writer.End();
}

bool ExtensionEntry::ReadChunk(m7100::Stream& stream) {
  *this = ExtensionEntry();
  ChunkReader reader(stream);
  return reader.Begin() && reader.ReadU32(relay) && reader.ReadI32(onDelay) && reader.ReadI32(offDelay) &&
         reader.ReadU8(latch) && reader.ReadU32(mode) && reader.ReadU32(normalState) &&
         reader.ReadWString(name) && reader.End();
}

bool ExtensionEntry::operator==(const ExtensionEntry& other) const {
  return relay == other.relay && onDelay == other.onDelay && offDelay == other.offDelay && latch == other.latch &&
         mode == other.mode && normalState == other.normalState && name == other.name;
}
