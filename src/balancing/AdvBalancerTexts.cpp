/*
 * Formats a job's vibrations and masses as "magnitude unit, angle" texts, with units and angle
 * sense taken from the job's settings. Both formatters share AngleText.
 */
#include "balancing/AdvBalancerTexts.h"

#include "balancing/AdvBalancerData.h"
#include "core/values/AngleAmplitude.h"
#include "texts/SensorTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

CString AngleText(const AdvBalancerData& job, double angle) {
  return FormatPhase(WrapAngle180(angle)) + FormatPhaseSenseShort(job.GetSettings().angleCounting != 0);
}

}  // namespace

// The job's own mode wins unless it is 0: job 3 with default 2 gives 3, job 0 gives 2.
int AdvBalancerAmplitudeMode(const AdvBalancerData& job, int defaultMode) {
  const int mode = job.GetSettings().amplitudeMode;
  return mode != 0 ? mode : defaultMode;
}

// The mode only picks the unit text; the amplitude is not converted here, so the caller passes a
// value already in that mode.
CString VibrationToText(const AdvBalancerData& job, const AdvBalancerRunValue& value, int amplitudeMode) {
  CString text;
  text.Format(L"%s %s, %s", FormatDisplayValueSigned(value.amplitude, false),
              FormatValueUnit(&job.GetSettings().vibrationUnit, &amplitudeMode, nullptr, false, false, false, nullptr),
              AngleText(job, value.phase));
  return text;
}

CString MassToText(const AdvBalancerData& job, const AdvBalancerPolar& mass) {
  CString text;
  text.Format(L"%s %s, %s", FormatDisplayValueSigned(mass.magnitude, false), FormatUnit(&job.GetSettings().massUnit),
              AngleText(job, mass.angle));
  return text;
}
