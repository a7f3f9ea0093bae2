#pragma once
// The relays of an output board and their alarms. Relays come from the board's relay
// definitions; each data buffer with an on-line relay setup (its item's extension) adds
// one alarm per relay it names with at least one alarm zone.

#include <memory>
#include <vector>

#include "files/ItemExtension.h"
#include "online/OnlineRelay.h"

namespace m7100 {
class DataBuffer;
}
class SerialComClient;

class OnlineRelayAlarms {
 public:
  // False when a relay of that index exists already.
  bool addRelays(const ExtensionEntry& definition);
  // The buffer's alarms; nothing for a buffer without setup or without a set threshold.
  bool addBuffer(m7100::DataBuffer* buffer);
  // One alarm of the relay for the buffer (the binary kind for a binary-input buffer);
  // false when the relay is unknown or the assignment has no alarm zone.
  bool addAlarm(m7100::DataBuffer& buffer, const AlarmThresholds& thresholds, const RelayAssignment& assignment);
  void step(OnlineRelay& relay, SerialComClient& client, OnlineRelayStatus& slot) { relay.step(client, slot); }
  void removeRelaysWithoutAlarms();
  // Every relay is sent again at its next step.
  void resetStates();
  OnlineRelay* findRelay(int index);
  void clear() { relays_.clear(); }

  std::vector<std::unique_ptr<OnlineRelay>>& relays() { return relays_; }

 private:
  std::vector<std::unique_ptr<OnlineRelay>> relays_;
};
