#pragma once
// An ultrasound measurement: two values, and the two overall values (0-P and crest)
// it is made of in two sub-buffers.

#include <array>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferHolder.h"

namespace m7100 {

class DataBufferUltrasound : public DataBuffer {
 public:
  DataBufferUltrasound();
  // The kind's values still answer here, so appended records hand the item its value
  // (the base's destructor would only see the base's no value).
  ~DataBufferUltrasound() override { FinishOutput(); }

  // Nothing to prepare; the processor calls it where the phase-shift processor calls
  // its counterpart.
  void PrepareSubBuffers() {}

  std::array<double, 2>& GetValues2() { return values_; }
  DataBufferHolder& GetSubBuffer(int i) { return subBuffers_[static_cast<std::size_t>(i)]; }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  void ClearValues() override;

  // -- values and trends --
  int GetTrendRowCount() const override { return 2; }
  void PushTrendPoint() override;
  void RebuildTrend() override;
  void FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const override;
  void FillCurrentTrendPoint(TrendPoint& point) const override;
  bool IsSingleValue() const override { return true; }

  // -- conditions, references and durations --

 protected:
  std::array<double, 2> values_;
  std::array<DataBufferHolder, 2> subBuffers_;
};

}  // namespace m7100
