#pragma once
// The user's library of named sensors and its JSON form ("sensors.json"):
//   {"sensors": [{"name": ..., "icp": bool, "sensitivity": number, "offset": number,
//                 "unit": {"id": ..., "prefix": ..., "user": ...}}, ...]}
//
// The unit object is kept as it was read (its compact JSON text) and written back
// unchanged, so that reading and saving the list never loses a unit.

#include <cstddef>
#include <map>
#include <string>

#include "platform/base/WinTypes.h"

namespace Json {
class Value;
}

// One entry of the list. Reading takes each key only when present with the right type;
// anything else keeps the entry's value.
struct Sensor {
  static constexpr std::size_t kNameSize = 128;
  // The unit of an entry read without one: no unit (id 0, no prefix).
  static constexpr const char* kNoUnitJson = "{\"id\":0,\"prefix\":4,\"user\":\"\"}";

  BYTE icp = 0;
  float sensitivity = 1.0f;
  float offset = 0.0f;  // only meaningful for DC sensors
  std::string unitJson = kNoUnitJson;
  char name[kNameSize] = {};  // UTF-8, always terminated

  void ReadJson(const Json::Value& object);
  void WriteJson(Json::Value& object) const;
};

// Entries by name (byte-wise ascending); names are unique and never empty.
class SensorList : public std::map<std::string, Sensor> {
 public:
  // Adds every element of root["sensors"], in order, each read over the default entry; a
  // later entry of the same name replaces an earlier one, entries without a name are
  // dropped. A null or empty root adds nothing. The caller clears the list first.
  void LoadJson(const Json::Value& root);
  // Appends one object per entry, in name order, to root["sensors"], which becomes an
  // array when it is none.
  void SaveJson(Json::Value& root) const;
};
