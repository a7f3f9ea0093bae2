/*
 * Draws one level bar per band with one or two total bars beside them, keeps peak holds and shows
 * a cursor readout. Building text computes rectangles, centres, labels and the cursor position,
 * building the view sizes the holds and sets up the ordinate, recomputing takes the ordinate's
 * data range from the buffer, and drawing paints it all. One cursor index runs through these
 * steps: below the band count it is a band, at the count the first total, above it the second.
 * Drawing also changes state, as it raises the holds and writes the cursor position back to the
 * buffer.
 */
#include "graphs/live/CGraphOctave.h"

#include <algorithm>
#include <cmath>

#include "analysis/filters/OctaveBands.h"
#include "buffers/signals/DataBufferOctave.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "analysis/transforms/Transform.h"
#include "graphs/base/View.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "texts/EnumTexts.h"
#include "texts/NumberTexts.h"
#include "texts/UnitTexts.h"

namespace {

// Shared by all octave graphs. It hides the hold lines but does not stop the holds from rising.
bool measurementRunning = false;

bool IsNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// The value as the ordinate shows it, or no number.
CString ShownText(const Axe* axis, double x) {
  // Tested after the axis conversion, so a value that the conversion leaves without a number also
  // shows as a dash.
  const double y = Axe::DisplayedValue(axis, x);
  return IsNumber(y) ? FormatGraphValue(y) : CString(L"-");
}

// The band whose centre is nearest to f in ascending centres: an exact match wins, else
// the nearer neighbour, the lower one on a tie; the last band above all centres.
int NearestBand(const std::vector<double>& centres, int count, double f) {
  // A count above the number of centres would take the search past the end of the vector.
  count = std::min(count, static_cast<int>(centres.size()));
  if (count <= 0) return 0;
  const auto end = centres.begin() + count;
  const auto it = std::lower_bound(centres.begin(), end, f);
  if (it == end) return count - 1;
  const int upper = static_cast<int>(it - centres.begin());
  if (*it == f || upper == 0) return upper;
  // With centres 100, 200, 400, f = 150 finds 200 as upper neighbour; 50 <= 50 picks index 0. For
  // f = 160, 60 <= 40 fails and index 1 wins.
  return f - centres[static_cast<std::size_t>(upper - 1)] <= *it - f ? upper - 1 : upper;
}

}  // namespace

CGraphOctave::CGraphOctave() = default;
CGraphOctave::~CGraphOctave() = default;

void CGraphOctave::SetMeasurementRunning(bool running) { measurementRunning = running; }
bool CGraphOctave::IsMeasurementRunning() { return measurementRunning; }

// Null when there is no buffer or it is of another kind, so callers test the result before use.
m7100::DataBufferOctave* CGraphOctave::Octave() const { return dynamic_cast<m7100::DataBufferOctave*>(buffer_); }

int CGraphOctave::GetBandCount() const {
  // A negative record count becomes 0, so the result can size vectors directly.
  return buffer_ != nullptr ? std::max(buffer_->GetView().GetRecordCount(), 0) : 0;
}

// Layout, cursor limit and drawing all ask here, so a change of the condition needs a new layout
// before the next drawing. A missing weighting or range entry means one total.
bool CGraphOctave::HasSecondTotal() const {
  if (buffer_ == nullptr) return false;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  const std::uint32_t* weighting = def.GetWeightingPtrConst();
  const std::uint32_t* range = def.GetOctaveRangePtrConst();
  return weighting != nullptr && *weighting >= 1 && *weighting <= 4 && range != nullptr && *range == 0;
}

// Looks straight into the buffer's memory without a copy. The span can be shorter than the band
// count, for instance 30 values for 33 bands when the capacity is 30, so callers check their index
// against its size.
std::span<const double> CGraphOctave::BandValues() const {
  m7100::DataBufferOctave* octave = Octave();
  if (octave == nullptr || octave->GetBands() == nullptr) return {};
  const auto n = std::min<std::uint32_t>(static_cast<std::uint32_t>(GetBandCount()), octave->GetCapacity());
  return {octave->GetBands(), n};
}

