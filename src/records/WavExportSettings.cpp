/*
 * Keeps one process-wide settings object and moves it between memory and its section of the
 * settings store. Registration hands the load and save functions to the store, and both work on
 * the object that the getter returns.
 */
#include "records/WavExportSettings.h"

#include "settings/SettingsStore.h"

namespace {

const wchar_t kSection[] = L"Wav Export";

// The key number is one above the index, so factors[0] is stored as "ac1".
CString FactorKey(std::size_t i) {
  CString key;
  key.Format(L"ac%d", static_cast<int>(i + 1));
  return key;
}

}  // namespace

WavExportSettings& GetWavExportSettings() {
  static WavExportSettings settings;
  return settings;
}

void LoadWavExport(SettingsStore& store, bool reset) {
  WavExportSettings& settings = GetWavExportSettings();
  // The values held now are the fallbacks for the reads below, so a missing key keeps its current
  // value unless a reset has first put the defaults back.
  if (reset) settings = WavExportSettings();
  for (std::size_t i = 0; i < settings.factors.size(); ++i)
    settings.factors[i] = store.GetDouble(kSection, FactorKey(i), settings.factors[i]);
  settings.rangeType = store.GetInt(kSection, L"range.type", settings.rangeType);
  settings.rangeValue = store.GetDouble(kSection, L"range.value", settings.rangeValue);
  settings.mixer = store.GetBool(kSection, L"mixer", settings.mixer);
}

void SaveWavExport(SettingsStore& store) {
  const WavExportSettings& settings = GetWavExportSettings();
  for (std::size_t i = 0; i < settings.factors.size(); ++i)
    store.WriteDouble(kSection, FactorKey(i), settings.factors[i]);
  store.WriteInt(kSection, L"range.type", settings.rangeType);
  store.WriteDouble(kSection, L"range.value", settings.rangeValue);
  store.WriteBool(kSection, L"mixer", settings.mixer);
  store.CommitSection();
}

void RegisterWavExportSettings(SettingsStore& store) {
  store.RegisterSection({SettingsOrder::WavExport, kSection, {}, LoadWavExport, SaveWavExport});
}
