/*
 * Turns amplitudes, angles and texts into pixels around one centre and draws them. SetRect or
 * DrawAxisLabels must run first, because the other methods read the centre, radii and scale they
 * leave behind. The angles of ticks, labels, wedges and values then go through PointAt, which
 * applies zeroAngle and clockwise. Labels are made in two stages, a const method that measures
 * boxes and drops blocked ones and a drawing method that writes them, so a caller can test for
 * overlaps beforehand. Measured boxes hold only for the font selected in the DC at that moment.
 */
#include "graphs/balancing/PolarPlot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "controls/EmfPicture.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/text/NiceNumbers.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Gdiplus.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsBalancing.h"
#include "texts/NumberTexts.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDegree = kPi / 180.0;
// DT_NOCLIP lets a glyph reach past its measured box, and DT_NOPREFIX keeps an ampersand in a text
// from turning into an underline.
constexpr UINT kOneLineCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;

// The theme's roles in the polar diagrams: white paper, black lines, the 150-grey grid
// (the axis-label word holds it) and red.
COLORREF BackgroundColour() { return GetTheme().InterfaceColourOf(Theme::kPaperColour); }
COLORREF LineColour() { return GetTheme().InterfaceColourOf(Theme::kGridColour); }
COLORREF GridGrey() { return GetTheme().InterfaceColourOf(Theme::kAxisLabelColour); }
COLORREF ThemeRed() { return GetTheme().InterfaceColourOf(Theme::kRed2); }

bool PhaseRange360() { return GetInstrumentGlobals().phaseRange == 1; }

Gdiplus::Color ToColor(COLORREF c, BYTE alpha = 255) {
  return Gdiplus::Color(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
}

// GDI+ ignores the pen selected in the DC, so the smooth drawings fetch its colour here; black
// stands in when no pen can be read.
COLORREF PenColour(CDC* dc) {
  LOGPEN pen;
  CPen* current = dc->GetCurrentPen();
  return current && current->GetLogPen(&pen) ? pen.lopnColor : RGB(0, 0, 0);
}

// An anti-aliased GDI+ context over the DC.
class Smooth {
 public:
  explicit Smooth(CDC* dc) : g_(dc->GetSafeHdc()) { g_.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias); }
  Gdiplus::Graphics& operator*() { return g_; }
  Gdiplus::Graphics* operator->() { return &g_; }

 private:
  Gdiplus::Graphics g_;
};

// Dashes of 4 pixels on and 4 off, whatever the pen's width.
void SetDashed(Gdiplus::Pen& pen) {
  // GDI+ counts dash lengths in pen widths, hence the division: a pen 0.5 wide gets a unit of 8,
  // and 8 times 0.5 is 4 pixels. The width must be above zero.
  const Gdiplus::REAL unit = 4.0f / pen.GetWidth();
  const Gdiplus::REAL pattern[2] = {unit, unit};
  pen.SetDashPattern(pattern, 2);
}

int ClampOffset(double offset) {
  // std::clamp passes a NaN through and converting that to int is undefined, so it is caught
  // first. Infinities need no such test, since the clamp turns them into the limit.
  if (std::isnan(offset)) return 0;
  const double limit = PolarPlot::kCoordinateLimit;
  return static_cast<int>(std::clamp(std::round(offset), -limit, limit));  // round: half away from zero
}

CString DegreeText(int degrees) {
  CString text;
  text.Format(L"%d\u00B0", degrees);
  return text;
}

// The ring's and the scale's labels: degrees above 180 shown negative unless the phase
// range setting is 0 to 360.
int ShownDegrees(int c, int lastPositive) { return c > lastPositive && !PhaseRange360() ? c - 360 : c; }

// A scale label's box beside the point where its ring crosses the vertical axis: right or
// left of the axis, above or under the ring, slid outwards by up to reach pixels; the nearest
// one that nothing blocks, right above first (where the scale is read), else none.
template <typename Blocked>
std::optional<RECT> FreeScaleBox(const RECT& box, LONG axis, int reach, Blocked blocked) {
  // The incoming box stands with its bottom on the ring, so its bottom edge serves as the ring's y
  // for all four places.
  const LONG w = box.right - box.left, h = box.bottom - box.top, line = box.bottom;
  for (int shift = 0; shift <= reach; ++shift) {
    const RECT places[4] = {
        {axis + 1 + shift, line - h, axis + 1 + shift + w, line},
        {axis - 1 - shift - w, line - h, axis - 1 - shift, line},
        {axis + 1 + shift, line + 1, axis + 1 + shift + w, line + 1 + h},
        {axis - 1 - shift - w, line + 1, axis - 1 - shift, line + 1 + h},
    };
    // The order of the places is the order of preference, and all four are tried before the shift
    // grows. With the axis at x 100, the ring at y 50 and a 20 by 10 label, the first try spans x
    // 101 to 121 and y 40 to 50.
    for (const RECT& place : places)
      if (!blocked(place)) return place;
  }
  return std::nullopt;
}

