#pragma once
// The user's library of named sensors and its JSON form ("sensors.json"):
//   {"sensors": [{"name": ..., "icp": bool, "sensitivity": number, "offset": number,
//                 "unit": {"id": ..., "prefix": ..., "user": ...}}, ...]}

#include <map>
#include <string>

#include "datamodel/sensors/Sensors.h"
#include "datamodel/units/Unit.h"
#include "platform/base/WinTypes.h"

namespace Json {
class Value;
}

// One entry of the list.
struct Sensor {
  static constexpr std::size_t kNameSize = kSensorNameSize;

  BYTE icp = 0;
  float sensitivity = 1.0f;
  float offset = 0.0f;  // only meaningful for DC sensors
  m7100::Unit unit;     // no unit
  char name[kNameSize] = {};  // UTF-8, always terminated

  static Sensor FromAcSensor(const AcSensor& sensor);
  static Sensor FromDcSensor(const DcSensor& sensor);

  // ICP flag, sensitivity, offset, unit and name; a number holding NaN in both equals.
  bool operator==(const Sensor& other) const;
  bool operator!=(const Sensor& other) const { return !(*this == other); }
  bool HasSameName(const Sensor& other) const;

  // Takes each key only when present with the right type: "name" a string (cut to 127
  // bytes), "icp" a bool, "sensitivity" and "offset" finite numbers within the range of
  // a float, "unit" an object; anything else keeps the entry's value.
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
