#pragma once
// The description of a measurement definition: a compact line of the type's keyword, its
// channels, band, lines and counts ("time ch:1 B:10-1000Hz FS:2560Hz NS:4096") that
// names items without a name of their own and heads graphs. Frequencies show in the
// configured frequency unit, channels shifted by the board offset. The keywords and
// tokens are fixed words; a setting the type does not have, and a value outside a table,
// shows as "???". A description is never longer than kMaxDescriptionLength characters.

#include <cstddef>
#include <cstdint>

#include "platform/base/CString.h"

class MeasDef;

inline constexpr int kMaxDescriptionLength = 49;

// The band edges in Hz of the octave band-range setting (keys 0 to 8).
struct OctaveBandEdgeTables {
  static constexpr std::size_t kCount = 9;
  static constexpr double kLower[kCount] = {16, 1, 2, 4, 8, 1, 1, 1, 1};
  static constexpr double kUpper[kCount] = {16000, 1000, 2000, 4000, 8000, 500, 250, 125, 63};
};

// With useOwnType the definition's type decides, else the inner type of a density or
// min/max definition (which describe themselves as a prefix and the inner description).
// A definition entered by hand reads "Manual Entry".
void FormatMeasDescription(CString& out, const MeasDef& def, bool useOwnType);
CString FormatMeasDescriptionOf(const MeasDef& def, bool useOwnType);

// "1-1000" of an octave band-range key, in the frequency unit; "???" for null or a key
// outside the tables.
void FormatFreqBandRange(CString& out, const std::uint32_t* range);
CString FormatFreqBandRangeOf(const std::uint32_t* range);
