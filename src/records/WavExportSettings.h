#pragma once
// The WAV export's settings ([Wav Export]): one factor per AC channel, the range and the
// mixer. The number of "ac" keys read and written is the current number of factors.

#include <cstdint>
#include <vector>

class SettingsStore;

struct WavExportSettings {
  std::vector<double> factors = std::vector<double>(4, 1.0);  // "ac1", "ac2", ...
  std::int32_t rangeType = 1;                                 // "range.type"
  double rangeValue = 1.5;                                    // "range.value"
  bool mixer = false;                                         // "mixer"
};

WavExportSettings& GetWavExportSettings();

void LoadWavExport(SettingsStore& store, bool reset);
void SaveWavExport(SettingsStore& store);
void RegisterWavExportSettings(SettingsStore& store);
