#pragma once
// One measured value that drives one relay of an output board: the value's zone among
// the buffer's four thresholds, and whether the relay is to be active in that zone.
//
// Zones, first match: t4 set and value >= t4 -> 4; t3 set and value <= t3 -> 3; t2 set and
// value >= t2 -> 2; t1 set and value <= t1 -> 1; else 0 (normal). A threshold is set when
// it is finite and below the largest double (NaN and infinities count as not set).

#include <cstdint>

#include "files/ItemExtension.h"

namespace m7100 {
class DataBuffer;
}

class OnlineRelayAlarm {
 public:
  enum Result { kNoValue = 0, kActive = 1, kInactive = 2 };

  OnlineRelayAlarm(m7100::DataBuffer& buffer, const AlarmThresholds& thresholds, const RelayAssignment& assignment);
  virtual ~OnlineRelayAlarm() = default;
  OnlineRelayAlarm(const OnlineRelayAlarm&) = delete;
  OnlineRelayAlarm& operator=(const OnlineRelayAlarm&) = delete;

  // Reads the buffer's current value under its lock.
  Result evaluate();

  static bool IsThresholdSet(double threshold);
  // The zone of the value (0 to 4).
  static int Zone(double value, const AlarmThresholds& thresholds);

 protected:
  // The value of the current record; false when there is none. Called under the lock,
  // after the record's status was found 0.
  virtual bool readValue(double& value) = 0;

  m7100::DataBuffer& buffer_;

 private:
  AlarmThresholds thresholds_;
  RelayAssignment assignment_;
};

// The magnitude of the first on-line value.
class OnlineRelayAlarmCommon final : public OnlineRelayAlarm {
 public:
  using OnlineRelayAlarm::OnlineRelayAlarm;

 protected:
  bool readValue(double& value) override;
};

// The state byte of a binary input (255: none).
class OnlineRelayAlarmBinary final : public OnlineRelayAlarm {
 public:
  using OnlineRelayAlarm::OnlineRelayAlarm;

 protected:
  bool readValue(double& value) override;
};
