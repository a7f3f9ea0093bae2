/*
 * Turns blocks of tacho samples into a speed and a pulse flag per sample. Setup has to come first:
 * it prepares the low-pass, the crossing detector and the pulse meter, through which AddSamples
 * then runs each block. Results are built in vectors that only the feeding thread touches, and
 * Store swaps them under the lock with the ones FillBlock and GetSpeed read. The meter carries its
 * speed from block to block, so blocks must arrive in order.
 */
#include "analysis/speed/SpeedSourceAcSignal.h"

#include <cmath>
#include <limits>

#include "analysis/filters/IirFilter.h"
#include "core/log/Logger.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/dsp/ipps.h"

namespace SignalAnalysis {

namespace {

constexpr float kLowPassHz = 1000.0f;
// The pulse meter's rules: a crossing sooner than 1/8 of the last period is a glitch, and
// 10 glitches in a row stop it.
constexpr std::uint32_t kGlitchFactor = 8;
constexpr std::uint32_t kMostGlitches = 10;

}  // namespace

// The width starts at the largest double, so the first ordinary block finds it above 0.9 of its
// peak and sets a real one.
SpeedSourceAcSignal::SpeedSourceAcSignal(const m7100::SpeedSourceAcSignalParam& params, int channelsPerBoard)
    : SpeedSourceAc(ModuleChannelOf(params.channel, channelsPerBoard)),
      params_(params),
      width_(std::numeric_limits<double>::max()) {}

SpeedSourceAcSignal::~SpeedSourceAcSignal() = default;

void SpeedSourceAcSignal::Setup(const RecordingSetup& setup) {
  const int rate = setup.GetSampleRate();
  filter_ = std::make_unique<IirFilter>();
  // Where no low-pass can be set up for the rate, AddSamples works on the unfiltered samples.
  if (!filter_->InitLowPass(rate, kLowPassHz)) filter_.reset();
  const double sensitivity =
      channel_ >= 0 && channel_ < kAcChannelSlots ? setup.acSensors[channel_].sensitivity : 0.0;
  setupFailed_ = !(sensitivity > 0.0) || !std::isfinite(sensitivity) || rate <= 0;
  if (setupFailed_) {
    MainLog.WriteLog(0, L"Error while initializing AcToSpeed: channel = %d, sensitivity = %g, sample rate = %d",
                     channel_, sensitivity, rate);
    minWidth_ = 0.0;
  } else {
    // The sample value of one unit of the board's scaled input.
    minWidth_ = 1.0 / sensitivity;
  }
  crossing_.Init(0.0);
  meter_.Init(rate, 1.0, setup.tachoSensor.minSpeed, kGlitchFactor, kMostGlitches);
}

void SpeedSourceAcSignal::AddSamples(const double* samples, unsigned count) {
  if (setupFailed_ || !samples || count == 0 || count > static_cast<unsigned>(std::numeric_limits<int>::max())) {
    // Storing nothing drops the previous block, so readers get not valid instead of an outdated
    // speed.
    Store(0);
    return;
  }
  const int n = static_cast<int>(count);
  const double* x = samples;
  if (filter_) {
    filtered_.resize(count);
    filter_->Filter(samples, filtered_.data(), n);
    x = filtered_.data();
  }
  double largest = 0.0;
  ippsMax_64f(x, n, &largest);
  // The width stays while it lies between 10 % and 90 % of the block's peak, so small level
  // changes do not move the re-arming point. A width of 5, set at a peak of 10, is kept for peaks
  // from about 5.6 to 50.
  if (width_ > 0.9 * largest || width_ < 0.1 * largest) {
    width_ = 0.5 * largest;
    // In a block without positive samples half the peak is 0 or less; the minimum keeps the width
    // above 0.
    if (minWidth_ > width_) width_ = minWidth_;
    crossing_.SetHysteresis(width_);
  }
  blockSpeeds_.resize(count);
  blockPulses_.resize(count);
  double* speeds = blockSpeeds_.data();
  std::uint8_t* pulses = blockPulses_.data();
  bool accepted = false;
  // Samples before the first change in this block get the speed the meter held at the end of the
  // last one.
  double speed = meter_.GetSpeed();
  for (int i = 0; i < n; ++i) {
    meter_.Process(crossing_.Process(x[i]), accepted);
    pulses[i] = accepted ? 1 : 0;
    // The meter's speed moves only where it says so.
    if (meter_.changed) {
      // Cleared here by the reader of the flag, so that it marks the next change only.
      meter_.changed = false;
      speed = meter_.GetSpeed();
    }
    speeds[i] = speed;
  }
  Store(count);
}

void SpeedSourceAcSignal::Store(unsigned count) {
  blockSpeeds_.resize(count);
  blockPulses_.resize(count);
  CSingleLock lock(&lock_, TRUE);
  // The swap hands back the vectors of the previous block, so AddSamples resizes them and writes
  // every place anew.
  speeds_.swap(blockSpeeds_);
  pulses_.swap(blockPulses_);
}

void SpeedSourceAcSignal::FillBlock(bool withPulses, double* speeds, std::uint8_t* pulses, unsigned count,
                                    bool& valid) {
  CSingleLock lock(&lock_, TRUE);
  const unsigned stored = static_cast<unsigned>(speeds_.size());
  valid = stored > 0;
  if (count == 0) return;
  const int n = static_cast<int>(count);
  if (stored == 0) {
    FillConstant(0.0, speeds, pulses, count);
    return;
  }
  // With 100 stored and 128 asked for, places 100..127 repeat entry 99. At least one is copied
  // here, as both empty cases have returned, so the index copied - 1 is valid.
  const unsigned copied = stored < count ? stored : count;
  const int rest = static_cast<int>(count - copied);
  ippsCopy_64f(speeds_.data(), speeds, static_cast<int>(copied));
  ippsSet_64f(speeds_[copied - 1], speeds + copied, rest);
  if (withPulses) {
    ippsCopy_8u(pulses_.data(), pulses, static_cast<int>(copied));
    ippsSet_8u(pulses_[copied - 1], pulses + copied, rest);
  } else {
    ippsSet_8u(0, pulses, n);
  }
}

double SpeedSourceAcSignal::GetSpeed(unsigned index) const {
  CSingleLock lock(&lock_, TRUE);
  return index < speeds_.size() ? speeds_[index] : 0.0;
}

}  // namespace SignalAnalysis
