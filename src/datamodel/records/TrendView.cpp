/*
 * Moves a window of record indexes and a cursor from one time axis to another by turning each
 * index into its time and dividing by the new step. Reset and Update store the new axis first,
 * then map the old indexes onto it; AlignTo maps those of another view. Without a usable step
 * nothing is mapped. SetCursor and SetShown check nothing, so their indexes may lie outside the
 * available records until Clamp runs.
 */
#include "datamodel/records/TrendView.h"

#include <algorithm>
#include <cmath>

namespace {

// A computed index as an int; values beyond the int range are held at half of it so
// that later sums of indexes cannot overflow, and NaN becomes 0.
int ToIndex(double x) {
  constexpr double kLimit = 1073741823.0;
  // Tested first, since clamp passes a NaN through and its cast to int is undefined.
  if (std::isnan(x)) return 0;
  return static_cast<int>(std::clamp(x, -kLimit, kLimit));
}

int Truncate(double x) { return ToIndex(std::trunc(x)); }
int Round(double x) { return ToIndex(std::round(x)); }
// Differs from Round for negative halves: -2.5 gives -2 here but -3 there.
int RoundHalfUp(double x) { return ToIndex(std::floor(x + 0.5)); }

}  // namespace

bool TrendView::HasUsableStep() const { return std::isfinite(axisStep_) && axisStep_ != 0.0; }

// Divides by the axis now stored, so callers save the old step and start before replacing them and
// check HasUsableStep first. Index 10 at step 2 from 0 becomes (20 - 5) / 1 = 15 at step 1 from 5.
double TrendView::MapIndex(double index, double otherStep, double otherStart) const {
  return (index * otherStep + otherStart - axisStart_) / axisStep_;
}

void TrendView::Reset(int count, double step, double start) {
  recordCount_ = count;
  firstShown_ = firstAvailable_ = 0;
  lastShown_ = lastAvailable_ = count - 1;
  if (step != axisStep_ || start != axisStart_) {
    const double oldStep = axisStep_;
    const double oldStart = axisStart_;
    axisStep_ = step;
    axisStart_ = start;
    // Without a usable new step the cursor and width cannot be moved onto the axis.
    if (HasUsableStep()) {
      cursor_ = RoundHalfUp(MapIndex(cursor_, oldStep, oldStart));
      width_ = Round(oldStep / step * width_);
    }
  }
  Clamp();
}

void TrendView::Update(int count, double step, double start) {
  // A full window grows with the data: 0 to 99 becomes 0 to 149 when the count rises to 150.
  if (firstShown_ == firstAvailable_ && lastShown_ == lastAvailable_) {
    Reset(count, step, start);
    return;
  }
  recordCount_ = count;
  lastAvailable_ = count - 1;
  firstAvailable_ = 0;
  if (step != axisStep_ || start != axisStart_) {
    const double oldStep = axisStep_;
    const double oldStart = axisStart_;
    axisStep_ = step;
    axisStart_ = start;
    if (HasUsableStep()) {
      width_ = Truncate(oldStep / step * width_);
      cursor_ = Truncate(MapIndex(cursor_, oldStep, oldStart) + 0.5);
      firstShown_ = Truncate(MapIndex(firstShown_, oldStep, oldStart));
      // The start is cut down and the end pushed up so that edge records stay visible: from step 1
      // to 2, 5 to 9 becomes 2 to 5. Adding 0.999 and not 1 leaves a whole result as it is.
      lastShown_ = Truncate(MapIndex(lastShown_, oldStep, oldStart) + 0.999);
      if (firstShown_ >= lastShown_) lastShown_ = firstShown_ + 1;
    }
  }
  Clamp();
}

void TrendView::SetTimeRange(double t0, double t1) {
  if (HasUsableStep()) {
    firstShown_ = Round((t0 - axisStart_) / axisStep_);
    lastShown_ = Round((t1 - axisStart_) / axisStep_);
  }
  Clamp();
}

// Centres the window on a cursor outside it and keeps the span: with 0 to 20 shown, cursor 50
// gives 40 to 60. Near an end Clamp shifts the window back, so the cursor is then off centre.
void TrendView::FollowCursor() {
  const int span = lastShown_ - firstShown_;
  if (cursor_ < firstShown_) {
    firstShown_ = cursor_ - span / 2;
    lastShown_ = firstShown_ + span;
    Clamp();
  } else if (cursor_ > lastShown_) {
    lastShown_ = cursor_ + span / 2;
    firstShown_ = lastShown_ - span;
    Clamp();
  }
  LimitCursorToAvailable();
  cursor_ = std::max(cursor_, firstShown_);
  cursor_ = std::min(cursor_, lastShown_);
}

// Reset and Update put the first available index back to 0, so an axis starting elsewhere must be
// set here again after them.
void TrendView::SetAvailable(int first, int last) {
  firstAvailable_ = firstShown_ = first;
  lastAvailable_ = lastShown_ = last;
  recordCount_ = last + 1;
  LimitCursorToAvailable();
}

void TrendView::Clamp() {
  const bool windowInside = firstShown_ >= firstAvailable_ && lastShown_ <= lastAvailable_;
  const bool cursorInside = cursor_ >= firstAvailable_ && cursor_ <= lastAvailable_;
  if (windowInside && cursorInside) return;
  const int span = lastShown_ - firstShown_;
  if (firstShown_ < firstAvailable_ && lastShown_ >= lastAvailable_) {
    firstShown_ = firstAvailable_;
    lastShown_ = lastAvailable_;
  } else if (lastShown_ > lastAvailable_) {
    // Shifts the window back before shortening it: with 0 to 99 available, 90 to 110 becomes 79 to
    // 99.
    lastShown_ = lastAvailable_;
    firstShown_ = std::max(lastShown_ - span, firstAvailable_);
  } else if (firstShown_ < firstAvailable_) {
    firstShown_ = firstAvailable_;
    lastShown_ = std::min(firstShown_ + span, lastAvailable_);
  }
  LimitCursorToAvailable();
}

void TrendView::LimitCursorToAvailable() {
  // With no records (last available below first) the first available index wins.
  cursor_ = std::min(cursor_, lastAvailable_);
  cursor_ = std::max(cursor_, firstAvailable_);
}

int TrendView::SpanToCount(double span) const {
  if (!HasUsableStep()) return 0;
  return Round(span / axisStep_);
}

void TrendView::AlignTo(const TrendView& other) {
  if (!HasUsableStep() || !std::isfinite(other.axisStep_)) return;
  // Ends up to one coarser step apart count as equal: 100 records at step 1 end at 99, 50 at step
  // 2 end at 98. If the ranges differ more, only width and cursor are taken over.
  const double tolerance = std::max(std::fabs(axisStep_), std::fabs(other.axisStep_));
  auto timeOf = [](const TrendView& v, int index) { return index * v.axisStep_ + v.axisStart_; };
  const bool sameRange =
      std::fabs(timeOf(*this, firstAvailable_) - timeOf(other, other.firstAvailable_)) <= tolerance &&
      std::fabs(timeOf(*this, lastAvailable_) - timeOf(other, other.lastAvailable_)) <= tolerance;
  if (sameRange) {
    firstShown_ = Round(MapIndex(other.firstShown_, other.axisStep_, other.axisStart_));
    lastShown_ = Round(MapIndex(other.lastShown_, other.axisStep_, other.axisStart_));
  }
  width_ = Round(other.width_ * other.axisStep_ / axisStep_);
  cursor_ = Truncate(MapIndex(other.cursor_, other.axisStep_, other.axisStart_) + 0.5);
  LimitCursorToAvailable();
}
