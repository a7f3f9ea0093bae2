/*
 * Keeps the relays of a board and attaches measured buffers to them as alarms. Relays must be
 * added before buffers, because addAlarm() looks its relay up by index and drops an assignment
 * that finds none. removeRelaysWithoutAlarms() belongs after the last buffer, since a relay erased
 * earlier can no longer receive alarms.
 */
#include "online/OnlineRelayAlarms.h"

#include <algorithm>

#include "buffers/DataBuffer.h"

bool OnlineRelayAlarms::addRelays(const ExtensionEntry& definition) {
  if (findRelay(static_cast<int>(definition.relay)) != nullptr) return false;
  relays_.push_back(std::make_unique<OnlineRelay>(definition));
  return true;
}

bool OnlineRelayAlarms::addAlarm(m7100::DataBuffer& buffer, const AlarmThresholds& thresholds,
                                 const RelayAssignment& assignment) {
  OnlineRelay* relay = findRelay(static_cast<int>(assignment.relay));
  if (relay == nullptr) return false;
  // With all flags zero the alarm could never be active, and in combine mode 0 it would hold the
  // decision at inactive whenever it had a value.
  if (std::all_of(std::begin(assignment.zoneFlags), std::end(assignment.zoneFlags), [](auto z) { return z == 0; }))
    return false;
  if (buffer.IsBinary()) {
    relay->alarms().push_back(std::make_unique<OnlineRelayAlarmBinary>(buffer, thresholds, assignment));
  } else {
    relay->alarms().push_back(std::make_unique<OnlineRelayAlarmCommon>(buffer, thresholds, assignment));
  }
  return true;
}

bool OnlineRelayAlarms::addBuffer(m7100::DataBuffer* buffer) {
  if (buffer == nullptr || buffer->GetItem().extensionFlag == 0) return true;
  const ItemExtension& setup = buffer->GetItem().extension;
  // Without a set threshold every value falls into zone 0, so the alarm could never change its
  // answer.
  if (std::none_of(std::begin(setup.thresholds.limits), std::end(setup.thresholds.limits),
                   OnlineRelayAlarm::IsThresholdSet))
    return true;
  for (const RelayAssignment& assignment : setup.relays) addAlarm(*buffer, setup.thresholds, assignment);
  return true;
}

void OnlineRelayAlarms::removeRelaysWithoutAlarms() {
  std::erase_if(relays_, [](const auto& relay) { return relay->alarms().empty(); });
}

void OnlineRelayAlarms::resetStates() {
  for (const auto& relay : relays_) relay->resetState();
}

OnlineRelay* OnlineRelayAlarms::findRelay(int index) {
  for (const auto& relay : relays_)
    if (relay->index() == index) return relay.get();
  return nullptr;
}
