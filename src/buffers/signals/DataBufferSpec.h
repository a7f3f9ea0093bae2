#pragma once
// A spectrum: arrays A and B of n values, optional arrays C and D, a work array of the
// block length of the line count (the time signal), the index window of that time signal
// with its trigger index, and a result area.

#include <array>
#include <cstdint>
#include <vector>

#include "buffers/DataBuffer.h"
#include "datamodel/records/TrendView.h"

namespace m7100 {

class DataBufferSpec : public DataBuffer {
 public:
  static constexpr std::size_t kResultAreaSize = 56;

  DataBufferSpec();

  bool Allocate(int count) override;
  void CopyViewFrom(const DataBuffer* other) override;
  // Main arrays: A, B, then C and D in their order, each only when it holds values.
  void UpdateArrayList();

  std::uint32_t GetCapacity() const { return capacity_; }
  std::uint32_t GetWorkCapacity() const { return workCapacity_; }
  std::uint32_t GetSpectrumValueCount() const { return valueCount_; }
  std::uint32_t GetWorkLength() const { return workLength_; }
  double* GetArrayA() { return a_.data(); }
  double* GetArrayB() { return b_.data(); }
  std::vector<double>& GetArrayC() { return c_; }
  std::vector<double>& GetArrayD() { return d_; }
  double* GetWorkArray() { return work_.data(); }
  // The index window over the time signal, shared by every graph of the buffer.
  TrendView& GetTimeView() { return timeView_; }
  const TrendView& GetTimeView() const { return timeView_; }
  // The pre-trigger position the time cursor was last set to; -1 before the first.
  int GetTimeTriggerIndex() const { return timeTriggerIndex_; }
  void SetTimeTriggerIndex(int index) { timeTriggerIndex_ = index; }
  std::array<BYTE, kResultAreaSize>& GetResultArea() { return resultArea_; }

  // The result area holds the seven harmonic RMS values of the last spectrum, in the
  // order SignalAnalysis::Signal::GetHarmonicRms gives them.
  enum HarmonicResult { kOverallRms, kRms1x, kRms2x, kRms3x, kHarmonicsRms, kHigherHarmonicsRms, kNonHarmonicRms };
  static constexpr int kHarmonicResultCount = 7;
  void SetHarmonicResults(const double results[kHarmonicResultCount]);
  double GetHarmonicResult(HarmonicResult which) const;

  // -- records and payloads --

  // Arrays C and D are stored only when they hold exactly the record's count, and D only
  // together with C, so that a reader never takes D for C.
  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  std::uint64_t GetMinimumDataSize(std::uint32_t count) const override;
  double* GetDataPointer() override;
  void PostRead() override;
  void ClearValues() override;

  // -- values and trends --
  double* GetValues() override;
  int GetValueCount() const override;
  bool HasValueArray() const override { return true; }
  int GetArrayLength() const override;
  double GetAbscissaStart() const override;

  // -- conditions, references and durations --
  // A reference spectrum: floats in the project's references, doubles in a file.
  bool ReadReference(Stream& stream, bool fromProject) override;

 protected:
  std::uint32_t capacity_ = 0;
  std::uint32_t workCapacity_ = 0;
  std::uint32_t valueCount_ = 0;
  std::uint32_t workLength_ = 0;
  std::vector<double> a_;
  std::vector<double> c_;
  std::vector<double> d_;
  std::vector<double> b_;
  std::vector<double> work_;
  TrendView timeView_;
  int timeTriggerIndex_ = -1;
  std::array<BYTE, kResultAreaSize> resultArea_{};
};

}  // namespace m7100
