#pragma once
// Texts of sensors, of the channels and their labels in a measurement definition, of the
// frequency-response format, of the phase direction, of sensor axes and of the boards and
// their tacho inputs. A null pointer gives "???". Each text is a pair: FormatX returns a
// new CString, FormatXTo prints into a given one.

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class MeasDef;
struct AcSensor;
struct DcSensor;
struct FrfUnitSource;
namespace m7100 {
struct Unit;
}

// ---- Sensors

// "100 mV / g, ICP on, 45°": sensitivity in five digits, unit, ICP supply and, for a
// valid mounting angle, the position.
void FormatSensorSensitivityTo(CString& out, const AcSensor* sensor);
CString FormatSensorSensitivity(const AcSensor* sensor);
// "1 mV / mV, 0 mV, 45°": sensitivity, unit, offset and the position.
void FormatSensorSensitivityDcTo(CString& out, const DcSensor* sensor);
CString FormatSensorSensitivityDc(const DcSensor* sensor);
// "Sensitivity [mV / g]"; "Sensitivity [mV / -]" without a unit.
void FormatSensitivityLabelTo(CString& out, const wchar_t* unitName);
void FormatSensitivityLabelTo(CString& out, const m7100::Unit* unit);
CString FormatSensitivityLabel(const wchar_t* unitName);
CString FormatSensitivityLabel(const m7100::Unit* unit);
// The same with "mA" in place of "mV" when DC inputs measure current.
void FormatDcSensitivityLabelTo(CString& out, const wchar_t* unitName);
void FormatDcSensitivityLabelTo(CString& out, const m7100::Unit* unit);
CString FormatDcSensitivityLabel(const wchar_t* unitName);
CString FormatDcSensitivityLabel(const m7100::Unit* unit);
CString FormatPositionLabel();
CString FormatDcGapChannelLabel();

// ---- Channels of a definition

// The first channel, and the separator and the second channel when there is one, each
// zero-filled to the width; empty without a channel.
void FormatMeasDefChannelsTo(CString& out, const MeasDef& def, int width, const CString& separator);
CString FormatMeasDefChannels(const MeasDef& def, int width, const CString& separator);
// The labels of the channel rows of a definition.
void FormatFirstChannelLabelTo(CString& out, const MeasDef& def);
CString FormatFirstChannelLabel(const MeasDef& def);
void FormatSecondChannelLabelTo(CString& out, const MeasDef& def);
CString FormatSecondChannelLabel(const MeasDef& def);
// "Phase 3" for MCSA; any other type leaves the text as it is (the returning twin gives
// an empty text).
void FormatThirdChannelLabelTo(CString& out, const MeasDef& def);
CString FormatThirdChannelLabel(const MeasDef& def);

// ---- Frequency responses and phases

// The format name of an FRF format code 0 to 6, followed by " [second / first]" of the
// units the code selects from the graph settings' unit source; nothing is added when the
// first unit is undefined (code 0 selects none). Codes above 6 "???".
void FormatFrfFormatTo(CString& out, const int* code, const FrfUnitSource* units);
CString FormatFrfFormat(const int* code, const FrfUnitSource* units);
// "with rotation (°ᵂᴿ)" or "against rotation (°ᴬᴿ)".
void FormatPhaseDirectionTo(CString& out, const bool* againstRotation);
CString FormatPhaseDirection(const bool* againstRotation);
CString FormatPhaseSense(bool againstRotation);       // "°ᴬᴿ" / "°ᵂᴿ"
CString FormatPhaseSenseMark(bool againstRotation);   // "ᴬᴿ" / "ᵂᴿ"
CString FormatPhaseSenseShort(bool againstRotation);  // "°ar" / "°wr"

// ---- Sensor axes

// The sensor's (UTF-8) name and its axis: 1 "A", 2 "B", 3 to 5 "X", "Y", "Z" after
// "triax " unless the name already holds "triax" in any case. An empty name stays empty.
void FormatSensorAxisNameTo(CString& out, const char* utf8Name, std::uint32_t axis);
CString FormatSensorAxisName(const char* utf8Name, std::uint32_t axis);
// The same; an empty name gives "undef".
void FormatSensorAxisNameFullTo(CString& out, const char* utf8Name, std::uint32_t axis);
CString FormatSensorAxisNameFull(const char* utf8Name, std::uint32_t axis);

// ---- Boards and tacho inputs

// 'A' + board + the board offset of the global options; "???" beyond 'Z'.
void FormatBoardLetterTo(CString& out, const int* board);
CString FormatBoardLetter(const int* board);
// "Tacho / External 2" with fewer than two boards, else "Tacho / External B".
void FormatBoardNameTo(CString& out, int board);
CString FormatBoardName(int board);
// The tacho input number (one per board) zero-filled to the width.
void FormatChannelNoOffsetTo(CString& out, const BYTE* channel, int width);
CString FormatChannelNoOffset(const BYTE* channel, int width);
