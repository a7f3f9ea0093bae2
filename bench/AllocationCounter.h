#pragma once
// The number of global allocations made so far in this benchmark program. Linking
// AllocationCounter.cpp replaces the global allocation functions, so a benchmark can show
// that a per-block path allocates nothing.

long long AllocationCount();
// The same count for the allocations made by the calling thread only.
long long ThreadAllocationCount();
