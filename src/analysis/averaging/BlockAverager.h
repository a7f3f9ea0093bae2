#pragma once
// Averages successive blocks of doubles in place: linear mean, RMS mean, exponential RMS
// or peak hold. Linear runs restart by themselves every target count blocks.

#include <cstdint>
#include <memory>
#include <optional>

class BlockAverager {
 public:
  static constexpr int kLinear = 0;
  static constexpr int kPeakHold = 1;
  static constexpr int kExponential = 2;

  void Init(std::uint32_t blockLength, std::uint32_t targetCount, int mode, bool exponentialAllowed);
  // True when no averaging is needed (target count below 2).
  bool InitFromSettings(std::uint32_t blockLength, std::optional<std::uint32_t> targetCount, std::optional<int> mode,
                        bool exponentialAllowed);
  void AddLinear(double* block);
  void AddRms(double* block);
  static void MaxHold(const double* block, double* accumulator, std::uint32_t length);
  void Restart();

  int GetBlocksDone() const { return blocksDone_; }
  int GetMode() const { return mode_; }
  std::uint32_t GetTargetCount() const { return targetCount_; }
  bool HasAccumulator() const { return accumulator_ != nullptr; }

 private:
  std::unique_ptr<double[]> accumulator_;
  std::uint32_t blockLength_ = 0;
  int mode_ = kLinear;
  std::uint32_t targetCount_ = 1;
  int blocksDone_ = 1;
};
