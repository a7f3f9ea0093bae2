#pragma once
// How the advanced balancer shows a measured vibration and a mass: value, unit, angle
// brought into (-180, 180] and the short angle-sense mark.

#include "platform/base/CString.h"

class AdvBalancerData;
struct AdvBalancerRunValue;
struct AdvBalancerPolar;

// The job's amplitude mode, or defaultMode when the job's is 0.
int AdvBalancerAmplitudeMode(const AdvBalancerData& job, int defaultMode);
// "%s %s, %s%s": amplitude (as given), vibration unit with the amplitude mode, phase, sense.
CString VibrationToText(const AdvBalancerData& job, const AdvBalancerRunValue& value, int amplitudeMode);
// "%s %s, %s%s": magnitude, mass unit, angle, sense.
CString MassToText(const AdvBalancerData& job, const AdvBalancerPolar& mass);
