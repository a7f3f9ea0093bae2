#pragma once
// The KOVAN module's settings ([KOVAN]): the measuring channel and the velocity and acceleration bands.
// One instance exists; the section joins the settings store's loads and saves.

#include <cstdint>

class SettingsStore;

struct KovanSettings {
  std::uint8_t channel = 0;  // "channel"
  float fmin = 10.0f;  // "fmin"
  float velocityCoef = 1.0f;  // "vel coef"
  float accelerationFmin = 500.0f;  // "acc fmin"
  float accelerationCoef = 1.0f;  // "acc coef"
};

KovanSettings& GetKovanSettings();

// With reset the record first takes its defaults.
void LoadKovan(SettingsStore& store, bool reset);
void SaveKovan(SettingsStore& store);
void RegisterKovanSettings(SettingsStore& store);
