#pragma once
// A filtered orbit: amplitude and phase of the first 11 orders of two channels, and
// the scale (the largest amplitude of both).

#include <array>
#include <cstdint>

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferFOrbit : public DataBuffer {
 public:
  static constexpr int kOrders = 11;

  DataBufferFOrbit();

  std::array<double, kOrders>& GetAmplitudesA() { return amplitudeA_; }
  std::array<double, kOrders>& GetPhasesA() { return phaseA_; }
  std::array<double, kOrders>& GetAmplitudesB() { return amplitudeB_; }
  std::array<double, kOrders>& GetPhasesB() { return phaseB_; }
  double GetScale() const { return scale_; }
  // The index window over the points of the orbit the graph rebuilds from the orders.
  TrendView& GetOrbitView() { return orbitView_; }

  // -- records and payloads --

  // Always 11 orders, whatever the header's count.
  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  double* GetDataPointer() override;
  void PostRead() override;
  void ClearValues() override;

  // -- values and trends --
  int GetTrendRowCount() const override { return 88; }
  void PushTrendPoint() override;
  void RebuildTrend() override;
  bool HasValueArray() const override { return true; }

  // -- conditions, references and durations --
  bool LoadReference(const std::wstring& folder) override;

 protected:
  std::array<double, kOrders> amplitudeA_;
  std::array<double, kOrders> phaseA_;
  std::array<double, kOrders> amplitudeB_;
  std::array<double, kOrders> phaseB_;
  double scale_ = 1.0;
  TrendView orbitView_;
};

}  // namespace m7100
