/*
 * Keeps the module's one settings record and moves it to and from its store section through a
 * table of names and fields.
 */
#include "modules/kovan/KovanSettings.h"

#include "settings/SettingsKeyTable.h"
#include "settings/SettingsStore.h"

namespace {

using kovan::KovanSettings;

const wchar_t kSection[] = L"KOVAN";

const SettingsKey<KovanSettings> kKeys[] = {
    {L"channel", &KovanSettings::channel},
    {L"fmin", &KovanSettings::fmin},
    {L"vel coef", &KovanSettings::velocityCoef},
    {L"acc fmin", &KovanSettings::accelerationFmin},
    {L"acc coef", &KovanSettings::accelerationCoef},
};

}  // namespace

kovan::KovanSettings& GetKovanSettings() {
  static KovanSettings settings;
  return settings;
}

void LoadKovan(SettingsStore& store, bool reset) {
  KovanSettings& settings = GetKovanSettings();
  // Assigning a fresh record brings back the initial values from the struct before the read.
  if (reset) settings = KovanSettings();
  ReadSettingsKeys(store, kSection, kKeys, settings);
}

void SaveKovan(SettingsStore& store) {
  WriteSettingsKeys(store, kSection, kKeys, GetKovanSettings());
  store.CommitSection();
}

void RegisterKovanSettings(SettingsStore& store) {
  store.RegisterSection({SettingsOrder::Kovan, kSection, {}, LoadKovan, SaveKovan});
}
