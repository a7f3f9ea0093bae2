#pragma once
// The checks a reader of a stored record makes on its recording setup before it divides by
// its rate or indexes by its slot table: a header read from a file may be damaged.

#include <string>

struct RecordingSetup;

// Blocks of this many bytes at most are read into memory whole.
inline constexpr long long kMaxRecordBlockBytes = 64LL * 1024 * 1024;

// False, with the fault and the record logged, for a sample rate not above 0, no groups
// per block, a block head other than 16 bytes, a block above kMaxRecordBlockBytes or a
// slot table that is no arrangement of the channels 0 to 3.
bool CheckRecordGeometry(const RecordingSetup& setup, const std::wstring& record);
