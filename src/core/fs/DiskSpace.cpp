/*
 * Turns the byte counts from GetFreeSpace into gigabytes, percentages and a write allowance;
 * ReadSpace guards the divisions by refusing a total of 0.
 */
#include "core/fs/DiskSpace.h"

#include "core/fs/DataVolume.h"

namespace {

struct Space {
  std::uint64_t free = 0;
  std::uint64_t total = 0;
};

// False for a volume that cannot be asked or has no size: nothing to divide by.
bool ReadSpace(const std::wstring& path, Space& space) {
  return GetFreeSpace(path, space.free, space.total) && space.total > 0;
}

int FreePercent(const Space& s) {
  // The cast drops the fraction: 2 bytes free of 3 give 66, and GetDiskUsedPercent then answers
  // 34.
  return static_cast<int>(static_cast<double>(s.free) / static_cast<double>(s.total) * 100.0);
}

}  // namespace

void GetDiskSpaceGB(const std::wstring& path, double& total, double& free, double& used, double& freePercent,
                    double& usedPercent) {
  Space s;
  if (!ReadSpace(path, s)) {
    total = free = used = freePercent = usedPercent = 0;
    return;
  }
  // This is the reciprocal of 2^30, so sizes are multiplied by it.
  constexpr double kGiB = 1.0 / (1024.0 * 1024.0 * 1024.0);
  total = static_cast<double>(s.total) * kGiB;
  free = static_cast<double>(s.free) * kGiB;
  used = total - free;
  freePercent = free / total * 100.0;
  usedPercent = 100.0 - freePercent;
}

int GetDiskFreePercent(const std::wstring& path) {
  Space s;
  return ReadSpace(path, s) ? FreePercent(s) : -1;
}

int GetDiskUsedPercent(const std::wstring& path) {
  Space s;
  return ReadSpace(path, s) ? 100 - FreePercent(s) : -1;
}

std::uint64_t GetSpaceBelowUsageLimit(const std::wstring& path, std::uint64_t percent) {
  Space s;
  if (!ReadSpace(path, s)) return 0;
  if (percent == 100) return s.free;
  // Dividing first keeps the product within 64 bits for percentages up to 100 but rounds down: a
  // total of 1050 at 90 percent gives 10 * 90 = 900, not 945.
  const std::uint64_t limit = s.total / 100 * percent;
  // More free than total counts as nothing used, instead of wrapping to a huge number.
  const std::uint64_t used = s.total >= s.free ? s.total - s.free : 0;
  return used < limit ? limit - used : 0;
}
