/*
 * Shows date and time as two lines in a double-buffered child window. CreateInParent picks the
 * style's drawing settings, creates the window where PlaceFor says, draws once and starts the
 * timer. Each tick compares the clock with shown_, the moment last drawn, and calls UpdateTime
 * when they differ.
 */
#include "controls/widgets/ClockBar.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "settings/InstrumentGlobals.h"
#include "texts/DateTexts.h"

namespace {

constexpr int kClassicSmallFont = 6;   // F7, 8 points
constexpr int kClassicLargeFont = 9;   // F10
constexpr int kLastButton = SoftKeyButtonRects::kPerGroup - 1;

// The date is compared too, so a clock moved by exactly one day still counts as a change; seconds
// are ignored.
bool SameMinute(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute;
}

}  // namespace

ClockBar& GetClockBar() {
  static ClockBar bar;
  return bar;
}

CRect ClockBar::PlaceFor(const CRect& client) {
  const int style = GetInstrumentGlobals().interfaceStyle;
  if (style >= 2) {
    RECT work{};
    GetMainLayout().GetWorkArea(work, PageArea, client.Height());
    return CRect(work);
  }
  // The strip starts at whichever edge lies lower: with 440 and 452 it starts at 452.
  const int top = std::max(SoftKeyButtons.left[kLastButton].bottom, SoftKeyButtons.bottom[0].top);
  if (style == 1) {
    const int fontHeight = GetFontHeight(&GetTheme().Font(kClassicLargeFont));
    // The bottom edge lies one line below the midpoint of the free space: with top 440, client
    // bottom 480 and a font 16 high it is 460 + 16 = 476.
    return CRect(client.left, top, SoftKeyButtons.left[kLastButton].right - 10, fontHeight + (top + client.bottom) / 2);
  }
  return CRect(client.left + 1, top, SoftKeyButtons.bottom[0].left, client.bottom - 1);
}

BOOL ClockBar::CreateInParent(CWnd* parent) {
  if (parent == nullptr) return FALSE;
  Theme& theme = GetTheme();
  const int style = GetInstrumentGlobals().interfaceStyle;
  background_ = &theme.interfaceBrushes[Theme::kSkinBackgroundBrush];
  textColour_ = theme.InterfaceColourOf(Theme::kSkinColour2);
  if (style >= 2) {
    font_ = &theme.KeyFont();
    format_ = DT_BOTTOM | DT_CENTER | DT_SINGLELINE;
  } else if (style == 1) {
    font_ = &theme.Font(kClassicLargeFont);
    format_ = DT_BOTTOM | DT_RIGHT | DT_SINGLELINE;
  } else {
    font_ = &theme.Font(kClassicSmallFont);
    format_ = DT_BOTTOM | DT_LEFT | DT_SINGLELINE;
  }
  // Draw raises the time by this height, so it must be known before the first drawing below.
  lineHeight_ = GetFontHeight(font_);
  CRect client;
  parent->GetClientRect(&client);
  if (!Create(parent, PlaceFor(client), 0)) return FALSE;
  UpdateTime();
  SetTimer(kTimerId, kTickMs, nullptr);
  return TRUE;
}

void ClockBar::UpdateTime() {
  // One reading feeds both texts and the later comparison, so they cannot disagree when the minute
  // turns between calls.
  GetLocalTime(&shown_);
  dateText_ = FormatDateOf(shown_);
  timeText_ = FormatClockTime(shown_.wHour, shown_.wMinute);
  Draw(&m_memDC);
  BlitNow();
}

void ClockBar::Draw(CDC* dc) {
  if (dc == nullptr) return;
  if (background_ != nullptr) dc->FillRect(&m_clientRect, background_);
  CFont* previousFont = font_ != nullptr ? dc->SelectObject(font_) : nullptr;
  const COLORREF previousColour = dc->SetTextColor(textColour_);
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  CRect strip = m_clientRect;
  dc->DrawText(dateText_, &strip, format_ | DT_NOPREFIX);
  // Both texts sit on the bottom of their rectangle. In a strip 40 high with lines of 16, the date
  // ends at 40 and the time at 24.
  strip.bottom -= lineHeight_;
  dc->DrawText(timeText_, &strip, format_ | DT_NOPREFIX);
  dc->SetBkMode(previousMode);
  dc->SetTextColor(previousColour);
  if (previousFont != nullptr) dc->SelectObject(previousFont);
}

void ClockBar::OnTimer(UINT_PTR id) {
  if (id != kTimerId) {
    CWndDoubleBuffer::OnTimer(id);
    return;
  }
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The test is for inequality, so a clock set back also redraws. A new minute can appear about
  // one timer period late.
  if (SameMinute(now, shown_)) return;
  UpdateTime();
}
