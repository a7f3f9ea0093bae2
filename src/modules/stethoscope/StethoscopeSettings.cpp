/*
 * Holds the program's one StethoscopeSettings and one StethoscopeOutput as function-local statics
 * and ties loading and saving to the settings store, where the stereo flag alone is read and
 * written.
 */
#include "modules/stethoscope/StethoscopeSettings.h"

#include "settings/SettingsStore.h"

namespace {

const wchar_t kSection[] = L"STETHOSCOPE";

}  // namespace

StethoscopeSettings& GetStethoscopeSettings() {
  static StethoscopeSettings settings;
  return settings;
}

StethoscopeOutput& GetStethoscopeOutput() {
  static StethoscopeOutput output;
  return output;
}

void LoadStethoscope(SettingsStore& store, bool reset) {
  StethoscopeSettings& settings = GetStethoscopeSettings();
  if (reset) {
    settings = StethoscopeSettings();
    GetStethoscopeOutput() = StethoscopeOutput();
  }
  // The flag's present value goes in with the key; after a reset that is the default, false.
  settings.stereo = store.GetBool(kSection, L"stereo", settings.stereo);
}

void SaveStethoscope(SettingsStore& store) {
  store.WriteBool(kSection, L"stereo", GetStethoscopeSettings().stereo);
  store.CommitSection();
}

void RegisterStethoscopeSettings(SettingsStore& store) {
  store.RegisterSection({SettingsOrder::Stethoscope, kSection, {}, LoadStethoscope, SaveStethoscope});
}
