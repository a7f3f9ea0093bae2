/*
 * Turns colour values from JSON into pens and keeps them by alarm level id in a map that owns
 * them. Get fills the map from the whole alarm array on a miss, while Find and At only look up.
 */
#include "controls/AlarmPens.h"

#include <json/json.h>

#include <stdexcept>
#include <string>

#include "core/io/JsonLayer.h"

COLORREF ParseAlarmColour(const Json::Value& color) {
  std::uint32_t number = 0;
  if (JsonGetUInt(color, number)) return number;
  std::string text;
  if (!JsonGetString(color, text) || text.size() < 2 || text.size() > 7 || text[0] != '#') return 0;
  COLORREF value = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return 0;
    }
    // Each digit moves the earlier ones up by four bits: "#1F" gives 1, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<COLORREF>(digit);
  }
  return value;
}

PenBrush* AlarmPens::Get(std::uint32_t id, const Json::Value& alarms) {
  auto found = pens_.find(id);
  // An empty slot made through Set counts as found: the result is null and the array is not
  // searched.
  if (found != pens_.end()) return found->second.get();
  if (!alarms.isArray()) return nullptr;
  for (const Json::Value& level : alarms) {
    std::uint32_t levelId = 0;
    // Of two levels with the same id the first in the array wins.
    if (!level.isObject() || !JsonGetUInt(level["id"], levelId) || pens_.count(levelId) != 0) continue;
    pens_.emplace(levelId, std::make_unique<PenBrush>(ParseAlarmColour(level["color"])));
  }
  return Find(id);
}

PenBrush* AlarmPens::Find(std::uint32_t id) const {
  const auto found = pens_.find(id);
  return found != pens_.end() ? found->second.get() : nullptr;
}

PenBrush& AlarmPens::At(std::uint32_t id) const {
  const auto found = pens_.find(id);
  if (found == pens_.end() || !found->second) throw std::out_of_range("no pen for alarm level " + std::to_string(id));
  return *found->second;
}

void AlarmPens::Clear() { pens_.clear(); }
