#pragma once
// The constant filter tables of the program, made by tools/filter-design (FilterTables.cpp is generated).

inline constexpr int kDecimateBy2TapCount = 117;
inline constexpr int kDecimateBy3TapCount = 175;
inline constexpr int kHalfBandTapCount = 27;
inline constexpr int kCascadeBy3TapCount = 39;
inline constexpr int kFirChainInnerTapCount = 31;
inline constexpr int kFirChainOuterTapCount = 325;
inline constexpr int kIntegrationTapCount = 21;
inline constexpr int kTopIntegrationTapCount = 33;
inline constexpr int kOctaveBandTableCount = 40;  // 1 + 3 + 12 + 24 band positions
inline constexpr int kOctaveBandTapCount = 30;    // five biquads b0 b1 b2 a0 a1 a2

// Linear-phase low-passes of the decimators and interpolators by 2 and by 3 (at their higher rate): flat to
// (rate / factor) / 2.56, at least 97 dB down from (rate / factor) / 2. The factor-2 table also serves the
// rate converters and the octave bank.
extern const double kDecimateBy2Taps[kDecimateBy2TapCount];
extern const double kDecimateBy3Taps[kDecimateBy3TapCount];
// The low-passes of decimators whose output only feeds further decimators, at their higher rate R: the cascade's
// last decimator keeps its band clean with the tables above, and a step before it stops only what would fold
// onto that band. By 2 (a cascade ending at R / 4 or below): a half-band, flat to R / 8, 98 dB down from 3 R / 8,
// every other tap zero and the middle one 1/2. By 3 (ending at R / 6 or below): flat to R / 12, 98 dB down from
// R / 4. Both flat within 0.0015 %, exactly 1 at 0 Hz.
extern const double kHalfBandTaps[kHalfBandTapCount];
extern const double kCascadeBy3Taps[kCascadeBy3TapCount];
// Low-passes of the DC channel chain.
extern const double kFirChainInnerTaps[kFirChainInnerTapCount];
extern const double kFirChainOuterTaps[kFirChainOuterTapCount];
// Linear-phase corrections behind the trapezoidal integrations of the integrating high-passes: gain
// (tan x / x)^k, x = pi f / rate, k = 1 (single) or 2 (double), exactly 1 at 0 Hz and within 0.06 % up to
// rate / 2.56, the top of a band; the top tables hold it to 0.92 x 90000 Hz at 196608 Hz.
extern const double kSingleIntegrationTaps[kIntegrationTapCount];
extern const double kDoubleIntegrationTaps[kIntegrationTapCount];
extern const double kTopSingleIntegrationTaps[kTopIntegrationTapCount];
extern const double kTopDoubleIntegrationTaps[kTopIntegrationTapCount];
// Band-pass designs of the octave bank at 65536 Hz, by band position: 1/1 octave (1 table), then 1/3 (3), 1/12
// (12) and 1/24 (24), each position lowest band first.
extern const double kOctaveBandTaps[kOctaveBandTableCount][kOctaveBandTapCount];
