#pragma once
// Where a dragged or wheel-zoomed axis sends its new range: the feedback object applies it
// to every axis of its group (or turns it into an index window). Axes never change their
// own range on mouse input.

#include <vector>

class Axe;

class AxeFeedbackI {
 public:
  virtual ~AxeFeedbackI() = default;
  virtual void OnRangeChanged(Axe* axis, double newMin, double newMax) = 0;

  // The group becomes the given axes (null ones left out), each pointing back here.
  void SetAxes(Axe* a, Axe* b = nullptr, Axe* c = nullptr, Axe* d = nullptr, Axe* e = nullptr, Axe* f = nullptr);
  // The given axes join the group.
  void AddAxes(Axe* a, Axe* b = nullptr, Axe* c = nullptr, Axe* d = nullptr, Axe* e = nullptr, Axe* f = nullptr);
  const std::vector<Axe*>& GetAxes() const { return axes_; }

 protected:
  std::vector<Axe*> axes_;
};
