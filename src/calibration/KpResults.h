#pragma once
// What a calibration measurement produced, and the state the calibration engine shares
// with its users. Records cross threads only as copies, taken when the stamps differ.

#include <cstdint>
#include <ostream>
#include <vector>

#include "calibration/KpConfig.h"
#include "platform/base/Sync.h"

struct KpResults {
  // Releases the five vectors (the stamp stays).
  void Clear();

  std::uint32_t stamp = 0;           // tick count of the last update
  std::vector<double> amplitudes;    // RMS of each measured block, in the measured unit
  std::vector<double> frequencies;   // frequency found in each measured block, Hz
  std::vector<double> viewSamples;   // the samples of the last block
  std::vector<double> spectrum;
  std::vector<double> orders;
};

// The stamp of a new version: the current tick count, or previous + 1 when the tick count
// is not later than the previous stamp (versions within one tick must still differ for the
// readers that compare stamps, also from the ones before); never 0, the stamp of a fresh
// record.
std::uint32_t NextStamp(std::uint32_t previous);

// The count, a blank, then every element followed by a blank; numbers as %g.
void WriteDoubleVectorText(std::ostream& out, const std::vector<double>& values);

// The engine's shared state: the configuration last handed in, one results record per
// measured channel and the flag of a configuration the measurement has not taken up.
struct KpEngineShared {
  explicit KpEngineShared(std::size_t resultCount) : results(resultCount) {}

  CCriticalSection lock;
  KpConfig config;
  std::vector<KpResults> results;
  bool pending = true;
};
