/*
 * Applies an axis's new range in one of three ways: straight to each axis of the group, through
 * the index window and from there back to the axes, or to the graph alone.
 */
#include "graphs/base/AxeFeedback.h"

#include <cmath>

#include "datamodel/records/TrendView.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/CGraph.h"

void AxeFeedback::OnRangeChanged(Axe*, double newMin, double newMax) {
  for (Axe* axis : axes_) axis->SetShownRange(newMin, newMax);
}

namespace {

// A displayed abscissa value back to the nearest index; false when it has none.
bool ToIndex(const Axe& axis, double value, int& index) {
  const Transform* chain = axis.GetValueChain();
  const double raw = chain != nullptr ? chain->ApplyInverse(value) : value;
  // The 1e9 limit keeps the rounded value inside a 32-bit int before the cast.
  if (!std::isfinite(raw) || std::fabs(raw) > 1e9) return false;
  index = static_cast<int>(std::lround(raw));
  return true;
}

}  // namespace

void AxeFeedbackAbscissa::OnRangeChanged(Axe* axis, double newMin, double newMax) {
  if (indexWindow_ == nullptr || axis == nullptr) return;
  int first = 0;
  int last = 0;
  if (!ToIndex(*axis, newMin, first) || !ToIndex(*axis, newMax, last)) return;
  indexWindow_->SetShown(first, last);
  // The axes are set from the window as it stands after Clamp, not from the requested range, so
  // they show what the window really holds.
  indexWindow_->Clamp();
  const bool whole = wholeRecord_ && indexWindow_->GetFirstShown() == indexWindow_->GetFirstAvailable() &&
                     indexWindow_->GetLastShown() == indexWindow_->GetLastAvailable();
  for (Axe* member : axes_) {
    member->SetWholeRangeFlag(whole);
    member->SetFixedRange(indexWindow_->GetFirstShown(), indexWindow_->GetLastShown());
  }
}

void AxeFeedbackTrend::OnRangeChanged(Axe*, double newMin, double newMax) {
  if (graph_ != nullptr) graph_->SetAbscissaRange(newMin, newMax);
}
