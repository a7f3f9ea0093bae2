#pragma once
// Reduces a stream of blocks of one input to calibration results: each block is faded in
// (at the start), filtered, and then either lets the signal settle (settlingLen samples,
// the trigger levels following the block maxima) or is collected into measured blocks of
// measLen samples, each giving one RMS amplitude (scaled by the sensitivity factor) and
// one frequency (completed periods between level crossings over their duration). After
// measCnt results the results stay frozen; with measCnt 1 the one result is renewed.

#include <cstdint>
#include <vector>

#include "analysis/pulses/ThresholdCrossing.h"
#include "calibration/KpFilterChain.h"
#include "calibration/KpResults.h"

class KpEvaluator {
 public:
  void Reset(const KpProc& proc, const KpFilters& filters, double rate, double factor, int integrationOrder,
             double constant1, double constant2);
  void ProcessBlock(const double* samples, int count);

  const KpResults& GetResults() const { return results_; }
  const KpFilterChain& GetFilterChain() const { return chain_; }

 private:
  void Settle(const double* raw, int count);
  void Measure(const double* raw, int count);

  std::uint32_t measLen_ = 0;
  std::uint32_t measCnt_ = 0;
  double rate_ = 0.0;
  double factor_ = 1.0;
  double crossingScale_ = 1.0;
  FadeInWindow fade_;
  KpFilterChain chain_;
  std::int64_t settlingCount_ = 0;
  std::vector<double> work_;
  std::vector<double> store_;
  ThresholdCrossing trigger_;
  std::int32_t crossings_ = 0;
  std::int64_t sinceFirstCrossing_ = 0;
  double frequency_ = 0.0;
  KpResults results_;
};
