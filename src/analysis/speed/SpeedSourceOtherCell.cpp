/*
 * Reads the followed buffer's speed anew on each call and scales it by the gear coefficient.
 * FillBlock asks once, so a whole block carries one speed.
 */
#include "analysis/speed/SpeedSourceOtherCell.h"

#include <utility>

#include "datamodel/records/MeasHeader.h"

namespace SignalAnalysis {

SpeedSourceOtherCell::SpeedSourceOtherCell(const m7100::SpeedSourceOtherCellParam& params,
                                           std::shared_ptr<FollowedBuffer> followed)
    : params_(params), followed_(std::move(followed)) {}

double SpeedSourceOtherCell::GetSpeed(unsigned) const {
  if (!followed_) return 0.0;
  // Nothing releases this lock by itself: keep returns out of the section up to Unlock.
  followed_->Lock();
  const double speed = followed_->GetHeader().speed;
  followed_->Unlock();
  return speed * params_.gearCoef;
}

void SpeedSourceOtherCell::FillBlock(bool, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) {
  FillConstant(GetSpeed(0), speeds, pulses, count);
  valid = true;
}

}  // namespace SignalAnalysis
