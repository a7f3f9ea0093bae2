#pragma once
// The speed another measurement cell measured, times the gear coefficient between the two
// shafts: read from the header of the followed data buffer's current record, under the
// buffer's lock. Always valid; 0 when no buffer carries the followed id.

#include <memory>

#include "analysis/speed/SpeedSource.h"
#include "datamodel/sensors/SpeedSourceParam.h"

struct MeasHeader;

namespace SignalAnalysis {

// What the source needs of the followed data buffer; the layer that holds the buffers
// puts one over the buffer that carries the followed id.
class FollowedBuffer {
 public:
  virtual ~FollowedBuffer() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // The header of the buffer's current record.
  virtual const MeasHeader& GetHeader() const = 0;
};

class SpeedSourceOtherCell : public SpeedSource {
 public:
  // followed is null when the id was not found.
  SpeedSourceOtherCell(const m7100::SpeedSourceOtherCellParam& params, std::shared_ptr<FollowedBuffer> followed);

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  void FillBlock(bool withPulses, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) override;
  double GetSpeed(unsigned index) const override;

 private:
  m7100::SpeedSourceOtherCellParam params_;
  std::shared_ptr<FollowedBuffer> followed_;
};

}  // namespace SignalAnalysis
