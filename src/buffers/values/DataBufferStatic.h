#pragma once
// A single value per record (overall values, speed, DC, levels, severities and the
// other single-value types) with the minimum and maximum seen while averaging.

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferStatic : public DataBuffer {
 public:
  DataBufferStatic();
  // The kind's values still answer here, so appended records hand the item its value
  // (the base's destructor would only see the base's no value).
  ~DataBufferStatic() override { FinishOutput(); }

  double GetValue() const { return value_; }
  void SetValue(double value) { value_ = value; }
  double GetMinimumValue() const { return minimum_; }
  double GetMaximumValue() const { return maximum_; }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  void ClearValues() override;

  // -- values and trends --
  int GetTrendRowCount() const override { return 1; }
  void PushTrendPoint() override;
  void RebuildTrend() override;
  void FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const override;
  void FillCurrentTrendPoint(TrendPoint& point) const override;
  bool IsSingleValue() const override { return true; }
  // With more than one average done the extremes widen to the value; else both become it.
  void UpdateMinMax(double value);
  // The record's value (0 when it holds none); the decibels of an older sound-level
  // record made linear.
  static double RecordValue(const DataFileIndexEntry& entry);

  // -- conditions, references and durations --
  bool SetCondition(ValueCondition* condition) override;
  bool IsValueAccepted() override;

 protected:
  double value_;
  double minimum_;
  double maximum_;
};

}  // namespace m7100