RECT Grown(const RECT& r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

RECT BoxAt(POINT p, SIZE size) {
  const LONG left = p.x - size.cx / 2;
  const LONG top = p.y - size.cy / 2;
  return RECT{left, top, left + size.cx, top + size.cy};
}

}  // namespace

// ---- Layout

void PolarLayout::SetRect(const RECT& r, double value, int marginPx, int leftExtra, int rightExtra, int topExtra,
                          int bottomExtra, bool reducedScale) {
  rect = r;
  inner = r;
  inner.left += marginPx + leftExtra;
  inner.right -= marginPx + rightExtra;
  inner.top += marginPx + topExtra;
  inner.bottom -= marginPx + bottomExtra;
  centre.x = (inner.left + inner.right) / 2;
  centre.y = (inner.top + inner.bottom) / 2;
  // Margins larger than the rectangle would give a negative radius; zero makes the grid and the
  // degree ring draw nothing.
  outerRadius = std::max(0, std::min(inner.right - inner.left, inner.bottom - inner.top) / 2);
  // An outer radius of 100 gives a scale radius of 80, which makes GridRingCount return 5 instead
  // of 4. Very small radii can round to the same value, for example 0 and 0.
  scaleRadius = reducedScale ? (4 * outerRadius) / 5 : outerRadius;
  margin = marginPx;
  // Comes last because the scale is computed from the scaleRadius set above.
  SetMaxValue(value);
}

void PolarLayout::SetMaxValue(double value) {
  maxValue = value;
  // A scale radius of 80 and a maximum of 20 give 4 pixels per unit. A tiny maximum can make the
  // quotient infinite, which the next line turns into 0, the mark for an unusable scale.
  scale = PolarPlot::IsPresent(value) && value > 0 ? scaleRadius / value : 0.0;
  if (!std::isfinite(scale)) scale = 0.0;
}

// ---- Convention and points

bool PolarPlot::IsPresent(double x) {
  // The absolute value rejects the no-value constants with either sign. FLT_MAX widens to double
  // exactly, so comparing for equality is reliable even for a value that began as a float.
  const double a = std::fabs(x);
  return std::isfinite(x) && a != DBL_MAX && a != static_cast<double>(FLT_MAX);
}

void PolarPlot::SetZeroAngle(double degrees) { zeroAngle = degrees * kRadPerDegree; }

// Zero stands for no segments: SegmentNumberLabels returns nothing then, while DrawSegmentIcon
// places every icon at angle 0.
void PolarPlot::SetSegmentCount(int n) { degreesPerSegment = n > 0 ? 360.0 / n : 0.0; }

// Screen y grows downwards, so subtracting dy makes angles run counterclockwise. With radius 100,
// 90 degrees and no zero angle the point lies 100 pixels above the centre, or 100 below it when
// clockwise is set. Only the offsets are clamped, not the centre.
POINT PolarPlot::PointAt(double radius, double radians) const {
  const double phi = radians + zeroAngle;
  const int dx = ClampOffset(radius * std::cos(phi));
  const int dy = ClampOffset(radius * std::sin(phi));
  return POINT{centre.x + dx, clockwise ? centre.y + dy : centre.y - dy};
}

POINT PolarPlot::PointAtDegrees(double radius, double degrees) const { return PointAt(radius, degrees * kRadPerDegree); }

// Expects a usable scale and finite parts; with a scale of 0 every value falls on the centre.
// ValuePoint and FillDotAt test for this before they call it.
POINT PolarPlot::ComplexToPoint(const std::complex<double>& z) const {
  return PointAt(std::hypot(z.real(), z.imag()) * scale, std::atan2(z.imag(), z.real()));
}

// The output point is written only when the result is true. Going through a complex number makes a
// negative amplitude appear on the opposite side: -2 at 0 degrees is drawn like 2 at 180.
bool PolarPlot::ValuePoint(double amplitude, double degrees, POINT& point) const {
  if (!IsPresent(amplitude) || !IsPresent(degrees) || scale <= 0) return false;
  const double radians = degrees * kRadPerDegree;
  point = ComplexToPoint(std::complex<double>(amplitude * std::cos(radians), amplitude * std::sin(radians)));
  return true;
}

// ---- Texts at points

RECT PolarPlot::TextBoxAt(CDC* dc, double radius, double degrees, const CString& text) const {
  return BoxAt(PointAtDegrees(radius, degrees), dc->GetTextExtent(text));
}

