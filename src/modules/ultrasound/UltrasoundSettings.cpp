/*
 * Owns the ultrasound module's one settings object and connects it with the settings store. The
 * two scale limits go through a key table that loading and saving share, while the sensor has a
 * section of its own.
 */
#include "modules/ultrasound/UltrasoundSettings.h"

#include "settings/SettingsKeyTable.h"
#include "settings/SettingsStore.h"

namespace {

const wchar_t kSection[] = L"ULTRASOUND";
const wchar_t kSensorSection[] = L"Ultrasound Sensor";

// A row added here is both read and written, as both directions walk this table.
const SettingsKey<UltrasoundSettings> kKeys[] = {
    {L"db min", &UltrasoundSettings::dbMin},
    {L"db max", &UltrasoundSettings::dbMax},
};

}  // namespace

AcSensor UltrasoundSettings::DefaultSensor() {
  AcSensor sensor;
  sensor.sensitivity = 200.0f;
  sensor.unit = m7100::Unit(20, m7100::kNoPrefix);
  return sensor;
}

UltrasoundSettings& GetUltrasoundSettings() {
  static UltrasoundSettings settings;
  return settings;
}

void LoadUltrasound(SettingsStore& store, bool reset) {
  UltrasoundSettings& settings = GetUltrasoundSettings();
  // Resetting comes first, so the reads below start from the defaults, sensor included.
  if (reset) settings = UltrasoundSettings();
  ReadSettingsKeys(store, kSection, kKeys, settings);
  store.LoadSensorSection(kSensorSection, settings.sensor);
}

void SaveUltrasound(SettingsStore& store) {
  const UltrasoundSettings& settings = GetUltrasoundSettings();
  WriteSettingsKeys(store, kSection, kKeys, settings);
  store.SaveSensorSection(kSensorSection, settings.sensor);
  // Committed once, after limits and sensor are both written.
  store.CommitSection();
}

void RegisterUltrasoundSettings(SettingsStore& store) {
  store.RegisterSection({SettingsOrder::Ultrasound, kSection, {}, LoadUltrasound, SaveUltrasound});
}
