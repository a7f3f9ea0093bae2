#include "analysis/filters/MarkScan.h"

#include <algorithm>
#include <cstring>

bool AnyMark(const std::uint8_t* bytes, int n) {
  if (bytes == nullptr) return false;
  std::uint64_t any = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    any |= word;
  }
  for (; i < n; ++i) any |= bytes[i];
  return any != 0;
}

int FirstMark(const std::uint8_t* bytes, int n) {
  if (bytes == nullptr) return std::max(n, 0);
  int i = 0;
  // Whole words without a mark are passed; the byte loop finds the mark in the first word that holds one.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    if (word != 0) break;
  }
  while (i < n && bytes[i] == 0) ++i;
  return i < n ? i : std::max(n, 0);
}
