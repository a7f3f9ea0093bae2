#pragma once
// Speed from a DC channel: the channel's value, less its offset, times the factor that
// turns one unit of the sensor into Hz (1 / sensitivity, times the unit's factor to Hz).
// Speeds below the set-up's minimum speed are 0. The last speed is kept until the next
// DC value comes, across set-ups too.

#include "analysis/speed/SpeedSource.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "platform/base/Sync.h"

struct RecordingSetup;

namespace SignalAnalysis {

class SpeedSourceDc : public SpeedSource {
 public:
  // Throws utils::UtilsError "Error while initializing DcToSpeed: channel = %d" for a
  // channel on the board of 4 or more.
  SpeedSourceDc(const m7100::SpeedSourceDcParam& params, int channelsPerBoard);

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  void FillBlock(bool withPulses, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) override;
  double GetSpeed(unsigned index) const override;

  // A unit that is not a frequency is logged and counts as Hz. A sensitivity that is not a
  // number above 0 is a set-up error (logged): every DC value then gives speed 0, not
  // valid.
  void InitFactor(const RecordingSetup& setup);
  void SetDcValue(double value);
  int GetChannel() const { return channel_; }

  bool IsValid() const;
  double GetFactor() const { return factor_; }
  double GetOffset() const { return offset_; }
  double GetMinimum() const { return minimum_; }

 private:
  m7100::SpeedSourceDcParam params_;
  int channel_;
  mutable CCriticalSection lock_;
  // Read by both sides under the lock.
  double speed_ = 0.0;
  bool valid_ = false;
  // Set up before the measurement, read by the feeding thread.
  double factor_ = 1.0;
  double offset_ = 0.0;
  double minimum_ = 0.0;
  bool setupFailed_ = false;
};

}  // namespace SignalAnalysis
