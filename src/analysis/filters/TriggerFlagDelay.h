#pragma once
// A board block's mark bytes delayed by a fixed number of samples: the first blockLength bytes of buffer are
// the marks of samples i - delayLength (of the previous block for i < delayLength).

#include <cstdint>
#include <vector>

class TriggerFlagDelay {
 public:
  void Init(const std::uint8_t* source, int blockLength, int delayLength);
  // Once per board block, before the decimators read the delayed marks.
  void Shift();
  const std::uint8_t* Output() const { return buffer.data(); }

  int delayLength = 0;
  int blockLength = 0;
  const std::uint8_t* source = nullptr;
  int outputLength = 0;
  std::vector<std::uint8_t> buffer;
};
