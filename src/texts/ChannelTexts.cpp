#include "texts/ChannelTexts.h"

#include <algorithm>
#include <atomic>

#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"

namespace {

constexpr int kChannelsPerBoard = 4;
constexpr int kLastBoardLetter = 25;  // 'Z'
constexpr int kMaxWidth = 16;
constexpr std::uint32_t kMeasSpeed = 6;
constexpr std::uint32_t kMeasBinary = 18;
constexpr std::uint32_t kMeasIrTemperature = 26;
constexpr BYTE kNoChannel = 255;

// A function-local static is initialized on first use, so a reader can be installed even while
// other files' globals are being constructed.
std::atomic<BoardCountsReader>& Reader() {
  static std::atomic<BoardCountsReader> reader{nullptr};
  return reader;
}

// The cast keeps the low eight bits, so the offset is always 0 to 255 and never lowers a number.
int BoardOffset() { return static_cast<BYTE>(GetInstrumentGlobals().moduleOffset); }

int DcBoardCount() {
  const InstrumentBoardCounts counts = GetBoardCounts();
  return GetInstrumentGlobals().dcAndTachoMultiplexed ? counts.boardCount : counts.baseBoardCount;
}

// The code of a channel on its board: "3" with one board, "B7" with several. The label,
// when given, goes before it: "AC3", or "AC B7" with a blank.
bool FormatBoardChannel(CString& out, const CString* label, int channel, int board, int boardCount) {
  const int off = BoardOffset();
  if (channel < 0 || channel >= kChannelsPerBoard) return false;
  // With fewer than two boards the board argument is neither checked nor used. Channel 2 with
  // offset 1 gives 2 + 4 + 1 = 7, so "AC7".
  if (boardCount < 2) {
    const int number = channel + kChannelsPerBoard * off + 1;
    if (label) out.Format(L"%s%d", *label, number);
    else out.Format(L"%d", number);
    return true;
  }
  if (board < 0 || board + off > kLastBoardLetter) return false;
  const wchar_t letter = static_cast<wchar_t>(L'A' + board + off);
  // Numbers run on across boards instead of restarting at each letter: channel 2 on board 1 with
  // offset 0 gives 'B' and 2 + 4 + 1 = 7, so "B7".
  const int number = channel + kChannelsPerBoard * (board + off) + 1;
  if (label) out.Format(L"%s %c%d", *label, letter, number);
  else out.Format(L"%c%d", letter, number);
  return true;
}

CString ChannelName(const CString& label, int channel, int board, int boardCount) {
  CString out;
  if (!FormatBoardChannel(out, &label, channel, board, boardCount)) out = L"???";
  return out;
}

void ChannelCodeTo(CString& out, int channel, int board, int boardCount) {
  if (!FormatBoardChannel(out, nullptr, channel, board, boardCount)) out = L"???";
}

// Splits a flat index itself and, unlike ChannelName, puts a blank after the label even with one
// board. The index is not compared with the board count.
CString ChannelByIndex(const CString& label, int index, int boardCount) {
  if (index < 0) return L"???";
  const int off = BoardOffset();
  const int number = index + kChannelsPerBoard * off + 1;
  CString out;
  if (boardCount < 2) {
    out.Format(L"%s %d", label, number);
    return out;
  }
  // Index 6 with offset 0 gives 6 / 4 = 1, the letter 'B', and the number 7.
  const int letterIndex = index / kChannelsPerBoard + off;
  if (letterIndex > kLastBoardLetter) return L"???";
  out.Format(L"%s %c%d", label, static_cast<wchar_t>(L'A' + letterIndex), number);
  return out;
}

void NumberTo(CString& out, int number, int width) {
  // The clamp keeps out negative widths, which the format would take as left alignment. Width 3
  // turns 7 into "007"; longer numbers are not cut.
  out.Format(L"%0*d", std::clamp(width, 0, kMaxWidth), number);
}

}  // namespace

void SetBoardCountsReader(BoardCountsReader reader) { Reader().store(reader); }

InstrumentBoardCounts GetBoardCounts() {
  // Loaded once, so the null test and the call see the same pointer even if the reader is replaced
  // in between.
  const BoardCountsReader reader = Reader().load();
  return reader ? reader() : InstrumentBoardCounts();
}

CString FormatChannelName(int channel, int board) {
  return ChannelName(g_TextsMenuSensors.Ac, channel, board, GetBoardCounts().boardCount);
}

void FormatChannelCodeTo(CString& out, int channel, int board) {
  ChannelCodeTo(out, channel, board, GetBoardCounts().boardCount);
}

CString FormatChannelCode(int channel, int board) {
  CString out;
  FormatChannelCodeTo(out, channel, board);
  return out;
}

CString FormatDcChannelName(int channel, int board) { return ChannelName(g_TextsMenuSensors.Dc, channel, board, DcBoardCount()); }

void FormatDcChannelCodeTo(CString& out, int channel, int board) {
  ChannelCodeTo(out, channel, board, DcBoardCount());
}

CString FormatDcChannelCode(int channel, int board) {
  CString out;
  FormatDcChannelCodeTo(out, channel, board);
  return out;
}

CString FormatAcChannelByIndex(int index) { return ChannelByIndex(g_TextsMenuSensors.Ac, index, GetBoardCounts().boardCount); }

CString FormatDcChannelByIndex(int index) { return ChannelByIndex(g_TextsMenuSensors.Dc, index, DcBoardCount()); }

CString FormatChannelNumber(const BYTE* channel, int width) {
  if (!channel) return L"???";
  CString out;
  NumberTo(out, *channel + kChannelsPerBoard * BoardOffset() + 1, width);
  return out;
}

void FormatChannelNumber8To(CString& out, const BYTE* channel, int width) {
  if (!channel) {
    out = L"???";
    return;
  }
  // Eight inputs per board: channel 2 with offset 1 gives 2 + 8 + 1 = 11, where the four-channel
  // count gives 7.
  NumberTo(out, *channel + 8 * BoardOffset() + 1, width);
}

CString FormatChannelNumber8(const BYTE* channel, int width) {
  CString out;
  FormatChannelNumber8To(out, channel, width);
  return out;
}

CString FormatChannelNumberByType(const BYTE* channel, std::uint32_t measType, int width) {
  if (!channel || measType == kMeasIrTemperature) return L"???";
  int perBoard = kChannelsPerBoard;
  if (measType == kMeasBinary) perBoard = 8;
  // With one speed input per board, channel 0 and offset 2 give 0 + 2 + 1 = 3.
  if (measType == kMeasSpeed) perBoard = 1;
  CString out;
  NumberTo(out, *channel + perBoard * BoardOffset() + 1, width);
  return out;
}

CString FormatOptionalChannel(int channel) {
  if (channel < 0) return g_TextsCommon.Off;
  CString out;
  NumberTo(out, channel + kChannelsPerBoard * BoardOffset() + 1, 1);
  return out;
}

void FormatOptionalChannelTo(CString& out, const BYTE* channel) {
  if (!channel) {
    out = L"???";
    return;
  }
  // Tested before the arithmetic, which would otherwise show 255 as channel 256 at offset 0.
  if (*channel == kNoChannel) {
    out = g_TextsSensorDlg.DcGapChannelUndef;
    return;
  }
  NumberTo(out, *channel + kChannelsPerBoard * BoardOffset() + 1, 1);
}

// The board offset is not added here, so index 1 is 'B' whatever the offset.
CString FormatPlaneLetter(int index) {
  if (index < 0 || index > kLastBoardLetter) return L"???";
  return CString(static_cast<wchar_t>(L'A' + index));
}
