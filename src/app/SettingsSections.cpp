/*
 * Passes the one store it is given through the registering functions of the instrument, window
 * layout, module and export settings.
 */
#include "app/SettingsSections.h"

#include "boards/InstrumentSettings.h"
#include "modules/gliss/GlissSettings.h"
#include "modules/ircamera/IrCameraSettings.h"
#include "modules/kovan/KovanSettings.h"
#include "settings/LongTermAvgSettings.h"
#include "modules/mca/McaSettings.h"
#include "modules/stethoscope/StethoscopeSettings.h"
#include "modules/ultrasound/UltrasoundSettings.h"
#include "records/WavExportSettings.h"
#include "settings/SettingsStore.h"
#include "shell/WindowLayoutSettings.h"

void RegisterAllSettingsSections(SettingsStore& store) {
  // A new group of sections needs its include above and its call here; the calls run from top to
  // bottom, which fixes the order of registration.
  RegisterInstrumentSettings(store);
  RegisterWindowLayoutSettings(store);
  RegisterKovanSettings(store);
  RegisterGlissSettings(store);
  RegisterMcaSettings(store);
  RegisterWavExportSettings(store);
  RegisterUltrasoundSettings(store);
  RegisterIrCameraSettings(store);
  RegisterStethoscopeSettings(store);
  RegisterLongTermAvgSettings(store);
}
