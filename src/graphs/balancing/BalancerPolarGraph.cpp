/*
 * Keeps a scale, two optional vectors and a cloud of trend values, and draws them together on one
 * polar plot. The setters only store; Draw lays out a fresh plot from the current scale, moves the
 * ring values away from the vectors and then paints the cloud and the vectors. The scale is not
 * derived in Draw, so it has to be raised or fitted beforehand, for which LargestShown supplies a
 * suitable amplitude.
 */
#include "graphs/balancing/BalancerPolarGraph.h"

#include <algorithm>
#include <cmath>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/text/NiceNumbers.h"
#include "graphs/balancing/BalanceRunsPainter.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Gdiplus.h"
#include "settings/InstrumentGlobals.h"
#include "texts/NumberTexts.h"

namespace {

// The vector's dot reaches beyond its tip: a scale that puts the tip at most this far out
// keeps the dot inside the rim, clear of the quadrant labels just outside it.
constexpr double kTipReach = 0.9;
// The vector's dot reaches this far around its tip; the scale's values keep two pixels more.
constexpr int kDotHalf = 4;
constexpr int kDotClearance = 2;

// Gives 0, meaning no scale, for an absent, zero or negative amplitude. An amplitude of 80 is
// divided to 88.9, which lies between the steps 80 and 100, so the scale becomes 100 and the tip
// sits at 80 percent of the radius; undivided it would lie on the rim.
double NiceAbove(double amplitude) {
  if (!PolarPlot::IsPresent(amplitude) || amplitude <= 0) return 0;
  return CeilToNiceNumber(amplitude / kTipReach, BalanceRunsPainter::kScaleMantissas, 11);
}

void DrawVector(CDC* dc, const PolarPlot& plot, double amplitude, double phase, COLORREF colour) {
  if (plot.scale <= 0) return;
  // The plot's scale converts an amplitude to pixels: at 0.5 pixels per unit, an amplitude of 80
  // ends 40 pixels from the centre.
  const POINT tip = plot.PointAtDegrees(amplitude * plot.scale, phase);
  Gdiplus::Graphics g(dc->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::Pen pen(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)), 2.0f);
  g.DrawLine(&pen, static_cast<Gdiplus::REAL>(plot.centre.x), static_cast<Gdiplus::REAL>(plot.centre.y),
             static_cast<Gdiplus::REAL>(tip.x), static_cast<Gdiplus::REAL>(tip.y));
  // The dot is given as a complex value instead of a pixel position, and std::polar expects
  // radians, hence the conversion from degrees.
  plot.FillDotAt(g, std::polar(amplitude, phase * M_PI / 180.0), colour, 1.0, kDotHalf);
}

// The line and the dot of a vector, as the scale's values must keep clear of them.
void CoverVector(const PolarPlot& plot, double amplitude, double phase, PolarCover& cover) {
  if (plot.scale <= 0) return;
  const POINT tip = plot.PointAtDegrees(amplitude * plot.scale, phase);
  cover.lines.emplace_back(plot.centre, tip);
  const int reach = kDotHalf + kDotClearance;
  // The reach is 4 + 2 = 6 pixels. A tip at x 100 blocks 94 to 107, where the extra pixel makes up
  // for the right edge lying outside a RECT.
  cover.shapes.push_back(RECT{tip.x - reach, tip.y - reach, tip.x + reach + 1, tip.y + reach + 1});
}

}  // namespace

// An absent amplitude yields 0 and so leaves the scale as it is, whereas FitScale would reset it
// to 0.
void BalancerPolarGraph::GrowScale(double amplitude) {
  const double nice = NiceAbove(amplitude);
  if (nice > scale_) scale_ = nice;
}

void BalancerPolarGraph::FitScale(double amplitude) { scale_ = NiceAbove(amplitude); }

// The numbers are stored even when one is absent, so the flag must be checked before they are
// used.
void BalancerPolarGraph::SetReference(double amplitude, double phase) {
  hasReference_ = PolarPlot::IsPresent(amplitude) && PolarPlot::IsPresent(phase);
  referenceAmplitude_ = amplitude;
  referencePhase_ = phase;
}

void BalancerPolarGraph::SetCurrent(double amplitude, double phase) {
  hasCurrent_ = PolarPlot::IsPresent(amplitude) && PolarPlot::IsPresent(phase);
  currentAmplitude_ = amplitude;
  currentPhase_ = phase;
}

void BalancerPolarGraph::SetTrend(std::vector<double> amplitudes, std::vector<double> phases) {
  trendAmplitudes_ = std::move(amplitudes);
  trendPhases_ = std::move(phases);
}

// The flags and the presence test keep absent values out of the comparison. The loop stops at the
// shorter list, since an amplitude without its phase does not count.
double BalancerPolarGraph::LargestShown() const {
  double largest = 0;
  if (hasReference_) largest = std::max(largest, referenceAmplitude_);
  if (hasCurrent_) largest = std::max(largest, currentAmplitude_);
  for (std::size_t i = 0; i < trendAmplitudes_.size() && i < trendPhases_.size(); ++i) {
    if (PolarPlot::IsPresent(trendAmplitudes_[i]) && PolarPlot::IsPresent(trendPhases_[i]))
      largest = std::max(largest, trendAmplitudes_[i]);
  }
  return largest;
}

CString BalancerPolarGraph::Title() const {
  if (!PolarPlot::IsPresent(scale_) || scale_ <= 0) return CString();
  CString title;
  title.Format(L"%s %s", FormatDisplayValue(scale_).GetString(), unit_.GetString());
  return title;
}

COLORREF BalancerPolarGraph::CurrentColour() { return BalanceRunsPainter::RunColour(); }
COLORREF BalancerPolarGraph::ReferenceColour() { return RGB(200, 90, 0); }

void BalancerPolarGraph::Draw(CDC* dc, const RECT& rect) {
  if (dc == nullptr) return;
  Theme& theme = GetTheme();
  dc->FillSolidRect(&rect, theme.InterfaceColourOf(Theme::kPageBackground));
  dc->SetTextColor(theme.InterfaceColourOf(Theme::kTextColour));
  dc->SetBkMode(TRANSPARENT);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  plot_ = PolarPlot();
  // The quadrant under the circle is named as the instrument writes phases there.
  plot_.DrawAxisLabels(dc, rect, scale_, Title(), GetInstrumentGlobals().IsPhase0To360());
  // Emptied even when nothing can be scaled, so that ScaleLabels does not report those of an
  // earlier draw.
  scaleLabels_.clear();
  // Read only after DrawAxisLabels, which receives the rectangle and scale for the fresh plot.
  if (plot_.scale > 0) {
    PolarCover cover;
    if (hasReference_) CoverVector(plot_, referenceAmplitude_, referencePhase_, cover);
    if (hasCurrent_) CoverVector(plot_, currentAmplitude_, currentPhase_, cover);
    scaleLabels_ = plot_.ScaleLabelsClearOf(dc, cover);
    plot_.DrawScaleLabels(dc, scaleLabels_);
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    plot_.DrawValueCloud(g, trendAmplitudes_, trendPhases_);
  }
  if (hasReference_) DrawVector(dc, plot_, referenceAmplitude_, referencePhase_, ReferenceColour());
  // Drawn last, so the current vector stays visible where it crosses the reference.
  if (hasCurrent_) DrawVector(dc, plot_, currentAmplitude_, currentPhase_, CurrentColour());
  dc->SelectObject(old);
}
