#pragma once
// Texts of channels and boards. Channels are counted four per board (AC and DC inputs;
// eight binary inputs and one speed input per board) across all boards, shifted by the
// boards of the global option "modul offset" (read as a byte): channel ch of board b
// is number ch + 4 x (b + offset) + 1 and its board letter is 'A' + b + offset. With
// fewer than two boards the letter is left out ("AC3"), else the name carries it ("AC B7").
//
// AC channels use the instrument's board count; DC channels the same when the option
// "dc and tacho multiplexed" is on, else the base board count. A channel outside 0..3
// of its board, a negative board or index, or a board letter beyond 'Z' gives "???".

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// The board counts of the instrument: the number of board records and the first count
// given to the instrument at start-up. The instrument installs the reader; until then
// (and after a null reader) both counts are 1.
struct InstrumentBoardCounts {
  int boardCount = 1;
  int baseBoardCount = 1;
};
using BoardCountsReader = InstrumentBoardCounts (*)();
void SetBoardCountsReader(BoardCountsReader reader);
InstrumentBoardCounts GetBoardCounts();

// "AC3" or "AC B7"; the code alone "3" or "B7".
CString FormatChannelName(int channel, int board);
void FormatChannelCodeTo(CString& out, int channel, int board);
CString FormatChannelCode(int channel, int board);
CString FormatDcChannelName(int channel, int board);
void FormatDcChannelCodeTo(CString& out, int channel, int board);
CString FormatDcChannelCode(int channel, int board);
// A flat index over all boards (four per board): "AC 3" or "AC B7".
CString FormatAcChannelByIndex(int index);
CString FormatDcChannelByIndex(int index);

// The channel number zero-filled to the width (held within 0..16): four channels per
// board, or eight for the binary inputs.
CString FormatChannelNumber(const BYTE* channel, int width);
void FormatChannelNumber8To(CString& out, const BYTE* channel, int width);
CString FormatChannelNumber8(const BYTE* channel, int width);
// The channel number as the measurement type counts its input: binary (18) eight per
// board, speed (6) one per board, IR temperature (26) has none ("???"), every other type
// four per board.
CString FormatChannelNumberByType(const BYTE* channel, std::uint32_t measType, int width);
// "off" for a negative channel, else its number.
CString FormatOptionalChannel(int channel);
// "undef" for 255 (no channel), else its number.
void FormatOptionalChannelTo(CString& out, const BYTE* channel);
// 'A' + index; "???" outside A..Z.
CString FormatPlaneLetter(int index);
