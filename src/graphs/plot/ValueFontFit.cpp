/*
 * Picks the largest number font, from a start step downwards, in which a text fits a box. The loop
 * is FitFontStepWith; the functions here supply its height test, its placing test and a measure
 * based on a device context.
 */
#include "graphs/plot/ValueFontFit.h"

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/values/RectHelpers.h"
#include "platform/ui/Dc.h"

bool MayTryFontStep(int step, int boxHeight) {
  if (step <= 3) return true;
  Theme& theme = GetTheme();
  const int axisHeight = GetFontHeight(&theme.Font(Theme::kAxisFont));
  return boxHeight - 5 * axisHeight >= theme.numberFonts[static_cast<std::size_t>(step)].sampleSize.cy;
}

bool FontStepFits(const RECT& rect, const std::vector<RECT>& obstacles, SIZE size, RECT& text) {
  text = CenterRectOnSize(rect, size);
  RECT test = text;
  // The room of one text height on the left is where DrawValueTile puts the zone's circle.
  test.left -= size.cy;
  return RectContains(test, rect) && !RectOverlapsAny(test, obstacles);
}

void FitFontStep(CDC* dc, const CString& text, const RECT& rect, const std::vector<RECT>& obstacles, RECT& textRect,
                 int& step) {
  Theme& theme = GetTheme();
  CFont* old = dc->GetCurrentFont();
  FitFontStepWith(rect, obstacles, textRect, step, [&](int k) {
    dc->SelectObject(&theme.numberFonts[static_cast<std::size_t>(k)].font);
    const CSize size = GetTextSizeInDC(dc, text);
    return SIZE{size.cx, size.cy};
  });
  dc->SelectObject(old);
}

CFont* PickFittingFont(const wchar_t* text, int width, int height, int startStep) {
  if (text == nullptr) return nullptr;
  ScreenMeasureDc screen;
  RECT found{};
  // A start step outside 0 to 7 begins the search at 7.
  int step = startStep;
  FitFontStep(screen.Dc(), CString(text), RECT{0, 0, width, height}, {}, found, step);
  // Step -1 means nothing fitted and must not index the fonts.
  if (step < 0) return nullptr;
  return &GetTheme().numberFonts[static_cast<std::size_t>(step)].font;
}
