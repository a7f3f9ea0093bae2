#pragma once
// Pretrigger percentages as sample counts.

#include <cstdint>

// 0 for percent <= 0 or length 0; else percent x length / 100 (computed in 64 bits, so that large blocks do
// not wrap), at most length - 1.
std::uint32_t PercentOfLength(int percent, std::uint32_t length);
// The same for a positive percent, its negative for a negative one; 0 for 0, for the most negative int and for
// length 0.
int SignedPercentOfLength(int percent, std::uint32_t length);