// Half the diagonal is the radius of a circle around the text, so moving the text's centre by it
// clears the rim at any angle. A text of 30 by 40 pixels gives 25.
int PolarPlot::HalfDiagonal(CDC* dc, const CString& text) const {
  const CSize size = dc->GetTextExtent(text);
  return static_cast<int>(std::ceil(std::hypot(size.cx, size.cy) / 2.0));
}

RECT PolarPlot::LabelBox(CDC* dc, int radius, double degrees, const CString& text) const {
  return TextBoxAt(dc, radius - HalfDiagonal(dc, text), degrees, text);
}

RECT PolarPlot::LabelBoxOnCircle(CDC* dc, int radius, double degrees, const CString& text) const {
  return TextBoxAt(dc, radius, degrees, text);
}

// Records the box in lastBox, so after a text or an icon is drawn the caller can read where it
// went. DrawText takes a writable rectangle, hence the copy.
void PolarPlot::DrawTextBox(CDC* dc, const RECT& box, const CString& text) {
  lastBox = box;
  RECT r = box;
  dc->DrawText(text, &r, kOneLineCentred);
}

void PolarPlot::DrawTextInside(CDC* dc, int radius, double degrees, const CString& text) {
  DrawTextBox(dc, LabelBox(dc, radius, degrees, text), text);
}

void PolarPlot::DrawTextOnCircle(CDC* dc, int radius, double degrees, const CString& text) {
  DrawTextBox(dc, LabelBoxOnCircle(dc, radius, degrees, text), text);
}

void PolarPlot::DrawTextOutside(CDC* dc, int radius, double degrees, const CString& text) {
  DrawTextBox(dc, TextBoxAt(dc, radius + HalfDiagonal(dc, text), degrees, text), text);
}

// ---- Frames

