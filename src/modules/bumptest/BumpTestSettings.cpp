#include "modules/bumptest/BumpTestSettings.h"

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

}  // namespace

m7100::Unit BumpTestSettings::GetUnit() {
  return GetInstrumentGlobals().unitsType == 1 ? m7100::kUnitInPerS : m7100::kUnitMmPerS;
}

BumpTestSettings& GetBumpTestSettings() {
  static BumpTestSettings settings;
  return settings;
}

void LoadBumpTest(SettingsStore& store, bool reset) {
  BumpTestSettings& settings = GetBumpTestSettings();
  if (reset) settings = BumpTestSettings();
  ReadSettingsKeys(store, kSection, kBefore, settings);
  store.LoadUnit(kSection, L"", settings.unit);
  ReadSettingsKeys(store, kSection, kAfter, settings);
}

void SaveBumpTest(SettingsStore& store) {
  const BumpTestSettings& settings = GetBumpTestSettings();
  WriteSettingsKeys(store, kSection, kBefore, settings);
  store.SaveUnit(kSection, L"", settings.unit);
  WriteSettingsKeys(store, kSection, kAfter, settings);
  store.CommitSection();
}
