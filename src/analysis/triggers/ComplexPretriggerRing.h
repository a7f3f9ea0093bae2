#pragma once
// The pretrigger history of the zoom spectrum processor: pairs of real and imaginary
// parts, 2 n pairs settled after construction. Otherwise as PretriggerRing.

#include <vector>

#include "analysis/triggers/RingState.h"

class FillCountBuffer;

class ComplexPretriggerRing {
 public:
  ComplexPretriggerRing(int settling, int extra);

  void Push(double re, double im);
  // Both parts oldest to newest into the two outputs (the smaller capacity limits both).
  void CopyInOrder(FillCountBuffer& outRe, FillCountBuffer& outIm) const;
  bool IsFull() const { return state_.IsFull(); }
  bool RestartIfRequested(bool& request) { return state_.RestartIfRequested(request); }
  bool Clear() { return state_.Clear(); }

  int GetCapacity() const { return state_.GetCapacity(); }

 private:
  RingState state_;
  std::vector<double> re_;
  std::vector<double> im_;
};
