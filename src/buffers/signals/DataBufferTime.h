#pragma once
// A time signal: n samples with one status byte per sample, and their extremes.

#include <algorithm>
#include <cstdint>
#include <limits>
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
  // The plain extremes of a record's first count samples, NaN passed over and nothing else tested, taken while
  // the record is written (ScaleIntoRecord); the buffer tells from them whether its range needs a full scan.
  struct LeadingRange {
    double lowest = std::numeric_limits<double>::max();
    double highest = -std::numeric_limits<double>::max();
    std::uint32_t count = 0;
    // One more sample by the same rule.
    void Add(double x) {
      lowest = std::min(lowest, x);
      highest = std::max(highest, x);
      ++count;
    }
  };
  // to[i] = from[i] * factor, the extremes of what was stored added to range (which then counts n more).
  static void ScaleIntoRecord(const double* from, double factor, double* to, std::uint32_t n, LeadingRange& range);
  // A record already scaled, whose first n samples and marks become the buffer's by exchanging the arrays when
  // they have the buffer's sizes (values and marks then hold the buffer's former arrays); stored as
  // StoreSamples does otherwise. leading holds the extremes of the samples written so far with ScaleIntoRecord.
  // Returns the count stored.
  std::uint32_t ExchangeRecord(std::vector<double>& values, std::vector<BYTE>& marks, std::uint32_t n,
                               const LeadingRange& leading);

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
  // Names the sample and mark arrays the buffer holds now in its array lists, which every
  // reader of the record by list (exports, the on-line link) goes through.
  void RegisterArrays();

  std::uint32_t capacity_ = 0;
  std::vector<double> samples_;
  std::vector<BYTE> status_;
  double minimum_;
  double maximum_;
};

}  // namespace m7100
