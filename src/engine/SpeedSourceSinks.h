#pragma once
// The speed sources of a measurement as consumers of their board's frame decoder: a DC source takes one DC
// channel's value of every frame, an AC source the decoded blocks of one AC channel, and the module's speed
// source fills the per-sample speed and pulse arrays of every output block.

#include <cstdint>
#include <memory>
#include <vector>

#include "boards/FrameSink.h"

namespace SignalAnalysis {
class SpeedSource;
class SpeedSourceAc;
class SpeedSourceDc;
}  // namespace SignalAnalysis

class DcSpeedSink : public FrameSink {
 public:
  explicit DcSpeedSink(std::shared_ptr<SignalAnalysis::SpeedSourceDc> source) : source_(std::move(source)) {}
  int GetChannel() const override;
  void Setup(const RecordingSetup& stream) override;
  void SetDcValue(double value) override;

 private:
  std::shared_ptr<SignalAnalysis::SpeedSourceDc> source_;
};

class AcSpeedSink : public FrameSink {
 public:
  explicit AcSpeedSink(std::shared_ptr<SignalAnalysis::SpeedSourceAc> source) : source_(std::move(source)) {}
  int GetChannel() const override;
  void Setup(const RecordingSetup& stream) override;
  void Block(const double* samples, std::int32_t count) override;

 private:
  std::shared_ptr<SignalAnalysis::SpeedSourceAc> source_;
};

// Without a source (the common speed) every speed is 0 and the block's flag stays clear.
class ModulSpeedSink : public FrameSink {
 public:
  explicit ModulSpeedSink(std::shared_ptr<SignalAnalysis::SpeedSource> source) : source_(std::move(source)) {}
  void FillBlock(bool isBlockSink, const double* pulseSpeeds, const BYTE* tachoFlags, std::int32_t count,
                 bool& outFlag) override;

  const std::vector<double>& GetSpeeds() const { return speeds_; }
  const std::vector<std::uint8_t>& GetPulses() const { return pulses_; }
  const std::shared_ptr<SignalAnalysis::SpeedSource>& GetSource() const { return source_; }

 private:
  std::shared_ptr<SignalAnalysis::SpeedSource> source_;
  std::vector<double> speeds_;
  std::vector<std::uint8_t> pulses_;
};
