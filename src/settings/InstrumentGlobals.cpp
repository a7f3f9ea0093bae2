#include "settings/InstrumentGlobals.h"

#include "datamodel/units/Unit.h"
#include "settings/SpecSettings.h"

namespace {

std::uint32_t ConfiguredFrequencyUnit() { return static_cast<std::uint32_t>(GetInstrumentGlobals().frequencyUnit); }
std::uint32_t ConfiguredSpeedUnit() { return static_cast<std::uint32_t>(GetInstrumentGlobals().speedUnit); }

constexpr std::int32_t kModuleWithoutAngles = 12;
std::int32_t g_currentModule = 0;

}  // namespace

double InstrumentGlobals::NormalizePhase(double degrees) const {
  if (IsPhase0To360()) return degrees < 0.0 ? degrees + 360.0 : degrees;
  return degrees > 180.0 ? degrees - 360.0 : degrees;
}

bool InstrumentGlobals::GetAnglesCounting() const {
  return anglesCounting && GetCurrentModule() != kModuleWithoutAngles;
}

std::int32_t GetCurrentModule() { return g_currentModule; }
void SetCurrentModule(std::int32_t module) { g_currentModule = module; }

InstrumentGlobals& GetInstrumentGlobals() {
  static InstrumentGlobals globals;
  return globals;
}

bool IsDcInputInMa() { return GetInstrumentGlobals().dcInputInMa; }

void InstallConfiguredUnitReaders() {
  m7100::SetConfiguredUnitIdReaders(ConfiguredFrequencyUnit, ConfiguredSpeedUnit);
}

SpecSettings& GetSpecSettings() {
  static SpecSettings settings;
  return settings;
}
