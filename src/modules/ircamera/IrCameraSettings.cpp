/*
 * Keeps one settings record for the infrared camera and ties it to a section of the settings
 * store. A table pairs each stored name with a field, and load and save both walk that table, so
 * the two cannot drift apart.
 */
#include "modules/ircamera/IrCameraSettings.h"

#include "settings/SettingsKeyTable.h"
#include "settings/SettingsStore.h"

namespace {

const wchar_t kSection[] = L"IR CAMERA";

// A field missing from this table would be neither loaded nor saved.
const SettingsKey<IrCameraSettings> kKeys[] = {
    {L"unit", &IrCameraSettings::unit},
    {L"emissivity", &IrCameraSettings::emissivity},
    {L"color spectrum", &IrCameraSettings::colorSpectrum},
    {L"is user scale", &IrCameraSettings::isUserScale},
    {L"scale minimum", &IrCameraSettings::scaleMinimum},
    {L"scale maximum", &IrCameraSettings::scaleMaximum},
};

}  // namespace

IrCameraSettings& GetIrCameraSettings() {
  static IrCameraSettings settings;
  return settings;
}

void LoadIrCamera(SettingsStore& store, bool reset) {
  IrCameraSettings& settings = GetIrCameraSettings();
  // Without reset, the read starts from the values now in memory.
  if (reset) settings = IrCameraSettings();
  ReadSettingsKeys(store, kSection, kKeys, settings);
}

void SaveIrCamera(SettingsStore& store) {
  WriteSettingsKeys(store, kSection, kKeys, GetIrCameraSettings());
  store.CommitSection();
}

void RegisterIrCameraSettings(SettingsStore& store) {
  store.RegisterSection({SettingsOrder::IrCamera, kSection, {}, LoadIrCamera, SaveIrCamera});
}
