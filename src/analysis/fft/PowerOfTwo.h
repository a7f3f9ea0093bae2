#pragma once
// Power-of-two arithmetic of the transform lengths.

// 2^k; 1 for k <= 0. k above 62 gives 2^62.
long long PowerOfTwo(int k);
// The least i with 2^i >= a, at most 32 (0 for a <= 1).
int CeilLog2(long long a);
// The i with 2^i <= a < 2^(i+1); -1 for a < 1; at most 32.
int FloorLog2(long long a);
// a halved k times; false for k < 0, a < 1, or as soon as an odd value would have to be halved.
bool DivideByPowerOfTwo(int a, int k, int& out);
// a x 2^k; false for k < 0, a < 1 or a result that does not fit an int.
bool MultiplyByPowerOfTwo(int a, int k, int& out);
