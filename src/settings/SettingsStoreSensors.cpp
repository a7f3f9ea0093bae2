// Units and sensors in sections of the settings file: shared by the channel sections and
// by the module sections that hold a sensor or units of their own.
#include <algorithm>
#include <cstring>

#include "core/text/TextConversion.h"
#include "datamodel/sensors/Sensors.h"
#include "datamodel/units/Unit.h"
#include "settings/SettingsStore.h"

// Stores units and sensors as keys of whatever section the caller names, with a prefix so that
// several units can share one section. Sensor methods build on the unit methods with an empty
// prefix, and the list methods repeat them over numbered sections. Loads use the present contents
// as fallback, so the caller must pass initialised objects. No method here commits; that is left
// to the caller.
void SettingsStore::LoadUnit(const CString& section, const CString& prefix, m7100::Unit& unit) {
  unit.id = GetUInt(section, prefix + L"UnitId", unit.id);
  unit.prefix = GetUInt(section, prefix + L"Prefix", unit.prefix);
  unit.codePage = GetUInt(section, prefix + L"UserUnit Code Page", unit.codePage);
  const CString name = GetString(section, prefix + L"UserUnit", L"");
  if (name.IsEmpty()) return;
  // Needs the code page read above, since the bytes of the name depend on it.
  const CStringA narrow = TextToMultiByte(name, unit.codePage);
  const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(narrow.GetLength()), m7100::kUnitNameSize);
  // Clears the whole field first, or a shorter name would keep the tail of a longer one.
  std::memset(unit.name, 0, sizeof unit.name);
  std::memcpy(unit.name, narrow.GetString(), length);
}

void SettingsStore::SaveUnit(const CString& section, const CString& prefix, const m7100::Unit& unit) {
  WriteUInt(section, prefix + L"UnitId", unit.id);
  WriteUInt(section, prefix + L"Prefix", unit.prefix);
  WriteString(section, prefix + L"UserUnit", MultiByteToText(unit.UserName().c_str(), unit.codePage));
  WriteUInt(section, prefix + L"UserUnit Code Page", unit.codePage);
}

void SettingsStore::LoadSensorSection(const CString& section, AcSensor& sensor) {
  sensor.icp = GetBool(section, L"ICP", sensor.icp != 0) ? 1 : 0;
  sensor.sensitivity = GetFloat(section, L"sensitivity", sensor.sensitivity);
  sensor.position = GetFloat(section, L"angle", sensor.position);
  sensor.dcGapChannel = static_cast<BYTE>(GetInt(section, L"gap channel", sensor.dcGapChannel));
  // The name may fill its field without a terminator, hence the bounded length. The copy is needed
  // because the field is both the fallback and the target of the next call.
  std::string name(sensor.name, strnlen(sensor.name, kSensorNameSize));
  GetUtf8(section, L"name", sensor.name, kSensorNameSize, name.c_str());
  LoadUnit(section, L"", sensor.unit);
}

void SettingsStore::SaveSensorSection(const CString& section, const AcSensor& sensor) {
  WriteFloat(section, L"sensitivity", sensor.sensitivity);
  WriteBool(section, L"ICP", sensor.icp != 0);
  WriteFloat(section, L"angle", sensor.position);
  WriteInt(section, L"gap channel", sensor.dcGapChannel);
  WriteUtf8(section, L"name", std::string(sensor.name, strnlen(sensor.name, kSensorNameSize)).c_str());
  SaveUnit(section, L"", sensor.unit);
}

namespace {

// The name "AC" and number 1 give the section "AC 1".
CString ListSection(const CString& name, int number) {
  CString section;
  section.Format(L"%s %d", name, number);
  return section;
}

}  // namespace

// Numbers start at 1, so sensors[0] is in section 1. The array must hold count entries; a count of
// 0 does nothing.
void SettingsStore::LoadSensorList(const CString& name, AcSensor* sensors, int count) {
  for (int i = 0; i < count; ++i) LoadSensorSection(ListSection(name, i + 1), sensors[i]);
}

void SettingsStore::SaveSensorList(const CString& name, const AcSensor* sensors, int count) {
  for (int i = 0; i < count; ++i) SaveSensorSection(ListSection(name, i + 1), sensors[i]);
}
