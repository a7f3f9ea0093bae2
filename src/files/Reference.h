#pragma once
// A stored reference of a measurement item: a block of a header, the definition when
// the header's definition flag is set, the sensor chunks of the channels whose flags
// are set (passed over), then the payload: a spectrum (float32 values in the project's
// "references" file, float64 in a numbered reference file) or one float64 value.

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "platform/base/WinTime.h"

namespace m7100 {

class Stream;

class Reference {
 public:
  Reference() = default;
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
  virtual ~Reference() = default;
  // Drops the payload.
  virtual void Clear() = 0;

  // Header, the definition (the fallback's copy when the block has none; fails without
  // one), then past the flagged sensor chunks. Any short or failed read fails.
  bool ReadHeader(Stream& stream, const MeasDef* fallback);

  MeasHeader header;
  MeasDef def;
};

class ReferenceSpectrum : public Reference {
 public:
  void Clear() override { values.reset(); }
  // Value-count float64 values; a count larger than the bytes left fails with 20
  // before any allocation. Cleared on failure.
  bool Read(Stream& stream, const MeasDef* fallback);
  // The same from float32 values.
  bool ReadFloat(Stream& stream, const MeasDef* fallback);

  std::unique_ptr<double[]> values;  // header.valueCount values, or none

 private:
  bool ReadValues(Stream& stream, const MeasDef* fallback, std::uint32_t width);
};

class ReferenceValue : public Reference {
 public:
  void Clear() override {}
  bool Read(Stream& stream, const MeasDef* fallback);

  double value = 0.0;
};

}  // namespace m7100

// Block writers: a cleared header with the definition flag, both times set to time,
// the number at the speed field and the definition's value count, the header and the
// definition, then the payload. No sensor chunks. False without a definition, when
// the data hold fewer values than the count, or when a write fails.
bool WriteReferenceDoubles(m7100::Stream& stream, const std::vector<double>& data, const FILETIME& time,
                           double number, MeasDef* def);
bool WriteReferenceFloats(m7100::Stream& stream, const std::vector<float>& data, const FILETIME& time,
                          double number, MeasDef* def);
bool WriteReferenceValue(m7100::Stream& stream, double value, const FILETIME& time, double number, MeasDef* def);
bool WriteReferenceDefinition(m7100::Stream& stream, const FILETIME& time, double number, MeasDef* def);
