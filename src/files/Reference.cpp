/*
 * Reads and writes reference blocks. Reading goes through one common step that takes the header,
 * settles which definition applies and moves past the flagged sensor chunks; the spectrum or
 * single value is then read from where the stream stands. The writers share a block start that
 * derives the value count from the definition, so header and payload agree on the length. A failed
 * call returns false.
 */
#include "files/Reference.h"

#include <algorithm>

#include "core/io/Stream.h"
#include "core/log/Ret.h"
#include "datamodel/sensors/Sensors.h"

namespace m7100 {

namespace {

// The sensor is read into a local object and dropped; only the stream position matters. Its chunk
// type follows from the definition, so the definition must be settled before this is called.
bool SkipSensor(Stream& stream, const MeasDef& def) {
  if (def.IsAcSignal()) {
    AcSensor sensor;
    return sensor.ReadChunk(stream);
  }
  if (def.IsDc()) {
    DcSensor sensor;
    return sensor.ReadChunk(stream);
  }
  stream.SetError(StructSizeError);
  return false;
}

}  // namespace

bool Reference::ReadHeader(Stream& stream, const MeasDef* fallback) {
  if (!header.Read(stream)) return false;
  if (header.defFlag == 1) {
    if (!def.Read(stream)) return false;
  } else {
    if (fallback == nullptr) {
      stream.SetError(BadArg);
      return false;
    }
    // The copy makes def valid for the sensor chunks below and for the caller, just as if the
    // block had held its own definition.
    def = *fallback;
  }
  if (header.channel1Flag == 1 && !SkipSensor(stream, def)) return false;
  if (header.channel2Flag == 1 && !SkipSensor(stream, def)) return false;
  return true;
}

bool ReferenceSpectrum::ReadValues(Stream& stream, const MeasDef* fallback, std::uint32_t width) {
  Clear();
  if (!ReadHeader(stream, fallback)) return false;
  const std::uint32_t count = header.valueCount;
  const std::int64_t position = stream.Tell();
  const std::int64_t size = stream.Size();
  // The product is formed in 64 bits so that a huge count cannot wrap and pass. With 100 bytes
  // left, 12 values of width 8 need 96 and pass, while 13 need 104 and fail before anything is
  // allocated.
  if (position < 0 || size < position ||
      static_cast<std::uint64_t>(count) * width > static_cast<std::uint64_t>(size - position)) {
    stream.SetError(StructSizeError);
    return false;
  }
  if (count == 0) return true;
  // Values collect in a local buffer and move to the member only when complete, so a short read
  // cannot leave a partly filled array there.
  std::unique_ptr<double[]> read(new double[count]);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (width == 8) {
      if (!stream.ReadDouble(read[i])) return false;
    } else {
      float value = 0.0f;
      if (!stream.ReadFloat(value)) return false;
      read[i] = value;
    }
  }
  values = std::move(read);
  return true;
}

bool ReferenceSpectrum::Read(Stream& stream, const MeasDef* fallback) {
  if (ReadValues(stream, fallback, 8)) return true;
  Clear();
  return false;
}

bool ReferenceSpectrum::ReadFloat(Stream& stream, const MeasDef* fallback) {
  if (ReadValues(stream, fallback, 4)) return true;
  Clear();
  return false;
}

bool ReferenceValue::Read(Stream& stream, const MeasDef* fallback) {
  Clear();
  return ReadHeader(stream, fallback) && stream.ReadDouble(value);
}

}  // namespace m7100

namespace {

// Header and definition of a block; count gets the definition's value count.
bool WriteBlockStart(m7100::Stream& stream, const FILETIME& time, double number, MeasDef* def, std::uint32_t& count) {
  // Sets count only on the path that writes the header, from the same number that goes into
  // valueCount; the callers use it as their loop limit. A negative value count is written as 0.
  if (def == nullptr) {
    stream.SetError(m7100::BadArg);
    return false;
  }
  MeasHeader header;
  header.defFlag = 1;
  header.time = time;
  header.measTime = time;
  header.speed = number;
  const int values = def->GetValueCount();
  count = values > 0 ? static_cast<std::uint32_t>(values) : 0;
  header.valueCount = count;
  return header.Write(stream) && def->Write(stream);
}

}  // namespace

bool WriteReferenceDoubles(m7100::Stream& stream, const std::vector<double>& data, const FILETIME& time,
                           double number, MeasDef* def) {
  std::uint32_t count = 0;
  // Checked before the first write, so too little data leaves no half block in the stream. A null
  // definition passes here and is refused by WriteBlockStart. Surplus values are ignored: 10
  // values for a count of 8 write the first 8.
  if (def != nullptr && data.size() < static_cast<std::size_t>(std::max(def->GetValueCount(), 0))) {
    stream.SetError(m7100::BadArg);
    return false;
  }
  if (!WriteBlockStart(stream, time, number, def, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!stream.WriteDouble(data[i])) return false;
  return true;
}

bool WriteReferenceFloats(m7100::Stream& stream, const std::vector<float>& data, const FILETIME& time,
                          double number, MeasDef* def) {
  std::uint32_t count = 0;
  if (def != nullptr && data.size() < static_cast<std::size_t>(std::max(def->GetValueCount(), 0))) {
    stream.SetError(m7100::BadArg);
    return false;
  }
  if (!WriteBlockStart(stream, time, number, def, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!stream.WriteFloat(data[i])) return false;
  return true;
}

bool WriteReferenceValue(m7100::Stream& stream, double value, const FILETIME& time, double number, MeasDef* def) {
  std::uint32_t count = 0;
  return WriteBlockStart(stream, time, number, def, count) && stream.WriteDouble(value);
}

bool WriteReferenceDefinition(m7100::Stream& stream, const FILETIME& time, double number, MeasDef* def) {
  std::uint32_t count = 0;
  return WriteBlockStart(stream, time, number, def, count);
}
