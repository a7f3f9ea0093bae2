#pragma once
// The motor current analysis settings ([MCA] and its four sensor sections "MCA SENSOR n"):
// three-channel mode, the channels, the motor's pole pairs and rotor bars, the line and
// speed frequencies (-1: not set) and the four MCA sensors.

#include <cstdint>

#include "datamodel/sensors/Sensors.h"

class SettingsStore;

struct McaSettings {
  static constexpr int kSensorCount = 4;

  bool threeChannels = true;        // "3 ch", written "1"/"0"
  std::uint8_t ch1 = 0;             // "ch1"
  std::uint8_t ch2 = 1;             // "ch2"
  std::uint8_t ch3 = 2;             // "ch3"
  std::uint16_t polePairs = 1;      // "pole pairs"
  std::uint16_t rotorBars = 0;      // "rotor bars"
  float lineFrequency = -1.0f;      // "line freq"
  float speedFrequency = -1.0f;     // "speed freq"
  AcSensor sensors[kSensorCount];
};

McaSettings& GetMcaSettings();

void LoadMca(SettingsStore& store, bool reset);
void SaveMca(SettingsStore& store);
void RegisterMcaSettings(SettingsStore& store);
