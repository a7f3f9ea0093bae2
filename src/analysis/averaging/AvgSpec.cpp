#include "analysis/averaging/AvgSpec.h"

#include <algorithm>

#include "core/values/ValueFunctions.h"
#include "platform/dsp/ipps.h"

namespace SignalAnalysis {

void AvgSpec::Init(std::uint32_t target, std::uint32_t lineCount) {
  targetCount = target;
  if (alwaysAverage || targetCount > 1) result.assign(lineCount, 0.0);
  Restart();
}

void AvgSpec::Restart() {
  count = 0;
  // clear() keeps the capacity, so the next run's copies allocate nothing.
  minimum.clear();
  maximum.clear();
  std::fill(result.begin(), result.end(), 0.0);
}

void AvgSpec::Add(double* x, std::uint32_t n) {
  if (!alwaysAverage && targetCount <= 1) {
    count = 1;
    return;
  }
  if (!x) return;
  const std::uint32_t m = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(result.size()));
  if (count == 0) {
    ippsCopy_64f(x, result.data(), static_cast<int>(m));
    count = 1;
  } else {
    ++count;
    AddSpectrum(x, m);
  }
  if (m < minimum.size()) std::fill(minimum.begin() + m, minimum.end(), 0.0);
}

void AvgSpec::AddLinearStep(double* x, std::uint32_t m, double divisor) {
  double* r = result.data();
  const double none = m7100::UndefinedValue();
  for (std::uint32_t i = 0; i < m; ++i) {
    if (m7100::IsUndefined(r[i]) || m7100::IsUndefined(x[i])) {
      r[i] = none;
      x[i] = none;
    } else {
      r[i] += x[i];
      x[i] = r[i] / divisor;
    }
  }
}

void AvgSpec::StartFromResult(std::vector<double>& extreme, const std::vector<double>& source) {
  if (extreme.empty()) extreme.assign(source.begin(), source.end());
}

void AvgSpecLinear::AddSpectrum(double* x, std::uint32_t m) { AddLinearStep(x, m, count); }

void AvgSpecExponential::AddSpectrum(double* x, std::uint32_t m) {
  if (targetCount == 0 || count <= targetCount) {
    AddLinearStep(x, m, count);
    return;
  }
  // The result stays target count times the mean: scaling the sum by (T-1)/T before
  // adding makes the newest spectrum weigh 1/T and keeps the output on the scale of one
  // spectrum however long the run goes on.
  const double t = targetCount;
  const double keep = (t - 1.0) / t;
  double* r = result.data();
  for (std::uint32_t i = 0; i < m; ++i) {
    if (!m7100::IsUndefined(r[i])) r[i] *= keep;
  }
  AddLinearStep(x, m, t);
}

void AvgSpecPeak::AddSpectrum(double* x, std::uint32_t m) {
  StartFromResult(minimum, result);
  double* r = result.data();
  double* lo = minimum.data();
  for (std::uint32_t i = 0; i < m; ++i) {
    if (lo[i] > x[i]) lo[i] = x[i];
    if (x[i] > r[i]) r[i] = x[i];
    x[i] = r[i];
  }
}

void AvgSpecMinMaxAvg::AddSpectrum(double* x, std::uint32_t m) {
  StartFromResult(minimum, result);
  StartFromResult(maximum, result);
  double* lo = minimum.data();
  double* hi = maximum.data();
  for (std::uint32_t i = 0; i < m; ++i) {
    if (lo[i] > x[i]) lo[i] = x[i];
    if (x[i] > hi[i]) hi[i] = x[i];
  }
  AddLinearStep(x, m, count);
}

AvgSpec* CreateAvgSpec(int type) {
  switch (type) {
    case 1: return new AvgSpecPeak();
    case 2: return new AvgSpecExponential();
    default: return new AvgSpecLinear();
  }
}

}  // namespace SignalAnalysis
