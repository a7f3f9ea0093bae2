#pragma once
// The Gliss module's settings ([GLISS]): its measuring channel.
// One instance exists; the section joins the settings store's loads and saves.

#include <cstdint>

class SettingsStore;

struct GlissSettings {
  std::uint8_t channel = 0;  // "channel"
};

GlissSettings& GetGlissSettings();

// With reset the record first takes its defaults.
void LoadGliss(SettingsStore& store, bool reset);
void SaveGliss(SettingsStore& store);
void RegisterGlissSettings(SettingsStore& store);
