#pragma once
// The stethoscope's settings ([STETHOSCOPE]) and its output record, which a load from
// the defaults resets too.

class SettingsStore;

struct StethoscopeSettings {
  double playbackSpeed = 1.0;  // factor of a replayed record's speed; not kept in the file
  bool stereo = false;         // "stereo"
};

// What the stethoscope plays: gain and output mode (not kept in the settings file).
struct StethoscopeOutput {
  double gain = 1.0;
  int outputMode = 0;
};

StethoscopeSettings& GetStethoscopeSettings();
StethoscopeOutput& GetStethoscopeOutput();

void LoadStethoscope(SettingsStore& store, bool reset);
void SaveStethoscope(SettingsStore& store);
void RegisterStethoscopeSettings(SettingsStore& store);
