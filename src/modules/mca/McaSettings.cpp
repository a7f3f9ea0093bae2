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

CString SensorSection(int n) {
  CString section;
  section.Format(L"%s %d", L"MCA SENSOR", n);
  return section;
}

}  // namespace

McaSettings& GetMcaSettings() {
  static McaSettings settings;
  return settings;
}

void LoadMca(SettingsStore& store, bool reset) {
  McaSettings& settings = GetMcaSettings();
  if (reset) settings = McaSettings();
  ReadSettingsKeys(store, kSection, kKeys, settings);
  for (int i = 0; i < McaSettings::kSensorCount; ++i) store.LoadSensorSection(SensorSection(i + 1), settings.sensors[i]);
}

void SaveMca(SettingsStore& store) {
  const McaSettings& settings = GetMcaSettings();
  WriteSettingsKeys(store, kSection, kKeys, settings);
  for (int i = 0; i < McaSettings::kSensorCount; ++i) store.SaveSensorSection(SensorSection(i + 1), settings.sensors[i]);
  store.CommitSection();
}

void RegisterMcaSettings(SettingsStore& store) {
  store.RegisterSection({SettingsOrder::Mca, kSection, {}, LoadMca, SaveMca});
}
