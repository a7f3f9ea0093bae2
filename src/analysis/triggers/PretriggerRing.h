#pragma once
// The history of a spectrum processor before a trigger: after a settling count of values
// (so that filter transients stay out) the ring keeps the latest values; on a trigger
// request a full ring is copied out oldest first. A request that comes before the ring
// is full empties it and lengthens the settling to 5 n.

#include <vector>

#include "analysis/triggers/RingState.h"

class FillCountBuffer;

class PretriggerRing {
 public:
  // Settling count n and extra length m; capacity n + m. Lengths below 0 count as 0.
  PretriggerRing(int settling, int extra);

  void Push(double value);
  // Oldest to newest, as many as the output holds; its fill count and full flag follow.
  void CopyInOrder(FillCountBuffer& output) const;
  bool IsFull() const { return state_.IsFull(); }
  // True (the request stays set) when the ring is full; otherwise the ring is emptied,
  // 5 n values are to be settled, the request is cleared and the result is false.
  bool RestartIfRequested(bool& request) { return state_.RestartIfRequested(request); }
  // Empties the ring; returns the new full flag (true only without storage).
  bool Clear() { return state_.Clear(); }

  int GetCapacity() const { return state_.GetCapacity(); }

 private:
  RingState state_;
  std::vector<double> values_;
};
