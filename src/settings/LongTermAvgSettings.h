#pragma once
// The long-term averaging's report level and the lengths of its four averages
// ([LONG TERM AVG]). Only read: the program never writes the section, and missing keys
// keep the current values even when a load starts from the defaults.

#include <cstdint>

class SettingsStore;

struct LongTermAvgSettings {
  std::int32_t report = 0;               // "report": diagnostic log level
  std::uint32_t interval1 = 3600;        // "interval1 [sec]": one hour
  std::uint32_t interval2 = 82800;       // "interval2 [sec]": 23 hours
  std::uint32_t interval3 = 518400;      // "interval3 [sec]": six days
  std::uint32_t interval4 = 1814400;     // "interval4 [sec]": 21 days
};

LongTermAvgSettings& GetLongTermAvgSettings();

void LoadLongTermAvg(SettingsStore& store);
void RegisterLongTermAvgSettings(SettingsStore& store);
