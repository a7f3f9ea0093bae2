#pragma once
// The phase shift between two channels: three values, and the amplitude and phase of
// each channel in two sub-buffers.

#include <array>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferHolder.h"

namespace m7100 {

class DataBufferPhaseShift : public DataBuffer {
 public:
  DataBufferPhaseShift();
  // The kind's values still answer here, so appended records hand the item its value
  // (the base's destructor would only see the base's no value).
  ~DataBufferPhaseShift() override { FinishOutput(); }

  // Sets both sub-buffers' definitions from the phase-shift definition: averages 1,
  // channel, revolutions, order (1.0 at a fixed frequency), unit mV, fixed frequency;
  // the second sub-buffer measures the second channel.
  void PrepareSubBuffers();

  std::array<double, 3>& GetValues3() { return values_; }
  DataBufferHolder& GetSubBuffer(int i) { return subBuffers_[static_cast<std::size_t>(i)]; }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  void ClearValues() override;

  // -- values and trends --
  int GetTrendRowCount() const override { return 5; }
  void PushTrendPoint() override;
  void RebuildTrend() override;
  void FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const override;
  void FillCurrentTrendPoint(TrendPoint& point) const override;
  bool IsSingleValue() const override { return true; }

  // -- conditions, references and durations --

 protected:
  std::array<double, 3> values_;
  std::array<DataBufferHolder, 2> subBuffers_;
};

}  // namespace m7100
