#pragma once
// Texts of values by their unit (decimals chosen by the unit), of frequencies in the
// configured frequency unit ("%.1f" with trailing '0', '.' and ',' removed), of the band
// labels and of the band of a measurement definition. A frequency that holds no value
// (the no-value marker, an infinity or NaN) prints "-"; a null pointer "???". Each text
// is a pair: FormatX returns a new CString, FormatXTo prints into a given one.

#include <cstdint>

#include "platform/base/CString.h"

class MeasDef;
namespace m7100 {
struct Unit;
}

// ---- Values by unit

// Fixed decimals for the units of vibration, mass, angle and speed; the phase text for
// degrees; any other unit with the value digits of the global options. "-" for no value.
void FormatValueByUnitTo(CString& out, double x, const m7100::Unit& unit);
CString FormatValueByUnit(double x, const m7100::Unit& unit);
// Lengths as the balancing windows show them; other units as FormatValueByUnit.
void FormatValueByUnit2To(CString& out, double x, const m7100::Unit& unit);
CString FormatValueByUnit2(double x, const m7100::Unit& unit);
// The name of the imperial unit when the global option "units type" is 1, else of the
// metric one.
CString FormatUnitBySystem(const m7100::Unit& metric, const m7100::Unit& imperial);
// x converted from one unit to the other in the imperial unit system, else x.
double ConvertForUnitSystem(double x, const m7100::Unit& from, const m7100::Unit& to);

// ---- Frequencies (values in Hz shown in the configured unit)

// x in the frequency unit; "none" for 0 unless force is set.
void FormatFreqOrNoneTo(CString& out, double x, bool force);
CString FormatFreqOrNone(double x, bool force);
void FormatFreqPtrOrNoneTo(CString& out, const float* x, bool force);
CString FormatFreqPtrOrNone(const float* x, bool force);
// The same with "by fmax" for 0.
void FormatFreqOrNone2To(CString& out, double x, bool force);
CString FormatFreqOrNone2(double x, bool force);
void FormatFreqPtrOrNone2To(CString& out, const float* x, bool force);
CString FormatFreqPtrOrNone2(const float* x, bool force);
// The frequency followed by the unit text ("12.5Hz"); null gives "???" and the unit text.
void FormatFloat1UnitTo(CString& out, const float* x);
CString FormatFloat1Unit(const float* x);
// An integer frequency setting: "%d" while the unit is Hz (factor 1), else "%.1f" trimmed.
void FormatFrequencySettingTo(CString& out, const std::int32_t* x);
CString FormatFrequencySetting(const std::int32_t* x);

// ---- Labels

// "label [RPM]" with the speed unit text.
void FormatSpeedUnitLabelTo(CString& out, const CString& label);
CString FormatSpeedUnitLabel(const CString& label);
// "Sampling Frequency[Hz]".
CString FormatSamplingFreqLabel();
// The label of the upper band frequency of a measurement type: "Range[Hz]" for 4, 5, 11
// and 22, "DEMOD fmax[Hz]" for 12 to 14, else "Band fmax[Hz]".
void FormatBandLabelTo(CString& out, std::uint32_t measType);
CString FormatBandLabel(std::uint32_t measType);
// "DEMOD fmin[Hz]" for 12 to 14, else "Band fmin[Hz]".
void FormatBandMinLabelTo(CString& out, std::uint32_t measType);
CString FormatBandMinLabel(std::uint32_t measType);

// ---- Band of a definition

// " B:10-1000Hz FS:2560Hz", " Bmin:10Hz FS:2560Hz" or " B:none FS:2560Hz".
void FormatBandTextTo(CString& out, const MeasDef& def);
CString FormatBandText(const MeasDef& def);
