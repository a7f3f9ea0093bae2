#pragma once
// Amplitude and phase of one order, with the amplitude's minimum and maximum.

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferAps : public DataBuffer {
 public:
  DataBufferAps();
  // The kind's values still answer here, so appended records hand the item its value
  // (the base's destructor would only see the base's no value).
  ~DataBufferAps() override { FinishOutput(); }

  double GetAmplitude() const { return amplitude_; }
  double GetPhase() const { return phase_; }
  void SetAmplitudePhase(double amplitude, double phase) {
    amplitude_ = amplitude;
    phase_ = phase;
  }
  // The values themselves, for readers that fill them in place.
  double* GetAmplitudePtr() { return &amplitude_; }
  double* GetPhasePtr() { return &phase_; }
  double GetAmplitudeMinimum() const { return minimum_; }
  double GetAmplitudeMaximum() const { return maximum_; }

  // -- records and payloads --

  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  bool ReadRecord(int index) override;
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;
  void ClearValues() override;

  // -- values and trends --
  int GetTrendRowCount() const override { return 4; }
  void PushTrendPoint() override;
  void RebuildTrend() override;
  void FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const override;
  void FillCurrentTrendPoint(TrendPoint& point) const override;
  bool IsSingleValue() const override { return true; }
  bool IsAmplitudePhase() const override { return true; }
  // The two Cartesian trend rows of an amplitude and a phase in degrees: (a cos, a sin);
  // both no value when either input is.
  virtual void PolarToCartesian(double amplitude, double phase, double& first, double& second) const;
  void UpdateMinMax(double value);

  // -- conditions, references and durations --
  bool SetCondition(ValueCondition* condition) override;
  bool IsValueAccepted() override;

 protected:
  double amplitude_;
  double phase_;
  double minimum_;
  double maximum_;
};

}  // namespace m7100
