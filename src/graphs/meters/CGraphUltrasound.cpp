/*
 * Shows an ultrasound reading as two horizontal bar meters with a shared alarm text. A resize
 * places the bars around the middle of the window, and LayoutScales then builds the tick labels
 * and the value-to-pixel transforms from those bars. Draw turns the stored reading into texts and
 * limited values and passes them to DrawMeter once per meter. Until a range has been set there are
 * no transforms, so the frames and texts appear without a fill.
 */
#include "graphs/meters/CGraphUltrasound.h"

#include <algorithm>
#include <cmath>

#include "analysis/PixelRounding.h"
#include "analysis/transforms/TransformLin3.h"
#include "analysis/transforms/TransformLog1.h"
#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/values/ValueFunctions.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "graphs/plot/SignalWindow.h"
#include "platform/ui/Dc.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsModules.h"

namespace {

constexpr int kValueFont = 5;
constexpr int kTickFont = Theme::kAxisFont;
constexpr int kErrorWord = 9;
constexpr int kChannelSet = 2;
constexpr int kLinearTickStyle = 4;
constexpr double kLargestLevel = 999.0;
constexpr double kShockLow = 1.0;
constexpr double kShockHigh = 1000.0;

bool IsNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// The slope that takes lo .. hi onto the pixels first .. last; 0 for an empty range.
double SlopeOf(int first, int last, double lo, double hi) {
  return hi != lo ? static_cast<double>(last - first) / (hi - lo) : 0.0;
}

}  // namespace

CGraphUltrasound::CGraphUltrasound() {
  levelLabel_.SetUnitTextRaw(L" dB");
  // The samples have as many digits as the largest values shown: Draw limits the level to 999 and
  // the shock factor to 1000.
  levelLabel_.SetValueWidthSample(L"999");
  shockLabel_.SetValueWidthSample(L"9999");
}

CGraphUltrasound::~CGraphUltrasound() = default;

int CGraphUltrasound::GetPreferredHeight() {
  Theme& theme = GetTheme();
  // Half of this is five value lines and one and a half tick lines. The lower bar ends four value
  // lines below the middle, which leaves room for its tick texts.
  return 10 * GetFontHeight(&theme.Font(kValueFont)) + 3 * GetFontHeight(&theme.Font(kTickFont));
}

void CGraphUltrasound::OnResize(int width, int height) {
  const RECT client{0, 0, width, height};
  const int c = GetFontHeight(&GetTheme().Font(kValueFont));
  const int a = (client.top + client.bottom) / 2;
  const int w = client.right - client.left;
  // The bars take the middle half of the width: a window 400 wide puts them from 100 to 300.
  // Heights count in value lines from the middle a: the level bar lies from 3 to 1 lines above it,
  // the shock bar from 2 to 4 below it, with one line between for the shock caption or alarm.
  levelBar_.left = (client.left + client.right) / 2 - w / 4;
  levelBar_.right = levelBar_.left + w / 2;
  levelBar_.top = a - 3 * c;
  levelBar_.bottom = a - c;
  levelMessageRect_ = RECT{client.left, client.top, client.right, a - 3 * c};
  shockMessageRect_ = RECT{client.left, a + c, client.right, a + 2 * c};
  shockBar_ = RECT{levelBar_.left, a + 2 * c, levelBar_.right, a + 4 * c};
  // The scales follow the bars, so that a resized window never shows the old ones.
  if (rangeSet_) LayoutScales();
  Redraw();
}

void CGraphUltrasound::SetRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  rangeSet_ = true;
  LayoutScales();
}

void CGraphUltrasound::LayoutScales() {
  // The tick font has to be selected while the labels are laid out, because their texts are
  // measured on this device context; the former font comes back at the end.
  CFont* old = m_memDC.SelectObject(&GetTheme().Font(kTickFont));
  const DcTextMeasure measure(&m_memDC);
  levelTicks_.Invalidate();
  levelTicks_.SetStrictFit(false);
  const int levelLast = levelBar_.right - 1;
  // A range that is not a pair of numbers has no scale, and every level maps to the left edge.
  const bool usable = IsNumber(minimum_) && IsNumber(maximum_);
  if (usable) levelTicks_.LayoutLinear(measure, levelBar_.left, levelLast, minimum_, maximum_, kLinearTickStyle);
  // The offset makes the minimum land on the bar's left edge. For a bar from 100 to 300 and a
  // range of 0 to 100 the last pixel is 299, the slope 1.99 and the offset 100, so 50 dB maps to
  // 199.5.
  const double k = usable ? SlopeOf(levelBar_.left, levelLast, minimum_, maximum_) : 0.0;
  levelToPixel_ = std::make_unique<TransformLin3>(k, levelBar_.left - k * (usable ? minimum_ : 0.0));

  shockTicks_.Invalidate();
  shockTicks_.SetStrictFit(false);
  // This transform was given a plain pointer to shockLog_, so it is dropped before shockLog_ is
  // replaced. The member order in the class gives the same order on destruction.
  shockToPixel_.reset();
  shockLog_ = std::make_unique<TransformLog1>(20.0, 1.0, nullptr);
  const double lo = shockLog_->Apply(kShockLow);
  const double hi = shockLog_->Apply(kShockHigh);
  const int shockLast = shockBar_.right - 1;
  // The slope is taken between the logarithms of the ends, so equal ratios get equal widths: 1 to
  // 10 takes a third of the bar, as does 100 to 1000.
  const double ks = SlopeOf(shockBar_.left, shockLast, lo, hi);
  shockToPixel_ = std::make_unique<TransformLin3>(ks, shockBar_.left - ks * lo, shockLog_.get());
  shockTicks_.LayoutLogarithmic(measure, shockBar_.left, shockLast, kShockLow, kShockHigh, *shockToPixel_);
  m_memDC.SelectObject(old);
}

