#pragma once
// The fixed FIR stage of the calibration filter chain: a linear-phase low-pass of 87
// symmetric taps, flat to within 0.16 dB up to 0.2 of the sampling rate and at least 98 dB
// down from 0.25 of it.

#include <array>

inline constexpr int kKpFirTapCount = 87;
extern const std::array<double, kKpFirTapCount> KpFirTaps;