void PolarPlot::DrawAxisLabels(CDC* dc, const RECT& r, double value, const CString& title, bool fullCircle) {
  // Sets the layout itself, so SetRect is not needed before it. Alignment and background mode are
  // put back at the end, but the last font selected here stays in the DC.
  Theme& theme = GetTheme();
  dc->SelectObject(&theme.SmallFont());
  const int fontHeight = GetDCFontHeight(dc);
  const CString labels[4] = {L" 0\u00B0", L"90\u00B0", L"180\u00B0", fullCircle ? L"270\u00B0" : L"-90\u00B0"};
  // One border for all four sides, as large as the font height and the wider of two labels, so
  // that the labels fit outside the circle.
  const int d = std::max({fontHeight, static_cast<int>(dc->GetTextExtent(labels[2]).cx),
                          static_cast<int>(dc->GetTextExtent(labels[0]).cx)});
  rect = r;
  inner = RECT{r.left + d, r.top + d, r.right - d, r.bottom - d};
  centre = POINT{(inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2};
  outerRadius = scaleRadius = std::max(0, std::min(inner.right - inner.left, inner.bottom - inner.top) / 2);
  // The lines of the grid run past the circle by this much. It cannot be negative, because d is at
  // least the font height.
  margin = d - fontHeight;
  SetMaxValue(value);
  DrawPolarGrid(dc);

  const UINT oldAlign = dc->GetTextAlign();
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const int R = outerRadius;
  // Each alignment puts its label in a corner beside the end of an axis, so the axis line does not
  // cross the text. The places are fixed on the screen and take no account of zeroAngle or
  // clockwise.
  dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
  dc->TextOut(centre.x + R, centre.y, labels[0]);
  dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
  dc->TextOut(centre.x, centre.y - R, labels[1]);
  dc->SetTextAlign(TA_RIGHT | TA_TOP);
  dc->TextOut(centre.x - R, centre.y, labels[2]);
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  dc->TextOut(centre.x, centre.y + R, labels[3]);

  if (IsPresent(value) && value > 0) {
    // The title belongs to the circle: at the top right of the square around it, not at
    // the far edge of a wide rectangle.
    const int right = std::min(static_cast<int>(r.right) - 1, centre.x + R + d);
    // The room for the title reaches from the centre line to the right edge and from the top of
    // the rectangle down to the circle, less 4 pixels each way.
    const SIZE box{right - centre.x - 4, centre.y - R - r.top - 4};
    const ThemeFontTable& table = BoldFontTable();
    CFont* chosen = nullptr;
    for (int i = 5; i >= 0; --i) {
      CFont* font = table[static_cast<std::size_t>(i)];
      if (font == nullptr || font->GetSafeHandle() == nullptr) continue;
      // Set before the size is tested, so that when no font fits, the last usable one tried is
      // taken and the title is still written.
      chosen = font;
      const CSize size = GetTextSizeInFont(font, title);
      if (size.cx <= box.cx && size.cy <= box.cy) break;
    }
    if (chosen) dc->SelectObject(chosen);
    dc->SetTextAlign(TA_RIGHT | TA_TOP);
    dc->TextOut(right, r.top + 1, title);
  }
  dc->SetBkMode(oldMode);
  dc->SetTextAlign(oldAlign);
}

void PolarPlot::DrawPolarGrid(CDC* dc) const {
  if (outerRadius <= 0) return;
  Smooth g(dc);
  // The rings share the outer radius evenly and the outline is the last one. With a reduced scale
  // and a radius of 100 they lie at 20, 40, 60 and 80, the fourth on the scale's maximum;
  // otherwise at 25, 50 and 75.
  const int n = GridRingCount();
  Gdiplus::Pen dashed(ToColor(GridGrey()), 1.0f);
  SetDashed(dashed);
  for (int i = 1; i < n; ++i) {
    const int r = outerRadius * i / n;
    if (r > 0) g->DrawEllipse(&dashed, centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
  }
  const Gdiplus::Pen outline(ToColor(LineColour()), 2.0f);
  g->DrawEllipse(&outline, centre.x - outerRadius, centre.y - outerRadius, 2.0f * outerRadius, 2.0f * outerRadius);

  // The margin is added to x and y separately: with radius 100 and margin 6 each half of a
  // diagonal reaches 70 + 6 = 76 pixels both ways.
  const int dx = margin + static_cast<int>(std::cos(kPi / 4) * outerRadius);
  const int dy = margin + static_cast<int>(std::sin(kPi / 4) * outerRadius);
  Gdiplus::Pen diagonal(ToColor(GridGrey()), 0.5f);
  SetDashed(diagonal);
  g->DrawLine(&diagonal, centre.x - dx, centre.y - dy, centre.x + dx, centre.y + dy);
  g->DrawLine(&diagonal, centre.x - dx, centre.y + dy, centre.x + dx, centre.y - dy);
  const Gdiplus::Pen axis(ToColor(LineColour()), 0.5f);
  const int reach = margin + outerRadius;
  g->DrawLine(&axis, centre.x, centre.y - reach, centre.x, centre.y + reach);
  g->DrawLine(&axis, centre.x - reach, centre.y, centre.x + reach, centre.y);
}

std::vector<PolarLabel> PolarPlot::DegreeRingLabels(CDC* dc) const {
  std::vector<PolarLabel> labels;
  // The labels are centred at nine tenths of the radius, so they sit inside the circle: 180 for an
  // outer radius of 200.
  const int radius = outerRadius - outerRadius / 10;
  for (int c = 0; c < 360; c += 30) {
    const CString text = DegreeText(ShownDegrees(c, 180));
    labels.push_back(PolarLabel{text, TextBoxAt(dc, radius, c, text)});
  }
  return labels;
}

void PolarPlot::DrawDegreeRing(CDC* dc) const {
  if (outerRadius <= 0) return;
  CFont* oldFont = dc->SelectObject(&GetTheme().SmallFont());
  // The opaque paper colour blanks the grid and the ticks behind each text, so the ticks must be
  // drawn before the labels.
  const int oldMode = dc->SetBkMode(OPAQUE);
  const COLORREF oldBk = dc->SetBkColor(BackgroundColour());
  {
    // The enclosing block ends the GDI+ context before plain GDI writes the labels to the same DC.
    Smooth g(dc);
    const Gdiplus::Pen tick(ToColor(LineColour()), 0.5f);
    for (int c = 0; c < 360; c += 10) {
      if (c % 90 == 0) continue;  // the axes are there
      int inside = outerRadius - outerRadius / 16;
      int outside = outerRadius;
      // Every third tick is longer by the margin at both ends and marks an angle that has a label.
      if (c % 30 == 0) {
        inside -= margin;
        outside += margin;
      }
      const POINT a = PointAtDegrees(inside, c);
      const POINT b = PointAtDegrees(outside, c);
      g->DrawLine(&tick, a.x, a.y, b.x, b.y);
    }
  }
  for (const PolarLabel& label : DegreeRingLabels(dc)) {
    RECT r = label.box;
    dc->DrawText(label.text, &r, kOneLineCentred);
  }
  dc->SetBkColor(oldBk);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

std::vector<RECT> PolarPlot::DegreeRingBoxes(CDC* dc) const {
  // The same font as in DrawDegreeRing has to be selected for measuring, or the boxes would not
  // match the texts drawn.
  CFont* oldFont = dc->SelectObject(&GetTheme().SmallFont());
  std::vector<RECT> boxes;
  for (const PolarLabel& label : DegreeRingLabels(dc)) boxes.push_back(label.box);
  dc->SelectObject(oldFont);
  return boxes;
}

std::vector<PolarLabel> PolarPlot::MagnitudeScaleLabels(CDC* dc, const std::vector<RECT>& avoid) const {
  std::vector<PolarLabel> labels;
  if (!IsPresent(maxValue) || maxValue <= 0 || scale <= 0) return labels;
  // The labels are quarters of the maximum whatever the number of rings. A maximum of 8 gives 0,
  // 2, 4 and 6, and with a reduced scale also 8, since the loop then runs once more.
  const double step = maxValue / 4;
  const int decimals = CountNeededDecimals(step, 4);
  for (int i = 0; i < GridRingCount(); ++i) {
    CString text;
    if (step < 0.01) {
      text = FormatNumber(i * step, 3, true, true, true, false);
    } else {
      text.Format(L"%.*f", decimals, i * step);
      // Zeros are trimmed only after a decimal point; without this test a whole number such as 10
      // would lose its zero. The zeros go first, so that a bare point left over can follow.
      if (decimals > 0) {
        TrimTrailingChar(text, L'0');
        TrimTrailingChar(text, L'.');
      }
    }
    const CSize size = dc->GetTextExtent(text);
    // The bottom edge lies on the label's own ring: with a scale radius of 100, the label for i =
    // 3 ends 75 pixels above the centre.
    const LONG bottom = centre.y - scaleRadius * i / 4;
    const RECT box{centre.x + 1, bottom - size.cy, centre.x + 1 + size.cx, bottom};
    if (!IntersectsAnyRect(box, avoid)) labels.push_back(PolarLabel{text, box});
  }
  return labels;
}

std::vector<PolarLabel> PolarPlot::ScaleLabelsClearOf(CDC* dc, const PolarCover& cover) const {
  std::vector<PolarLabel> placed;
  CFont* oldFont = dc->SelectObject(&GetTheme().SmallFont());
  // Judges one candidate place. It captures placed by reference, so each label accepted below
  // blocks the ones after it, and the labels nearest the centre choose first.
  const auto blocked = [&](const RECT& box) {
    if (IntersectsAnyRect(box, cover.texts) || IntersectsAnyRect(box, cover.shapes)) return true;
    // A pixel around the box for the width of the pen.
    for (const auto& [from, to] : cover.lines)
      if (LineMeetsRect(from, to, Grown(box, 1))) return true;
    for (const PolarLabel& label : placed)
      if (IntersectsAnyRect(box, {label.box})) return true;
    return false;
  };
  const int reach = std::max(0, scaleRadius / 4);
  // Only the texts are passed on as avoid, so a label standing on a text is dropped here and never
  // reaches the search for a free place.
  for (const PolarLabel& label : MagnitudeScaleLabels(dc, cover.texts)) {
    if (const std::optional<RECT> box = FreeScaleBox(label.box, centre.x, reach, blocked))
      placed.push_back(PolarLabel{label.text, *box});
  }
  dc->SelectObject(oldFont);
  return placed;
}

void PolarPlot::DrawMagnitudeScale(CDC* dc, const std::vector<RECT>& avoid) const {
  // The small font is selected for measuring only; DrawScaleLabels selects it again for itself,
  // since it can also be called alone.
  CFont* oldFont = dc->SelectObject(&GetTheme().SmallFont());
  const std::vector<PolarLabel> labels = MagnitudeScaleLabels(dc, avoid);
  dc->SelectObject(oldFont);
  DrawScaleLabels(dc, labels);
}

void PolarPlot::DrawScaleLabels(CDC* dc, const std::vector<PolarLabel>& labels) const {
  CFont* oldFont = dc->SelectObject(&GetTheme().SmallFont());
  const int oldMode = dc->SetBkMode(OPAQUE);
  const COLORREF oldBk = dc->SetBkColor(BackgroundColour());
  for (const PolarLabel& label : labels) {
    RECT r = label.box;
    dc->DrawText(label.text, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  }
  dc->SetBkColor(oldBk);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

void PolarPlot::DrawTitle(CDC* dc, const CString& text) const {
  const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_BOTTOM);
  // Bottom alignment puts the foot of the title at the upper end of the vertical axis, which
  // reaches margin pixels past the circle.
  dc->TextOut(centre.x, centre.y - outerRadius - margin, text);
  dc->SetTextAlign(oldAlign);
}

// ---- Angle labels and segments

std::vector<PolarLabel> PolarPlot::AngleScaleLabels(CDC* dc, int radius, int step, const std::vector<RECT>& avoid) const {
  std::vector<PolarLabel> labels;
  // A step of zero or less would keep the loop below from ending.
  if (step <= 0) return labels;
  for (int c = 0; c < 360; c += step) {
    const CString text = DegreeText(ShownDegrees(c, 180));
    const RECT box = TextBoxAt(dc, radius, c, text);
    if (!IntersectsAnyRect(box, avoid)) labels.push_back(PolarLabel{text, box});
  }
  return labels;
}

void PolarPlot::DrawAngleScale(CDC* dc, int radius, int step, const std::vector<RECT>& avoid) const {
  for (const PolarLabel& label : AngleScaleLabels(dc, radius, step, avoid)) {
    RECT r = label.box;
    dc->DrawText(label.text, &r, kOneLineCentred);
  }
}

void PolarPlot::DrawSegments(CDC* dc, int radius, int n) {
  if (n < 1) return;
  // The pitch is stored, not just used here, so that segment numbers and icons drawn later fall on
  // the same angles.
  SetSegmentCount(n);
  const RECT box{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
  for (int k = 0; k < n; ++k) {
    // A wedge covers half the pitch, centred on its angle. With 4 segments the pitch is 90 degrees
    // and the first wedge runs from -22.5 to 22.5, leaving a gap of 45 to the next.
    POINT from = PointAtDegrees(radius, k * degreesPerSegment - degreesPerSegment / 4);
    POINT to = PointAtDegrees(radius, k * degreesPerSegment + degreesPerSegment / 4);
    // Pie sweeps counterclockwise from its first point under the default arc direction. In a
    // clockwise plot the angles are mirrored, and without the swap the gaps would be filled
    // instead of the wedges.
    if (clockwise) std::swap(from, to);
    dc->Pie(&box, from, to);
  }
}

std::vector<PolarLabel> PolarPlot::SegmentNumberLabels(CDC* dc, int radius, int step,
                                                       const std::vector<RECT>& avoid) const {
  std::vector<PolarLabel> labels;
  if (degreesPerSegment <= 0) return labels;
  step = std::max(1, step);
  for (int number = 1;; number += step) {
    const double angle = (number - 1) * degreesPerSegment;
    // Ends the loop before a number could land on the first one again. With 12 segments number 12
    // stands at 330 degrees and 13 would be at 360. With more than 36 segments the last numbers
    // are left out as well.
    if (angle > 350.0) break;
    CString text;
    text.Format(L"%d", number);
    const RECT box = TextBoxAt(dc, radius, angle, text);
    if (!IntersectsAnyRect(box, avoid)) labels.push_back(PolarLabel{text, box});
  }
  return labels;
}

void PolarPlot::DrawSegmentNumbers(CDC* dc, int radius, int step, const std::vector<RECT>& avoid) const {
  for (const PolarLabel& label : SegmentNumberLabels(dc, radius, step, avoid)) {
    RECT r = label.box;
    dc->DrawText(label.text, &r, kOneLineCentred);
  }
}

void PolarPlot::DrawSegmentIcon(CDC* dc, int radius, int segment, EmfPicture* icon, int halfSize) {
  // Segments count from 1, so segment 3 of 12 lies at 60 degrees. The pitch must have been set by
  // SetSegmentCount or DrawSegments.
  DrawIconAt(dc, radius, (segment - 1) * degreesPerSegment, icon, halfSize);
}

void PolarPlot::DrawIconAt(CDC* dc, int radius, double degrees, EmfPicture* icon, int halfSize) {
  const POINT p = PointAtDegrees(radius, degrees);
  lastBox = RECT{p.x - halfSize, p.y - halfSize, p.x + halfSize, p.y + halfSize};
  // An ellipse in the DC's own pen and brush takes the place of an icon that is null or whose Play
  // returns 0.
  if (icon == nullptr || icon->Play(dc, &lastBox) == 0) dc->Ellipse(&lastBox);
}

// ---- Circles, arcs and marks

void PolarPlot::DrawCircle(CDC* dc, int radius) const {
  // Ellipse also fills the inside with the selected brush; a caller who wants only the line must
  // select a hollow one.
  dc->Ellipse(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
}

void PolarPlot::DrawCircleSmooth(CDC* dc, int radius, float width) const {
  if (radius <= 0) return;
  Smooth g(dc);
  const Gdiplus::Pen pen(ToColor(PenColour(dc)), width);
  g->DrawEllipse(&pen, centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

void PolarPlot::DrawArc(CDC* dc, int radius, double start, double end) const {
  const POINT from = PointAtDegrees(radius, start);
  const POINT to = PointAtDegrees(radius, end);
  // GDI draws a full ellipse when both end points are equal, so an arc too short to span a pixel
  // is skipped.
  if (from.x == to.x && from.y == to.y) return;
  // The arc runs from start towards end by their numeric order and does not wrap at 360. From 350
  // to 10 it goes the long way back through 180; 350 to 370 gives the short arc.
  const bool screenClockwise = (end > start && clockwise) || (end <= start && !clockwise);
  const int oldDirection = dc->SetArcDirection(screenClockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
  const RECT box{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
  dc->Arc(&box, from, to);
  dc->SetArcDirection(oldDirection);
}

void PolarPlot::DrawSector(CDC* dc, int radius, double start, double end) const {
  POINT from = PointAtDegrees(radius, start);
  POINT to = PointAtDegrees(radius, end);
  // Unlike DrawArc, the wedge always opens in the direction of rising angles, so 350 to 10 is a
  // wedge of 20 degrees. The swap keeps this true in a clockwise plot.
  if (clockwise) std::swap(from, to);
  const RECT box{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
  dc->Pie(&box, from, to);
}

void PolarPlot::DrawRadialTick(CDC* dc, int radius, double degrees, int halfLength) const {
  dc->MoveTo(PointAtDegrees(radius + halfLength, degrees));
  dc->LineTo(PointAtDegrees(radius - halfLength, degrees));
}

void PolarPlot::DrawCross(CDC* dc, int radius, double degrees, int halfSize) const {
  const POINT p = PointAtDegrees(radius, degrees);
  CPen red(PS_SOLID, 2, ThemeRed());
  CPen* old = dc->SelectObject(&red);
  dc->MoveTo(p.x - halfSize, p.y - halfSize);
  dc->LineTo(p.x + halfSize, p.y + halfSize);
  dc->MoveTo(p.x - halfSize, p.y + halfSize);
  dc->LineTo(p.x + halfSize, p.y - halfSize);
  // The red pen must leave the DC before its destructor runs, as GDI objects may not be deleted
  // while selected.
  dc->SelectObject(old);
}

void PolarPlot::DrawRimPointer(CDC* dc, int radius, int length, double degrees, RECT& out) const {
  const POINT p0 = PointAtDegrees(radius, degrees);
  const POINT p1 = PointAtDegrees(radius + length, degrees);
  // Half the pointer's vector, turned by a right angle, gives the half width of its base. For
  // radius 100, length 10 and angle 0, h is (5, 0) and the corners lie at (100, 0), (110, 5) and
  // (110, -5) from the centre.
  const POINT h{(p1.x - p0.x) / 2, (p1.y - p0.y) / 2};
  const POINT corners[3] = {p0, {p1.x - h.y, p1.y + h.x}, {p1.x + h.y, p1.y - h.x}};
  out = RECT{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const POINT& c : corners) {
    out.left = std::min(out.left, c.x);
    out.top = std::min(out.top, c.y);
    out.right = std::max(out.right, c.x);
    out.bottom = std::max(out.bottom, c.y);
  }
  // The test comes after the box is filled, so the caller receives a valid rectangle even when
  // nothing is drawn.
  if (length <= 0) return;
  Smooth g(dc);
  Gdiplus::Pen pen(ToColor(PenColour(dc)), 1.0f);
  const Gdiplus::AdjustableArrowCap head(length / 2.0f, length / 2.0f, TRUE);
  pen.SetCustomEndCap(&head);
  // The line starts halfway out and ends on the rim, so the arrow head at its end points inwards
  // at p0.
  const POINT start = PointAtDegrees(radius + length / 2, degrees);
  g->DrawLine(&pen, start.x, start.y, p0.x, p0.y);
}

void PolarPlot::DrawRotationArrow(CDC* dc, int radius, int type) const {
  // Types 0 and 1 draw the same arc at the bottom of the circle and differ only in which end has
  // the head. Type 2 draws neither arc nor caption, and other types write the caption alone.
  if (type == 0 || type == 1) DrawArrowArcAt(dc, radius, 90.0f, 60.0f, type == 0);
  const CString caption = type == 2 ? CString() : g_TextsBalancerBasicDlg.Rot;
  if (caption.IsEmpty()) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const CSize size = dc->GetTextExtent(caption);
  RECT box{centre.x - radius, centre.y + radius, centre.x + radius, centre.y + radius + size.cy};
  dc->DrawText(caption, &box, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  dc->SetBkMode(oldMode);
}

namespace {
// Start and sweep are GDI+ screen angles, clockwise from the right in degrees, and ignore
// zeroAngle and clockwise. With a positive sweep a head at the end therefore points clockwise.
void ArrowArc(CDC* dc, const POINT& centre, int radius, COLORREF colour, float width, float start, float sweep,
              bool headAtEnd) {
  if (radius <= 0) return;
  Smooth g(dc);
  Gdiplus::Pen pen(ToColor(colour), width);
  const Gdiplus::AdjustableArrowCap head(4.0f, 4.0f, TRUE);
  if (headAtEnd) {
    pen.SetCustomEndCap(&head);
  } else {
    pen.SetCustomStartCap(&head);
  }
  g->DrawArc(&pen, static_cast<float>(centre.x - radius), static_cast<float>(centre.y - radius), 2.0f * radius,
             2.0f * radius, start, sweep);
}
}  // namespace

void PolarPlot::DrawArrowArcAt(CDC* dc, int radius, float screenAngle, float sweep, bool headAtEnd) const {
  // The given angle is the middle of the arc: 90 with a sweep of 60 runs from 60 to 120, around
  // the lowest point.
  ArrowArc(dc, centre, radius, PenColour(dc), 1.0f, screenAngle - sweep / 2, sweep, headAtEnd);
}

void PolarPlot::DrawDirectionArrowTop(CDC* dc, bool headAtEnd) const {
  // Where the height limits the circle, the top of the arc comes to lie 6 pixels below the upper
  // edge of rect. The arc itself spans 20 degrees around the top, which is -90 on the screen.
  const int radius = outerRadius + (inner.top - rect.top) - 6;
  ArrowArc(dc, centre, radius, LineColour(), 2.0f, -100.0f, 20.0f, headAtEnd);
}

// ---- Values

void PolarPlot::DrawValueDot(Gdiplus::Graphics& target, double amplitude, double degrees) const {
  POINT p;
  if (!ValuePoint(amplitude, degrees, p)) return;
  target.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  const Gdiplus::SolidBrush red(ToColor(ThemeRed()));
  target.FillEllipse(&red, p.x - 5.0f, p.y - 5.0f, 10.0f, 10.0f);
}

void PolarPlot::DrawValueCloud(Gdiplus::Graphics& target, const std::vector<double>& amplitudes,
                               const std::vector<double>& degrees) const {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  // The dots are painted opaque on a layer of their own and the whole layer is blended once.
  // Painting half-transparent dots directly would make overlapping ones darker.
  Gdiplus::Bitmap layer(width, height, Gdiplus::PixelFormat32bppARGB);
  if (layer.GetSurface() == nullptr) return;
  {
    Gdiplus::Graphics g(&layer);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    const Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 128, 0));
    // Values are paired by index, and the surplus of the longer list is ignored.
    const std::size_t n = std::min(amplitudes.size(), degrees.size());
    for (std::size_t i = 0; i < n; ++i) {
      POINT p;
      if (!ValuePoint(amplitudes[i], degrees[i], p)) continue;
      // The layer's origin is the corner of rect, so its left and top are subtracted here and come
      // back when the layer is drawn.
      g.FillEllipse(&green, static_cast<float>(p.x - 3 - rect.left), static_cast<float>(p.y - 3 - rect.top), 6.0f,
                    6.0f);
    }
  }
  Gdiplus::ColorMatrix half = Gdiplus::ColorMatrix::Identity();
  // This matrix entry scales alpha by alpha: the colours stay as they are and the opacity is
  // halved.
  half.m[3][3] = 0.5f;
  Gdiplus::ImageAttributes attributes;
  attributes.SetColorMatrix(&half);
  target.DrawImage(&layer, Gdiplus::Rect(rect.left, rect.top, width, height), 0, 0, width, height,
                   Gdiplus::UnitPixel, &attributes);
}

void PolarPlot::FillDotAt(Gdiplus::Graphics& target, const std::complex<double>& z, COLORREF colour, double opacity,
                          int halfSize) const {
  if (!IsPresent(z.real()) || !IsPresent(z.imag()) || scale <= 0) return;
  const POINT p = ComplexToPoint(z);
  target.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  // Opacity is limited to 0 to 1 before scaling so that the byte cannot wrap; the added half
  // rounds, and 0.5 becomes 128.
  const BYTE alpha = static_cast<BYTE>(std::clamp(opacity, 0.0, 1.0) * 255.0 + 0.5);
  const Gdiplus::SolidBrush brush(ToColor(colour, alpha));
  target.FillEllipse(&brush, static_cast<float>(p.x - halfSize), static_cast<float>(p.y - halfSize),
                     2.0f * halfSize, 2.0f * halfSize);
}

// ---- Free helpers

int MeasureAngleLabelWidth(CDC* dc) {
  const CSize size = dc->GetTextExtent(CString(L"-360\u00B0"));
  return static_cast<int>(std::ceil(std::hypot(size.cx, size.cy)));
}

bool LineMeetsRect(POINT a, POINT b, const RECT& box) {
  // Stepping along the longer axis moves at most one pixel each way, so no pixel of the line is
  // skipped. From (0, 0) to (10, 4) there are 10 steps and the fifth tests (5, 2). Equal points
  // give zero steps and one test.
  const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  for (int i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
    const LONG x = static_cast<LONG>(std::lround(a.x + (b.x - a.x) * t));
    const LONG y = static_cast<LONG>(std::lround(a.y + (b.y - a.y) * t));
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return true;
  }
  return false;
}

bool IntersectsAnyRect(const RECT& r, const std::vector<RECT>& list) {
  for (const RECT& o : list) {
    // The strict comparisons let boxes spanning 0 to 10 and 10 to 20 stand side by side.
    if (r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom) return true;
  }
  return false;
}
