/*
 * Keeps the one MCA settings record of the program and moves it between memory and the settings
 * store. Reading and writing share one key table, so a new key is added in one place. The sensors
 * travel beside it as a list under their own name.
 */
#include "modules/mca/McaSettings.h"

#include "settings/SettingsKeyTable.h"
#include "settings/SettingsStore.h"

namespace {

const wchar_t kSection[] = L"MCA";

const SettingsKey<McaSettings> kKeys[] = {
    {L"3 ch", &McaSettings::threeChannels, 0, false, nullptr, true},
    {L"ch1", &McaSettings::ch1},
    {L"ch2", &McaSettings::ch2},
    {L"ch3", &McaSettings::ch3},
    {L"pole pairs", &McaSettings::polePairs},
    {L"rotor bars", &McaSettings::rotorBars},
    {L"line freq", &McaSettings::lineFrequency},
    {L"speed freq", &McaSettings::speedFrequency},
};

const wchar_t kSensorList[] = L"MCA SENSOR";

}  // namespace

McaSettings& GetMcaSettings() {
  static McaSettings settings;
  return settings;
}

void LoadMca(SettingsStore& store, bool reset) {
  McaSettings& settings = GetMcaSettings();
  // Back to the struct's defaults before the read, so no earlier value in memory carries over.
  if (reset) settings = McaSettings();
  ReadSettingsKeys(store, kSection, kKeys, settings);
  store.LoadSensorList(kSensorList, settings.sensors, McaSettings::kSensorCount);
}

void SaveMca(SettingsStore& store) {
  const McaSettings& settings = GetMcaSettings();
  WriteSettingsKeys(store, kSection, kKeys, settings);
  store.SaveSensorList(kSensorList, settings.sensors, McaSettings::kSensorCount);
  // Comes last, after both the keys and the sensors were handed over.
  store.CommitSection();
}

void RegisterMcaSettings(SettingsStore& store) {
  store.RegisterSection({SettingsOrder::Mca, kSection, {}, LoadMca, SaveMca});
}
