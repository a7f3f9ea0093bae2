/*
 * Measures and draws text pieces as one line, advancing by each piece's width in its own font;
 * ScaleFonts picks those fonts and has to run after Add.
 */
#include "graphs/base/TextRunList.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

void TextRunList::ScaleFonts(int delta) {
  Theme& theme = GetTheme();
  for (Run& run : runs_) {
    // Clamped from the run's own step, which stays unchanged, so repeated scaling does not add up.
    const int step = std::clamp(run.step + delta, 0, Theme::kNumberFontCount - 1);
    run.font = &theme.numberFonts[static_cast<std::size_t>(step)].font;
  }
}

SIZE TextRunList::Measure(CDC* dc) const {
  SIZE total{0, 0};
  for (const Run& run : runs_) {
    // A run without a font uses the one already selected.
    CFont* old = run.font ? dc->SelectObject(run.font) : nullptr;
    const CSize size = GetTextSizeInDC(dc, run.text);
    if (old) dc->SelectObject(old);
    total.cx += size.cx;
    total.cy = std::max(total.cy, size.cy);
  }
  return total;
}

void TextRunList::Draw(CDC* dc, const RECT& rect) const {
  RECT r = rect;
  for (const Run& run : runs_) {
    CFont* old = run.font ? dc->SelectObject(run.font) : nullptr;
    const int width = GetTextSizeInDC(dc, run.text).cx;
    RECT piece = r;
    dc->DrawText(run.text, &piece, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (old) dc->SelectObject(old);
    r.left += width;
  }
}
