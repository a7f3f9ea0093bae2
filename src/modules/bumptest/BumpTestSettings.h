#pragma once
// The bump test's settings ([BUMP TEST]): channel, hits, range, unit, averaging and the
// trigger. Read and written by the bump-test page only, not by whole loads and saves.

#include <cstdint>

#include "datamodel/units/Unit.h"

class SettingsStore;

struct BumpTestSettings {
  std::uint8_t channel = 0;          // "channel"
  std::uint8_t hits = 4;             // "hits"
  float range = 400.0f;              // "range[Hz]"
  m7100::Unit unit{m7100::kUnitNone, m7100::kNoPrefix};  // the unit keys
  bool negativeAveraging = false;    // "neg averaging"
  std::int32_t pretrigger = 25;      // "pretrig[%]"
  std::int32_t triggerLevel = 25;    // "trig level[%]"

  // The default amplitude unit of the configured unit system: ips for imperial, else mm/s.
  static m7100::Unit DefaultUnit();
  // The stored unit, or the default one when none is stored.
  m7100::Unit GetUnit() const { return unit.IsNone() ? DefaultUnit() : unit; }

  bool operator==(const BumpTestSettings& other) const = default;
};

BumpTestSettings& GetBumpTestSettings();

void LoadBumpTest(SettingsStore& store, bool reset);
void SaveBumpTest(SettingsStore& store);
