/*
 * Stores each value where RingState says and advances only after a store, so values dropped while
 * settling leave the ring untouched. A copy writes the older run first, then the newer one behind
 * it.
 */
#include "analysis/triggers/PretriggerRing.h"

#include "analysis/FillCountBuffer.h"

PretriggerRing::PretriggerRing(int settling, int extra)
    : state_(settling, extra, settling), values_(static_cast<std::size_t>(state_.GetCapacity())) {}

void PretriggerRing::Push(double value) {
  const int position = state_.NextPosition();
  if (position < 0) return;
  values_[static_cast<std::size_t>(position)] = value;
  state_.Advance();
}

void PretriggerRing::CopyInOrder(FillCountBuffer& output) const {
  int older = 0;
  int newer = 0;
  state_.CopyCounts(output.GetCapacity(), older, newer);
  state_.CopyOut(values_, output.Data(), older, newer);
  output.SetFill(older + newer);
}
