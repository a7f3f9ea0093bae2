#pragma once
// The noise floor of a band of a motor-current spectrum: the level that three quarters
// of the band's lines stay below, in dB relative to the highest line of the whole
// spectrum, written with two levels above it into the caller's list.

#include <cstdint>
#include <vector>

#include "analysis/signal/Proc.h"

namespace SignalAnalysis {

class Signal;

struct NoiseLevelEntry {
  double value = 0.0;  // dB relative to the spectrum's maximum
  std::int32_t index = 0;
};

class ProcNoiseLevel : public Proc {
 public:
  // Neither the signal nor the list is owned; the list may be null.
  ProcNoiseLevel(const Signal* signal, std::vector<NoiseLevelEntry>* levels, double offset1, double offset2,
                 double bandLow, double bandHigh)
      : signal_(signal),
        levels_(levels),
        offset1_(offset1),
        offset2_(offset2),
        bandLow_(bandLow),
        bandHigh_(bandHigh) {}

  // Empties the list, then appends (d, 0), (d + offset1, 1), (d + offset2, 2). A band
  // outside the spectrum gives level 0 and no entries; a level or maximum whose ratio has
  // no finite dB value gives the no-value marker in all three entries.
  void Run() override;
  double GetLevel() const { return level_; }

 private:
  const Signal* signal_;
  std::vector<NoiseLevelEntry>* levels_;
  double offset1_;
  double offset2_;
  double bandLow_;
  double bandHigh_;
  double level_ = 0.0;
};

}  // namespace SignalAnalysis
