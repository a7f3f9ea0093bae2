/*
 * Turns sample blocks into RMS amplitudes and frequencies. Reset must come first; after it
 * ProcessBlock filters a working copy of each block and passes it to Settle until the settling
 * length is used up, then to Measure. Amplitudes come from the filtered copy, level crossings from
 * the raw samples.
 */
#include "calibration/KpEvaluator.h"

#include <algorithm>

#include "calibration/CalibStatistics.h"

void KpEvaluator::Reset(const KpProc& proc, const KpFilters& filters, double rate, double factor,
                        int integrationOrder, double constant1, double constant2) {
  measLen_ = proc.measLen;
  measCnt_ = proc.measCnt;
  rate_ = rate;
  factor_ = factor;
  crossingScale_ = constant1;
  settlingCount_ = proc.settlingLen;
  fade_.Reset(proc.useSettlingHann == 1 ? proc.settlingLen : proc.useSettlingHann == 2 ? proc.settlingLen / 2 : 0);
  chain_.Prepare(filters, integrationOrder, static_cast<int>(rate), constant1, constant2);
  store_.clear();
  store_.reserve(measLen_);
  trigger_.InitHysteresis(0.1, 0.1);
  crossings_ = 0;
  sinceFirstCrossing_ = 0;
  frequency_ = 0.0;
  results_.Clear();
  results_.stamp = NextStamp(results_.stamp);
  results_.viewSamples.reserve(measLen_);
}

void KpEvaluator::ProcessBlock(const double* samples, int count) {
  if (count <= 0) return;
  work_.assign(samples, samples + count);
  // Fading and filtering come before the test for finished results, so the stages see an unbroken
  // stream even while the results are frozen.
  fade_.Apply(work_.data(), count);
  chain_.Apply(work_.data(), count);
  // With measCnt 0 this holds from the start and nothing is ever measured.
  if (results_.amplitudes.size() >= measCnt_ && measCnt_ != 1) return;
  if (settlingCount_ > 0) {
    Settle(samples, count);
    return;
  }
  Measure(samples, count);
}

void KpEvaluator::Settle(const double* raw, int count) {
  // Whole blocks are consumed: 1000 settling samples in blocks of 400 leave 600, 200, then -200,
  // so 1200 samples pass before measuring.
  settlingCount_ -= count;
  results_.stamp = NextStamp(results_.stamp);
  results_.viewSamples.insert(results_.viewSamples.end(), work_.begin(), work_.end());
  const double largest = *std::max_element(raw, raw + count);
  trigger_.InitHysteresis(0.7 * largest, 0.7 * largest);
}

void KpEvaluator::Measure(const double* raw, int count) {
  store_.insert(store_.end(), work_.begin(), work_.end());
  for (int i = 0; i < count; ++i) {
    if (trigger_.Process(raw[i])) {
      if (crossings_ == 0) {
        crossings_ = 1;
        sinceFirstCrossing_ = 0;
      } else {
        // crossings_ is still the number of completed periods here. At rate 32768 and scale 1,
        // crossings 32 samples apart give 1 * 32768 / 32 = 1024, then 2 * 32768 / 64, again 1024.
        frequency_ = crossings_ * crossingScale_ * rate_ / static_cast<double>(sinceFirstCrossing_);
        ++crossings_;
      }
    }
    ++sinceFirstCrossing_;
  }
  // Blocks are not split, so the RMS may cover more than measLen_ samples.
  if (store_.size() < measLen_) return;
  for (double& v : store_) v *= factor_;
  const double amplitude = Rms(store_);
  if (results_.amplitudes.size() >= measCnt_) {
    results_.amplitudes.clear();
    results_.frequencies.clear();
  }
  results_.stamp = NextStamp(results_.stamp);
  results_.amplitudes.push_back(amplitude);
  results_.frequencies.push_back(frequency_);
  // Hands the scaled samples over without copying; the old view buffer becomes the next store.
  std::swap(store_, results_.viewSamples);
  store_.clear();
  crossings_ = 0;
}
