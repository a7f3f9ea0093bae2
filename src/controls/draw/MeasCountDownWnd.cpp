/*
 * Passes the count-down's seconds through display_, which supplies the percentage and text that
 * the bar paints.
 */
#include "controls/draw/MeasCountDownWnd.h"

void MeasCountDownWnd::Reset() {
  display_.Reset(GetMeasCountDown().GetLongestSeconds(), 0, 100);
  Show();
}

void MeasCountDownWnd::OnTimer() {
  if (display_.Update(GetMeasCountDown().GetShownSeconds())) Show();
}

void MeasCountDownWnd::Show() { SetPos(display_.GetPosition(), display_.GetText()); }
