/*
 * Answers for one buffer whether its current record makes the relay active. evaluate() gets a
 * number from the derived class's readValue(), finds its zone and looks up that zone's flag.
 * Missing data, a non-zero status or an unreadable value gives kNoValue, kept apart from kInactive
 * so that the relay can hold its state.
 */
#include "online/OnlineRelayAlarm.h"

#include <cmath>
#include <limits>

#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferBinary.h"
#include "core/values/ValueFunctions.h"

OnlineRelayAlarm::OnlineRelayAlarm(m7100::DataBuffer& buffer, const AlarmThresholds& thresholds,
                                   const RelayAssignment& assignment)
    : buffer_(buffer), thresholds_(thresholds), assignment_(assignment) {}

bool OnlineRelayAlarm::IsThresholdSet(double threshold) {
  return std::isfinite(threshold) && threshold < std::numeric_limits<double>::max();
}

// The outer limits come first: with limits 2, 8, 1 and 10, a value of 12 passes both upper ones
// and must give 4, not 2.
int OnlineRelayAlarm::Zone(double value, const AlarmThresholds& thresholds) {
  const double* t = thresholds.limits;
  if (IsThresholdSet(t[3]) && value >= t[3]) return 4;
  if (IsThresholdSet(t[2]) && value <= t[2]) return 3;
  if (IsThresholdSet(t[1]) && value >= t[1]) return 2;
  if (IsThresholdSet(t[0]) && value <= t[0]) return 1;
  return 0;
}

OnlineRelayAlarm::Result OnlineRelayAlarm::evaluate() {
  double value = 0.0;
  buffer_.Lock();
  const bool hasValue = buffer_.HasData() && buffer_.GetHeader().status == 0 && readValue(value);
  buffer_.Unlock();
  if (!hasValue) return kNoValue;
  return assignment_.zoneFlags[Zone(value, thresholds_)] != 0 ? kActive : kInactive;
}

bool OnlineRelayAlarmCommon::readValue(double& value) {
  const auto& values = buffer_.GetOnlineValues();
  // A pair with the no-value mark in a half holds no complex value: it decides nothing.
  if (values.empty() || !m7100::IsDefined(values[0].first) || !m7100::IsDefined(values[0].second)) return false;
  // The pair 3 and -4 gives 5; a magnitude is never negative, so a lower limit below zero cannot
  // match.
  value = std::hypot(values[0].first, values[0].second);
  return true;
}

bool OnlineRelayAlarmBinary::readValue(double& value) {
  const auto* binary = dynamic_cast<const m7100::DataBufferBinary*>(&buffer_);
  if (binary == nullptr || binary->GetByteValue() == 255) return false;
  value = binary->GetByteValue();
  return true;
}
