#pragma once
// The ultrasound module's settings ([ULTRASOUND]) and its sensor ("Ultrasound Sensor").

#include <cstdint>

#include "datamodel/sensors/Sensors.h"

class SettingsStore;

struct UltrasoundSettings {
  std::int32_t dbMin = 0;    // "db min"
  std::int32_t dbMax = 120;  // "db max"
  AcSensor sensor = DefaultSensor();

  // The built-in AC sensor with 200 mV per unit in unit 20.
  static AcSensor DefaultSensor();
};

UltrasoundSettings& GetUltrasoundSettings();

void LoadUltrasound(SettingsStore& store, bool reset);
void SaveUltrasound(SettingsStore& store);
void RegisterUltrasoundSettings(SettingsStore& store);
