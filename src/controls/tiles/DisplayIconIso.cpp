/*
 * Paints a machine-condition tile whose texts thin out as the height shrinks, and reports as bits
 * what was drawn. Layout must run before DrawZone, since it sets the circle and the inner
 * rectangle. The circle and its letter come last, over the texts.
 */
#include "controls/tiles/DisplayIconIso.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

namespace {

constexpr int kTextFont = 8;    // F9
constexpr int kLetterFont = 4;  // F5
constexpr int kSemaphoreNoticeWord = 26;
constexpr UINT kTopRight = DT_TOP | DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX;

}  // namespace

void DisplayIconIso::Layout(const RECT& rect) {
  DisplayIcon::Layout(rect);
  // This is the circle's radius. With a font height of 20 and an inner height of 60, the circle
  // spans 10 to 50 vertically and starts 20 right of the icon.
  const int a = std::min(GetFontHeight(&GetTheme().Font(kTextFont)), inner_.Height() / 2);
  const int top = inner_.top + inner_.Height() / 2 - a;
  zoneRect_ = CRect(iconRect_.right + a, top, iconRect_.right + 3 * a, top + 2 * a);
}

int DisplayIconIso::DrawZone(CDC* dc, const CString& title, const CString& valueText, int zone) {
  if (dc == nullptr) return 0;
  Theme& theme = GetTheme();
  PaintFrameAndIcon(dc);
  int drew = 0;
  CRect text = inner_;
  CFont* previousFont = dc->SelectObject(&theme.Font(kTextFont));
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  const int a = GetDCFontHeight(dc);
  // With a line height of 20, an inner height of 70 shows all three texts, 50 drops the standard's
  // number, and 40 leaves only the value.
  if (3 * a < inner_.Height()) {
    CRect line = text;
    dc->DrawText(L"10816", &line, kTopRight);
    text.top += a;
    drew |= kDrewStandard;
  }
  // Without a value the title has the tile to itself, so it is drawn at any height.
  if (2 * a < inner_.Height() || valueText.IsEmpty()) {
    CRect line = text;
    dc->DrawText(title, &line, kTopRight);
    drew |= kDrewTitle;
  }
  CRect bottom = text;
  dc->DrawText(valueText, &bottom, DT_BOTTOM | DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
  drew |= kDrewValue;
  if (zone != 0) {
    // Zones 1 and 2 share the good brush; a value outside 0 to 4 is also painted good, with letter
    // A.
    CBrush* brush = &theme.interfaceBrushes[Theme::kZoneGoodBrush];
    if (zone == 3) brush = &theme.interfaceBrushes[Theme::kZoneWarningBrush];
    if (zone == 4) brush = &theme.interfaceBrushes[Theme::kZoneAlarmBrush];
    // Without a pen the ellipse is filled but gets no outline.
    CGdiObject* previousPen = dc->SelectStockObject(NULL_PEN);
    CBrush* previousBrush = dc->SelectObject(brush);
    dc->Ellipse(&zoneRect_);
    dc->SelectObject(previousBrush);
    dc->SelectObject(previousPen);
    const wchar_t* letters[] = {L"A", L"A", L"B", L"C", L"D"};
    const wchar_t* letter = zone >= 1 && zone <= 4 ? letters[zone] : L"A";
    // Not put back here: the font selected before the texts is restored at the end.
    dc->SelectObject(&theme.Font(kLetterFont));
    const COLORREF previousColour = dc->SetTextColor(theme.Colour(kSemaphoreNoticeWord));
    CRect circle = zoneRect_;
    dc->DrawText(letter, &circle, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetTextColor(previousColour);
    drew |= kDrewZone;
  }
  dc->SetBkMode(previousMode);
  dc->SelectObject(previousFont);
  return drew;
}