// Indexes 0 and 1 are the two total bars, 2 is the value that sets the ordinate's range. The index
// is not checked here; callers keep to these three.
double CGraphOctave::Overall(int n) const {
  m7100::DataBufferOctave* octave = Octave();
  if (octave == nullptr || octave->GetOverallValues() == nullptr) return m7100::UndefinedValue();
  return octave->GetOverallValues()[n];
}

bool CGraphOctave::AcceptsOverlay(CGraph* other) {
  if (other == nullptr || other->GetBuffer() == nullptr || buffer_ == nullptr) return false;
  // Band centres are computed from this rate, so with differing rates one bar position could stand
  // for two frequencies.
  return other->GetBuffer()->GetCurrentMeasDef().GetOctaveSampleRate() ==
         buffer_->GetCurrentMeasDef().GetOctaveSampleRate();
}

void CGraphOctave::CursorLeft(int steps) {
  TrendView& view = IndexWindow();
  // Integer division makes larger repeats faster: steps 0 to 4 move by 1, 5 to 9 by 2, 12 by 3.
  // The move stops at the first band.
  view.SetCursor(std::max(view.GetCursor() - (steps / 5 + 1), 0));
}

void CGraphOctave::CursorRight(int steps) {
  TrendView& view = IndexWindow();
  view.SetCursor(std::min(view.GetCursor() + steps / 5 + 1, lastCursor_));
}

// Without bands the range is 0 to 0 rather than ending at -1.
void CGraphOctave::UpdateXAxisRange() { bands_.GetAbscissa()->SetIndexRange(0, std::max(GetBandCount() - 1, 0)); }

// Works from the right edge inwards: second total if present, first total, then the bands in what
// is left. For left 0, right 700 and two totals, d is 20, the second total spans 677 to 697, the
// first 652 to 672, and the bands end at 649.
void CGraphOctave::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  const int line = GetFontHeight(&GetTheme().Font(Theme::kAxisFont));
  readoutRect_ = RECT{left, top, right, top + line};
  const int plotTop = top + line;
  const int d = std::max((right - left) / 35, 10);
  // The right edge moves inwards below, but barsRect_ needs the original one to cover the totals
  // as well.
  const int fullRight = right;
  if (HasSecondTotal()) {
    total2Rect_ = RECT{right - 3 - d, 0, right - 3, 0};
    right = total2Rect_.left - 2;
  } else {
    // An empty rectangle makes the loop below skip the second total.
    total2Rect_ = RECT{};
  }
  total1Rect_ = RECT{right - 3 - d, 0, right - 3, 0};
  bandAreaRight_ = total1Rect_.left - 3;
  bands_.SetPlotRect(RECT{left, plotTop, bandAreaRight_, bottom}, 0, true);
  // Read back from the pane, so the totals line up with the plot as it was really set. The added 1
  // includes the bottom pixel row, which GDI rectangles leave out.
  const RECT& plot = bands_.GetPlotRect();
  for (RECT* r : {&total1Rect_, &total2Rect_}) {
    if (r->right <= r->left) continue;
    r->top = plot.top;
    r->bottom = plot.bottom + 1;
  }
  barsRect_ = RECT{plot.left, plot.top, fullRight, plot.bottom + 1};
  total1Centre_ = (total1Rect_.left + total1Rect_.right) / 2;
  total2Centre_ = (total2Rect_.left + total2Rect_.right) / 2;
}

