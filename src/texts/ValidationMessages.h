#pragma once
// The entry points that validate a measurement definition or the settings of a
// recording and turn the violations into one text per problem, and the short message
// sentences those texts are made of. The options built here report (or correct) with
// unit system 0, no input units and the DC-speed flag clear. Nothing here keeps state.

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"

class MeasDef;
class MeasDefLimits;
struct AcqExtraParams;
struct ChannelSetup;
namespace m7100 {
struct Unit;
}

// Validates a copy of the definition (the caller's stays as it is) and appends one text
// per violation. False when the definition is invalid, and always without limits.
bool ValidateMeasDef(const MeasDef& def, const MeasDefLimits* limits, std::vector<CString>& texts);

// The recording's length and trigger settings, then the set-up's sample rate, then
// (with checkChannels) that some channel is switched on; a text for each failure.
// Neither record is changed.
bool ValidateRecordingSetup(const AcqExtraParams& settings, const ChannelSetup& setup, std::vector<CString>& texts,
                            bool checkChannels);
// Puts every wrong setting of both records right.
void CorrectRecordingSetup(AcqExtraParams& settings, ChannelSetup& setup);

// "name: invalid value"; empty when the name is null or empty. The value is not shown.
CString FormatInvalidValue(const wchar_t* name, const wchar_t* value);
// "name: must be greater than bound" and the like; empty when the name or the bound is
// null or empty. The value is not shown.
CString FormatMustBeGreaterThan(const wchar_t* name, const wchar_t* value, const wchar_t* bound);
CString FormatMustBeGreaterOrEqual(const wchar_t* name, const wchar_t* value, const wchar_t* bound);
CString FormatMustBeLessThan(const wchar_t* name, const wchar_t* value, const wchar_t* bound);
CString FormatMustBeLessOrEqual(const wchar_t* name, const wchar_t* value, const wchar_t* bound);

// "Spectrum in mV is not available".
CString FormatNotAvailable(std::uint32_t measType, const m7100::Unit* unit);
// "Spectrum in mm/s is not available for sensor unit (Pa-ch2)"; the channel index + 1.
CString FormatNotAvailableFor(std::uint32_t measType, const m7100::Unit* unit, const m7100::Unit* sensorUnit,
                              std::uint8_t channel);
// The orbit warning with both angles truncated to whole degrees.
CString FormatSensorPositions(float angleA, float angleB);
