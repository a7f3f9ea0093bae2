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

  bool flag = true;
  std::uint32_t count = 0;
  std::uint32_t total = 0;
  std::uint32_t completed = 0;

 private:
  std::uint32_t numerator_ = 1;
  std::uint32_t denominator_ = 1;
};
