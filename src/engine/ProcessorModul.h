#pragma once
// What a data processor needs of the module of its board: the stream time and block index, the status of the
// current block, the board's DC values, the per-block speed table and the buffers by id. The module
// implements it; the processors never see more of the module.

#include <cstdint>

#include "platform/base/WinTime.h"

namespace m7100 {
class DataBuffer;
}
struct BoardBlockView;

inline constexpr int kModulChannels = 4;

// The input faults of the current board block, one flag per board-local channel.
struct ModulBlockStatus {
  std::uint8_t overload[kModulChannels] = {};
  std::uint8_t channelFault[kModulChannels] = {};
  std::uint8_t dcFault[kModulChannels] = {};
};

// The input faults of a decoded board block: AC overloads, ICP faults and DC overloads.
ModulBlockStatus BlockStatusOf(const BoardBlockView& view);

class ProcessorModul {
 public:
  virtual ~ProcessorModul() = default;
  // The time of the current stream position (100 ns units) and the current block index.
  virtual void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const = 0;
  virtual std::uint32_t GetBlockIndex() const = 0;
  virtual const ModulBlockStatus& GetBlockStatus() const = 0;
  virtual double GetDcValue(int channel) const = 0;
  // The speed table's entry for the block; 0 past its end.
  virtual double GetSpeedAt(std::uint32_t blockIndex) const = 0;
  virtual m7100::DataBuffer* FindBuffer(std::uint32_t id) const = 0;
};
