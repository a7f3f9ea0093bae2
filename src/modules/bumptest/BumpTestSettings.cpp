/*
 * Keeps the single bump test record and moves it between memory and the settings store. Loading
 * reads the keys and then replaces values outside their range by defaults; saving writes the same
 * keys in the same order and commits the section. The unit has its own store calls, which is why
 * the other keys are split into two tables around it.
 */
#include "modules/bumptest/BumpTestSettings.h"

#include <cmath>

#include "boards/Instrument.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsKeyTable.h"
#include "settings/SettingsStore.h"

namespace {

const wchar_t kSection[] = L"BUMP TEST";

const SettingsKey<BumpTestSettings> kBefore[] = {
    {L"channel", &BumpTestSettings::channel},
    {L"hits", &BumpTestSettings::hits},
    {L"range[Hz]", &BumpTestSettings::range},
};
const SettingsKey<BumpTestSettings> kAfter[] = {
    {L"neg averaging", &BumpTestSettings::negativeAveraging},
    {L"pretrig[%]", &BumpTestSettings::pretrigger},
    {L"trig level[%]", &BumpTestSettings::triggerLevel},
};

// The band's upper limit must stay above its fixed lower limit of 10 Hz and within what the
// boards sample.
constexpr float kMinRange = 10.0f;
constexpr float kMaxRange = 25600.0f;

// A damaged or hand-edited section must not reach the boards: what makes no sense takes the
// default.
void Sanitize(BumpTestSettings& settings) {
  const BumpTestSettings defaults;
  // NaN makes both comparisons false, so it needs the isfinite test. A range of 10 Hz is refused
  // because the band would be empty, while 25600 Hz is still accepted.
  if (!std::isfinite(settings.range) || settings.range <= kMinRange || settings.range > kMaxRange) {
    settings.range = defaults.range;
  }
  if (settings.hits == 0) settings.hits = defaults.hits;
  const int channels = GetInstrument().GetAcChannelCount();
  // With 4 channels, 0 to 3 pass and 4 falls back to the default. If the instrument reports no
  // channels, the stored one is kept.
  if (channels > 0 && settings.channel >= channels) settings.channel = defaults.channel;
  if (settings.pretrigger < 0 || settings.pretrigger > 100) settings.pretrigger = defaults.pretrigger;
  if (settings.triggerLevel < 0 || settings.triggerLevel > 100) settings.triggerLevel = defaults.triggerLevel;
}

}  // namespace

m7100::Unit BumpTestSettings::DefaultUnit() {
  return GetInstrumentGlobals().unitsType == 1 ? m7100::kUnitInPerS : m7100::kUnitMmPerS;
}

BumpTestSettings& GetBumpTestSettings() {
  // Created on the first call and shared by all callers: a change made through the reference is
  // seen by the dialog, the page and the next save.
  static BumpTestSettings settings;
  return settings;
}

void LoadBumpTest(SettingsStore& store, bool reset) {
  BumpTestSettings& settings = GetBumpTestSettings();
  // Without a reset the reads below start from the values already in memory.
  if (reset) settings = BumpTestSettings();
  ReadSettingsKeys(store, kSection, kBefore, settings);
  store.LoadUnit(kSection, L"", settings.unit);
  ReadSettingsKeys(store, kSection, kAfter, settings);
  Sanitize(settings);
}

void SaveBumpTest(SettingsStore& store) {
  const BumpTestSettings& settings = GetBumpTestSettings();
  WriteSettingsKeys(store, kSection, kBefore, settings);
  store.SaveUnit(kSection, L"", settings.unit);
  WriteSettingsKeys(store, kSection, kAfter, settings);
  store.CommitSection();
}
