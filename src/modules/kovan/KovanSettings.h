#pragma once
// The KOVAN module's settings ([KOVAN]): the measuring channel and the velocity and acceleration bands.
// One instance exists; the section joins the settings store's loads and saves. In its own
// namespace: the measurement definition's per-type block of the KOVAN measurement has the
// same name; the page makes one from the other.

#include <cstdint>

class SettingsStore;

namespace kovan {

struct KovanSettings {
  std::uint8_t channel = 0;  // "channel"
  float fmin = 10.0f;  // "fmin"
  float velocityCoef = 1.0f;  // "vel coef"
  float accelerationFmin = 500.0f;  // "acc fmin"
  float accelerationCoef = 1.0f;  // "acc coef"
};

}  // namespace kovan

kovan::KovanSettings& GetKovanSettings();

// With reset the record first takes its defaults.
void LoadKovan(SettingsStore& store, bool reset);
void SaveKovan(SettingsStore& store);
void RegisterKovanSettings(SettingsStore& store);
