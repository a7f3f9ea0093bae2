/*
 * Shows a cepstrum as one curve over the shown part of the index window, with cursor marks and a
 * cursor text. BuildView sets the ordinate's scaling and ties both axes to the mouse feedback.
 * Recompute refreshes the texts and the ordinate's data range for new data, and DrawData paints
 * everything into the memory DC. Recompute's search for extremes, the curve and the cursor marks
 * get their samples through Values, whose count bounds each access. The index window holds the
 * shown range and the cursor, and DrawData copies the range to the plot before it draws.
 */
#include "graphs/spectrum/CGraphCepstrum.h"

#include <algorithm>
#include <cmath>

#include "buffers/signals/DataBufferCeps.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/View.h"
#include "settings/InstrumentGlobals.h"
#include "texts/NumberTexts.h"

namespace {

constexpr int kCursorPen = 0;
constexpr int kDottedCursorPen = 1;
constexpr int kAxesPen = 4;
constexpr int kTextFont = 8;
constexpr int kRahmonics = 5;
constexpr double kNoValue = std::numeric_limits<double>::max();

// Rejects NaN and infinity as well as the program's own undefined marker, so neither can spoil a
// minimum, a maximum or a text.
bool Defined(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

CString Text(CString (*format)(double), double x) { return Defined(x) ? format(x) : CString(L"-"); }

}  // namespace

CGraphCepstrum::CGraphCepstrum() {
  heightClass_ = 1;
  plot_.GetAbscissa()->SetTopExtension(1.0);
}

bool CGraphCepstrum::CanZoomInY() { return IsDataValid() && plot_.GetOrdinate()->IsZoomable(); }

bool CGraphCepstrum::CanZoomOutY() {
  const Axe& y = *plot_.GetOrdinate();
  // One end of the shown range inside the full range is enough, so a range already panned to its
  // top can still zoom out towards the bottom.
  return IsDataValid() && y.IsZoomable() && (y.GetShownMax() < y.GetFullMax() || y.GetShownMin() > y.GetFullMin());
}

bool CGraphCepstrum::CanPanYUp() { return IsDataValid() && plot_.GetOrdinate()->GetShownMax() < plot_.GetOrdinate()->GetFullMax(); }

bool CGraphCepstrum::CanPanYDown() {
  return IsDataValid() && plot_.GetOrdinate()->GetShownMin() > plot_.GetOrdinate()->GetFullMin();
}

void CGraphCepstrum::UpdateXAxisRange() {
  plot_.GetAbscissa()->SetFixedRange(IndexWindow().GetFirstShown(), IndexWindow().GetLastShown());
}

void CGraphCepstrum::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  plot_.SetPlotRect(RECT{left, top, right, bottom}, 1, true);
}

void CGraphCepstrum::BuildHeaderTexts() {
  CGraphDynamic::BuildHeaderTexts();
  SetTimeAxisScale(plot_);
}

void CGraphCepstrum::BuildView() {
  CGraphDynamicTimeOrbit::BuildView();
  // The base view is built even without a buffer, but the rest reads the buffer's measurement
  // definition and has to stop here.
  if (buffer_ == nullptr) return;
  if (const MeasEvalSettings* settings = GetEvalSettings()) {
    plot_.GetOrdinate()->SetRangeMode(static_cast<int>(settings->GetScaleMode()));
    plot_.GetOrdinate()->SetFixedRange(0.0, settings->GetUserScale());
  }
  auto view = std::make_unique<ViewDynamics>(&buffer_->GetCurrentMeasDef(), &IndexWindow());
  view->AddWindow(&plot_);
  SetView(std::move(view));
  abscissaFeedback_.SetRange(&IndexWindow(), false);
  abscissaFeedback_.SetAxes(plot_.GetAbscissa());
  ordinateFeedback_.SetAxes(plot_.GetOrdinate());
}

// Gives the samples and how many may be read. The count is the smaller of what the buffer holds
// and what the record header states: 1000 stored values under a header of 800 give 800. It is set
// to 0 before the early return, so a missing or foreign buffer yields null together with 0.
const double* CGraphCepstrum::Values(int& count) const {
  auto* ceps = dynamic_cast<m7100::DataBufferCeps*>(buffer_);
  count = 0;
  if (ceps == nullptr || !ceps->HasData()) return nullptr;
  count = std::min<int>(ceps->GetValueCount(), static_cast<int>(ceps->GetHeader().valueCount));
  count = std::max(count, 0);
  return ceps->GetCepstrum();
}

void CGraphCepstrum::Recompute() {
  // Without valid data the texts and the data range are emptied, so nothing of the previous record
  // stays on the screen.
  if (!IsDataValid()) {
    InvalidateIndexWindow();
    progressText_.Empty();
    speedText_.Empty();
    bufferMessage_.Empty();
    plot_.GetOrdinate()->ResetDataRange();
    return;
  }
  // The index window is brought up to date first, because the record count tested further down is
  // read from it.
  SyncIndexWindow();
  UpdateSpeedText();
  UpdateProgressText();
  UpdateBufferMessage();
  if (IndexWindow().GetRecordCount() <= 0) return;
  double lo = buffer_->GetMinimum();
  double hi = buffer_->GetMaximum();
  // Extremes not stored with the values: taken from the values with a number.
  if (!Defined(lo) || !Defined(hi)) {
    int count = 0;
    const double* v = Values(count);
    // The limits start crossed over, so the first defined value replaces both. Values of NaN, 2
    // and -1 end as -1 and 2; with no defined value they stay crossed, and the ordinate keeps its
    // range.
    lo = kNoValue;
    hi = -kNoValue;
    for (int i = 0; i < count; ++i) {
      if (!Defined(v[i])) continue;
      lo = std::min(lo, v[i]);
      hi = std::max(hi, v[i]);
    }
    if (lo > hi) return;
  }
  plot_.GetOrdinate()->SetDataRange(lo, hi, kNoValue, kNoValue);
}

