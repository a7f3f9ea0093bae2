/*
 * Fills arrays with window coefficients and multiplies sample blocks by them. Hanning and flat-top
 * shapes go through FillShape, which keeps one process-wide table per shape and length behind a
 * mutex, while gates and exponentials are computed afresh. A TimeWindow gets its array from
 * Prepare, has it filled by one of the builders and is then applied to blocks of exactly that
 * length. A coefficient count of 0 stands for the rectangular window, so after a failed build or
 * InitNone the data passes unchanged.
 */
#include "analysis/fft/TimeWindow.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "analysis/fft/WindowShapes.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/signals/SpectrumOps.h"
#include "platform/dsp/ipps.h"

namespace {

enum class Shape { kHanning, kHanningPeriodic, kFlatTop };

// The tables kept at most: the program meets a handful of block lengths; past this, a shape is computed each time.
constexpr std::size_t kMostTables = 32;

struct Tables {
  // Guards both the map and the count; FillShape and SharedTablesMade take it before touching
  // either.
  std::mutex lock;
  std::map<std::pair<Shape, int>, std::vector<double>> made;
  int count = 0;
};

// Never destroyed: a processor's window may be set up on a thread that outlives the statics at exit.
Tables& SharedTables() {
  static auto* tables = new Tables;
  return *tables;
}

void Compute(Shape shape, double* w, int n) {
  switch (shape) {
    case Shape::kFlatTop:
      WindowShapes::FlatTop(w, n);
      break;
    case Shape::kHanningPeriodic:
      WindowShapes::HanningPeriodic(w, n);
      break;
    default:
      WindowShapes::Hanning(w, n);
      break;
  }
}

// w[0..n) = the shape, n >= 2: copied from the table of its kind and length, made on first use and shared by
// every window of the process, so that a measurement's set-up takes no cosine after the first of its lengths.
void FillShape(Shape shape, double* w, int n) {
  Tables& tables = SharedTables();
  // The lock stays held while a missing table is computed, so two threads asking for the same
  // shape and length cannot both make it: the second waits, finds it and copies.
  std::lock_guard<std::mutex> guard(tables.lock);
  const auto key = std::make_pair(shape, n);
  auto found = tables.made.find(key);
  if (found == tables.made.end()) {
    if (tables.made.size() >= kMostTables) {
      // With 32 tables stored, a new shape or length goes straight into the caller's array and is
      // neither kept nor counted.
      Compute(shape, w, n);
      return;
    }
    std::vector<double> table(static_cast<std::size_t>(n));
    Compute(shape, table.data(), n);
    found = tables.made.emplace(key, std::move(table)).first;
    ++tables.count;
  }
  std::copy(found->second.begin(), found->second.end(), w);
}

}  // namespace

int TimeWindow::SharedTablesMade() {
  Tables& tables = SharedTables();
  std::lock_guard<std::mutex> guard(tables.lock);
  return tables.count;
}

bool FillWindowCoefs(const m7100::WindowSetting& setting, double* out, int n, double samplePeriodSeconds,
                     int indexOffset) {
  if (!out || n <= 0) return false;
  const int start = m7100::MsToSampleIndex(setting.shift, samplePeriodSeconds, indexOffset);
  // The length is a duration, so unlike the start it takes no index offset.
  const int length = m7100::MsToSampleIndex(setting.length, samplePeriodSeconds, 0);
  switch (setting.kind) {
    case m7100::WindowSetting::kRectangular:
      for (int i = 0; i < n; ++i) out[i] = 1.0;
      return true;
    case m7100::WindowSetting::kTransient:
      WindowShapes::Gate(out, n, start, length);
      return true;
    case m7100::WindowSetting::kExponential:
      WindowShapes::Exponential(out, n, start, m7100::ExponentialWindowFactor(length));
      return true;
    default:
      break;
  }
  if (n < 2) {
    out[0] = 1.0;
    return false;
  }
  // Any kind not handled above, other than flat top, gets the symmetric hanning shape, not the
  // periodic one.
  FillShape(setting.kind == m7100::WindowSetting::kFlatTop ? Shape::kFlatTop : Shape::kHanning, out, n);
  return true;
}

double* TimeWindow::Prepare(int n) {
  if (n <= 0) {
    InitNone();
    return nullptr;
  }
  const auto wanted = static_cast<std::uint32_t>(n);
  // A shorter length reuses the array: after 1024 coefficients, a request for 512 only sets count_
  // to 512. A failed allocation leaves capacity_ at 0, so the next call tries to allocate again.
  if (wanted > capacity_) {
    coefs_.reset(new (std::nothrow) double[wanted]);
    capacity_ = coefs_ ? wanted : 0;
  }
  count_ = coefs_ ? wanted : 0;
  return coefs_.get();
}

bool TimeWindow::InitShared(int shape, int n) {
  // Tested before Prepare because the symmetric formulas divide by n - 1, which is 0 for a single
  // point.
  if (n < 2) {
    InitNone();
    return false;
  }
  double* w = Prepare(n);
  if (!w) return false;
  FillShape(static_cast<Shape>(shape), w, n);
  return true;
}

bool TimeWindow::InitHanning(int n) { return InitShared(static_cast<int>(Shape::kHanning), n); }

bool TimeWindow::InitHanningPeriodic(int n) { return InitShared(static_cast<int>(Shape::kHanningPeriodic), n); }

bool TimeWindow::InitFlatTop(int n) { return InitShared(static_cast<int>(Shape::kFlatTop), n); }

// The array and its capacity stay for the next build, so GetCoefs may still return a non-null
// pointer; count_ alone tells whether coefficients are in force.
void TimeWindow::InitNone() { count_ = 0; }

bool TimeWindow::InitGate(int n, int start, int width) {
  double* w = Prepare(n);
  if (!w) return false;
  WindowShapes::Gate(w, n, start, width);
  return true;
}

bool TimeWindow::InitExponential(int n, int start, double factor) {
  double* w = Prepare(n);
  if (!w) return false;
  WindowShapes::Exponential(w, n, start, factor);
  return true;
}

void TimeWindow::Apply(const double* in, double* out, int n) const {
  if (!in || !out || n <= 0) return;
  if (count_ == 0 || static_cast<std::uint32_t>(n) != count_) {
    ippsCopy_64f(in, out, n);
    return;
  }
  ippsMul_64f(in, coefs_.get(), out, n);
}

void TimeWindow::ApplyInPlace(double* block, int n) const {
  if (!block || count_ == 0 || n <= 0 || static_cast<std::uint32_t>(n) != count_) return;
  const double* w = coefs_.get();
  for (int i = 0; i < n; ++i) block[i] *= w[i];
}