// The order matters: the cursor limit and the centres must be current before
// PlaceCursorFromBuffer, which uses both.
void CGraphOctave::BuildHeaderTexts() {
  lastCursor_ = (buffer_ != nullptr ? std::max(buffer_->GetCurrentMeasDef().GetValueCount(), 0) : 0) +
                (HasSecondTotal() ? 1 : 0);
  LayoutSignalWindows(plotRect_.left, plotRect_.right, plotRect_.top, plotRect_.bottom, 0);
  CGraphDynamic::BuildHeaderTexts();
  if (buffer_ == nullptr) return;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  const m7100::Unit hertz{13, m7100::kNoPrefix};
  FormatUnitTo(abscissaUnitText_, &hertz);
  total1Text_ = L"L";
  const std::uint32_t* weighting = def.GetWeightingPtrConst();
  const int w = weighting != nullptr ? static_cast<int>(*weighting) : 0;
  FormatFreqWeightingTo(total2Text_, &w);

  const int count = GetBandCount();
  const int perOctave = def.GetOctaveBandsPerOctave();
  centres_.assign(static_cast<std::size_t>(count), 0.0);
  // When the centres can't be computed, all of them become undefined, so no partly filled list is
  // taken for frequencies.
  if (count > 0 && !FillOctaveBandCentres(def.GetOctaveSampleRate(), perOctave, centres_.data(), count)) {
    std::fill(centres_.begin(), centres_.end(), m7100::UndefinedValue());
  }
  PlaceCursorFromBuffer();
  labels_.resize(centres_.size());
  for (std::size_t i = 0; i < centres_.size(); ++i) labels_[i] = FormatOctaveValue(centres_[i], perOctave);
  // Placing the labels needs a device context, so they are only marked here and laid out in the
  // next DrawBars.
  labelsStale_ = true;
  UpdateXAxisRange();
  const m7100::Unit* unit = def.GetValueUnit();
  if (unit != nullptr && !unit->IsNone()) bands_.GetOrdinate()->SetDbReference(unit->GetDbReference());
}

// Reads back what DrawCursorAndReadout stored: word 1 is the first total, 2 the last cursor
// position, otherwise the stored frequency selects a band. A frequency rather than an index keeps
// the cursor near the same place when the band layout changes.
void CGraphOctave::PlaceCursorFromBuffer() {
  m7100::DataBufferOctave* octave = Octave();
  if (octave == nullptr) return;
  const int count = GetBandCount();
  TrendView& view = IndexWindow();
  switch (octave->GetViewWord()) {
    case 1:
      view.SetCursor(count);
      break;
    case 2:
      view.SetCursor(lastCursor_);
      break;
    default:
      view.SetCursor(NearestBand(centres_, count, octave->GetViewValue()));
      break;
  }
}

void CGraphOctave::BuildView() {
  CGraphDynamic::BuildView();
  const int count = GetBandCount();
  // Holds survive a rebuild while the data is valid and the band count stays. Otherwise they
  // restart at -DBL_MAX, which any greater finite value replaces.
  if (!IsDataValid() || static_cast<int>(holds_.size()) != count) {
    holds_.assign(static_cast<std::size_t>(count), -DBL_MAX);
    totalHolds_[0] = totalHolds_[1] = -DBL_MAX;
    labelsStale_ = true;
  }
  if (buffer_ == nullptr) return;
  const MeasEvalSettings* eval = GetEvalSettings();
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  Axe* y = bands_.GetOrdinate();
  if (eval != nullptr) {
    // One mode gives both the ordinate's factor and the detection in the unit text, so numbers and
    // unit agree.
    const std::uint32_t mode = eval->AmplitudeMode(3);
    y->SetScale(AmplitudeModeFactor(3, static_cast<int>(mode)));
    y->SetDynamicRange(eval->GetDbRange());
    y->SetScaleKind(static_cast<int>(eval->GetAxisKindY()), false);
    y->SetRangeMode(static_cast<int>(eval->GetScaleMode()));
    y->SetFixedRange(0, eval->GetUserScale());
    const int detection = static_cast<int>(mode);
    FormatValueUnitTo(ordinateText_, def.GetValueUnit(), &detection, nullptr, false, eval->GetAxisKindY() == 2,
                      false, nullptr);
  }
  auto view = std::make_unique<ViewDynamics>(&def, &IndexWindow());
  // The view gets the address of a member; the pane stays owned by the graph.
  view->AddWindow(&bands_);
  SetView(std::move(view));
}

