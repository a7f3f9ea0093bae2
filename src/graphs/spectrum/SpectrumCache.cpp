/*
 * Converts amplitudes or phases of a spectrum into a cached array, and does so again only when the
 * source key or the conversion key differs from the last one. With no conversion asked for, the
 * output is the source array itself.
 */
#include "graphs/spectrum/SpectrumCache.h"

#include <cmath>
#include <memory>

#include "analysis/fft/SpectrumProc.h"
#include "core/values/ValueFunctions.h"

namespace {

// Runs the conversion into the converted values; the source when it cannot be made.
const double* Convert(Proc* made, const SpectrumSourceKey& source, std::vector<double>& converted) {
  // Takes ownership, so the Proc is deleted on the early return as well.
  std::unique_ptr<Proc> proc(made);
  if (!proc || source.values == nullptr || source.count <= 0) return source.values;
  if (converted.size() < static_cast<std::size_t>(source.count)) converted.resize(static_cast<std::size_t>(source.count));
  proc->Apply(source.values, converted.data(), source.count);
  return converted.data();
}

}  // namespace

bool SpectrumScaleCache::Update(const SpectrumSourceKey& source, const SpectrumScaleKey& key) {
  // The source key compares the array's address, count, times and averages, not its values. The
  // null test keeps a source without values from being taken as already done.
  if (source == source_ && key == key_ && source.values != nullptr) return false;
  source_ = source;
  key_ = key;
  ++conversions_;
  if (key.order == 0) {
    output_ = source.values;
    return true;
  }
  AmplConversion record;
  record.type = key.order;
  record.f0 = key.start;
  record.df = key.spacing;
  output_ = Convert(CreateAmplProc(record), source, converted_);
  return true;
}

bool SpectrumProcCache::Update(const SpectrumSourceKey& source, const SpectrumPhaseKey& key) {
  if (source == source_ && key == key_ && source.values != nullptr) return false;
  source_ = source;
  key_ = key;
  ++conversions_;
  if (key.order == 0 && key.flag == 0) {
    output_ = source.values;
    return true;
  }
  PhaseConversion record;
  record.type = key.order;
  record.option = key.flag;
  record.leadSign = key.anglesCounting;
  output_ = Convert(CreatePhaseProc(record), source, converted_);
  return true;
}

double MaxDefinedFrom(const double* values, int count, int from) {
  double best = 0.0;
  bool any = false;
  if (values == nullptr) return 0.0;
  for (int i = std::max(from, 0); i < count; ++i) {
    const double v = values[i];
    if (!std::isfinite(v) || m7100::IsUndefined(v)) continue;
    // The first defined value is taken as it is, so -3 and -1 give -1 and not 0.
    if (!any || v > best) best = v;
    any = true;
  }
  return any ? best : 0.0;
}
