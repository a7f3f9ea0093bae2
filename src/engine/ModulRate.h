#pragma once
// Whether a board can serve a processor: the board rate rises to what the processor needs when the source
// has that rate natively, and a lower need must divide the board rate by factors of 2 and 3 only.

#include <functional>

// 65536 Hz: the rate a capable board takes for the types that need the full rate.
inline constexpr int kFullSampleRate = 0x10000;

// sampleRate is the board's rate so far and may rise; false when the board cannot serve the need.
bool AcceptProcessorRate(int& sampleRate, bool fullRateCapable, int need, bool needsFullRate,
                         const std::function<bool(int)>& isNativeRate);
