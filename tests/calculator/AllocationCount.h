#pragma once
// The number of global allocations made so far by this test program: linking
// AllocationCount.cpp replaces the global allocation functions with counting ones.

long long AllocationCount();
