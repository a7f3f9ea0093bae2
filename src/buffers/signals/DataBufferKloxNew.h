#pragma once
// A KLOX time signal; older records hold two arrays that are combined into the samples
// when they are read.

#include <vector>

#include "buffers/signals/DataBufferTime.h"

namespace m7100 {

class DataBufferKloxNew : public DataBufferTime {
 public:
  DataBufferKloxNew() = default;

  // -- records and payloads --

  // Records of the older layout (header byte 86 not 1) hold two arrays and the status
  // bytes; their samples are interleaved from both arrays.
  std::uint64_t GetMinimumDataSize(std::uint32_t count) const override;
  bool ReadRecord(int index) override;

  // -- values and trends --

  // -- conditions, references and durations --

 protected:
  std::vector<double> oldFirst_;
  std::vector<double> oldSecond_;
};

}  // namespace m7100
