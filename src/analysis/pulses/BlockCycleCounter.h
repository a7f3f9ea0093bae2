#pragma once
// Counts board samples into the output samples of a decimated stream: a cycle is
// numerator board samples, giving denominator output samples.

#include <cstdint>

class BlockCycleCounter {
 public:
  bool Setup(std::uint32_t numerator, std::uint32_t denominator);
  void Init();
  // Once per board sample: inline, for the per-sample loop of every block.
  void Update() {
    if (++count >= numerator_) {
      total += denominator_;
      ++completed;
      count = 0;
      flag = true;
    } else {
      flag = false;
    }
  }
  // The state after count calls of Update, in one step.
  void Advance(std::uint32_t count);
  // The positions from the present one (included) at which the counter flags, over the next positions.
  std::uint32_t FlagsOver(std::uint32_t positions) const;
  // The positions from the present one up to and including the one of the n-th flag (n from 1).
  std::uint32_t PositionsThrough(std::uint32_t n) const;
  // The total at the n-th flag from the present position (n from 1).
  std::uint32_t TotalAt(std::uint32_t n) const { return total + (n - (flag ? 1u : 0u)) * denominator_; }
  std::uint32_t Denominator() const { return denominator_; }

  bool flag = true;
  std::uint32_t count = 0;
  std::uint32_t total = 0;
  std::uint32_t completed = 0;

 private:
  std::uint32_t numerator_ = 1;
  std::uint32_t denominator_ = 1;
};
