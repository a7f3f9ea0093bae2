#pragma once
// An orbit: the time signals of two probes, the X and Y shaft positions computed from
// them, one status byte per sample, and the extremes of all four arrays.

#include <cstdint>
#include <vector>

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferOrbit : public DataBuffer {
 public:
  DataBufferOrbit();

  bool Allocate(int count) override;

  std::uint32_t GetCapacity() const { return capacity_; }
  double* GetChannelA() { return a_.data(); }
  double* GetChannelB() { return b_.data(); }
  double* GetX() { return x_.data(); }
  double* GetY() { return y_.data(); }
  BYTE* GetStatusBytes() { return status_.data(); }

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
  bool HasValueArray() const override { return true; }
  int GetArrayLength() const override;
  bool HasMinMax() const override { return true; }
  double GetMinimum() const override { return minimum_; }
  double GetMaximum() const override { return maximum_; }
  // The extremes as the processor found them over the arrays it wrote.
  void SetRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
  }

  // -- conditions, references and durations --
  bool LoadReference(const std::wstring& folder) override;

 protected:
  std::uint32_t capacity_ = 0;
  std::vector<double> a_;
  std::vector<double> b_;
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<BYTE> status_;
  double minimum_;
  double maximum_;
};

}  // namespace m7100
