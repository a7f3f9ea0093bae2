/*
 * Draws standard normal values in pairs, scales each by ampl_ plus the child generator's sample,
 * and passes the product through the band filter. Prepare renews the filters but leaves the engine
 * and the cached value alone, so the noise sequence goes on across calls.
 */
#include "analysis/generators/GeneratorNormalDist.h"

#include <cmath>

#include "analysis/generators/GeneratorJson.h"
#include "analysis/generators/GeneratorNul.h"

namespace {

constexpr char kAmplKey[] = "ampl variability generator";

std::uint32_t SystemSeed() {
  std::random_device device;
  return device();
}

}  // namespace

GeneratorNormalDist::GeneratorNormalDist()
    : amplGenerator_(std::make_shared<GeneratorNul>()), engine_(SystemSeed()) {}

void GeneratorNormalDist::Prepare(double rate, Generator*) {
  band_.Prepare(rate, fmin_, fmax_);
  amplGenerator_->Prepare(rate, nullptr);
}

double GeneratorNormalDist::StandardNormal() {
  if (cacheValid_) {
    cacheValid_ = false;
    return cached_;
  }
  double x = 0.0;
  double y = 0.0;
  double q = 0.0;
  do {
    x = 2.0 * CanonicalDraw(engine_) - 1.0;
    y = 2.0 * CanonicalDraw(engine_) - 1.0;
    // From q = 1 on the logarithm is no longer negative, and a zero x or y is drawn again, which
    // also keeps q = 0 out of the logarithm and the division.
    q = x * x + y * y;
  } while (q >= 1.0 || x == 0.0 || y == 0.0);
  // With x = 0.6 and y = 0.5, q is 0.61 and f about 1.273: this call returns 0.764 and the next
  // one 0.637.
  const double f = std::sqrt(-2.0 * std::log(q) / q);
  cached_ = f * y;
  cacheValid_ = true;
  return f * x;
}

double GeneratorNormalDist::NextSample() {
  const double s = amplGenerator_->NextSample();
  return band_.Filter(StandardNormal() * (s + ampl_));
}

void GeneratorNormalDist::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "normal");
  WriteGeneratorDouble(tree, "ampl", ampl_);
  WriteGeneratorDouble(tree, "fmin", fmin_);
  WriteGeneratorDouble(tree, "fmax", fmax_);
  WriteChildGenerator(tree, kAmplKey, *amplGenerator_);
}

void GeneratorNormalDist::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "ampl", ampl_);
  ReadGeneratorDouble(tree, "fmin", fmin_);
  ReadGeneratorDouble(tree, "fmax", fmax_);
  amplGenerator_ = ReadChildGenerator(tree, kAmplKey);
}
