#pragma once
// Shaft centre line: the gaps of two probes and the X and Y position computed from
// them.

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferGaps : public DataBuffer {
 public:
  DataBufferGaps();
  // The kind's values still answer here, so appended records hand the item its value
  // (the base's destructor would only see the base's no value).
  ~DataBufferGaps() override { FinishOutput(); }

  double GetGapA() const { return gapA_; }
  double GetGapB() const { return gapB_; }
  void SetGaps(double a, double b) {
    gapA_ = a;
    gapB_ = b;
  }
  double GetX() const { return x_; }
  void SetXY(double x, double y) {
    x_ = x;
    y_ = y;
  }
  double GetY() const { return y_; }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  void PostRead() override;

  // -- values and trends --
  int GetTrendRowCount() const override { return 4; }
  void PushTrendPoint() override;
  void RebuildTrend() override;
  void FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const override;
  void FillCurrentTrendPoint(TrendPoint& point) const override;
  bool IsSingleValue() const override { return true; }

  // -- conditions, references and durations --

 protected:
  double gapA_;
  double gapB_;
  double x_;
  double y_;
};

}  // namespace m7100