void CGraphCepstrum::DrawData() {
  CDC* dc = &m_memDC;
  const TrendView& view = IndexWindow();
  plot_.SetAbscissaRange(view.GetFirstShown(), view.GetLastShown(), false);
  const RECT& rect = plot_.GetPlotRect();
  plot_.DrawXAxis(dc, rect);
  plot_.DrawYAxis(dc, rect);
  const bool dotted = GetInstrumentGlobals().graphGrid && GetCursorKind() == kSingleCursor;
  plot_.DrawXGridLines(dc, rect, dotted);
  plot_.DrawYGridLines(dc, rect, dotted);
  // Axes and grid are drawn before clipping and the unit texts after it is lifted; curve and marks
  // in between cannot leave the plot area.
  plot_.ClipTo(dc);
  int count = 0;
  const double* values = Values(count);
  CPen* pen = curveStyles_.empty() ? &GetTheme().graphPens[kAxesPen] : &curveStyles_.front()->pen;
  plot_.DrawLine(dc, pen, {values, static_cast<std::size_t>(count)}, view.GetFirstShown(), view.GetLastShown());
  DrawSpeedHarmonics(plot_);
  DrawBearingMarks(plot_);
  // Fills cursorText_, so it comes before DrawCursorText.
  DrawCursorMarks(values, count);
  plot_.Unclip(dc);
  CFont* old = dc->SelectObject(&GetTheme().Font(kTextFont));
  DrawTextBottomRight(dc, abscissaUnitText_, rect);
  DrawTextTopLeft(dc, ordinateUnitText_, rect);
  dc->SelectObject(old);
  DrawCursorText(plot_);
  DrawMessageSecondLine(plot_);
}

CString CGraphCepstrum::FrequencyText(double indexes) const {
  const double dt = const_cast<CGraphCepstrum*>(this)->IndexWindow().GetAxisStep();
  // With a step of 0.0001, 200 indexes give 1 / 0.02 = 50. A cursor at index 0 gives infinity,
  // which the next test turns into "-".
  const double f = 1.0 / (indexes * dt);
  if (!Defined(f)) return CString(L"-");
  return FormatFrequencyNumber(f, 4, true) + GetFrequencyUnitText();
}

void CGraphCepstrum::DrawCursorMarks(const double* values, int count) {
  // Emptied before the early return, so GetDottedMarks gives no stale marks when nothing is drawn
  // or the cursor is single.
  dottedMarks_.clear();
  TrendView& view = IndexWindow();
  const int c = view.GetCursor();
  if (values == nullptr || c < view.GetFirstAvailable() || c > view.GetLastAvailable() || c >= count) return;
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  const Axe* x = plot_.GetAbscissa();
  const Axe* y = plot_.GetOrdinate();
  const CString q = Text(&FormatFixed4, Axe::DisplayedValue(x, c));
  const CString a = Text(&FormatGraphValue, Axe::DisplayedValue(y, values[c]));
  const bool show = GetInstrumentGlobals().showCursorValues;
  const int kind = GetCursorKind();
  if (kind == kPeriodicCursor || kind == kDeltaCursor) {
    EnsureCursorWidth();
    // A width of at least 1 keeps the marks off the cursor itself and the frequency text finite.
    const int w = std::max(view.GetWidth(), 1);
    auto mark = [&](long long i) {
      plot_.DrawVerticalLine(dc, &theme.graphPens[kDottedCursorPen], static_cast<double>(i));
      dottedMarks_.push_back(static_cast<int>(i));
    };
    // Up to five marks go to each side and stop at the edge of the shown range. Cursor 100 and
    // width 30 in a range of 0 to 200 give 130, 160, 190 and 70, 40, 10. The sums use long long,
    // so a large width cannot overflow before the comparison.
    if (kind == kPeriodicCursor) {
      for (int k = 1; k <= kRahmonics && c + static_cast<long long>(k) * w <= view.GetLastShown(); ++k)
        mark(c + static_cast<long long>(k) * w);
      for (int k = 1; k <= kRahmonics && c - static_cast<long long>(k) * w >= view.GetFirstShown(); ++k)
        mark(c - static_cast<long long>(k) * w);
    } else if (c + static_cast<long long>(w) <= view.GetLastShown()) {
      mark(c + static_cast<long long>(w));
    }
    // A distance needs the axis scale alone, without the offset that a position on the axis may
    // carry.
    const CString d = Text(&FormatFixed4, w * x->GetScale());
    if (kind == kPeriodicCursor) {
      cursorText_.Format(L"q=%s;d=%s;f=%s;A=%s", q, d, FrequencyText(w), a);
    } else {
      cursorText_.Format(L"q=%s;A=%s;d=%s;f=%s", q, a, d, FrequencyText(w));
    }
  } else {
    cursorText_.Format(L"q=%s (f=%s);A=%s", q, FrequencyText(c), a);
  }
  plot_.DrawCursorCross(dc, &theme.graphPens[kCursorPen], c, values[c], show, show);
}
