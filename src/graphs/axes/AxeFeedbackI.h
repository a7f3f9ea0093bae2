#pragma once
// Where a dragged or wheel-zoomed axis sends its new range: the feedback object applies it
// to every axis of its group (or turns it into an index window). Axes never change their
// own range on mouse input.

class Axe;

class AxeFeedbackI {
 public:
  virtual ~AxeFeedbackI() = default;
  virtual void OnRangeChanged(Axe* axis, double newMin, double newMax) = 0;
};
