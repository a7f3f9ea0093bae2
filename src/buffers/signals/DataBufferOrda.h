#pragma once
// An order analysis: amplitude and phase of the first 11 orders, optional arrays C
// and D, and the scale (the largest amplitude).

#include <array>
#include <vector>

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferOrda : public DataBuffer {
 public:
  static constexpr int kOrders = 11;

  DataBufferOrda();

  // Main arrays: amplitudes, phases, then C when it holds values, then D when C and D
  // hold values.
  void UpdateArrayList();

  std::array<double, kOrders>& GetAmplitudes() { return amplitudes_; }
  std::array<double, kOrders>& GetPhases() { return phases_; }
  std::vector<double>& GetArrayC() { return c_; }
  std::vector<double>& GetArrayD() { return d_; }
  double GetScale() const { return scale_; }

  // -- records and payloads --

  // Always 11 orders, whatever the header's count; C and D as for spectra.
  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  double* GetDataPointer() override;
  void PostRead() override;
  void ClearValues() override;

  // -- values and trends --
  int GetTrendRowCount() const override { return 44; }
  void PushTrendPoint() override;
  void RebuildTrend() override;
  bool HasValueArray() const override { return true; }
  // n amplitudes and n phases of a stored record, the first 11 of each kept; the third
  // array when the payload holds 3n values and the fourth when it holds 4n, each emptied
  // otherwise; then the main arrays are updated. False, with the 11 places no value and
  // both vectors emptied, when the record cannot hold its n values or cannot be read.
  bool ReadOrdaRecord(const DataFileIndexEntry& entry, double* amplitudes, double* phases, std::vector<double>& third,
                      std::vector<double>& fourth, int n);
  bool ReadOrdaRecordAt(int index, double* amplitudes, double* phases, std::vector<double>& third,
                        std::vector<double>& fourth, int n);
  // ReadOrdaRecord from another stream on the data file.
  bool ReadOrdaRecordFrom(Stream& stream, const DataFileIndexEntry& entry, double* amplitudes, double* phases,
                          std::vector<double>& third, std::vector<double>& fourth, int n);

  // -- conditions, references and durations --
  bool LoadReference(const std::wstring& folder) override;

 protected:
  std::array<double, kOrders> amplitudes_;
  std::array<double, kOrders> phases_;
  std::vector<double> c_;
  std::vector<double> d_;
  double scale_ = 1.0;
};

}  // namespace m7100
