#pragma once
// Arrays of a record's payload through a stream: doubles little-endian, bytes as they
// are, written and read in blocks so that a long array costs a few transfers and no
// allocation.

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace m7100 {
class Stream;
}

namespace m7100 {

// True when all n values were transferred. A failed read leaves the values read so far.
bool WriteDoubleArray(Stream& stream, const double* values, std::uint32_t n);
bool ReadDoubleArray(Stream& stream, double* values, std::uint32_t n);
bool WriteByteArray(Stream& stream, const BYTE* bytes, std::uint32_t n);
bool ReadByteArray(Stream& stream, BYTE* bytes, std::uint32_t n);

// Whether the stream holds that many bytes from its position on (asked before a count
// read from a file decides how much to allocate).
bool StreamHolds(Stream& stream, std::uint64_t bytes);

}  // namespace m7100
