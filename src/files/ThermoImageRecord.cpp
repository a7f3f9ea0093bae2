/*
 * Saves a thermal image record as nested chunks: the magic word, then an outer chunk with the
 * parameters and the image inside. All sizes are computed from the value count before writing, and
 * the value list is fitted to that count first. Saving to a file adds the creation of the file and
 * turns the stream's error into the result.
 */
#include "files/ThermoImageRecord.h"

#include "core/io/Chunk.h"
#include "core/io/StreamFile.h"
#include "datamodel/records/MeasHeader.h"

namespace {

bool WriteParameters(m7100::Stream& stream, const ThermoImageRecord& record) {
  ChunkWriter chunk(stream);
  bool ok = chunk.Begin(ThermoImageRecord::kParametersSize) && stream.WriteFloat(record.emissivity) &&
            stream.WriteU32(record.parameterWord) && record.temperatureUnit.WriteChunk(stream) &&
            stream.WriteU8(record.parameterByte) && stream.WriteDouble(record.rangeLow) &&
            stream.WriteDouble(record.rangeHigh);
  for (std::uint32_t word : record.parameterWords) ok = ok && stream.WriteU32(word);
  return ok && chunk.End();
}

bool WriteImage(m7100::Stream& stream, const ThermoImageRecord& record) {
  // Sizes include the chunk's own 4-byte length word. For two values the header takes 4 + 8 + 4 +
  // 4 = 20 bytes, the image chunk 4 + 20 + 8 = 32 and the outer chunk 4 + 81 + 32 = 117.
  ChunkWriter chunk(stream);
  ChunkWriter header(stream);
  bool ok = chunk.Begin(4 + ThermoImageRecord::kImageHeaderSize + 4 * record.count) &&
            header.Begin(ThermoImageRecord::kImageHeaderSize) && stream.WriteU64(FileTimeToU64(record.time)) &&
            stream.WriteU32(record.imageWord) && stream.WriteU32(record.count) && header.End();
  for (std::size_t i = 0; ok && i < record.count; ++i) ok = stream.WriteFloat(record.values[i]);
  return ok && chunk.End();
}

}  // namespace

// Computed in 64 bits because the sum is what may overflow. The outer chunk takes 109 + 4n bytes,
// so the largest count that fits is 1073741796.
bool ThermoImageRecord::FitsOneChunk() const {
  const std::uint64_t outer = 4ull + kParametersSize + 4 + kImageHeaderSize + 4ull * count;
  return outer <= UINT32_MAX;
}

bool ThermoImageRecord::Write(m7100::Stream& stream) {
  // A length word that wrapped would describe another record; the values are not even made.
  if (!FitsOneChunk()) {
    stream.SetError(m7100::StructSizeError);
    return false;
  }
  values.resize(count, 0.0f);
  ChunkWriter outer(stream);
  return stream.WriteU32(magic) && outer.Begin(4 + kParametersSize + 4 + kImageHeaderSize + 4 * count) &&
         WriteParameters(stream, *this) && WriteImage(stream, *this) && outer.End();
}

m7100::Ret ThermoImageRecord::SaveToFile(const wchar_t* path) {
  // Write checks this too, but only here does the check come before Create, which would empty an
  // existing file.
  if (!FitsOneChunk()) return m7100::StructSizeError;
  m7100::StreamFile file;
  if (!file.Create(path)) return static_cast<m7100::Ret>(file.GetError());
  const bool ok = Write(file);
  file.Close();
  return ok ? m7100::NoError : static_cast<m7100::Ret>(file.GetError());
}
