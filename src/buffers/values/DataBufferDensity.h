#pragma once
// An amplitude density: the counts of the inner measurement's values per logarithmic
// band (the histogram block) and a sub-buffer of the inner measurement type.

#include <cstdint>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferHolder.h"
#include "datamodel/measdef/Density.h"

namespace m7100 {

class DataBufferDensity : public DataBuffer {
 public:
  explicit DataBufferDensity(const MeasDef& def);

  // Re-makes the sub-buffer from a copy of the current definition with its inner type
  // as type (id 0) and clears the histogram.
  void PrepareInner();

  DensityValues& GetHistogram() { return histogram_; }
  const DensityValues& GetHistogram() const { return histogram_; }
  DataBufferHolder& GetInnerBuffer() { return inner_; }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  void ClearValues() override;
  std::uint32_t GetExtraDataSize() const override;
  bool WriteExtraData(Stream& stream) override;
  std::uint32_t GetOldDataSize(DataBufferOld& old) const override;

  // -- values and trends --
  bool IsDensity() const override { return true; }
  bool HasValueArray() const override { return true; }
  // The histogram as text lines, each ending in ";".
  void DumpDebug(std::ostream& out) const override;

  // -- conditions, references and durations --

 protected:
  // Makes the inner sub-buffer; none for a wrapper as inner type.
  void MakeInner(const MeasDef& def);

  std::uint32_t word_ = 0;
  DensityValues histogram_;
  DataBufferHolder inner_;
};

}  // namespace m7100
