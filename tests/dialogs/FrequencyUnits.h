#pragma once
// Every frequency unit the options offer, with its count per Hz, and a guard that makes one of
// them the configured unit for a while and puts the options back.

#include <cstdint>

#include "settings/InstrumentGlobals.h"

namespace pm::test {

struct FrequencyUnitCase {
  std::int32_t id;
  const wchar_t* text;
  int perHz;
};

inline constexpr FrequencyUnitCase kFrequencyUnitCases[] = {{13, L"Hz", 1}, {14, L"RPM", 60}, {24, L"CPM", 60},
                                                            {25, L"CPS", 1}};

class ConfiguredFrequencyUnit {
 public:
  explicit ConfiguredFrequencyUnit(std::int32_t id) {
    InstallConfiguredUnitReaders();
    GetInstrumentGlobals().frequencyUnit = id;
  }
  ~ConfiguredFrequencyUnit() { GetInstrumentGlobals().frequencyUnit = saved_; }
  ConfiguredFrequencyUnit(const ConfiguredFrequencyUnit&) = delete;
  ConfiguredFrequencyUnit& operator=(const ConfiguredFrequencyUnit&) = delete;

 private:
  const std::int32_t saved_ = GetInstrumentGlobals().frequencyUnit;
};

}  // namespace pm::test
