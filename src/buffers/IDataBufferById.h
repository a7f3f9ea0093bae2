#pragma once
// How the data buffers of a running measurement are found by their ids (the measurement
// engine and the hardware modules answer it).

#include <cstdint>

namespace m7100 {

class DataBuffer;

class IDataBufferById {
 public:
  virtual ~IDataBufferById() = default;
  // Null when no buffer of the measurement has the id.
  virtual DataBuffer* GetDataBufferById(std::uint32_t id) = 0;
};

}  // namespace m7100