void CGraphUltrasound::DrawMeter(CDC* dc, Meter& meter, ValueUnitLabel& label, const CString& caption,
                                 const RECT& messageRect, const RECT& bar, const AxeLabels& ticks,
                                 const Transform* toPixel, bool hasValue, double value) {
  Theme& theme = GetTheme();
  ThemeColourSet& colours = theme.colourSets[kChannelSet];
  // One pixel before the bar stands for "nothing filled" and stays if the method returns before a
  // fill is computed.
  meter.fillEnd = bar.left - 1;
  if (!alarmText_.IsEmpty()) {
    CFont* old = dc->SelectObject(&theme.Font(kValueFont));
    const COLORREF colour = dc->SetTextColor(theme.Colour(kErrorWord));
    RECT r = messageRect;
    dc->DrawText(alarmText_, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetTextColor(colour);
    dc->SelectObject(old);
    // An alarm suppresses the fill, while the frame and the scale are still drawn.
    hasValue = false;
  } else {
    caption_ = caption;
    caption_ += L": ";
    label.SetCaption(caption_);
    CFont* old = dc->SelectObject(&theme.Font(kValueFont));
    label.Draw(dc, bar.left, bar.top, meter.valueText);
    dc->SelectObject(old);
  }
  CPen* oldPen = dc->SelectObject(&colours.pen);
  // Without a brush Rectangle draws just the outline.
  dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(&bar);
  CFont* oldFont = dc->SelectObject(&theme.Font(kTickFont));
  const UINT align = dc->SetTextAlign(TA_LEFT | TA_TOP);
  SignalWindow::DrawTickTextsBelow(dc, ticks, bar.bottom);
  dc->SetTextAlign(align);
  dc->SelectObject(oldFont);
  dc->SelectObject(oldPen);
  if (!hasValue || toPixel == nullptr) return;
  const double mapped = toPixel->Apply(value);
  // A value that maps to no number is never rounded to a pixel.
  if (!IsNumber(mapped)) return;
  // A value above the scale fills the bar to its right edge. One below it gives an x left of the
  // bar, which is kept in fillEnd although nothing is painted.
  const int x = std::min<int>(RoundToPixel(mapped), bar.right);
  meter.fillEnd = x;
  if (x < bar.left) return;
  const RECT fill{bar.left, bar.top, x, bar.bottom};
  dc->FillRect(&fill, &colours.brush);
}

void CGraphUltrasound::Draw(CDC* dc) {
  Theme& theme = GetTheme();
  dc->FillRect(&m_clientRect, &theme.graphBrushes[0]);
  const int mode = dc->SetBkMode(TRANSPARENT);
  std::uint32_t board = 0;
  // The board is looked up only when the warning is enabled; the number it returns is not used.
  warningShown_ = showDelayWarning && GetInstrument().FindHwBoard(board);
  if (warningShown_) {
    CFont* old = dc->SelectObject(&theme.Font(kTickFont));
    const COLORREF colour = dc->SetTextColor(theme.Colour(kErrorWord));
    RECT r = m_clientRect;
    dc->DrawText(g_TextsUltrasound.Warning, &r, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetTextColor(colour);
    dc->SelectObject(old);
  }
  const COLORREF oldColour = dc->SetTextColor(theme.colourSets[kChannelSet].colour);

  // An ICP (sensor supply) error wins over an overload; either replaces both values.
  if (reading_.icpError) {
    alarmText_ = g_TextsError.Icp;
  } else if (reading_.overload) {
    alarmText_ = g_TextsError.Overload;
  } else {
    alarmText_.Empty();
  }

  // A level or reference that gives no decibel number (0, negative, not a number) shows "-".
  const double r = reading_.reference;
  const bool hasLevel = IsNumber(reading_.level) && IsNumber(r) && reading_.level > 0.0 && r > 0.0;
  // Subtracting the logarithms avoids a quotient that could overflow. Level 0.01 with reference
  // 0.00001 gives 20 * (-2 + 5) = 60 dB.
  double level = hasLevel ? 20.0 * (std::log10(reading_.level) - std::log10(r)) : 0.0;
  if (hasLevel) {
    // The limit applies to the fill as well as the text; negative decibel values pass unchanged.
    level = std::min(level, kLargestLevel);
    levelMeter_.valueText.Format(L"%.0f", level);
  } else {
    levelMeter_.valueText = L"-";
  }
  DrawMeter(dc, levelMeter_, levelLabel_, g_TextsUltrasound.Level, levelMessageRect_, levelBar_, levelTicks_,
            levelToPixel_.get(), hasLevel, level);

  // Exactly 0 counts as no shock factor. Other numbers are clamped to the scale, so 0.4 shows as
  // 1.0 and the logarithm never gets a value below 1.
  const bool hasShock = reading_.shockFactor != 0.0 && IsNumber(reading_.shockFactor);
  const double shock = hasShock ? std::clamp(reading_.shockFactor, kShockLow, kShockHigh) : 0.0;
  if (hasShock) {
    // From 9.95 on, one decimal would round to 10.0, so the format changes there: 9.94 shows 9.9
    // and 9.96 shows 10.
    shockMeter_.valueText.Format(shock < 9.95 ? L"%.1f" : L"%.0f", shock);
  } else {
    shockMeter_.valueText = L"-";
  }
  DrawMeter(dc, shockMeter_, shockLabel_, g_TextsUltrasound.ShockFactor, shockMessageRect_, shockBar_, shockTicks_,
            shockToPixel_.get(), hasShock, shock);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(mode);
}
