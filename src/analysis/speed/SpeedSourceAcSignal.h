#pragma once
// Speed from tacho pulses on an AC channel: the block is low-passed at 1 kHz where the rate
// allows, each rising crossing of 0 (re-armed below minus the hysteresis width, which
// follows half the block's largest sample) ends a pulse period, and the pulse meter turns
// the periods into a speed for every sample, with a pulse flag where it accepted one.

#include <memory>
#include <vector>

#include "analysis/pulses/PulseSpeedMeter.h"
#include "analysis/pulses/ThresholdCrossing.h"
#include "analysis/speed/SpeedSourceAc.h"
#include "datamodel/sensors/SpeedSourceParam.h"

class IirFilter;

namespace SignalAnalysis {

class SpeedSourceAcSignal : public SpeedSourceAc {
 public:
  SpeedSourceAcSignal(const m7100::SpeedSourceAcSignalParam& params, int channelsPerBoard);
  ~SpeedSourceAcSignal() override;

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  // Beyond the stored speeds the last one (and, with pulses, the last flag) is repeated;
  // valid once a block has been stored.
  void FillBlock(bool withPulses, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) override;
  // The stored speed of that sample of the last block; 0 past its end.
  double GetSpeed(unsigned index) const override;

  // The current hysteresis width is kept across set-ups. A channel that is not an AC
  // channel of the board, or a sensitivity that is not a number above 0, is a set-up
  // error (logged): the source then stores no speeds (speed 0, not valid).
  void Setup(const RecordingSetup& setup) override;
  void AddSamples(const double* samples, unsigned count) override;

  double GetHysteresisWidth() const { return width_; }
  double GetMinimumWidth() const { return minWidth_; }
  bool HasFilter() const { return filter_ != nullptr; }

 private:
  void Store(unsigned count);

  m7100::SpeedSourceAcSignalParam params_;
  bool setupFailed_ = false;
  // Read by both sides under the lock.
  std::vector<double> speeds_;
  std::vector<std::uint8_t> pulses_;
  // The feeding thread's own: the block being worked on, swapped in under the lock.
  std::vector<double> blockSpeeds_;
  std::vector<std::uint8_t> blockPulses_;
  double minWidth_ = 0.0;
  double width_;
  std::unique_ptr<IirFilter> filter_;
  std::vector<double> filtered_;
  ThresholdCrossing crossing_;
  PulseSpeedMeter meter_;
};

}  // namespace SignalAnalysis
