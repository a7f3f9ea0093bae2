#pragma once
// Searches of a block's mark bytes (trigger bytes, speed marks), eight bytes at a time: most blocks hold no mark
// at all (a free run, no tacho), and the search then costs a few thousand word tests.

#include <cstdint>

// Whether any of the n bytes is not 0; false for a null array.
bool AnyMark(const std::uint8_t* bytes, int n);
// The index of the first byte that is not 0; n when there is none (or the array is null).
int FirstMark(const std::uint8_t* bytes, int n);
