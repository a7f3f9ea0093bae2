/*
 * Collects the run vectors of a balancing project into a series and draws them on polar diagrams,
 * one for each measuring point. DrawAll and DrawPlane paint the background, fix one scale over the
 * whole series and hand each diagram to DrawPolar, which therefore needs the scale set beforehand.
 * DrawPolar draws the grid, places the runs, fits the scale labels around them and draws the runs
 * last. The layout is kept in members that each diagram overwrites, so after DrawAll they describe
 * the last column. Series and project are held by reference and must outlive the painter.
 */
#include "graphs/balancing/BalanceRunsPainter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/text/NiceNumbers.h"
#include "platform/ui/Dc.h"
#include "projects/ProjectBalancer.h"
#include "settings/texts/TextsBalancing.h"
#include "texts/UnitTexts.h"

namespace {

// Fills a ComplexSeries from the project's run-vector display.
class SeriesFill : public BalancerVectorSeries {
 public:
  explicit SeriesFill(ComplexSeries& series) : series_(series) {}
  // A negative curve count becomes 0, because the unsigned cast would otherwise turn it into a
  // huge one.
  void Init(int curves, const m7100::Unit& unit, int detector) override {
    series_.Reset(static_cast<std::uint32_t>(curves > 0 ? curves : 0), unit, detector);
  }
  // A value for a negative curve is dropped, as the cast would wrap its index to a very large
  // number.
  void Append(int curve, double re, double im) override {
    if (curve >= 0) series_.Append(static_cast<std::uint32_t>(curve), ComplexSeries::Point(re, im));
  }

