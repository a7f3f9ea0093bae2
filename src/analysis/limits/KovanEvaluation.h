#pragma once
// The KOVAN evaluation over the value block of a KOVAN measurement (little-endian
// doubles at fixed byte positions): the speed-dependent limits, six bar levels against
// three times the limits, and the four fault shares of the spectrum energy.
//
// Block fields: 0 acceleration value, 8 velocity value, 16..21 bar levels 0..5,
// 22 velocity limit, 30 acceleration limit, 38/46/54/62 shares 1..4 (doubles).

#include <cstddef>
#include <span>

#include "platform/base/WinTypes.h"

// The bytes the evaluation reads and writes; a shorter block is left alone.
inline constexpr std::size_t kKovanEvaluatedBytes = 70;

// The little-endian double at byte at of the block (the block must hold it).
double KovanReadDouble(std::span<const BYTE> record, std::size_t at);
void KovanWriteDouble(std::span<BYTE> record, std::size_t at, double x);

// Stores both limits at 22 and 30 and the six bar levels (0 to 255).
void KovanSetLimitsAndBars(std::span<BYTE> record, double rpm, double coefVelocity, double coefAcceleration);

// The four shares from the energy at 1x and 2x the speed, at 3x to 7x and in total.
void KovanSplitEnergies(double e1, double e2, double eH, double total, double& share1, double& share2,
                        double& share3, double& share4);

// The shares of the block in per cent; all 0 when they sum to 0 (or the block is short).
void KovanSharePercents(std::span<const BYTE> record, double& p1, double& p2, double& p3, double& p4);