void CGraphOctave::Recompute() {
  Axe* y = bands_.GetOrdinate();
  if (!IsDataValid()) {
    progressText_.Empty();
    speedText_.Empty();
    bufferMessage_.Empty();
    y->ResetDataRange();
    return;
  }
  UpdateProgressText();
  UpdateSpeedText();
  UpdateBufferMessage();
  // A missing value leaves the data range at 0 to 0. The holds are not touched here; BuildView
  // resets them.
  const double largest = Overall(2);
  y->SetDataRange(0, IsNumber(largest) ? largest : 0.0, DBL_MAX, DBL_MAX);
}

void CGraphOctave::RaiseHolds() {
  // Only a defined, finite value raises a hold: a band without value keeps its hold.
  const std::span<const double> values = BandValues();
  // Both sizes limit the loop, as the buffer's band count can change after the holds were sized.
  // Holds 62, 62, 62 with values 58, undefined, 65 become 62, 62, 65.
  for (std::size_t i = 0; i < values.size() && i < holds_.size(); ++i) {
    if (IsNumber(values[i])) holds_[i] = std::max(holds_[i], values[i]);
  }
  for (int n = 0; n < 2; ++n) {
    const double v = Overall(n);
    if (IsNumber(v)) totalHolds_[n] = std::max(totalHolds_[n], v);
  }
}

void CGraphOctave::ClipTo(CDC* dc, const RECT& rect) {
  // The old region must go before the member can take a new one. GDI keeps its own copy of a
  // selected clip region, so deleting this one is harmless to the context.
  clip_.DeleteObject();
  clip_.CreateRectRgnIndirect(&rect);
  dc->SelectClipRgn(&clip_);
}

