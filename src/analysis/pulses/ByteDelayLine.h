#pragma once
// Delays a byte stream by a fixed number of samples.

#include <cstdint>
#include <vector>

class ByteDelayLine {
 public:
  // False when the ring cannot be allocated (the line then passes bytes undelayed).
  bool Init(std::uint32_t delay);
  // Writes b and gives the byte pushed delay pushes earlier (0 at the start).
  void Push(std::uint8_t b, std::uint8_t& out);
  void Clear();

 private:
  std::vector<std::uint8_t> ring_;
  std::size_t write_ = 0;
};
