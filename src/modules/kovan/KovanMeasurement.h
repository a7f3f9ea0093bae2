#pragma once
// One KOVAN measurement of the page: the data buffer of measurement type 23 built from the
// module's settings, the velocity unit its displays use, and the trigger set-up the last
// measurement ended with, handed to the boards at the next start.

#include <cstdint>
#include <vector>

#include "buffers/DataBufferHolder.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"

namespace m7100 {
class DataBuffer;
class DataBufferKovan;
}  // namespace m7100

class KovanMeasurement {
 public:
  // Read by the result window: the order strip shows while it is set.
  std::uint8_t triggerFlag = 0;
  double triggerValue = 0.0;

  // A new buffer (the old one goes) for the settings block, its sub-buffers in step, reset.
  void Create(const ::KovanSettings& settings);
  // The unit of the velocity values shown: the spectrum, the amplitude and phase and the setup.
  void SetSettings(const m7100::Unit& unit);
  // The list then holds exactly the measurement's buffer (nothing without one).
  void CollectBuffers(std::vector<m7100::DataBuffer*>& list);
  void Reset();

  m7100::DataBufferKovan* GetBuffer();
  const m7100::Unit& GetUnit() const { return unit_; }

 private:
  m7100::Unit unit_ = m7100::kUnitMmPerS;
  DataBufferHolder holder_;
};
