/*
 * Keeps the one options record, the one spectrum settings object and the current module number,
 * and derives units, phases and balancer settings from them. Both objects are built at the first
 * call of their getter and shared from then on. The Install functions hand out small readers that
 * look into the record at each call, so a changed option needs no new installation.
 * SetAnglesCountingDefault has to run before the first GetInstrumentGlobals, since the record
 * takes that default while it is built.
 */
#include "settings/InstrumentGlobals.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "analysis/fft/AnglesCounting.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "settings/SpecSettings.h"

namespace {

std::uint32_t ConfiguredFrequencyUnit() { return static_cast<std::uint32_t>(GetInstrumentGlobals().frequencyUnit); }
std::uint32_t ConfiguredSpeedUnit() { return static_cast<std::uint32_t>(GetInstrumentGlobals().speedUnit); }

constexpr std::int32_t kModuleWithoutAngles = 12;
std::int32_t g_currentModule = 0;
std::atomic<bool> g_anglesCountingDefault{false};
CString g_versionText;

bool IsModeCode(int code) { return code >= 1 && code <= 3; }

}  // namespace

double InstrumentGlobals::NormalizePhase(double degrees) const {
  // With the 0 to 360 range -90 becomes 270 and 360 stays 360; with the other range 270 becomes
  // -90, while 180 and -180 stay as they are.
  if (IsPhase0To360()) return degrees < 0.0 ? degrees + 360.0 : degrees;
  return degrees > 180.0 ? degrees - 360.0 : degrees;
}

bool InstrumentGlobals::AnglesCountingDefault() { return g_anglesCountingDefault.load(); }
void InstrumentGlobals::SetAnglesCountingDefault(bool counting) { g_anglesCountingDefault.store(counting); }

std::int32_t InstrumentGlobals::GetDetector() const { return GetSpecSettings().detect; }

m7100::Unit InstrumentGlobals::GetVelocityUnit() const {
  return unitsType == 1 ? m7100::kUnitInPerS : m7100::kUnitMmPerS;
}

m7100::Unit InstrumentGlobals::GetDisplacementUnit() const {
  return unitsType == 1 ? m7100::kUnitMil : m7100::kUnitMicrometer;
}

void InstrumentGlobals::GetBalancerSettings(BalancerSettings& out) const {
  out = balancerSettings;
  // The missing amplitude unit alone decides that the defaults are set; this works on the copy, so
  // the stored settings are not changed.
  if (out.amplitudeUnit.IsNone()) out.SetDefaultUnits(unitsType == 1);
  out.angleCounting = anglesCounting ? 1 : 0;
}

void InstrumentGlobals::SetBalancerSettings(const BalancerSettings& in) {
  // The angle counting of the argument is not taken back, because GetBalancerSettings fills it
  // from the option each time.
  balancerSettings.amplitudeUnit = in.amplitudeUnit;
  balancerSettings.speedUnit = in.speedUnit;
  balancerSettings.massUnit = in.massUnit;
  balancerSettings.rotorMassUnit = in.rotorMassUnit;
  balancerSettings.radiusUnit = in.radiusUnit;
  balancerSettings.unbalanceUnit = in.unbalanceUnit;
}

bool InstrumentGlobals::ColorSchemeDiffers(std::int32_t scheme, const wchar_t* name) const {
  if (scheme != colorScheme) return true;
  if (scheme != 2) return false;
  if (!name) throw std::invalid_argument("ColorSchemeDiffers: no scheme name");
  return colorSchemeName != name;
}

void InstrumentGlobals::ResetBatchMeasFlags() {
  recPlaySpeed = 0;
  alwaysAllChannels = false;
  fastMultipleChannels = true;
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

m7100::Unit GetDcInputUnit() { return IsDcInputInMa() ? m7100::kUnitMilliampere : m7100::kUnitMillivolt; }

CString FormatVersionText(int major, int minor, int third, int fourth) {
  CString text;
  text.Format(L"%02d%02d", major, minor);
  CString part;
  // The third part is written even when it is 0 if a fourth follows, so the fourth keeps its
  // place: 5, 2, 0, 7 gives "05020007", while 5, 2, 0, 0 gives "0502".
  if (third != 0 || fourth != 0) {
    part.Format(L"%02d", third);
    text += part;
  }
  if (fourth != 0) {
    part.Format(L"%02d", fourth);
    text += part;
  }
  return text;
}

void BuildVersionText() {
  g_versionText = FormatVersionText(PM_VERSION_MAJOR, PM_VERSION_MINOR, PM_VERSION_PATCH, PM_VERSION_TWEAK);
}

const CString& GetVersionText() { return g_versionText; }

// A mode from 1 to 3 wins over the stored one: stored 2 with mode 0 gives 2, stored 0 with mode 9
// gives 3.
int PickValidMode(int stored, int mode) {
  if (IsModeCode(mode)) return mode;
  return IsModeCode(stored) ? stored : 3;
}

void InstallConfiguredUnitReaders() {
  m7100::SetConfiguredUnitIdReaders(ConfiguredFrequencyUnit, ConfiguredSpeedUnit);
}

void InstallAnglesCountingReader() {
  pm::SetAnglesCountingReader([] { return GetInstrumentGlobals().GetAnglesCounting(); });
}

void SpecSettings::ApplyTo(MeasEvalSettings& eval, bool limit) const {
  // With limit set, a detector code above 3 is passed on as 3; the fields of eval not assigned
  // here keep their values.
  eval.amplitudeMode = static_cast<std::uint32_t>(limit ? std::min(detect, 3) : detect);
  eval.words6and7[0] = static_cast<std::uint32_t>(metricX);
  eval.words6and7[1] = static_cast<std::uint32_t>(metricY);
  eval.bytes6and7[0] = usePeakList ? 1 : 0;
}

SpecSettings& GetSpecSettings() {
  static SpecSettings settings;
  return settings;
}
