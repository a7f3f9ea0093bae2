#pragma once
// Texts of physical units, signal units (detector and decibel reference), detections and
// quantities. The short name of a unit is its symbol with prefix ("mm/s"); the long name
// its translated words ("milimeter"). A null unit gives "???" unless a function says
// otherwise. Each text is a pair: FormatX returns a new CString, FormatXTo prints into a
// given one.

#include <cstdint>

#include "platform/base/CString.h"

namespace m7100 {
struct Unit;
class SignalUnit;
}  // namespace m7100

// ---- Unit names

// The short text of the unit; "-" when it is empty, a leading blank when it begins with a
// digit.
void FormatUnitTo(CString& out, const m7100::Unit* unit);
CString FormatUnit(const m7100::Unit* unit);
// "same as meas" for the undefined unit, else FormatUnit.
void FormatUnitOrSameAsMeasTo(CString& out, const m7100::Unit* unit);
CString FormatUnitOrSameAsMeas(const m7100::Unit* unit);
// The translated long name: empty for the undefined unit, the short text of a user unit,
// else the prefix word followed by the unit's name, with "^2" and "^3" as superscripts.
// "???" for an id or prefix outside the tables.
void FormatUnitLongNameTo(CString& out, const m7100::Unit* unit);
CString FormatUnitLongName(const m7100::Unit* unit);
// "long [short]", or the long name alone when both are equal.
void FormatUnitLabelTo(CString& out, const m7100::Unit* unit);
CString FormatUnitLabel(const m7100::Unit* unit);
// The symbol the unit table shows for a unit id (the frequency and speed unit options).
void FormatLanguageNameTo(CString& out, const std::int32_t* unitId);
CString FormatLanguageName(const std::int32_t* unitId);
// "label [unit]"; "label [-]" without a unit.
void FormatLabelWithUnitTo(CString& out, const CString& label, const m7100::Unit* unit);
CString FormatLabelWithUnit(const CString& label, const m7100::Unit* unit);
// "unit / reference": the decibel reference in three digits; empty without a unit.
void FormatUnitRatioTo(CString& out, const m7100::Unit* unit);
CString FormatUnitRatio(const m7100::Unit* unit);

// ---- Signal units and axes

// The caption of a value axis: "mm/s RMS", "g / N" of a response, "dB (mm/s / 1e-09)".
void FormatAxisUnitTo(CString& out, const m7100::SignalUnit* signalUnit);
CString FormatAxisUnit(const m7100::SignalUnit* signalUnit);

// The unit of displayed values: empty with leaveEmpty; in decibel (the flag, or a mode of
// 2) "dB (unit / reference)" with a unit and withReference, else "dB"; otherwise the unit
// followed by the detection text when a detection is given. unitText, when given,
// replaces the unit's own name. Empty without a unit.
void FormatValueUnitTo(CString& out, const m7100::Unit* unit, const int* detection, const int* mode, bool leaveEmpty,
                       bool decibel, bool withReference, const wchar_t* unitText);
CString FormatValueUnit(const m7100::Unit* unit, const int* detection, const int* mode, bool leaveEmpty, bool decibel,
                        bool withReference, const wchar_t* unitText);

// The unit text of a Gliss value, with the detection type name when given.
void FormatGlissLabelTo(CString& out, const m7100::Unit* unit, const std::uint32_t* detectionType,
                        const wchar_t* unitText);
CString FormatGlissLabel(const m7100::Unit* unit, const std::uint32_t* detectionType, const wchar_t* unitText);

// 1 "0-P", 2 "P-P", 3 "RMS"; 0 stands for the default detection of the global options.
void FormatDetectionTo(CString& out, const int* code);
CString FormatDetection(const int* code);
CString FormatDetectionV(int code);
// A detection code of 1 to 3 as it is; any other the default detection, or 3 (RMS) when
// that is not valid either.
int PickValidMode(int code);

// ---- Quantities

// The translated name of a quantity code (m7100::Unit::GetQuantity).
void FormatQuantityNameTo(CString& out, int quantity);
CString FormatQuantityName(int quantity);
