/*
 * Turns a stored reading into a needle position and paints the meter. SetValue only stores the
 * reading; Draw converts it to a level, moves the needle one step and paints the result. The
 * needle's speed therefore depends on how often Draw is called, and a repaint without a new
 * reading moves it too.
 */
#include "controls/widgets/ValueBar.h"

#include <algorithm>
#include <cmath>

#include "controls/BitmapBuffer.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"

namespace {

constexpr int kFaceInset = 10;      // the clip keeps the needle off the face's rim
constexpr int kTextAboveBottom = 15;
constexpr int kPivotBelowFace = 9;  // the needle turns about a point below the face
constexpr int kAlarmBelowFace = 5;
constexpr int kNeedleAboveCaption = 2;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

void ValueBar::SetNumber(int n) {
  number_ = n;
  caption_.Format(L"%s %d", g_TextsMenuSensors.Ac, n + 1);
}

void ValueBar::SetPosition(POINT point) {
  x_ = point.x;
  y_ = point.y;
}

void ValueBar::SetValue(const ValueWithText* v) {
  if (v == nullptr) {
    Reset();
    return;
  }
  value_ = *v;
}

void ValueBar::Reset() {
  needle_ = kMinLevel;
  peak_ = kMinLevel;
  value_.Reset();
}

double ValueBar::LevelOf(double volts) {
  // Written as a negated comparison so that NaN, for which every comparison is false, ends up at
  // the lowest level as well.
  if (!(volts > 0.0) || !std::isfinite(volts)) return kMinLevel;
  // 12 uV gives log10(1) = 0 and so -48; 0.012 V is 1000 times as much, three decades, and gives
  // 48 - 48 = 0.
  const double level = 16.0 * std::log10(volts * 1000000.0 / 12.0) - 48.0;
  return std::clamp(level, kMinLevel, kMaxLevel);
}

POINT ValueBar::NeedleEnd(double needle, int centreX, int faceBottom, int faceHeight) {
  const int radius = faceHeight * 9 / 10 + 10;
  // Needle 0 points straight up and positive values lean right. For a face 100 high the radius is
  // 100, and needle 50 stands at 40 degrees: the end lies 76 right of the centre and 64 above the
  // pivot. Screen y grows downwards, hence the subtraction below.
  const double angle = (90.0 - needle) * kPi / 180.0;
  const int pivotY = faceBottom + kPivotBelowFace;
  return POINT{centreX + static_cast<int>(std::cos(angle) * radius),
               pivotY - static_cast<int>(std::sin(angle) * radius)};
}

void ValueBar::StepNeedle(double level) {
  // The peak holds the highest level the needle has yet to reach, so a short burst is still shown
  // in full after the level has dropped. From -50 with a level of -30 the needle goes to -42, then
  // -34, then stops at -30, and the peak is cleared.
  if (peak_ < level) peak_ = level;
  if (peak_ > needle_) {
    needle_ += kRiseStep;
    if (needle_ >= peak_) {
      needle_ = peak_;
      peak_ = kMinLevel;
    }
    return;
  }
  // While falling, the peak follows the level, so an old one cannot pull the needle up again. From
  // 0 with a level of -10 the needle goes to -4, -8 and -10. A needle already at its level drops
  // and is set back at once, so it rests.
  peak_ = level;
  needle_ -= kFallStep;
  if (needle_ <= level) {
    needle_ = level;
    peak_ = kMinLevel;
  }
}

CString ValueBar::GetAlarmText() const {
  // Only one text is shown; the ICP error wins when both flags are set.
  if (value_.icpError) return g_TextsError.Icp;
  if (value_.overload) return g_TextsError.Overload;
  return CString();
}

void ValueBar::Draw(CDC* dc, BitmapBuffer* face) {
  if (dc == nullptr) return;
  Theme& theme = GetTheme();
  const COLORREF previousColour = dc->SetTextColor(theme.InterfaceColourOf(Theme::kTextColour));
  // The absolute value keeps a negative scale from turning the reading into a voltage without a
  // level.
  const double volts = std::fabs(value_.scale) * value_.value;
  const CSize size = face != nullptr ? face->GetSize() : CSize(0, 0);
  const int w = size.cx;
  const int h = size.cy;
  const int cx = x_ + w / 2;
  if (face != nullptr) face->DrawAtPoint(dc, POINT{x_, y_});

  CRgn clip;
  clip.CreateRectRgn(x_ + kFaceInset, y_ + kFaceInset, x_ + w - kFaceInset, y_ + h - kFaceInset);
  dc->SelectClipRgn(&clip);

  const UINT previousAlign = dc->SetTextAlign(TA_BOTTOM | TA_CENTER);
  CFont* previousFont = dc->SelectObject(&theme.Font(8));
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  dc->TextOut(cx, y_ + h - kTextAboveBottom, g_TextsStethoscope.PeakLevel);
  const int fontHeight = GetDCFontHeight(dc);
  dc->SelectObject(&theme.Font(Theme::kLargeStatusFont));
  dc->TextOut(cx, y_ + h - kTextAboveBottom - fontHeight, caption_);
  const int captionTop = y_ + h - kTextAboveBottom - fontHeight - GetDCFontHeight(dc);

  StepNeedle(LevelOf(volts));
  const POINT end = NeedleEnd(needle_, cx, y_ + h, h);
  // The needle shows above the captions only, as if its pivot lay behind them.
  const int pivotY = y_ + h + kPivotBelowFace;
  const int stopY = captionTop - kNeedleAboveCaption;
  CPen* previousPen = dc->SelectObject(&theme.interfacePens[Theme::kBarPen]);
  if (end.y < stopY) {
    // The part of the way from pivot to end at which the line crosses stopY. With the pivot at
    // 109, the end at 45 and stopY at 77, t is 32 / 64 = 0.5, so a needle ending 76 right of the
    // centre starts 38 right of it. The divisor is positive because the end lies above stopY,
    // which lies above the pivot.
    const double t = static_cast<double>(pivotY - stopY) / (pivotY - end.y);
    dc->MoveTo(cx + static_cast<int>(std::lround(t * (end.x - cx))), stopY);
    dc->LineTo(end.x, end.y);
  }
  dc->SelectObject(previousPen);
  // The clip has to go before the alarm text, which lies below the face and would be cut away.
  dc->SelectClipRgn(nullptr);
  clip.DeleteObject();

  const CString alarm = GetAlarmText();
  if (!alarm.IsEmpty()) {
    dc->SetTextColor(theme.Colour(9));  // the graphs' error text colour
    dc->SelectObject(&theme.Font(9));
    dc->SetTextAlign(TA_TOP | TA_CENTER);
    dc->TextOut(cx, y_ + h + kAlarmBelowFace, alarm);
  }
  dc->SelectObject(previousFont);
  dc->SetBkMode(previousMode);
  dc->SetTextAlign(previousAlign);
  dc->SetTextColor(previousColour);
}
