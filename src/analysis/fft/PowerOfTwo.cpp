#include "analysis/fft/PowerOfTwo.h"

long long PowerOfTwo(int k) {
  if (k <= 0) return 1;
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
