/*
 * Finds the largest absolute value of a packet's values and keeps a running peak of it. GetPeak
 * goes through GetMaxAbs, which scans the owner's values only while nothing is cached, so changed
 * values show up only after Invalidate. CreateEmpty lets a caller with a base pointer make another
 * object of the same kind.
 */
#include "datamodel/signals/SignalCharacteristics.h"

#include <cmath>
#include <climits>

#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SignalPacket.h"
#include "platform/dsp/ipps.h"

namespace m7100 {

std::shared_ptr<SignalCharacteristics> SignalCharacteristics::CreateEmpty() const {
  return std::make_shared<SignalCharacteristics>();
}

std::shared_ptr<SignalCharacteristics> SignalCharacteristicsCommon::CreateEmpty() const {
  return std::make_shared<SignalCharacteristicsCommon>();
}

std::shared_ptr<SignalCharacteristics> SignalCharacteristicsTime::CreateEmpty() const {
  return std::make_shared<SignalCharacteristicsTime>();
}

std::shared_ptr<SignalCharacteristics> SignalCharacteristicsAmpl::CreateEmpty() const {
  return std::make_shared<SignalCharacteristicsAmpl>();
}

double SignalCharacteristicsCommon::GetMaxAbs() {
  if (maxAbs_ != kNotComputed) return maxAbs_;
  const SignalPacket* packet = GetOwner();
  // The IPP call takes its length as an int, so a larger count is turned away before the cast.
  if (!packet || packet->values.empty() || packet->values.size() > static_cast<std::size_t>(INT_MAX))
    return UndefinedValue();
  double low = 0.0;
  double high = 0.0;
  if (ippsMinMax_64f(packet->values.data(), static_cast<int>(packet->values.size()), &low, &high) != ippStsNoErr)
    return UndefinedValue();
  low = std::fabs(low);
  high = std::fabs(high);
  // The extremes -5 and 3 become 5 and 3, so 5 is cached.
  maxAbs_ = high > low ? high : low;
  if (maxAbs_ > peak_) peak_ = maxAbs_;
  return maxAbs_;
}

double SignalCharacteristicsCommon::GetPeak() {
  const double maxAbs = GetMaxAbs();
  // After ResetPeak the largest absolute value may still be cached: it starts the new peak.
  if (IsDefined(maxAbs) && maxAbs > peak_) peak_ = maxAbs;
  // A peak found earlier is still returned when the packet has since become empty.
  return peak_ == kNotComputed ? UndefinedValue() : peak_;
}

SignalCharacteristicsAmpl* AsCharacteristicsAmpl(SignalCharacteristics* characteristics) {
  return dynamic_cast<SignalCharacteristicsAmpl*>(characteristics);
}

}  // namespace m7100
