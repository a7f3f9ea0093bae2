#pragma once
// A board device for the module's tests: a loop thread that runs the hooks as the board loop does (set-up,
// stream information, initial blocks, data blocks until terminated), with blocks the test fills: a sine of
// the given amplitude on every AC channel and constant DC values.

#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "analysis/filters/BoardBlockRecord.h"
#include "boards/FrameSink.h"
#include "datamodel/records/MeasHeader.h"
#include "engine/ModulDevice.h"
#include "engine/ProcessorModul.h"

namespace pm::test {

class ScriptedDevice : public ModulDevice {
 public:
  ScriptedDevice() {
    for (int c = 0; c < kBoardAcChannels; ++c) {
      acPresent[c] = true;
    }
  }
  ~ScriptedDevice() override { StopLoop(); }

  void SetHooks(ModulHooks* hooks) override { hooks_ = hooks; }
  bool CreateSignalSource(BoardConfig*) override { return sourceMade; }
  bool IsNativeRate(int rate) override { return native.count(rate) != 0; }
  int GetMaxRate() override { return maxRate; }
  bool HasAcChannel(int channel) override { return channel >= 0 && channel < 4 && acPresent[channel]; }
  bool HasBlockSinkFor(int) const override { return false; }
  bool IsHardware() override { return false; }
  bool IsSimulated() override { return simulated; }
  bool IsSourceAtEnd() const override { return sourceAtEnd; }
  void SetRate(int r, bool) override { rate = forcedRate > 0 ? forcedRate : r; }
  bool SetChannelUse(const ChannelUse& use) override {
    channelUse = use;
    return acceptChannels;
  }
  void SetInitialBlocks(std::uint32_t blocks) override { initialBlocks = blocks; }
  void SetIcpSettleSeconds(std::uint32_t) override {}
  std::uint32_t SecondsToBlocks(double seconds) const override {
    return static_cast<std::uint32_t>(seconds * rate / blockLength);
  }
  void SetAutoRestart(bool) override {}
  void SetStartTime(const FILETIME&, LONG) override {}

  bool StartLoop() override {
    StopLoop();
    running = true;
    alive = true;
    loop_ = std::thread([this] { Loop(); });
    return true;
  }
  void WaitLoop() override {
    if (loop_.joinable()) {
      loop_.join();
    }
  }
  void StopLoop() override {
    running = false;
    WaitLoop();
  }
  void Terminate(bool) override {
    ++terminations;
    running = false;
  }
  bool IsRunning() const override { return running; }
  void RequestRestart() override { restart = true; }
  bool IsRestartRequested() const override { return restart; }
  void ClearRestartRequests() override { restart = false; }

  BoardBlockRecord* GetBlock() override { return &block_; }
  void GetBlockStatus(ModulBlockStatus& status) const override { status = ModulBlockStatus(); }
  double GetCurrentSpeed() const override { return speed; }
  FILETIME GetStreamStart() const override { return U64ToFileTime(133485408000000000ull); }
  int GetStreamRate() const override { return rate; }
  void AddChannelSink(std::shared_ptr<FrameSink>) override {}
  void AddBlockSink(std::shared_ptr<FrameSink>) override {}
  void AddDcSink(std::shared_ptr<FrameSink>) override {}
  void SetDcChannelTarget(int channel, ExternalDcValue* value) override {
    if (channel >= 0 && channel < kBoardDcChannels) dcTargets[channel] = value;
  }

  // Script.
  bool sourceMade = true;
  bool simulated = true;
  bool acceptChannels = true;
  bool acPresent[4] = {};
  std::set<int> native{32768, 65536, 196608};
  int maxRate = 65536;
  int rate = 65536;
  // A board rate of its own, whatever the module asks (0: the module's).
  int forcedRate = 0;
  int blockLength = 8192;
  double amplitude = 1.0;
  double frequency = 100.0;
  double dc[kBoardDcChannels] = {};
  double speed = 0.0;
  // After this many data blocks the source ends: OnAbort(sourceFinished) and the loop ends; -1 never.
  int abortAfter = -1;
  bool abortSourceFinished = true;
  // Called before each data block with its number (from 0).
  std::function<void(int)> beforeBlock;
  // The arrays of one block, each of blockLength entries.
  struct BlockArrays {
    std::vector<double>* channels;  // kBoardAcChannels of them
    std::vector<std::uint8_t>& triggerMarks;
    std::vector<std::uint8_t>& tachoMarks;
    std::vector<double>& speeds;
  };
  // When set, fills every block in place of the sine, given the stream position of its first sample; the block
  // then carries tacho marks and speeds too.
  std::function<void(std::int64_t, BlockArrays&)> signal;
  std::atomic<bool> running{false};
  std::atomic<bool> alive{false};
  std::atomic<bool> restart{false};
  std::atomic<int> terminations{0};
  std::atomic<int> dataBlocks{0};
  std::atomic<int> exceptions{0};
  std::atomic<bool> sourceAtEnd{false};
  std::uint32_t initialBlocks = 0;
  // Initial blocks the board adds to those the module asks for (its settling prolongation).
  std::uint32_t addedInitialBlocks = 0;
  ChannelUse channelUse;
  // The values measured elsewhere that replace DC channels (SetDcChannelTarget).
  ExternalDcValue* dcTargets[kBoardDcChannels] = {};

 private:
  void Fill() {
    const auto n = static_cast<std::size_t>(blockLength);
    marks_.assign(n, 0);
    for (int c = 0; c < kBoardAcChannels; ++c) {
      samples_[c].resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(sample_ + static_cast<std::int64_t>(i)) / rate;
        samples_[c][i] = amplitude * std::sin(2.0 * 3.14159265358979323846 * frequency * t);
      }
      block_.channels[c] = acPresent[c] ? samples_[c].data() : nullptr;
    }
    if (signal) {
      tacho_.assign(n, 0);
      speeds_.assign(n, speed);
      BlockArrays arrays{samples_, marks_, tacho_, speeds_};
      signal(sample_, arrays);
      block_.secondMarks = tacho_.data();
      block_.values = speeds_.data();
    }
    sample_ += blockLength;
    block_.sampleRate = rate;
    block_.sampleCount = blockLength;
    block_.triggerMarks = marks_.data();
    block_.dcValues = dc;
  }

  // As the board loop, a cycle that throws ends there.
  void Loop() {
    try {
      Cycle();
    } catch (const std::exception&) {
      ++exceptions;
    }
    running = false;
    hooks_->OnMeasLoopEnd();
    alive = false;
  }

  void Cycle() {
    sample_ = 0;
    Fill();
    hooks_->OnSetup();
    hooks_->OnStreamInfo();
    for (std::uint32_t i = 0; i < initialBlocks + addedInitialBlocks && running; ++i) {
      Fill();
      hooks_->OnInitBlock();
    }
    hooks_->OnStreamInfo();
    for (int n = 0; running; ++n) {
      if (abortAfter >= 0 && n == abortAfter) {
        sourceAtEnd = abortSourceFinished;
        hooks_->OnAbort(abortSourceFinished);
        running = false;
        break;
      }
      if (beforeBlock) {
        beforeBlock(n);
      }
      Fill();
      hooks_->OnFinished();
      ++dataBlocks;
    }
  }

  ModulHooks* hooks_ = nullptr;
  BoardBlockRecord block_;
  std::vector<double> samples_[kBoardAcChannels];
  std::vector<std::uint8_t> marks_;
  std::vector<std::uint8_t> tacho_;
  std::vector<double> speeds_;
  std::int64_t sample_ = 0;
  std::thread loop_;
};

}  // namespace pm::test
