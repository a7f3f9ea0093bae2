/*
 * Runs the validators of measurement definitions and recording setups and turns what they report
 * into display texts. The Validate functions work on copies, collect violations in a local list
 * through ValidationOptions, and format that list against the caller's original records.
 * CorrectRecordingSetup uses the same validators with no list and the second option set, so they
 * change the caller's records directly. The sentence builders further down are independent of this
 * path and join catalogue phrases with names, bounds and units.
 */
#include "texts/ValidationMessages.h"

#include <climits>
#include <cmath>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefValidate.h"
#include "datamodel/measdef/SettingViolation.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "settings/texts/TextsMessages.h"
#include "texts/MeasNames.h"
#include "texts/RecSettingTexts.h"
#include "texts/SettingLabels.h"
#include "texts/UnitTexts.h"

namespace {

bool IsEmptyText(const wchar_t* text) { return text == nullptr || *text == L'\0'; }

// "name: phrase bound".
CString BoundMessage(const wchar_t* name, const CString& phrase, const wchar_t* bound) {
  CString out;
  // A missing name or bound gives an empty text rather than half a sentence.
  if (IsEmptyText(name) || IsEmptyText(bound)) return out;
  out.Format(L"%s: %s %s", name, phrase, bound);
  return out;
}

// Whole degrees toward zero; NaN gives 0 and angles beyond int stop at its limits.
int TruncatedDegrees(float angle) {
  if (std::isnan(angle)) return 0;
  // Converting NaN or an out-of-range float to int is undefined, so those are caught before the
  // cast. Within range 89.9 gives 89 and -0.5 gives 0.
  if (angle >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (angle <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(angle);
}

}  // namespace

// ---- Entry points

bool ValidateMeasDef(const MeasDef& def, const MeasDefLimits* limits, std::vector<CString>& texts) {
  std::vector<SettingViolation> violations;
  const ValidationOptions options(&violations, false);
  MeasDef copy(def);
  const bool valid = copy.Validate(&options, limits);
  FormatSettingViolations(texts, violations, def, limits);
  return valid;
}

bool ValidateRecordingSetup(const AcqExtraParams& settings, const ChannelSetup& setup, std::vector<CString>& texts,
                            bool checkChannels) {
  bool valid = true;
  std::vector<SettingViolation> violations;
  const ValidationOptions options(&violations, false);

  AcqExtraParams checkedSettings(settings);
  if (!checkedSettings.Validate(options, MaxPretriggerMinutes(settings))) {
    valid = false;
    // Texts are appended, so a caller that reuses its vector has to clear it first. A failure here
    // does not stop the later checks.
    for (const SettingViolation& v : violations)
      texts.push_back(FormatRecSettingViolationOf(settings, v.kind, v.setting, v.setting2, &settings.lengthMinutes));
  }

  // The list is shared by both validators; without clearing it, length and trigger violations
  // would be reported again as sample-rate ones.
  violations.clear();
  ChannelSetup checkedSetup(setup);
  if (!checkedSetup.ValidateSampleRate(options)) {
    valid = false;
    for (const SettingViolation& v : violations) texts.push_back(FormatRecInvalidValueOf(v.kind, v.setting));
  }

  if (checkChannels && !setup.AnyChannelOn()) {
    valid = false;
    texts.push_back(g_TextsMessages.RecordAllChannelsOff);
  }
  return valid;
}

void CorrectRecordingSetup(AcqExtraParams& settings, ChannelSetup& setup) {
  const ValidationOptions options(nullptr, true);
  // The pretrigger limit is worked out from the settings as they are before correction, as the
  // argument is evaluated before Validate runs.
  settings.Validate(options, MaxPretriggerMinutes(settings));
  setup.ValidateSampleRate(options);
}

// ---- Message sentences

CString FormatInvalidValue(const wchar_t* name, const wchar_t* /*value*/) {
  CString out;
  if (!IsEmptyText(name)) out.Format(L"%s: %s", name, g_TextsMessages.InvalidValue);
  return out;
}

CString FormatMustBeGreaterThan(const wchar_t* name, const wchar_t* /*value*/, const wchar_t* bound) {
  return BoundMessage(name, g_TextsMessages.MustBeGreaterThan, bound);
}

CString FormatMustBeGreaterOrEqual(const wchar_t* name, const wchar_t* /*value*/, const wchar_t* bound) {
  return BoundMessage(name, g_TextsMessages.MustBeGreaterOrEqTo, bound);
}

CString FormatMustBeLessThan(const wchar_t* name, const wchar_t* /*value*/, const wchar_t* bound) {
  return BoundMessage(name, g_TextsMessages.MustBeLessThan, bound);
}

CString FormatMustBeLessOrEqual(const wchar_t* name, const wchar_t* /*value*/, const wchar_t* bound) {
  return BoundMessage(name, g_TextsMessages.MustBeLessOrEqTo, bound);
}

CString FormatNotAvailable(std::uint32_t measType, const m7100::Unit* unit) {
  CString out;
  // The catalogue text is itself the format string, so a translation must keep its placeholders
  // matching these arguments in type and order.
  out.Format(g_TextsMessages.InAdmissibleUnit, FormatMeasTypeNameOf(&measType), FormatUnit(unit));
  return out;
}

CString FormatNotAvailableFor(std::uint32_t measType, const m7100::Unit* unit, const m7100::Unit* sensorUnit,
                              std::uint8_t channel) {
  CString out;
  // Adding 1 promotes the channel to int, so index 0 shows as 1 and 255 as 256 without wrapping.
  out.Format(g_TextsMessages.UnrelatedUnits, FormatMeasTypeNameOf(&measType), FormatUnit(unit),
             FormatUnit(sensorUnit), channel + 1);
  return out;
}

CString FormatSensorPositions(float angleA, float angleB) {
  CString out;
  out.Format(g_TextsMessages.SensorPositionsError, TruncatedDegrees(angleA), TruncatedDegrees(angleB));
  return out;
}
