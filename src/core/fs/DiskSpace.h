#pragma once
// Disk space figures of the volume that holds a path, for the status displays and the
// recording limits. A volume that cannot be asked or reports a total of 0 is unknown:
// its figures are zeros and its percentages -1.

#include <cstdint>
#include <string>

// Total and free in gigabytes (2^30 bytes), used = total - free, and the percentages.
void GetDiskSpaceGB(const std::wstring& path, double& total, double& free, double& used, double& freePercent,
                    double& usedPercent);
// free / total x 100, truncated; -1 when unknown.
int GetDiskFreePercent(const std::wstring& path);
// 100 - the truncated free percentage; -1 when unknown.
int GetDiskUsedPercent(const std::wstring& path);
// The bytes that may still be written before the volume is `percent` full (for 100: the
// free bytes); 0 when the volume is already that full or unknown.
std::uint64_t GetSpaceBelowUsageLimit(const std::wstring& path, std::uint64_t percent);
