/*
 * Moves the sensor library between its map and JSON. Loading reads each array element into a fresh
 * Sensor and files it under its name; saving walks the map and appends one object per entry to the
 * array. Saving keeps elements already in the array, so a root used twice holds the entries twice.
 */
#include "datamodel/sensors/SensorList.h"

#include <cmath>
#include <limits>

#include <json/json.h>

#include "core/io/JsonLayer.h"

namespace {

// A sensitivity or offset from the file: only a finite number that a float can hold; an
// infinite or out-of-range value would poison every value measured with the sensor.
void ReadFiniteFloat(const Json::Value& value, float& out) {
  double number = 0.0;
  if (!JsonGetDouble(value, number) || !std::isfinite(number)) return;
  if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) return;
  out = static_cast<float>(number);
}

}  // namespace

void Sensor::ReadJson(const Json::Value& object) {
  if (!object.isObject()) return;
  JsonCodedText(name, kNameSize).Read(object["name"]);
  bool flag = false;
  if (JsonGetBool(object["icp"], flag)) icp = flag ? 1 : 0;
  ReadFiniteFloat(object["sensitivity"], sensitivity);
  ReadFiniteFloat(object["offset"], offset);
  const Json::Value& unitObject = object["unit"];
  if (unitObject.isObject()) unit.ReadJson(unitObject);
}

void Sensor::WriteJson(Json::Value& object) const {
  // The cast is needed because the same helper also reads into the buffer; writing only takes the
  // text from it.
  JsonCodedText(const_cast<char*>(name), kNameSize).Write(object["name"]);
  JsonSetBool(object["icp"], icp != 0);
  JsonSetFloat(object["sensitivity"], sensitivity);
  JsonSetFloat(object["offset"], offset);
  Json::Value unitObject(Json::objectValue);
  unit.WriteJson(unitObject);
  object["unit"] = unitObject;
}

void SensorList::LoadJson(const Json::Value& root) {
  if (!root.isObject()) return;
  const Json::Value& sensors = root["sensors"];
  if (!sensors.isArray()) return;
  for (const Json::Value& element : sensors) {
    Sensor sensor;
    sensor.ReadJson(element);
    // This also drops elements that are no objects, as ReadJson leaves their name empty.
    if (sensor.name[0] == '\0') continue;
    insert_or_assign(std::string(sensor.name), sensor);
  }
}

void SensorList::SaveJson(Json::Value& root) const {
  // Indexing creates a missing member as null, which the next line turns into an array.
  Json::Value& sensors = root["sensors"];
  if (!sensors.isArray()) sensors = Json::Value(Json::arrayValue);
  for (const auto& entry : *this) {
    Json::Value object(Json::objectValue);
    entry.second.WriteJson(object);
    sensors.append(object);
  }
}
