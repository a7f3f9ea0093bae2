/*
 * Fills each requested block with zeros through FillConstant and marks it valid, so callers handle
 * a missing speed like a real one. No state changes after construction, hence no lock.
 */
#pragma once
// A measurement without speed: 0 everywhere, always valid.

#include "analysis/speed/SpeedSource.h"
#include "datamodel/sensors/SpeedSourceParam.h"

namespace SignalAnalysis {

class SpeedSourceNoSpeed : public SpeedSource {
 public:
  explicit SpeedSourceNoSpeed(const m7100::SpeedSourceNoSpeedParam& params) : params_(params) {}

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  void FillBlock(bool, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) override {
    FillConstant(0.0, speeds, pulses, count);
    valid = true;
  }
  double GetSpeed(unsigned) const override { return 0.0; }

 private:
  m7100::SpeedSourceNoSpeedParam params_;
};

}  // namespace SignalAnalysis
