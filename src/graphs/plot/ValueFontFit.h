#pragma once
// Fitting a text into a box with the theme's eight number fonts: from a start step down
// to the smallest, the first font in which the text, centred in the box and widened to the
// left by its height, lies inside the box without touching any obstacle. Steps above 3 are
// tried only when the box is at least five axis-font heights higher than the font's sample
// text. The step ends at -1 when none fits.

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;
class CFont;

// The fitting loop over any measure of the text at a font step; text receives the centred
// rectangle of the step that fits (or of step 0 when none does).
template <class MeasureAt>
void FitFontStepWith(const RECT& rect, const std::vector<RECT>& obstacles, RECT& text, int& step, MeasureAt measure);

void FitFontStep(CDC* dc, const CString& text, const RECT& rect, const std::vector<RECT>& obstacles, RECT& textRect,
                 int& step);
// The number font in which the text fits a width x height box, or null (also for a null text).
CFont* PickFittingFont(const wchar_t* text, int width, int height, int startStep);

// Whether a step above 3 may be tried in a box of this height.
bool MayTryFontStep(int step, int boxHeight);
bool FontStepFits(const RECT& rect, const std::vector<RECT>& obstacles, SIZE size, RECT& text);

template <class MeasureAt>
void FitFontStepWith(const RECT& rect, const std::vector<RECT>& obstacles, RECT& text, int& step, MeasureAt measure) {
  if (step < 0 || step > 7) step = 7;
  for (; step >= 0; --step) {
    if (!MayTryFontStep(step, rect.bottom - rect.top)) continue;
    if (FontStepFits(rect, obstacles, measure(step), text)) return;
  }
  step = -1;
  FontStepFits(rect, obstacles, measure(0), text);
}
