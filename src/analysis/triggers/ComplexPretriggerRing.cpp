/*
 * Keeps the two parts of each pair in separate vectors under one RingState, so a single position
 * and a single advance serve both and the parts cannot drift apart. Copying likewise works out one
 * split and uses it for both outputs.
 */
#include "analysis/triggers/ComplexPretriggerRing.h"

#include <algorithm>

#include "analysis/FillCountBuffer.h"

// The vectors take their size from state_, so it must stay declared before them.
ComplexPretriggerRing::ComplexPretriggerRing(int settling, int extra)
    : state_(settling, extra, 2LL * std::max(settling, 0)),
      re_(static_cast<std::size_t>(state_.GetCapacity())),
      im_(re_.size()) {}

void ComplexPretriggerRing::Push(double re, double im) {
  const int position = state_.NextPosition();
  if (position < 0) return;
  re_[static_cast<std::size_t>(position)] = re;
  im_[static_cast<std::size_t>(position)] = im;
  state_.Advance();
}

void ComplexPretriggerRing::CopyInOrder(FillCountBuffer& outRe, FillCountBuffer& outIm) const {
  int older = 0;
  int newer = 0;
  state_.CopyCounts(std::min(outRe.GetCapacity(), outIm.GetCapacity()), older, newer);
  state_.CopyOut(re_, outRe.Data(), older, newer);
  state_.CopyOut(im_, outIm.Data(), older, newer);
  outRe.SetFill(older + newer);
  outIm.SetFill(older + newer);
}
