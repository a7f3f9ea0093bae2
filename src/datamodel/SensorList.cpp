/*
 * Moves the name-keyed sensor library to and from JSON. Loading reads each array element into a
 * new entry and files it under its name; saving walks the map and appends one object per entry.
 */
#include "datamodel/SensorList.h"

#include <json/json.h>

#include "files/JsonLayer.h"

void Sensor::ReadJson(const Json::Value& object) {
  if (!object.isObject()) return;
  JsonCodedText(name, kNameSize).Read(object["name"]);
  bool flag = false;
  // The JSON value is a bool but the field is a BYTE, so the value goes through a local flag; a
  // missing key leaves the field alone.
  if (JsonGetBool(object["icp"], flag)) icp = flag ? 1 : 0;
  JsonGetFloat(object["sensitivity"], sensitivity);
  JsonGetFloat(object["offset"], offset);
  const Json::Value& unit = object["unit"];
  if (unit.isObject()) JsonToCompactString(unit, unitJson);
}

void Sensor::WriteJson(Json::Value& object) const {
  JsonCodedText(const_cast<char*>(name), kNameSize).Write(object["name"]);
  JsonSetBool(object["icp"], icp != 0);
  JsonSetFloat(object["sensitivity"], sensitivity);
  JsonSetFloat(object["offset"], offset);
  Json::Value unit;
  JsonParseString(unitJson, unit);
  // The text is parsed again to write a real object; text that yields none is saved as an empty
  // object.
  object["unit"] = unit.isObject() ? unit : Json::Value(Json::objectValue);
}

void SensorList::LoadJson(const Json::Value& root) {
  if (!root.isObject()) return;
  const Json::Value& sensors = root["sensors"];
  if (!sensors.isArray()) return;
  for (const Json::Value& element : sensors) {
    Sensor sensor;
    sensor.ReadJson(element);
    if (sensor.name[0] == '\0') continue;
    insert_or_assign(std::string(sensor.name), sensor);
  }
}

void SensorList::SaveJson(Json::Value& root) const {
  Json::Value& sensors = root["sensors"];
  // An array already there is kept, so saving twice into one root lists every sensor twice.
  if (!sensors.isArray()) sensors = Json::Value(Json::arrayValue);
  for (const auto& entry : *this) {
    Json::Value object(Json::objectValue);
    entry.second.WriteJson(object);
    sensors.append(object);
  }
}
