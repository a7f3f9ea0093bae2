// The big value of a single-value graph: the fixed texts (table, minimum and maximum, the
// alarm zone's name) are placed first and become obstacles; the value then takes the
// largest number font in which it fits the pane beside them, starting from the step the
// window kept, and the zone's circle goes left of it.

#include <algorithm>

#include "controls/LimitZone.h"
#include "controls/PenBrush.h"
#include "controls/TableLayout.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/values/ValueFunctions.h"
#include "graphs/base/TextRunList.h"
#include "graphs/plot/SignalWindow.h"
#include "graphs/plot/ValueFontFit.h"
#include "platform/ui/Dc.h"
#include "settings/texts/TextsCommon.h"
#include "texts/ValueFormatters.h"

namespace {

// A text at the pane's right edge, right-aligned from the top; its obstacle is widened by h
// to the left and below.
void DrawRightText(CDC* dc, const RECT& pane, int top, const CString& text, int h, std::vector<RECT>& obstacles,
                   int& height) {
  RECT r{pane.left, top, pane.right, pane.bottom};
  dc->DrawText(text, &r, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT);
  const CSize size = GetTextSizeInDC(dc, text);
  obstacles.push_back(RECT{pane.right - size.cx - h, top, pane.right, top + size.cy + h});
  height = size.cy;
}

}  // namespace

void SignalWindow::DrawPlainValueTile(CDC* dc, const CString& value, const Tools::Table& table, double minimum,
                                      double maximum, bool hideMinMax, bool showMinMax) {
  DrawValueTile(dc, value, CString(), table, LimitZone(), CString(), minimum, maximum, hideMinMax, showMinMax);
}

void SignalWindow::DrawValueTile(CDC* dc, const CString& value, const CString& unit, const Tools::Table& table,
                                 const LimitZone& zone, const CString& extra, double minimum, double maximum,
                                 bool hideMinMax, bool showMinMax) {
  Theme& theme = GetTheme();
  const int saved = dc->SaveDC();
  // Nothing of the tile leaves the pane, however long its texts.
  dc->SelectClipRgn(&paneRegion_);
  dc->SetBkMode(TRANSPARENT);
  CFont& axisFont = theme.Font(Theme::kAxisFont);
  const int h = GetFontHeight(&axisFont);
  const RECT& pane = paneRect_;
  std::vector<RECT> obstacles;

  if (!table.IsEmpty()) {
    table.Draw(dc, pane.left, pane.top, pane.right, pane.bottom);
    SIZE size{0, 0};
    table.GetSize(size);
    obstacles.push_back(RECT{pane.left, pane.top, pane.left + size.cx + h, pane.top + size.cy + h});
  }

  dc->SelectObject(&axisFont);
  dc->SetTextColor(theme.Colour(13));
  if (showMinMax && !hideMinMax && m7100::IsDefined(minimum) && m7100::IsDefined(maximum)) {
    CString text;
    text.Format(L"%s: %s; %s: %s", g_TextsCommon.Min, FormatValueDefault(minimum), g_TextsCommon.Max,
                FormatValueDefault(maximum));
    RECT r = pane;
    dc->DrawText(text, &r, DT_SINGLELINE | DT_NOPREFIX | DT_BOTTOM);
    const CSize size = GetTextSizeInDC(dc, text);
    obstacles.push_back(RECT{pane.left, pane.bottom - size.cy - h, pane.left + size.cx + h, pane.bottom});
  }

  const bool inZone = zone.pen != nullptr;
  if (inZone) {
    int top = pane.top;
    int height = 0;
    if (!zone.description.IsEmpty()) {
      DrawRightText(dc, pane, top, zone.description + L" " + extra, h, obstacles, height);
      top += height;
    }
    if (!zone.bandText.IsEmpty()) DrawRightText(dc, pane, top, zone.bandText, h, obstacles, height);
  }

  RECT valueRect{};
  if (!value.IsEmpty()) {
    TextRunList runs;
    runs.Add(value, 0);
    runs.Add(unit, -2);
    FitFontStepWith(pane, obstacles, valueRect, valueFontStep_, [&](int step) {
      runs.ScaleFonts(step);
      return runs.Measure(dc);
    });
    runs.ScaleFonts(valueFontStep_ < 0 ? 0 : valueFontStep_);
    runs.Draw(dc, valueRect);
  }

  if (inZone && !value.IsEmpty()) {
    const int height = valueRect.bottom - valueRect.top;
    const int d = height * 3 / 4;
    const int left = valueRect.left - height;
    const int top = valueRect.top + (height - d) / 2;
    dc->SelectStockObject(NULL_PEN);
    dc->SelectObject(&const_cast<PenBrush*>(zone.pen)->GetBrush());
    dc->Ellipse(left, top, left + d, top + d);
    if (zone.letter != L' ') {
      const int step = std::max(valueFontStep_ - 3, 0);
      dc->SelectObject(&theme.numberFonts[static_cast<std::size_t>(step)].font);
      dc->SetTextColor(theme.Colour(26));
      RECT circle{left, top, left + d, top + d};
      const wchar_t letter[2] = {zone.letter, 0};
      dc->DrawText(CString(letter), &circle, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
  }
  dc->RestoreDC(saved);
}
