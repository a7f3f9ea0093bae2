/*
 * Keeps one settings record for the process and connects it to the store through a section name, a
 * key table and two callbacks. Loading and saving share the table, so a field added there takes
 * part in both.
 */
#include "modules/gliss/GlissSettings.h"

#include "settings/SettingsKeyTable.h"
#include "settings/SettingsStore.h"

namespace {

const wchar_t kSection[] = L"GLISS";

const SettingsKey<GlissSettings> kKeys[] = {
    {L"channel", &GlissSettings::channel},
};

}  // namespace

GlissSettings& GetGlissSettings() {
  static GlissSettings settings;
  return settings;
}

void LoadGliss(SettingsStore& store, bool reset) {
  GlissSettings& settings = GetGlissSettings();
  // Without a reset the keys are read over the current values.
  if (reset) settings = GlissSettings();
  ReadSettingsKeys(store, kSection, kKeys, settings);
}

void SaveGliss(SettingsStore& store) {
  WriteSettingsKeys(store, kSection, kKeys, GetGlissSettings());
  store.CommitSection();
}

void RegisterGlissSettings(SettingsStore& store) {
  store.RegisterSection({SettingsOrder::Gliss, kSection, {}, LoadGliss, SaveGliss});
}
