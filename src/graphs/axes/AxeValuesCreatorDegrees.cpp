/*
 * Labels a sample axis by shaft angle, taking the distance between two neighbouring marks as one
 * turn of 360 degrees. CreateLabels walks the marks from the start of the shown range, passes each
 * pair to AddRevolutionLabels and finishes with a 0 at the last mark. The result is cached by
 * pixel span and shown indexes, so marks that change under an unchanged view need Invalidate.
 */
#include "graphs/axes/AxeValuesCreatorDegrees.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis/PixelRounding.h"
#include "buffers/DataBuffer.h"
#include "datamodel/records/TrendView.h"
#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kDegreeSteps[] = {1, 5, 10, 15, 30, 45, 90, 180, 360};

}  // namespace

AxeValuesCreatorDegrees::AxeValuesCreatorDegrees(const std::uint8_t* marks, const TrendView* window,
                                                 const m7100::DataBuffer* buffer)
    : marks_(marks), window_(window), buffer_(buffer) {}

// Needs a window; both searches check for one before they call this.
int AxeValuesCreatorDegrees::LastMarkIndex() const {
  const int last = window_->GetLastAvailable();
  return markCount_ < 0 ? last : std::min(last, markCount_ - 1);
}

// When no mark lies at or before index, the first one after it is taken, so the result can be
// greater than the index passed in.
bool AxeValuesCreatorDegrees::FindMarkAtOrBefore(int& index) const {
  if (!marks_ || !window_) return false;
  const int first = std::max(window_->GetFirstAvailable(), 0), last = LastMarkIndex();
  for (int k = std::min(index, last); k >= first; --k) {
    if (marks_[k] != 0) {
      index = k;
      return true;
    }
  }
  for (int k = std::max(index + 1, first); k <= last; ++k) {
    if (marks_[k] != 0) {
      index = k;
      return true;
    }
  }
  return false;
}

bool AxeValuesCreatorDegrees::FindMarkAfter(int index, int& found) const {
  if (!marks_ || !window_) return false;
  for (int k = std::max({index + 1, window_->GetFirstAvailable(), 0}); k <= LastMarkIndex(); ++k) {
    if (marks_[k] != 0) {
      found = k;
      return true;
    }
  }
  return false;
}

double AxeValuesCreatorDegrees::PixelOf(const Axe& axis, int index) const {
  return axis.GetDataToPixel()->Apply(index);
}

void AxeValuesCreatorDegrees::AddLabel(const AxeTextMeasure& measure, const CString& text, int pixel, bool emphasis) {
  if (pixel < std::min(spanStart_, spanEnd_) || pixel > std::max(spanStart_, spanEnd_)) return;
  labels_.push_back({text, pixel - measure.Measure(text).cx / 2, pixel, emphasis});
}

void AxeValuesCreatorDegrees::AddRevolutionLabels(int i, int j, const AxeTextMeasure& measure, const Axe& axis) {
  const double a = PixelOf(axis, i);
  const double t = PixelOf(axis, j) - a;
  const int sign = buffer_ && buffer_->GetHeader().GetAnglesCounting() ? 1 : -1;
  const int start = RoundToPixel(a);
  const bool crowded = !labels_.empty() && start - labels_.back().pixel < minLabelGap_;
  if (t < minLabelSpan_) {
    if (!crowded) AddLabel(measure, L"0", start, true);
    return;
  }
  // The 0 of a wide turn takes precedence over the label crowding it, while a narrow turn gives up
  // its own 0.
  if (crowded) labels_.pop_back();
  AddLabel(measure, L"0", start, true);
  const double r = t / std::max(1, minLabelSpan_);
  if (r <= 1.0) return;
  // The smallest listed step that leaves room for a label: a turn of 200 pixels with a 40 pixel
  // minimum gives r = 5, raw = 72 and step 90, so 90, 180 and 270 stand 50 pixels apart. Step 360
  // adds no inner labels.
  const double raw = std::ceil(360.0 / r);
  int step = 360;
  for (int s : kDegreeSteps) {
    if (s >= raw) {
      step = s;
      break;
    }
  }
  for (int d = step; d < 360; d += step) AddLabel(measure, FormatIntText(sign * d), RoundToPixel(d * t / 360.0 + a), false);
}

void AxeValuesCreatorDegrees::CreateLabels(std::vector<AxeLabel>& out, const AxeTextMeasure& measure, const Axe& axis,
                                           double, double) {
  const int spanStart = axis.GetPixelOrigin() + axis.GetPixelStart();
  const int spanEnd = axis.GetPixelOrigin() + axis.GetPixelEnd();
  const int firstShown = window_ ? window_->GetFirstShown() : 0;
  const int lastShown = window_ ? window_->GetLastShown() : -1;
  if (!dirty_ && spanStart == spanStart_ && spanEnd == spanEnd_ && firstShown == firstShown_ &&
      lastShown == lastShown_) {
    out = labels_;
    return;
  }
  labels_.clear();
  minLabelSpan_ = measure.Measure(L"8888").cx;
  minLabelGap_ = measure.Measure(L"0 ").cx;
  spanStart_ = spanStart;
  spanEnd_ = spanEnd;
  firstShown_ = firstShown;
  lastShown_ = lastShown;
  dirty_ = false;
  int i = firstShown;
  if (FindMarkAtOrBefore(i)) {
    int j = i;
    while (i <= lastShown) {
      if (!FindMarkAfter(i, j)) break;
      AddRevolutionLabels(i, j, measure, axis);
      i = j;
    }
    // True only when the marks ran out within the shown range; that last mark starts no complete
    // turn and has no 0 yet.
    if (i <= lastShown) {
      const int p = RoundToPixel(PixelOf(axis, i));
      if (labels_.empty() || p - labels_.back().pixel >= minLabelGap_) AddLabel(measure, L"0", p, true);
    }
  }
  out = labels_;
}

double AxeValuesCreatorDegrees::ToAxisValue(double x) {
  // The limit keeps the cast to int, and the index + 1 in the searches, from overflowing.
  if (!std::isfinite(x) || std::fabs(x) > 2e9) return DBL_MAX;
  int a = static_cast<int>(std::trunc(x));
  int b = 0;
  if (!FindMarkAtOrBefore(a) || !FindMarkAfter(a, b)) return DBL_MAX;
  // With marks at 100 and 300, x = 150 gives 90. Before the first mark the angle is negative: x =
  // 50 gives -90.
  return 360.0 * (x - a) / (b - a);
}
