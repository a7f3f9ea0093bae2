#pragma once
// A cepstrum: n values and their extremes.

#include <cstdint>
#include <vector>

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferCeps : public DataBuffer {
 public:
  DataBufferCeps();

  bool Allocate(int count) override;

  std::uint32_t GetCapacity() const { return capacity_; }
  double* GetCepstrum() { return values_.data(); }
  // The extremes of the values; no value until someone stores them.
  double GetMinimum() const override { return minimum_; }
  double GetMaximum() const override { return maximum_; }
  void SetExtremes(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
  }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  std::uint64_t GetMinimumDataSize(std::uint32_t count) const override;
  double* GetDataPointer() override;
  void PostRead() override;

  // -- values and trends --
  double* GetValues() override;
  int GetValueCount() const override;
  bool HasValueArray() const override { return true; }
  int GetArrayLength() const override;

  // -- conditions, references and durations --
  bool LoadReference(const std::wstring& folder) override;

 protected:
  std::uint32_t capacity_ = 0;
  std::vector<double> values_;
  double minimum_;
  double maximum_;
};

}  // namespace m7100
