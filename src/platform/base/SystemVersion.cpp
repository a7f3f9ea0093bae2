/*
 * Packs a fixed version into one DWORD, 0x23F00206 in all.
 */
#include "platform/base/SystemVersion.h"

DWORD GetVersion() {
  constexpr DWORD kMajor = 6;
  constexpr DWORD kMinor = 2;
  constexpr DWORD kBuild = 9200;
  return kMajor | (kMinor << 8) | (kBuild << 16);
}
