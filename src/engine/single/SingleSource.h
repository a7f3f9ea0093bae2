#pragma once
// What the single-value and stethoscope engines share in setting up their board's source: the board of a
// channel, the rate and channels asked of the source, and their error texts.

#include "platform/base/CString.h"

class SignalSource;
struct BoardConfig;

inline constexpr wchar_t kDeviceInitError[] = L"device init error";
inline constexpr int kSingleRate = 0x10000;
inline constexpr int kUltrasoundRate = 0x30000;

// The board table entry of a global AC channel; null for a negative channel or one beyond the table.
BoardConfig* BoardOfChannel(int channelNumber);
// The catalogue's "Signal source error".
CString SignalSourceErrorText();
// Asks the source for the AC channels at the rate (a simulated source: its maximum rate), no DC channel
// and no tacho; false when it refuses them. With rateNeeded (the ultrasound band lies above half of every
// lower rate) a simulated source that makes the rate natively is asked for it too; a replay of another rate
// keeps its own.
bool SetSourceChannels(SignalSource& source, int rate, const bool ac[4], bool rateNeeded = false);
// The divisor of a rate stored with a record: 1 for one that is no usable divisor.
double UsableFactor(double factor);
