/*
 * Turns the header and the tail of a recording into one chunk each and back. Writing announces the
 * chunk's size first and then puts the fields in a fixed order, which reading must follow exactly.
 * A header is read over a fresh set of defaults, whereas a tail is read over the values it already
 * holds.
 */
#include "projects/RecorderHeader.h"

#include <algorithm>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"

namespace {

// Fixed part of the header chunk: the length word and the three fixed chunks.
constexpr std::uint32_t kHeaderFixedBytes = 4 + ChannelSetup::ChunkSize() + 2 * AcqExtraParams::ChunkSize();

}  // namespace

RecorderHeader::RecorderHeader() : recordingSetup(DefaultRecordingSetup()) { requestedChannels.tachoOn = 1; }

void RecorderHeader::Reset() { *this = DefaultRecorderHeader(); }

// By the sizes given in the header file the fixed part is 4 + 34 + 29 + 29 = 96 bytes. Write
// passes this sum on before the records, so it must change together with what they write.
std::uint32_t RecorderHeader::ChunkSize() const { return kHeaderFixedBytes + recordingSetup.ChunkSize(); }

bool RecorderHeader::Write(m7100::Stream& stream) {
  ChunkWriter writer;
  return writer.Begin(stream, ChunkSize()) && requestedChannels.Write(stream) && recordingSetup.Write(stream) &&
         trigger.Write(stream) && triggerAtStart.Write(stream) && writer.End();
}

bool RecorderHeader::Read(m7100::Stream& stream) {
  *this = DefaultRecorderHeader();
  ChunkReader reader;
  if (!reader.Begin(stream) || !requestedChannels.Read(stream, reader)) return false;
  bool inside = false;
  // The setup's Read does not take the chunk reader, so the end of the chunk has to be checked
  // here. A chunk that ends before the setup leaves the default one in place.
  if (!reader.IsInside(inside)) return false;
  if (inside && !recordingSetup.Read(stream)) return false;
  return trigger.Read(stream, reader) && triggerAtStart.Read(stream, reader) && reader.End();
}

const RecorderHeader& DefaultRecorderHeader() {
  // Made by the default constructor, which therefore must not call this function or Reset.
  static const RecorderHeader defaults;
  return defaults;
}

bool RecorderTail::operator==(const RecorderTail& other) const {
  return stopStatus == other.stopStatus && std::equal(acFlagA, acFlagA + kAcChannelSlots, other.acFlagA) &&
         std::equal(acFlagB, acFlagB + kAcChannelSlots, other.acFlagB) &&
         std::equal(dcFlag, dcFlag + kDcChannelSlots, other.dcFlag);
}

bool RecorderTail::Write(m7100::Stream& stream) const {
  // The recording's start in the first 8 of the 12 bytes other readers skip, little-endian.
  BYTE reserved[kReservedBytes] = {};
  const std::uint64_t ticks = (static_cast<std::uint64_t>(start.dwHighDateTime) << 32) | start.dwLowDateTime;
  // Lowest byte first: ticks 0x0102 are stored as 02 01 and six zeros; the last four reserved
  // bytes stay zero.
  for (int i = 0; i < 8; ++i) reserved[i] = static_cast<BYTE>(ticks >> (8 * i));
  ChunkWriter writer;
  return writer.Begin(stream, kChunkSize) && stream.WriteU8(stopStatus) && stream.Write(reserved, kReservedBytes) &&
         stream.Write(acFlagA, kAcChannelSlots) && stream.Write(acFlagB, kAcChannelSlots) &&
         stream.Write(dcFlag, kDcChannelSlots) && writer.End();
}

bool RecorderTail::Read(m7100::Stream& stream) {
  BYTE reserved[kReservedBytes] = {};
  ChunkReader reader;
  if (!reader.Begin(stream) || !reader.ReadU8(stopStatus) || !reader.ReadByteRun(reserved, kReservedBytes))
    return false;
  std::uint64_t ticks = 0;
  // Runs from the highest byte down, so that byte 0 ends up lowest, the reverse of the loop in
  // Write.
  for (int i = 7; i >= 0; --i) ticks = (ticks << 8) | reserved[i];
  start.dwLowDateTime = static_cast<DWORD>(ticks);
  start.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return reader.ReadByteRun(acFlagA, kAcChannelSlots) && reader.ReadByteRun(acFlagB, kAcChannelSlots) &&
         reader.ReadByteRun(dcFlag, kDcChannelSlots) && reader.End();
}
