#include "settings/InstrumentGlobals.h"

#include "datamodel/units/Unit.h"

namespace {

std::uint32_t ConfiguredFrequencyUnit() { return static_cast<std::uint32_t>(GetInstrumentGlobals().frequencyUnit); }
std::uint32_t ConfiguredSpeedUnit() { return static_cast<std::uint32_t>(GetInstrumentGlobals().speedUnit); }

}  // namespace

double InstrumentGlobals::NormalizePhase(double degrees) const {
  if (IsPhase0To360()) return degrees < 0.0 ? degrees + 360.0 : degrees;
  return degrees > 180.0 ? degrees - 360.0 : degrees;
}

InstrumentGlobals& GetInstrumentGlobals() {
  static InstrumentGlobals globals;
  return globals;
}

bool IsDcInputInMa() { return GetInstrumentGlobals().dcInputInMa; }

void InstallConfiguredUnitReaders() {
  m7100::SetConfiguredUnitIdReaders(ConfiguredFrequencyUnit, ConfiguredSpeedUnit);
}
