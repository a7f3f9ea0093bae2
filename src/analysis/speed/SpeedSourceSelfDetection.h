#pragma once
// The self-detection kinds carry only what the spectrum processors need to find the speed
// in their own spectrum: the smallest peak that counts, the band to search and the speed
// to take when the search finds none (a band of (0, 0) means speed 0). As block sources
// they give 0, valid. t is the speed detection tolerance in percent of the spectrum
// evaluation settings.

#include <memory>

#include "analysis/speed/SpeedSource.h"
#include "datamodel/sensors/SpeedSourceParam.h"

namespace SignalAnalysis {

class SpeedSourceAcSignal;

struct SpeedInterval {
  double low = 0.0;
  double high = 0.0;
};

class SpeedSourceSelfDetection : public SpeedSource {
 public:
  void FillBlock(bool withPulses, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) override;
  double GetSpeed(unsigned) const override { return 0.0; }

  virtual double GetMinPeakRms() const = 0;
  virtual SpeedInterval GetSearchInterval() const = 0;
  virtual double GetExpectedSpeed() const = 0;

 protected:
  explicit SpeedSourceSelfDetection(unsigned tolerancePercent) : tolerancePercent_(tolerancePercent) {}
  // (v less t percent of it, v).
  SpeedInterval ToleranceBelow(double v) const;

  unsigned tolerancePercent_;
};

// Between the minimum and maximum speed.
class SpeedSourceSelfDetectionInterval : public SpeedSourceSelfDetection {
 public:
  explicit SpeedSourceSelfDetectionInterval(const m7100::SpeedSourceSelfDetectionIntervalParam& params)
      : SpeedSourceSelfDetection(0), params_(params) {}

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  double GetMinPeakRms() const override { return params_.minPeakRms; }
  SpeedInterval GetSearchInterval() const override { return {params_.minSpeed, params_.maxSpeed}; }
  double GetExpectedSpeed() const override { return 0.0; }

 private:
  m7100::SpeedSourceSelfDetectionIntervalParam params_;
};

// Up to t percent below an expected speed, which is also the fallback.
class SpeedSourceSelfDetectionValue : public SpeedSourceSelfDetection {
 public:
  SpeedSourceSelfDetectionValue(const m7100::SpeedSourceSelfDetectionValueParam& params, unsigned tolerancePercent)
      : SpeedSourceSelfDetection(tolerancePercent), params_(params) {}

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  double GetMinPeakRms() const override { return params_.minPeakRms; }
  SpeedInterval GetSearchInterval() const override { return ToleranceBelow(params_.value); }
  double GetExpectedSpeed() const override { return params_.value; }

 private:
  m7100::SpeedSourceSelfDetectionValueParam params_;
};

// Up to t percent below the line frequency (read from the pulses of an AC channel) times
// the gear coefficient; an induction motor slips below its synchronous speed.
class SpeedSourceSelfDetectionLineFreq : public SpeedSourceSelfDetection {
 public:
  // lineSource: the pulse source on the channel the parameters name; null gives speed 0.
  SpeedSourceSelfDetectionLineFreq(const m7100::SpeedSourceSelfDetectionLineFreqParam& params,
                                   std::shared_ptr<SpeedSourceAcSignal> lineSource, unsigned tolerancePercent);
  ~SpeedSourceSelfDetectionLineFreq() override;

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  double GetMinPeakRms() const override { return params_.minPeakRms; }
  // (0, 0) while the line frequency is 0.
  SpeedInterval GetSearchInterval() const override;
  // Half a percent below the line frequency, without the gear coefficient.
  double GetExpectedSpeed() const override;

  const std::shared_ptr<SpeedSourceAcSignal>& GetLineSource() const { return lineSource_; }

 private:
  double LineFrequency() const;

  m7100::SpeedSourceSelfDetectionLineFreqParam params_;
  std::shared_ptr<SpeedSourceAcSignal> lineSource_;
};

}  // namespace SignalAnalysis
