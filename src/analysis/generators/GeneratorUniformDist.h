#pragma once
// Uniform noise in [-ampl, ampl), optionally band-limited. The engine starts from the
// fixed seed 5489, so every uniform generator gives the same sequence.

#include <random>

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorNoise.h"

class GeneratorUniformDist : public Generator {
 public:
  void Prepare(double rate, Generator* parent) override;
  double NextSample() override { return band_.Filter((-1.0 + 2.0 * CanonicalDraw(engine_)) * ampl_); }
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

  const NoiseBandFilter& GetBand() const { return band_; }

 private:
  double ampl_ = 0.0;
  double fmin_ = 0.0;
  double fmax_ = 0.0;

  NoiseBandFilter band_;
  std::mt19937 engine_{5489u};
};