void CGraphOctave::DrawBars(CDC* dc) {
  Theme& theme = GetTheme();
  // Runs on every drawing, even while the hold lines are hidden, so the maxima of a running
  // measurement are there once it ends.
  RaiseHolds();
  dc->SetTextColor(theme.Colour(15));
  bands_.DrawYAxis(dc, bands_.GetPlotRect());
  const int count = GetBandCount();
  if (labelsStale_) {
    bands_.BuildOctaveLabels(labelLayout_, dc, centres_, count, 0, count - 1,
                             buffer_->GetCurrentMeasDef().GetOctaveBandsPerOctave());
    labelsStale_ = false;
  }
  bands_.DrawOctaveAxis(dc, labelLayout_, bandAreaRight_, total1Centre_, total1Text_,
                        HasSecondTotal() ? total2Centre_ : 0, HasSecondTotal() ? total2Text_ : CString());
  ClipTo(dc, barsRect_);
  // The grid ends at the band area although the clip also covers the totals; the -1 takes back the
  // row added to barsRect_.
  bands_.DrawYGridLines(dc, RECT{barsRect_.left, barsRect_.top, bandAreaRight_, barsRect_.bottom - 1},
                        GetInstrumentGlobals().graphGrid);
  ThemeColourSet& style = *curveStyles_.front();
  CPen* oldPen = dc->SelectObject(&style.pen);
  CBrush* oldBrush = dc->SelectObject(&style.brush);
  // From here each group is clipped to its own area, so a bar can't run into its neighbour's.
  bands_.ClipTo(dc);
  bands_.DrawOctaveBars(dc, BandValues(), 0, count - 1);
  ClipTo(dc, total1Rect_);
  bands_.DrawBandRect(dc, total1Rect_, Overall(0));
  if (HasSecondTotal()) {
    ClipTo(dc, total2Rect_);
    bands_.DrawBandRect(dc, total2Rect_, Overall(1));
  }
  // Drawn after the bars, so the hold lines lie on top of them.
  if (!measurementRunning) {
    bands_.ClipTo(dc);
    bands_.DrawStepCurve(dc, holds_, 0, count - 1);
    ClipTo(dc, total1Rect_);
    bands_.DrawLevelSegment(dc, total1Rect_.left, total1Rect_.right - 1, totalHolds_[0]);
    if (HasSecondTotal()) {
      ClipTo(dc, total2Rect_);
      bands_.DrawLevelSegment(dc, total2Rect_.left, total2Rect_.right - 1, totalHolds_[1]);
    }
  }
  dc->SelectClipRgn(nullptr);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CGraphOctave::DrawCursorAndReadout(CDC* dc) {
  m7100::DataBufferOctave* octave = Octave();
  if (!cursorTextOn || octave == nullptr) return;
  TrendView& view = IndexWindow();
  const int count = GetBandCount();
  int cursor = std::clamp(view.GetCursor(), 0, std::max(lastCursor_, 0));
  // Written back, so that after a change to fewer bands later cursor steps start from the position
  // shown.
  view.SetCursor(cursor);
  ThemeColourSet& style = *curveStyles_.front();
  CPen* oldPen = dc->SelectObject(&style.contrastPen);
  CBrush* oldBrush = dc->SelectObject(&style.contrastBrush);
  const std::span<const double> values = BandValues();
  if (cursor < count) {
    const std::size_t i = static_cast<std::size_t>(cursor);
    // Stores the frequency with word 0 for PlaceCursorFromBuffer; without a matching centre the
    // first one stands in, or 0.
    octave->SetViewState(i < centres_.size() ? centres_[i] : (centres_.empty() ? 0.0 : centres_[0]), 0);
    const double v = i < values.size() ? values[i] : m7100::UndefinedValue();
    cursorText_.Format(L"f=%s;Y=%s", i < labels_.size() ? labels_[i] : CString(L"-"),
                       ShownText(bands_.GetOrdinate(), v));
    ClipTo(dc, barsRect_);
    if (IsNumber(v)) bands_.DrawSelectedBand(dc, cursor, v, bandAreaRight_);
  } else {
    const int n = cursor == count ? 0 : 1;
    // Keeps the stored frequency and changes the word alone. With 30 bands, cursor 30 gives n = 0
    // and word 1, cursor 31 gives n = 1 and word 2.
    octave->SetViewState(octave->GetViewValue(), n + 1);
    const RECT& rect = n == 0 ? total1Rect_ : total2Rect_;
    const double v = Overall(n);
    cursorText_.Format(L"%s=%s", n == 0 ? total1Text_ : total2Text_, ShownText(bands_.GetOrdinate(), v));
    ClipTo(dc, rect);
    bands_.DrawBandRect(dc, rect, v);
    // The clip to the total's rectangle would cut off whatever part of the lines lies outside it.
    dc->SelectClipRgn(nullptr);
    dc->SelectObject(&GetTheme().graphPens[0]);
    bands_.DrawLevelAndBandLines(dc, n == 0 ? total1Centre_ : total2Centre_, v, bandAreaRight_);
  }
  dc->SelectClipRgn(nullptr);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  DrawTexts(dc);
}

void CGraphOctave::DrawTexts(CDC* dc) {
  Theme& theme = GetTheme();
  CFont* oldFont = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  const int mode = dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(theme.Colour(15));
  RECT r = readoutRect_;
  dc->DrawText(cursorText_, &r, DT_RIGHT | DT_SINGLELINE);
  // An opaque background keeps the unit readable over grid and bars.
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(theme.Colour(6));
  const RECT& plot = bands_.GetPlotRect();
  RECT top{plot.left + 2, plot.top, bandAreaRight_, plot.bottom};
  dc->DrawText(ordinateText_, &top, DT_LEFT | DT_TOP | DT_SINGLELINE);
  // The band texts reach to the last band's centre, so the unit stands in the ordinate's
  // text column on the row of the band texts, where no band text goes.
  const UINT align = dc->SetTextAlign(TA_RIGHT | TA_TOP);
  dc->TextOut(plot.left - GraphMetrics[2], plot.bottom + 1 + GraphMetrics[2], abscissaUnitText_);
  dc->SetTextAlign(align);
  dc->SetBkMode(mode);
  dc->SelectObject(oldFont);
  DrawMessageAt(readoutRect_.right, readoutRect_.bottom);
}

void CGraphOctave::DrawData() {
  // DrawBars uses the buffer and the first curve style without testing them, so this check must
  // come first.
  if (buffer_ == nullptr || curveStyles_.empty()) return;
  CDC* dc = &m_memDC;
  UpdateXAxisRange();
  DrawBars(dc);
  if (IsDataValid()) DrawCursorAndReadout(dc);
}
