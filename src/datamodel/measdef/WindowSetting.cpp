/*
 * Compares, edits and stores the FFT window of a measurement. The kind decides whether shift and
 * length can be edited and which bandwidth factor applies, but both fields are stored and compared
 * for every kind. WriteChunk and ReadChunk must keep the same field order, as the chunk holds no
 * field names.
 */
#include "datamodel/measdef/WindowSetting.h"

#include <cmath>

#include "core/io/Chunk.h"

namespace m7100 {

namespace {

bool HasShiftAndLength(std::uint32_t kind) {
  return kind == WindowSetting::kTransient || kind == WindowSetting::kExponential;
}

}  // namespace

bool WindowSetting::operator==(const WindowSetting& other) const {
  return kind == other.kind && shift == other.shift && length == other.length;
}

float* WindowSetting::GetEditableShift() { return HasShiftAndLength(kind) ? &shift : nullptr; }

float* WindowSetting::GetEditableLength() { return HasShiftAndLength(kind) ? &length : nullptr; }

double WindowSetting::GetBandwidthFactor() const { return GetBandwidthFactor(kind); }

double WindowSetting::GetBandwidthFactor(std::uint32_t kind) {
  switch (kind) {
    case kHanning: return 1.5;
    case kFlatTop: return 3.7693699432470793;
    default: return 1.0;
  }
}

bool WindowSetting::WriteChunk(Stream& stream) const {
  ChunkWriter writer;
  return writer.Begin(stream, GetSize()) && stream.WriteU32(kind) && stream.WriteU32(reserved) &&
         stream.WriteFloat(shift) && stream.WriteFloat(length) && writer.End();
}

bool WindowSetting::ReadChunk(Stream& stream) {
  // An object that is read into again must not keep old values in fields that a short chunk does
  // not reach.
  const WindowSetting defaults;
  kind = defaults.kind;
  reserved = defaults.reserved;
  shift = defaults.shift;
  length = defaults.length;
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadU32(kind) && reader.ReadU32(reserved) && reader.ReadFloat(shift) &&
         reader.ReadFloat(length) && reader.End();
}

// For n = 100 the factor is exp(-2.9957 / 100), about 0.9705; multiplied 100 times it gives 0.05.
double ExponentialWindowFactor(int n) {
  const double samples = n <= 0 ? 1.0 : static_cast<double>(n);
  return std::exp(std::log(0.05) / samples);
}

}  // namespace m7100
