#pragma once
// The texts of the rows of the measurement settings dialog, keyed by MeasParamId: the
// translated label of a setting, its value, its lower and upper bound from the record of
// allowed values (MeasDefLimits), and the message of a SettingViolation. "???" stands
// for a setting the definition lacks, an id outside the table and a bound that a null
// limits record cannot give. Each text is a pair: the form with an out argument prints
// into it, the twin ending in "Of" returns a new text. Labels and words come from the
// text catalogue at each call.

#include <vector>

#include "platform/base/CString.h"

class MeasDef;
class MeasDefLimits;
struct SettingViolation;

// The label; with a unit ("Band fmin[Hz]") where the setting has one. Id 49 writes
// nothing, and id 9 writes nothing outside the three-phase measurement.
void FormatMeasParamLabel(CString& out, int setting, const MeasDef& def);
CString FormatMeasParamLabelOf(int setting, const MeasDef& def);

// The value; with alwaysPrint clear a frequency of 0 reads "none".
void FormatMeasParamValue(CString& out, int setting, const MeasDef& def, bool alwaysPrint);
CString FormatMeasParamValueOf(int setting, const MeasDef& def, bool alwaysPrint);

// The bounds of the setting for the definition's type, printed as the value is.
void FormatMeasParamMinimum(CString& out, int setting, const MeasDef& def, const MeasDefLimits* limits);
CString FormatMeasParamMinimumOf(int setting, const MeasDef& def, const MeasDefLimits* limits);
void FormatMeasParamMaximum(CString& out, int setting, const MeasDef& def, const MeasDefLimits* limits);
CString FormatMeasParamMaximumOf(int setting, const MeasDef& def, const MeasDefLimits* limits);

// The message of a violation: "label: must be less or equal to 25600". Kind 7 and kinds
// outside the table write nothing; a message is empty when its label or bound is.
void FormatSettingViolation(CString& out, const SettingViolation& violation, const MeasDef& def,
                            const MeasDefLimits* limits);
CString FormatSettingViolationOf(const SettingViolation& violation, const MeasDef& def, const MeasDefLimits* limits);
// Appends one text per violation, in list order, empty texts included.
void FormatSettingViolations(std::vector<CString>& texts, const std::vector<SettingViolation>& violations,
                             const MeasDef& def, const MeasDefLimits* limits);
