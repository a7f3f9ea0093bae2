#pragma once
// Passes every n-th flagged event.

#include <cstdint>

class EveryNth {
 public:
  void Init(std::uint32_t n);
  // Returns the new flag: true on every n-th call with the flag set.
  bool Step(bool event);

  bool flag = false;

 private:
  std::uint32_t period_ = 0;
  std::uint32_t count_ = 0;
};
