/*
 * Integer powers and logarithms of two found by counting, with halving and doubling that leave out
 * unchanged when they fail.
 */
#include "analysis/fft/PowerOfTwo.h"

long long PowerOfTwo(int k) {
  if (k <= 0) return 1;
  // 2^62 is the largest power of two a signed 64-bit value holds.
  if (k > 62) k = 62;
  return 1LL << k;
}

int CeilLog2(long long a) {
  int i = 0;
  while (i < 32 && (1LL << i) < a) ++i;
  return i;
}

int FloorLog2(long long a) {
  if (a < 1) return -1;
  int i = 0;
  while (i < 32 && (1LL << (i + 1)) <= a) ++i;
  return i;
}

bool DivideByPowerOfTwo(int a, int k, int& out) {
  if (k < 0 || a < 1) return false;
  for (int i = 0; i < k; ++i) {
    // 12 halved twice gives 3; a third halving fails.
    if (a % 2 != 0) return false;
    a /= 2;
  }
  out = a;
  return true;
}

bool MultiplyByPowerOfTwo(int a, int k, int& out) {
  if (k < 0 || a < 1 || k > 30) return false;
  // With k at most 30 the product stays below 2^61, so the shift cannot overflow.
  const long long result = static_cast<long long>(a) << k;
  if (result > 0x7FFFFFFF) return false;
  out = static_cast<int>(result);
  return true;
}
