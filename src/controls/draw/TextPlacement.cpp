/*
 * Turns anchors, angles and rectangles into pixel boxes and draws text in them with the font
 * selected in the DC. For a direction, the text is measured first and the box is then shifted
 * along the anchor, so a label slides around a point without jumping between the four sides. The
 * other two functions work from the middle of a rectangle. A null DC draws nothing.
 */
#include "controls/draw/TextPlacement.h"

#include <algorithm>

#include "analysis/PixelRounding.h"
#include "controls/ThemeFonts.h"
#include "core/values/AngleMath.h"
#include "platform/ui/Dc.h"

namespace {

// The shift of a w x h box whose top-left corner starts at the anchor.
POINT ShiftForAngle(float angle, int w, int h) {
  float a = NormalizeAngleF(angle);
  // Angles from 315 up become negative, so the side around 0 is one unbroken range from -45 to 45.
  if (!IsNoValueFloat(a) && a >= 315.0f) a -= 360.0f;
  const double wd = w, hd = h, ad = a;
  if (IsNoValueFloat(a)) return POINT{0, 0};
  // For h = 20, angle 0 gives y = -10 (centred on the anchor) and angle 45 gives 0, where the next
  // range takes over with the box below.
  if (ad < 45.0) return POINT{-w, RoundToPixel(hd * ad / 90.0 - hd / 2.0)};
  if (ad < 135.0) return POINT{RoundToPixel(wd * ad / 90.0 - 1.5 * wd), 0};
  if (ad < 225.0) return POINT{0, RoundToPixel(-hd * ad / 90.0 + 1.5 * hd)};
  if (ad < 315.0) return POINT{RoundToPixel(-wd * ad / 90.0 + 2.5 * wd), -h};
  return POINT{0, 0};  // NaN matches no range
}

}  // namespace

void PlaceTextAtAngle(CDC* dc, const CString& text, POINT anchor, float angle) {
  if (!dc) return;
  const CSize size = dc->GetTextExtent(text);
  const POINT shift = ShiftForAngle(angle, size.cx, size.cy);
  RECT box{anchor.x + shift.x, anchor.y + shift.y, anchor.x + shift.x + size.cx, anchor.y + shift.y + size.cy};
  CString copy = text;
  dc->DrawText(copy, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

void DrawCenteredLines(CDC* dc, RECT& rect, const std::vector<CString>& lines) {
  if (!dc) return;
  const int lineHeight = GetDCFontHeight(dc);
  const int n = static_cast<int>(lines.size());
  int top = (rect.top + rect.bottom) / 2 - lineHeight * (n / 2);
  // Three lines of 20 around y = 100 start at 100 - 20 - 10 = 70 and end at 130.
  if (n % 2 == 1) top -= lineHeight / 2;
  int widest = 0;
  for (int i = 0; i < n; ++i) {
    RECT line{rect.left, top + i * lineHeight, rect.right, top + (i + 1) * lineHeight};
    dc->DrawText(lines[static_cast<std::size_t>(i)], &line, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
    widest = std::max(widest, static_cast<int>(GetTextSizeInDC(dc, lines[static_cast<std::size_t>(i)]).cx));
  }
  const int left = (rect.left + rect.right) / 2 - widest / 2;
  rect = RECT{left, top, left + widest, top + n * lineHeight};
}

void DrawTwoPartText(CDC* dc, const RECT& rect, const CString& first, const CString& second) {
  if (!dc) return;
  RECT firstBox = rect;
  dc->DrawText(first, &firstBox, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  if (second.IsEmpty()) return;
  const int firstWidth = dc->GetTextExtent(first).cx;
  RECT secondBox = rect;
  // Half the first text's width past the middle, plus one pixel of gap.
  secondBox.left = (rect.left + rect.right) / 2 + firstWidth / 2 + 1;
  dc->DrawText(second, &secondBox, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
}
