#pragma once
// A time signal: n samples with one status byte per sample, and their extremes.

#include <cstdint>
#include <vector>

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferTime : public DataBuffer {
 public:
  DataBufferTime();

  bool Allocate(int count) override;

  std::uint32_t GetCapacity() const { return capacity_; }
  double* GetSamples() { return samples_.data(); }
  BYTE* GetStatusBytes() { return status_.data(); }
  // The record's samples times factor with their marks, and their extremes (as PostRead takes them) in the
  // same pass; n is cut to the capacity. Returns the count stored.
  std::uint32_t StoreSamples(const double* values, double factor, const BYTE* marks, std::uint32_t n);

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
  bool HasMinMax() const override { return true; }
  double GetMinimum() const override { return minimum_; }
  double GetMaximum() const override { return maximum_; }
  // The range drawn; a page that scales a waveform itself sets it after NewData.
  void SetExtremes(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
  }

  // -- conditions, references and durations --
  bool LoadReference(const std::wstring& folder) override;

 protected:
  std::uint32_t capacity_ = 0;
  std::vector<double> samples_;
  std::vector<BYTE> status_;
  double minimum_;
  double maximum_;
};

}  // namespace m7100
