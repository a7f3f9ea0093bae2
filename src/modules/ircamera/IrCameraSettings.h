#pragma once
// The infrared camera's settings ([IR CAMERA]): temperature unit, emissivity, palette and user scale.
// One instance exists; the section joins the settings store's loads and saves.

#include <cstdint>

class SettingsStore;

struct IrCameraSettings {
  std::int32_t unit = 0;  // "unit"
  float emissivity = 0.95f;  // "emissivity"
  std::int32_t colorSpectrum = 0;  // "color spectrum"
  bool isUserScale = false;  // "is user scale"
  double scaleMinimum = 273.15;  // "scale minimum"
  double scaleMaximum = 373.15;  // "scale maximum"
};

IrCameraSettings& GetIrCameraSettings();

// With reset the record first takes its defaults.
void LoadIrCamera(SettingsStore& store, bool reset);
void SaveIrCamera(SettingsStore& store);
void RegisterIrCameraSettings(SettingsStore& store);
