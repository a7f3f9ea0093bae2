#pragma once
// What the processor rigs share: a module double that gives the stream time of its block counter, a DC value per
// channel and a per-block speed table, and the buffer of a measurement made from an edited definition.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"

class RigModul : public ProcessorModul {
 public:
  // ticks: the stream time (100 ns units) from one block to the next.
  explicit RigModul(std::uint64_t ticks = 0) : ticks_(ticks) {}

  void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const override {
    time = U64ToFileTime(133485408000000000ull + block * ticks_);
    blockIndex = block;
  }
  std::uint32_t GetBlockIndex() const override { return block; }
  const ModulBlockStatus& GetBlockStatus() const override { return status; }
  double GetDcValue(int channel) const override { return dc != nullptr ? dc[channel] : 0.0; }
  double GetSpeedAt(std::uint32_t index) const override { return index < speeds.size() ? speeds[index] : speed; }
  m7100::DataBuffer* FindBuffer(std::uint32_t) const override { return nullptr; }

  std::uint32_t block = 0;
  const double* dc = nullptr;
  double speed = 0.0;  // past the table
  std::vector<double> speeds;
  ModulBlockStatus status;

 private:
  std::uint64_t ticks_;
};

// A buffer of the type, the definition edited (when an edit is given) before the buffer is made.
inline std::unique_ptr<m7100::DataBuffer> MakeRigBuffer(MeasType type, const std::function<void(MeasDef&)>& edit,
                                                        std::uint32_t id) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(type);
  if (edit) edit(def);
  return m7100::CreateDataBufferForItem(&item, nullptr);
}