 private:
  ComplexSeries& series_;
};

constexpr int kTitleGap = 5;
constexpr int kRunCircleRadius = 4;
// Pixels kept free between a mark and another run's circle or mark.
constexpr int kMarkClearance = 2;

RECT Inflated(const RECT& r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// The mark's box at one of the four corners around its point, up and left first: the first
// that no line crosses and no taken box overlaps, else the one with the fewest such conflicts.
RECT PlaceMark(POINT p, const CSize& size, const std::vector<std::pair<POINT, POINT>>& lines,
               const std::vector<RECT>& taken) {
  // The right and bottom edges of a RECT lie outside it, hence the extra pixel on the far sides.
  // For a point at x 100 and a text 20 wide, the left boxes span 76 to 96 and the right ones 105
  // to 125, so none touches the circle's box from 96 to 104.
  const int g = kRunCircleRadius;
  const RECT corners[4] = {
      {p.x - g - size.cx, p.y - g - size.cy, p.x - g, p.y - g},  // up and left
      {p.x + g + 1, p.y - g - size.cy, p.x + g + 1 + size.cx, p.y - g},
      {p.x + g + 1, p.y + g + 1, p.x + g + 1 + size.cx, p.y + g + 1 + size.cy},
      {p.x - g - size.cx, p.y + g + 1, p.x - g, p.y + g + 1 + size.cy},
  };
  const RECT* best = &corners[0];
  int fewest = -1;
  for (const RECT& box : corners) {
    int conflicts = 0;
    // A pixel around the box for the width of the pen.
    for (const auto& [from, to] : lines) conflicts += LineMeetsRect(from, to, Inflated(box, 1)) ? 1 : 0;
    // The boxes are tested one at a time, so that a corner overlapping two of them counts two
    // conflicts.
    for (const RECT& other : taken) conflicts += IntersectsAnyRect(box, {other}) ? 1 : 0;
    // The strict comparison keeps the earlier corner on a tie, so the order of the array is the
    // order of preference.
    if (fewest < 0 || conflicts < fewest) {
      fewest = conflicts;
      best = &box;
    }
    if (conflicts == 0) break;
  }
  return *best;
}

}  // namespace

ComplexSeries MakeRunSeries(const m7100::ProjectBalancer& project) {
  ComplexSeries series;
  SeriesFill fill(series);
  project.GetRunVectorDisplay(fill);
  return series;
}

// The values must ascend from 1 to 10. Their count is passed as a plain 11 both here and in
// BalancerPolarGraph.cpp, so a longer or shorter table means changing those calls too.
const double BalanceRunsPainter::kScaleMantissas[11] = {1.0, 1.2, 1.6, 2.0, 2.4, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};

BalanceRunsPainter::BalanceRunsPainter(const ComplexSeries& series, const m7100::ProjectBalancer& project)
    : series_(series), project_(project) {}

// One scale covers the points of the whole series, so lengths can be compared between diagrams. A
// value counts only with both parts present; without such a value the largest stays 0.
void BalanceRunsPainter::UpdateScale() {
  double largest = 0;
  for (std::uint32_t i = 0; i < series_.GetCount(); ++i)
    for (const ComplexSeries::Point& z : series_.GetSeries(i))
      if (PolarPlot::IsPresent(z.real()) && PolarPlot::IsPresent(z.imag())) largest = std::max(largest, std::abs(z));
  scale_ = CeilToNiceNumber(largest, kScaleMantissas, 11);
}

COLORREF BalanceRunsPainter::RunColour() { return GetTheme().InterfaceColourOf(Theme::kAccentColour); }

// Run 0 is the initial run, then comes one trial run per plane, and the rest are corrections. With
// two planes run 2 is TR2 and run 3 is CR1; with one plane run 1 is TR and run 2 is already CR1.
CString BalanceRunsPainter::RunMark(int run, int planes) {
  CString mark;
  if (run == 0) {
    mark = L"IR";
  } else if (run <= planes) {
    if (planes == 1) {
      mark = L"TR";
    } else {
      mark.Format(L"TR%d", run);
    }
  } else {
    mark.Format(L"CR%d", run - planes);
  }
  return mark;
}

void BalanceRunsPainter::FillBackground(CDC* dc, const RECT& rect) {
  dc->FillRect(&rect, &GetTheme().interfaceBrushes[Theme::kPaperBrush]);
}

void BalanceRunsPainter::DrawAll(const RECT& rect) {
  CDC* dc = Dc();
  if (dc == nullptr) return;
  FillBackground(dc, rect);
  UpdateScale();
  const int count = static_cast<int>(series_.GetCount());
  // Returns before the division below, which needs at least one column.
  if (count == 0) return;
  // Integer division can leave a few pixels at the right: 100 pixels for three columns give 33
  // each, and the last pixel shows only the background.
  const int width = (rect.right - rect.left) / count;
  for (int i = 0; i < count; ++i) {
    const RECT column{rect.left + i * width, rect.top, rect.left + (i + 1) * width, rect.bottom};
    DrawPolar(i, column, count > 1);
  }
}

// The scale still comes from all points, so single diagrams of the same series match each other.
void BalanceRunsPainter::DrawPlane(int point, const RECT& rect) {
  CDC* dc = Dc();
  if (dc == nullptr) return;
  FillBackground(dc, rect);
  UpdateScale();
  DrawPolar(point, rect, false);
}

void BalanceRunsPainter::DrawPolar(int point, const RECT& rect, bool withTitle) {
  CDC* dc = Dc();
  if (dc == nullptr) return;
  Theme& theme = GetTheme();
  dc->SetTextColor(theme.InterfaceColourOf(Theme::kTextColour));
  dc->SetBkMode(TRANSPARENT);
  RECT area = rect;
  if (withTitle) {
    dc->SelectObject(&theme.Font(Theme::kTitleFont));
    CString title;
    title.Format(L"%s %c", g_TextsBalancer.Point, static_cast<wchar_t>(L'A' + point));
    RECT line{rect.left, rect.top + kTitleGap, rect.right, rect.top + kTitleGap + GetDCFontHeight(dc)};
    dc->DrawText(title, &line, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    area.top = line.bottom + kTitleGap;
  }
  const m7100::Unit unit = series_.GetUnit();
  const int detector = series_.GetDetector();
  const CString unitText = FormatValueUnit(&unit, &detector, nullptr, false, false, false, nullptr);
  dc->SelectObject(&theme.Font(Theme::kAxisFont));
  const int unitHeight = GetDCFontHeight(dc);
  plot_ = PolarPlot();
  plot_.SetRect(area, scale_, 6, 5, 5, 3 * unitHeight / 2 + 5, 5, true);
  plot_.DrawPolarGrid(dc);
  plot_.DrawTitle(dc, unitText);
  plot_.DrawDegreeRing(dc);
  // PlaceRuns appends to these lists, so they are emptied first. For a point outside the series
  // they stay empty and the diagram is drawn without runs.
  runs_ = RunShapes();
  if (point >= 0 && point < static_cast<int>(series_.GetCount())) PlaceRuns(dc, point);
  // The scale labels can be fitted only now that the boxes of the runs are known.
  PlaceScaleLabels(dc);
  plot_.DrawScaleLabels(dc, scaleLabels_);
  DrawRuns(dc);
}

// The top scale value falls on "90°" unless the diagram is very large: it is left out, the
// angle stays and the rings still show the step. A value a run would cover (a run near +90°
// lies on the scale's axis) moves beside the same ring crossing, where neither a run's
// circle, mark or line nor another label is; with no such place within a ring's spacing it
// is left out too.
void BalanceRunsPainter::PlaceScaleLabels(CDC* dc) {
  PolarCover cover;
  cover.texts = plot_.DegreeRingBoxes(dc);
  for (const RECT& circle : runs_.circles) cover.shapes.push_back(Inflated(circle, kMarkClearance));
  for (const PolarLabel& mark : runs_.marks) cover.shapes.push_back(Inflated(mark.box, kMarkClearance));
  cover.lines = runs_.lines;
  scaleLabels_ = plot_.ScaleLabelsClearOf(dc, cover);
}

// Works in two passes: the first gathers the circles and lines, the second places the marks. A
// mark has to avoid the lines and circles of later runs as well, so none can be placed before the
// first pass ends.
void BalanceRunsPainter::PlaceRuns(CDC* dc, int point) {
  const int planes = project_.PlaneCount();
  const std::vector<ComplexSeries::Point>& values = series_.GetSeries(static_cast<std::uint32_t>(point));
  std::vector<std::optional<POINT>> points(values.size());
  std::vector<std::pair<POINT, CString>> marked;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!PolarPlot::IsPresent(values[k].real()) || !PolarPlot::IsPresent(values[k].imag())) continue;
    const POINT p = plot_.ComplexToPoint(values[k]);
    points[k] = p;
    if (k > 0) {
      // With two planes, runs 1 to 3 start at the initial run, and run 4 starts at run 3.
      const std::size_t from = static_cast<int>(k) <= planes + 1 ? 0 : k - 1;
      // A run without a value has no point here, so a line from it is left out instead of bridging
      // the gap to an older run.
      if (points[from]) runs_.lines.emplace_back(*points[from], p);
    }
    runs_.circles.push_back(
        RECT{p.x - kRunCircleRadius, p.y - kRunCircleRadius, p.x + kRunCircleRadius, p.y + kRunCircleRadius});
    // Grows in step with the circles, so the same index means the same run in both; the second
    // pass relies on this.
    marked.emplace_back(p, RunMark(static_cast<int>(k), planes));
  }
  for (std::size_t k = 0; k < marked.size(); ++k) {
    const auto& [p, text] = marked[k];
    std::vector<RECT> taken;
    for (std::size_t other = 0; other < runs_.circles.size(); ++other) {
      // The run's own circle is left out: widened by the clearance it would overlap all four
      // corner boxes and hide the real conflicts.
      if (other != k) taken.push_back(Inflated(runs_.circles[other], kMarkClearance));
    }
    // Only the marks placed so far are known, so earlier runs get the first choice of corner.
    for (const PolarLabel& mark : runs_.marks) taken.push_back(Inflated(mark.box, kMarkClearance));
    runs_.marks.push_back(PolarLabel{text, PlaceMark(p, dc->GetTextExtent(text), runs_.lines, taken)});
  }
}

void BalanceRunsPainter::DrawRuns(CDC* dc) {
  Theme& theme = GetTheme();
  dc->SelectObject(&theme.interfacePens[Theme::kAccentPen]);
  dc->SelectObject(&theme.interfaceBrushes[Theme::kAccentBrush]);
  const COLORREF oldColour = dc->SetTextColor(RunColour());
  // TextOut is given the top left of the mark's box, so the alignment must match for the text to
  // fill the space reserved for it.
  const UINT oldAlign = dc->SetTextAlign(TA_TOP | TA_LEFT);
  // The lines go first, so that the filled circles cover their ends.
  for (const auto& [from, to] : runs_.lines) {
    dc->MoveTo(from);
    dc->LineTo(to);
  }
  for (const RECT& c : runs_.circles) dc->Ellipse(c.left, c.top, c.right, c.bottom);
  for (const PolarLabel& mark : runs_.marks) dc->TextOut(mark.box.left, mark.box.top, mark.text);
  dc->SetTextAlign(oldAlign);
  dc->SetTextColor(oldColour);
}
