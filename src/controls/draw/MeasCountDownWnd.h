#pragma once
// The count-down bar of a long measurement: "elapsed s/expected s" over a bar that fills
// as the seconds pass, read from the measurement's count-down on the page's timer.

#include "controls/draw/ProgresBar.h"
#include "engine/MeasCountDown.h"

class MeasCountDownWnd : public ProgresBar {
 public:
  MeasCountDownWnd() = default;
  ~MeasCountDownWnd() override = default;

  // At the measurement's start: the expected total of the count-down, nothing elapsed.
  void Reset();
  // From the page's refresh timer: repaints only when the shown seconds changed.
  void OnTimer();

 private:
  void Show();

  MeasCountDownDisplay display_;
};
