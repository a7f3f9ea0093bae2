#pragma once
// Normal noise of standard deviation ampl (plus the amplitude variability generator's
// value), optionally band-limited. Each generator seeds its engine once from the
// system's random source, so two generators give different sequences.

#include <random>

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorNoise.h"

class GeneratorNormalDist : public Generator {
 public:
  GeneratorNormalDist();

  void Prepare(double rate, Generator* parent) override;
  double NextSample() override;
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

  const NoiseBandFilter& GetBand() const { return band_; }

 private:
  // Marsaglia's polar method: two values per round, the second kept for the next call.
  double StandardNormal();

  double ampl_ = 0.0;
  double fmin_ = 0.0;
  double fmax_ = 0.0;
  GeneratorPtr amplGenerator_;

  NoiseBandFilter band_;
  double cached_ = 0.0;
  bool cacheValid_ = false;
  std::mt19937 engine_;
};
