/*
 * Repeats the value from the parameters over each requested block through FillConstant, and gives
 * the same value for any index. The parameters are copied at construction and only read
 * afterwards, so no lock is needed.
 */
#pragma once
// A fixed speed, always valid.

#include "analysis/speed/SpeedSource.h"
#include "datamodel/sensors/SpeedSourceParam.h"

namespace SignalAnalysis {

class SpeedSourceValue : public SpeedSource {
 public:
  explicit SpeedSourceValue(const m7100::SpeedSourceValueParam& params) : params_(params) {}

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  void FillBlock(bool, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) override {
    FillConstant(params_.value, speeds, pulses, count);
    valid = true;
  }
  double GetSpeed(unsigned) const override { return params_.value; }

 private:
  m7100::SpeedSourceValueParam params_;
};

}  // namespace SignalAnalysis
