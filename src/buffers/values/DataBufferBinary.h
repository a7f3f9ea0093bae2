#pragma once
// A binary input: one byte per record.

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferBinary : public DataBuffer {
 public:
  DataBufferBinary();
  // The kind's values still answer here, so appended records hand the item its value
  // (the base's destructor would only see the base's no value).
  ~DataBufferBinary() override { FinishOutput(); }

  bool IsBinary() const override { return true; }

  BYTE GetByteValue() const { return value_; }
  void SetByteValue(BYTE value) { value_ = value; }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  void ClearValues() override;

  // -- values and trends --
  void FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const override;
  void FillCurrentTrendPoint(TrendPoint& point) const override;

  // -- conditions, references and durations --
  bool SetCondition(ValueCondition* condition) override;
  bool IsValueAccepted() override;

 protected:
  BYTE value_ = 0;
};

}  // namespace m7100
