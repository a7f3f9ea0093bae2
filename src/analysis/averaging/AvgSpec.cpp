#include "analysis/averaging/AvgSpec.h"

#include <algorithm>

#include "core/values/ValueFunctions.h"
#include "platform/dsp/VectorLoops.h"
#include "platform/dsp/ipps.h"

// The per-line loops run over spectra of up to tens of thousands of lines for every record (see
// VectorLoops.h): written as selects, not branches, so that their lanes run side by side.
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "tree-vectorize")

namespace {

// result += x, x = result / divisor; a line holding no value in either keeps no value in both.
PM_VECTOR_CLONES void LinearStep(double* r, double* x, std::uint32_t m, double divisor) {
  const double none = m7100::UndefinedValue();
  for (std::uint32_t i = 0; i < m; ++i) {
    const bool missing = m7100::IsUndefined(r[i]) | m7100::IsUndefined(x[i]);
    const double sum = r[i] + x[i];
    r[i] = missing ? none : sum;
    x[i] = missing ? none : sum / divisor;
  }
}

// Lines holding no value keep it.
PM_VECTOR_CLONES void ScaleValues(double* r, std::uint32_t m, double factor) {
  for (std::uint32_t i = 0; i < m; ++i) {
    const double scaled = r[i] * factor;
    r[i] = m7100::IsUndefined(r[i]) ? r[i] : scaled;
  }
}

PM_VECTOR_CLONES void PeakStep(double* r, double* lo, double* x, std::uint32_t m) {
  for (std::uint32_t i = 0; i < m; ++i) {
    lo[i] = lo[i] > x[i] ? x[i] : lo[i];
    r[i] = x[i] > r[i] ? x[i] : r[i];
    x[i] = r[i];
  }
}

PM_VECTOR_CLONES void MinMaxStep(double* lo, double* hi, const double* x, std::uint32_t m) {
  for (std::uint32_t i = 0; i < m; ++i) {
    lo[i] = lo[i] > x[i] ? x[i] : lo[i];
    hi[i] = x[i] > hi[i] ? x[i] : hi[i];
  }
}

}  // namespace

#pragma GCC pop_options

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

void AvgSpec::AddLinearStep(double* x, std::uint32_t m, double divisor) { LinearStep(result.data(), x, m, divisor); }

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
  ScaleValues(result.data(), m, (t - 1.0) / t);
  AddLinearStep(x, m, t);
}

void AvgSpecPeak::AddSpectrum(double* x, std::uint32_t m) {
  StartFromResult(minimum, result);
  PeakStep(result.data(), minimum.data(), x, m);
}

void AvgSpecMinMaxAvg::AddSpectrum(double* x, std::uint32_t m) {
  StartFromResult(minimum, result);
  StartFromResult(maximum, result);
  MinMaxStep(minimum.data(), maximum.data(), x, m);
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
