/*
 * Holds the classes of one sign of a density graph, with their percentages and the class range on
 * the abscissa. Rebuild derives all of this from the counts, and the getters read the result. The
 * seen limits outlast Rebuild and Clear and only widen until ResetSeen. The count map is kept by
 * pointer, so it must live until the next Rebuild or Clear.
 */
#include "graphs/live/WindowForDensity.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "datamodel/measdef/Density.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/live/AxeValuesCreatorForDensity.h"

namespace {

int ClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

WindowForDensity::WindowForDensity(bool positive) : positive_(positive) {}

void WindowForDensity::ResetSeen() {
  lowestSeen_ = INT_MAX;
  highestSeen_ = INT_MIN;
}

void WindowForDensity::Clear() {
  percentages_.clear();
  counts_ = nullptr;
  first_ = last_ = 0;
}

double WindowForDensity::GetPercentage(int k) const {
  const auto it = percentages_.find(k);
  return it != percentages_.end() ? it->second : 0.0;
}

std::uint32_t WindowForDensity::GetCount(int k) const {
  if (counts_ == nullptr) return 0;
  const auto it = counts_->find(k);
  return it != counts_->end() ? it->second : 0;
}

int WindowForDensity::GetLabelPrecision() const {
  return labels_ != nullptr ? labels_->GetPrecision() : AxeValuesCreatorForDensity::kFirstPrecision;
}

// With a step of 0.1, class 3 runs from 10^0.3 = 1.995 to 10^0.4 = 2.512. The negative pane
// mirrors this to -2.512 and -1.995, swapped so that low stays below high.
void WindowForDensity::GetBounds(int k, double& low, double& high) const {
  const double a = std::pow(10.0, k * logStep_);
  const double b = std::pow(10.0, (k + 1.0) * logStep_);
  low = positive_ ? a : -b;
  high = positive_ ? b : -a;
}

void WindowForDensity::Rebuild(const Counts* counts, double logStep, std::uint64_t total,
                               const MeasEvalSettings* settings, bool otherHasSeen, double& largest) {
  percentages_.clear();
  counts_ = counts;
  logStep_ = logStep;
  total_ = total;
  first_ = last_ = 0;
  // Without a usable step no value has a class.
  if (counts == nullptr || !(std::isfinite(logStep) && logStep > 0)) return;
  // Without counts the limits are crossed, so a range taken from them fails the first >= last test
  // below. The wide type lets c - 1 and d + 1 pass the int limits.
  const long long c = counts->empty() ? INT_MAX : counts->begin()->first;
  const long long d = counts->empty() ? INT_MIN : counts->rbegin()->first;
  for (const auto& [k, m] : *counts) {
    // No values counted: every class is 0 %.
    const double p = total > 0 ? m * 100.0 / static_cast<double>(total) : 0.0;
    percentages_[k] = p;
    // Only ever raised, so a caller can pass one variable through several panes to find their
    // common peak.
    largest = std::max(largest, p);
  }
  if (!counts->empty()) {
    // One spare class on each side: counts in classes 5 to 9 widen the seen range to 4 to 10.
    lowestSeen_ = std::min(lowestSeen_, ClampToInt(c - 1));
    highestSeen_ = std::max(highestSeen_, ClampToInt(d + 1));
  }
  const long long s = lowestSeen_;
  const long long h = highestSeen_;
  const std::uint32_t lowMode = settings != nullptr ? settings->GetXMinMode() : 0;
  const std::uint32_t highMode = settings != nullptr ? settings->GetXMaxMode() : 0;
  const double lowValue = settings != nullptr ? settings->GetXMin() : 0.0;
  const double highValue = settings != nullptr ? settings->GetXMax() : 0.0;
  const auto classOf = [&](double x) { return static_cast<long long>(DensityScale::BandIndex(x, logStep)); };
  long long first = 0, last = 0;
  bool empty = counts->empty() && !HasSeen();
  if (positive_) {
    // Mode 1 follows the present counts, mode 2 the set value, and other modes the seen range. A
    // set minimum of 0 or less does not limit positive values, so the seen limit applies.
    first = lowMode == 1 ? (otherHasSeen ? s : c - 1) : lowMode == 2 ? (lowValue > 0 ? classOf(lowValue) : s) : s;
    if (highMode == 1) {
      last = d + 1;
    } else if (highMode == 2) {
      last = h;
      if (highValue > 0) {
        last = classOf(highValue);
      } else {
        // A maximum of 0 or less leaves no room for positive values.
        empty = true;
      }
    } else {
      last = h;
    }
  } else {
    // Classes count magnitudes, so here the axis minimum sets the last class and the maximum the
    // first: a minimum of -100 is looked up as 100.
    if (lowMode == 1) {
      last = d + 1;
    } else if (lowMode == 2) {
      last = h;
      if (lowValue < 0) {
        last = classOf(-lowValue);
      } else {
        empty = true;
      }
    } else {
      last = h;
    }
    first = highMode == 1 ? (otherHasSeen ? s : c - 1) : highMode == 2 ? (highValue < 0 ? classOf(-highValue) : s) : s;
  }
  if (empty || first >= last || first < INT_MIN || last > INT_MAX) return;
  first_ = ClampToInt(first);
  last_ = ClampToInt(last);
  if (positive_) {
    GetAbscissa()->SetIndexRange(first_, last_);
  } else {
    // Reversed, so that the largest magnitude stands at the start of the axis.
    GetAbscissa()->SetIndexRange(last_, first_);
  }
  auto labels = std::make_unique<AxeValuesCreatorForDensity>(logStep, counts, positive_);
  // The pointer is taken before the move; the abscissa's labels own the creator from then on.
  labels_ = labels.get();
  GetAbscissa()->GetLabels().SetValuesCreator(std::move(labels));
}
