#pragma once
// Octave or third-octave bands: one array of three overall values followed by the n
// band values, and the octave graph's view state.

#include <cstdint>
#include <vector>

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferOctave : public DataBuffer {
 public:
  static constexpr int kOverallValues = 3;

  DataBufferOctave();

  bool Allocate(int count) override;
  void CopyViewFrom(const DataBuffer* other) override;

  std::uint32_t GetCapacity() const { return capacity_; }
  // Null until allocated.
  double* GetOverallValues() { return overall_; }
  double* GetBands() { return bands_; }
  double GetViewValue() const { return viewValue_; }
  std::int32_t GetViewWord() const { return viewWord_; }
  void SetViewState(double value, std::int32_t word) {
    viewValue_ = value;
    viewWord_ = word;
  }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  std::uint64_t GetMinimumDataSize(std::uint32_t count) const override;
  double* GetDataPointer() override;

  // -- values and trends --
  // The band array.
  double* GetValues() override;
  int GetValueCount() const override;
  bool HasValueArray() const override { return true; }
  double GetAbscissaStep() const override { return 0.0; }

  // -- conditions, references and durations --
  bool LoadReference(const std::wstring& folder) override;

 protected:
  std::uint32_t capacity_ = 0;
  std::vector<double> values_;
  double* overall_ = nullptr;
  double* bands_ = nullptr;
  double viewValue_ = 0.0;
  std::int32_t viewWord_ = 0;
};

}  // namespace m7100
