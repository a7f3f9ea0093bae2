// What the amplitude and phase views of a spectrum show besides the curves: the cursor in
// its four modes with its readout, the bearing fault-frequency marks, the five-peak table
// and the table of synchronous energy shares.

#include <algorithm>
#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/spectra/SpectrumEnergyShares.h"
#include "boards/Instrument.h"
#include "buffers/signals/DataBufferSpec.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/units/Unit.h"
#include "files/MeasPlaceSetup.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/spectrum/DefinedStats.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kCursorPen = 0;
constexpr int kDottedCursorPen = 1;
constexpr int kMirrorPen = 2;
constexpr int kDottedMirrorPen = 3;
constexpr int kAxesPen = 4;
constexpr int kBackgroundBrush = 0;
constexpr int kAxisFontMetric = 7;
// The multiples run from 2 to 10, so one cursor gets at most nine dotted lines.
constexpr int kHighestHarmonic = 10;
// The limit applies to each side of a centre line, so a centre has at most ten sideband marks.
constexpr int kMostSidebands = 5;
constexpr double kNoValue = std::numeric_limits<double>::max();

// The largest double that serves as kNoValue is finite, so the isfinite test alone would let it
// through; the second test is there for such marker values.
bool Defined(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// An undefined number becomes a dash, so the readouts and tables keep their layout when a value is
// missing.
CString Text(CString (*format)(double), double x) { return Defined(x) ? format(x) : CString(L"-"); }

// Callers may pass any index, including a mirror or an edge line; a null array or an index outside
// 0 .. count - 1 gives kNoValue instead of a read outside the array.
double ValueAt(const double* values, int count, int i) {
  return values != nullptr && i >= 0 && i < count ? values[i] : kNoValue;
}

}  // namespace

// ---- Cursor

bool CGraphSpectrum::PlaceCursor(const double* values) {
  // Sets zeroIndex_ and mirrorIndex_, which the drawing and readout methods below read, so it has
  // to succeed before any of them runs. When it returns false both keep their earlier values.
  const TrendView& view = IndexWindow();
  const int cursor = view.GetCursor();
  // With cursorTextOn off the marks disappear too, not just the readout, because the callers stop
  // on false.
  if (values == nullptr || !cursorTextOn || cursor < view.GetFirstAvailable() || cursor > view.GetLastAvailable())
    return false;
  const int count = ValueCount();
  // A negative start means a spectrum with lines on both sides of zero, with the zero line taken
  // as the middle one. With 8 lines zero is at 4 and a cursor at 1 mirrors to 7. A cursor at 0
  // would mirror to 8, past the end, so the mirror falls back to the cursor itself.
  if (buffer_->GetHeader().abscissaStart < 0.0) {
    zeroIndex_ = count / 2;
    mirrorIndex_ = 2 * zeroIndex_ - cursor;
    // An odd count has no mirror for its last line.
    if (mirrorIndex_ < 0 || mirrorIndex_ >= count) mirrorIndex_ = cursor;
  } else {
    // In a one-sided spectrum the mirror equals the cursor, which the other methods take as the
    // sign that there is no mirror to draw or print.
    zeroIndex_ = 0;
    mirrorIndex_ = cursor;
  }
  return true;
}

// The band is clipped to the available lines before the summation: with the cursor at 100, a width
// of 5 and 103 as the last available line, it covers 100 to 103. The cast is needed because
// IndexWindow is not callable on a const object; the window is only read here.
double CGraphSpectrum::DeltaBandValue(const double* values, int width) const {
  const TrendView& view = const_cast<CGraphSpectrum*>(this)->IndexWindow();
  const int cursor = view.GetCursor();
  const int first = std::max(cursor, view.GetFirstAvailable());
  const int last = std::min(cursor + width, view.GetLastAvailable());
  return DefinedRootSumSquares(values, first, last, ValueCount(),
                               buffer_->GetCurrentMeasDef().GetWindowBandwidthFactor());
}

// The harmonic, sideband and single modes each draw and build their text in the switch and return;
// the delta mode breaks out and continues below, since it shows a band value instead of a line
// value. The marks are cleared before the placement test, so a hidden cursor leaves an empty list,
// while cursorText_ stays as it was.
void CGraphSpectrum::DrawCursorMarks(SignalWindow& pane, const double* values, double total) {
  dottedMarks_.clear();
  if (!PlaceCursor(values)) return;
  const double s = GetSpeedFrequency();
  switch (GetCursorModeSetting()) {
    case kHarmonicCursor:
      DrawHarmonicCursor(pane, values);
      BuildCursorText(pane, values, L"Y", total, s, false, true);
      return;
    case kSidebandCursor:
      DrawSidebandCursor(pane, values);
      BuildCursorText(pane, values, L"Y", total, s, true, true);
      return;
    case kDeltaCursor: break;
    default:
      DrawSingleCursor(pane, values);
      BuildCursorText(pane, values, L"Y", total, s, false, true);
      return;
  }
  // The width is read from the index window only after this call, which has to stay ahead of
  // GetWidth.
  EnsureCursorWidth();
  TrendView& view = IndexWindow();
  const int cursor = view.GetCursor();
  const int width = view.GetWidth();
  const double b = DeltaBandValue(values, width);
  Theme& theme = GetTheme();
  CDC* dc = &m_memDC;
  if (cursor + width <= view.GetLastShown()) {
    pane.DrawVerticalLine(dc, &theme.graphPens[kDottedCursorPen], cursor + width);
    dottedMarks_.push_back(cursor + width);
  }
  const bool show = GetInstrumentGlobals().showCursorValues;
  // The cross stands at the height of the band value b, not at the amplitude of the cursor's own
  // line.
  pane.DrawCursorCross(dc, &theme.graphPens[kCursorPen], cursor, b, show, show);
  const Axe* x = pane.GetAbscissa();
  const Axe* y = pane.GetOrdinate();
  const double xv = Axe::DisplayedValue(x, cursor);
  const CString xs = Text(&FormatFixed4, xv);
  // The width is a difference, so it is multiplied by the axis scale alone, without any offset of
  // the axis start: 20 lines at a scale of 0.5 give d = 10.
  const CString ds = Text(&FormatFixed4, width * x->GetScale());
  const CString bs = Text(&FormatGraphValue, Axe::DisplayedTotal(y, b));
  const CString ts = Text(&FormatGraphValue, Axe::DisplayedTotal(y, total));
  // A zero speed would make the order a division by zero, so the ord part is left out then, as it
  // is in order mode.
  if (s == 0.0 || orderMode_) {
    cursorText_.Format(L"%s=%s; d=%s; b=%s; tot=%s", abscissaName_, xs, ds, bs, ts);
  } else {
    // The displayed abscissa is already in the frequency unit, so the speed is converted by the
    // same coefficient before dividing. With a coefficient of 60 and a speed of 25, a displayed
    // 3000 gives order 2.
    const CString ord = Text(&FormatFixed3, Defined(xv) ? xv / (GetFrequencyUnitCoef() * s) : kNoValue);
    cursorText_.Format(L"%s=%s; ord=%s; d=%s; b=%s; tot=%s", abscissaName_, xs, ord, ds, bs, ts);
  }
}

// Follows the same mode selection as DrawCursorMarks, on the phase values. It passes a total of
// 0.0, which makes BuildCursorText drop the tot part. In delta mode the cross shows the phase of
// the cursor line itself, as no band sum is formed for phases.
void CGraphSpectrum::DrawPhaseCursorMarks() {
  dottedMarks_.clear();
  const double* values = phaseCache_.GetOutput();
  const int count = phaseCache_.GetCount();
  if (!PlaceCursor(values)) return;
  const double s = GetSpeedFrequency();
  switch (GetCursorModeSetting()) {
    case kHarmonicCursor:
      DrawHarmonicCursor(phasePane_, values);
      BuildCursorText(phasePane_, values, L"P", 0.0, s, false, true);
      return;
    case kSidebandCursor:
      DrawSidebandCursor(phasePane_, values);
      BuildCursorText(phasePane_, values, L"P", 0.0, s, true, true);
      return;
    case kDeltaCursor: break;
    default:
      DrawSingleCursor(phasePane_, values);
      BuildCursorText(phasePane_, values, L"P", 0.0, s, false, true);
      return;
  }
  EnsureCursorWidth();
  TrendView& view = IndexWindow();
  const int cursor = view.GetCursor();
  const int width = view.GetWidth();
  Theme& theme = GetTheme();
  if (cursor + width <= view.GetLastShown()) {
    phasePane_.DrawVerticalLine(&m_memDC, &theme.graphPens[kDottedCursorPen], cursor + width);
    dottedMarks_.push_back(cursor + width);
  }
  const bool show = GetInstrumentGlobals().showCursorValues;
  const double phase = ValueAt(values, count, cursor);
  phasePane_.DrawCursorCross(&m_memDC, &theme.graphPens[kCursorPen], cursor, phase, show, show);
  SetCursorTextPhase(phasePane_, phase, L"P");
}

void CGraphSpectrum::DrawSingleCursor(SignalWindow& pane, const double* values) {
  const int count = ValueCount();
  const int cursor = IndexWindow().GetCursor();
  const bool show = GetInstrumentGlobals().showCursorValues;
  Theme& theme = GetTheme();
  // The mirror is drawn first so that the cursor's own cross ends up on top where they overlap.
  if (mirrorIndex_ != cursor)
    pane.DrawCursorCross(&m_memDC, &theme.graphPens[kMirrorPen], mirrorIndex_, ValueAt(values, count, mirrorIndex_),
                         show, show);
  pane.DrawCursorCross(&m_memDC, &theme.graphPens[kCursorPen], cursor, ValueAt(values, count, cursor), show, show);
}

void CGraphSpectrum::DrawHarmonicCursor(SignalWindow& pane, const double* values) {
  const int count = ValueCount();
  const int cursor = IndexWindow().GetCursor();
  const int lastShown = IndexWindow().GetLastShown();
  const bool show = GetInstrumentGlobals().showCursorValues;
  Theme& theme = GetTheme();
  const Axe* x = pane.GetAbscissa();
  const Transform* chain = x->GetValueChain();
  auto harmonics = [&](int index, CPen* dotted, CPen* solid) {
    // Without a value chain the index itself serves as the abscissa value, and the way back below
    // is then the identity as well.
    const double x0 = chain != nullptr ? chain->Apply(index) : index;
    for (int k = 2; k <= kHighestHarmonic; ++k) {
      const double xk = k * x0;
      const double back = !Defined(xk) ? kNoValue : (chain != nullptr ? chain->ApplyInverse(xk) : xk);
      if (!Defined(back)) break;
      // A harmonic rarely falls exactly on a line, so the nearest one is marked.
      const long long i = std::llround(back);
      if (i < 0 || i > lastShown) break;
      pane.DrawVerticalLine(&m_memDC, dotted, static_cast<double>(i));
      dottedMarks_.push_back(static_cast<int>(i));
    }
    pane.DrawCursorCross(&m_memDC, solid, index, ValueAt(values, count, index), show, show);
  };
  if (mirrorIndex_ != cursor) harmonics(mirrorIndex_, &theme.graphPens[kDottedMirrorPen], &theme.graphPens[kMirrorPen]);
  harmonics(cursor, &theme.graphPens[kDottedCursorPen], &theme.graphPens[kCursorPen]);
}

void CGraphSpectrum::DrawSidebandCursor(SignalWindow& pane, const double* values) {
  EnsureCursorWidth();
  const TrendView& view = IndexWindow();
  const int count = ValueCount();
  const int cursor = view.GetCursor();
  // A width of zero would stack all the sidebands on the centre line, so the spacing is at least
  // one line.
  const int w = std::max(view.GetWidth(), 1);
  const int lastShown = view.GetLastShown();
  const bool show = GetInstrumentGlobals().showCursorValues;
  Theme& theme = GetTheme();
  // Steps outwards from the centre to the right, then to the left, each side ending at its limit.
  // With centre 100, w 20, low 0 and high 170 the marks are 120, 140, 160, then 80, 60, 40, 20, 0.
  auto bands = [&](int centre, int low, int high, CPen* dotted, CPen* solid) {
    for (int direction : {1, -1}) {
      for (int k = 1; k <= kMostSidebands; ++k) {
        // Widening the direction first makes the whole product 64-bit, so a large width cannot
        // overflow before the range test.
        const long long i = centre + static_cast<long long>(direction) * k * w;
        if (i < low || i > high) break;
        pane.DrawVerticalLine(&m_memDC, dotted, static_cast<double>(i));
        dottedMarks_.push_back(static_cast<int>(i));
      }
    }
    pane.DrawCursorCross(&m_memDC, solid, centre, ValueAt(values, count, centre), show, show);
  };
  // In a full spectrum the sidebands stay in the half of their centre and do not cross the zero
  // line. With the cursor exactly on zero the mirror coincides with it: this call then marks the
  // lower half and the cursor's call below the upper half.
  if (zeroIndex_ > 0) {
    const bool lowHalf = mirrorIndex_ <= zeroIndex_;
    bands(mirrorIndex_, lowHalf ? 0 : zeroIndex_, lowHalf ? zeroIndex_ : lastShown, &theme.graphPens[kDottedMirrorPen],
          &theme.graphPens[kMirrorPen]);
  }
  const bool lowHalf = zeroIndex_ > 0 && cursor < zeroIndex_;
  bands(cursor, lowHalf || zeroIndex_ == 0 ? 0 : zeroIndex_, lowHalf ? zeroIndex_ : lastShown,
        &theme.graphPens[kDottedCursorPen], &theme.graphPens[kCursorPen]);
}

// Joins the parts in a fixed order: abscissa, then either the width or the order, then the value,
// then the total. With a mirror, each of abscissa, order and value is a pair, cursor first: at a
// speed of 25 and a coefficient of 1, lines at 50 and -50 read as orders 2 and -2.
void CGraphSpectrum::BuildCursorText(SignalWindow& pane, const double* values, const CString& name, double total,
                                     double speed, bool withWidth, bool mirrorAllowed) {
  const TrendView& view = IndexWindow();
  const int count = ValueCount();
  const int cursor = view.GetCursor();
  const bool mirrored = mirrorAllowed && mirrorIndex_ != cursor;
  const Axe* x = pane.GetAbscissa();
  const Axe* y = pane.GetOrdinate();
  const double xc = Axe::DisplayedValue(x, cursor);
  const double xm = Axe::DisplayedValue(x, mirrorIndex_);
  CString text;
  if (mirrored) {
    text.Format(L"%s=%s/%s; ", abscissaName_, Text(&FormatFixed4, xc), Text(&FormatFixed4, xm));
  } else {
    text.Format(L"%s=%s; ", abscissaName_, Text(&FormatFixed4, xc));
  }
  CString part;
  // The sideband readout shows the spacing in place of the order, so the two never appear
  // together.
  if (withWidth) {
    part.Format(L"d=%s; ", Text(&FormatFixed4, view.GetWidth() * x->GetScale()));
    text += part;
  } else if (speed != 0.0 && Defined(speed) && !orderMode_) {
    const double unit = GetFrequencyUnitCoef() * speed;
    const CString oc = Text(&FormatFixed3, Defined(xc) ? xc / unit : kNoValue);
    if (mirrored) {
      part.Format(L"ord=%s/%s; ", oc, Text(&FormatFixed3, Defined(xm) ? xm / unit : kNoValue));
    } else {
      part.Format(L"ord=%s; ", oc);
    }
    text += part;
  }
  const CString vc = Text(&FormatGraphValue, Axe::DisplayedValue(y, ValueAt(values, count, cursor)));
  if (mirrored) {
    part.Format(L"%s=%s/%s", name, vc,
                Text(&FormatGraphValue, Axe::DisplayedValue(y, ValueAt(values, count, mirrorIndex_))));
  } else {
    part.Format(L"%s=%s", name, vc);
  }
  text += part;
  // A total of zero means that there is none to show, as in the phase view.
  if (total > 0.0) {
    part.Format(L"; tot=%s", Text(&FormatGraphValue, Axe::DisplayedTotal(y, total)));
    text += part;
  }
  cursorText_ = text;
}

// ---- Bearing marks

void CGraphSpectrum::DrawBearingFrequencies() {
  const MeasEvalSettings* settings = GetEvalSettings();
  if (buffer_->GetHeader().abscissaStart < 0.0 || cursorMode || settings == nullptr ||
      settings->GetBearingFaults() == 0 || curveChannels_.empty() || !(lineSpacing_ > 0.0))
    return;
  const Bearing* bearing = GetInstrument().GetChannelBearing(curveChannels_.front());
  if (bearing == nullptr) return;
  double s = GetSpeedFrequency();
  const bool known = s > 0.0;
  if (!known) s = IndexWindow().GetCursor() * lineSpacing_;
  struct Mark {
    const wchar_t* name;
    double frequency;
    bool withValue;
  };
  const Mark marks[] = {{L"FTF", bearing->Ftf() * s, true},
                        {L"SPEED", s, known},
                        {L"BSF2", 2.0 * bearing->Bsf() * s, true},
                        {L"BPFO", bearing->Bpfo() * s, true},
                        {L"BPFI", bearing->Bpfi() * s, true}};
  for (const Mark& mark : marks)
    amplitudePane_.DrawNamedMarker(&m_memDC, mark.frequency / lineSpacing_, mark.name, mark.withValue, true);
}

// ---- Peak table

void CGraphSpectrum::FillPeakTable() {
  peakTable_.SetCell(abscissaUnitText_, 0, 0, false);
  peakTable_.SetCell(amplitudeUnitText_, 0, 1, false);
  // The list is reset to five default entries before the search, so the row loop below can index
  // all of them however many peaks are found. It also leaves peaks_ non-empty, which DrawPeakTable
  // takes as already filled.
  peaks_.assign(kPeakCount, SpectrumPeak{});
  FindSpectrumPeaks(amplitudeCache_.GetOutput(), amplitudeCache_.GetCount(), peaks_.data(), kPeakCount);
  const Axe* x = amplitudePane_.GetAbscissa();
  const Axe* y = amplitudePane_.GetOrdinate();
  for (int r = 0; r < kPeakCount; ++r) {
    const SpectrumPeak& peak = peaks_[static_cast<std::size_t>(r)];
    peakTable_.SetCell(Text(&FormatGraphValue, Axe::DisplayedValue(x, peak.index)), r + 1, 0, false);
    peakTable_.SetCell(Text(&FormatGraphValue, Axe::DisplayedValue(y, peak.value)), r + 1, 1, false);
  }
}

namespace {

constexpr int kTableGap = 4;

// Starts one text line below the pane's top and gives up a strip at the bottom, so that a table
// keeps clear of both.
RECT TableRect(SignalWindow& pane) {
  RECT r = pane.GetPlotRect();
  r.top = pane.GetPaneRect().top + pane.GetLineHeight() + 1;
  r.bottom -= GraphMetrics[kAxisFontMetric];
  return r;
}

}  // namespace

void CGraphSpectrum::DrawPeakTable() {
  const MeasEvalSettings* settings = GetEvalSettings();
  if (cursorMode || settings == nullptr || settings->GetPeaksList() == 0) return;
  // The search runs only on the first drawing after peaks_ has been emptied; later redraws reuse
  // the cells.
  if (peaks_.empty()) FillPeakTable();
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  CPen* oldPen = dc->SelectObject(&theme.graphPens[kAxesPen]);
  CBrush* oldBrush = dc->SelectObject(&theme.graphBrushes[kBackgroundBrush]);
  const int rows = peakTable_.Draw(dc, TableRect(amplitudePane_));
  dc->SelectObject(oldBrush);
  // Leader lines need the header and at least one peak row. They use the same dotted pen as the
  // marks of the other cursor modes and are drawn only with the single cursor.
  if (rows >= 2 && GetCursorModeSetting() == kSingleCursor) {
    dc->SelectObject(&theme.graphPens[kDottedCursorPen]);
    // In opaque mode GDI fills the gaps of a styled pen with the background colour, which would
    // cover the curve under the leaders.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const RECT& box = peakTable_.GetBoxRect();
    const int h = peakTable_.GetRowHeight();
    for (int r = 1; r < rows && r <= kPeakCount; ++r) {
      const SpectrumPeak& peak = peaks_[static_cast<std::size_t>(r - 1)];
      int px = 0;
      int py = 0;
      // A peak that does not map onto the axis, or that lies level with or to the right of the
      // table's left edge, gets no leader.
      if (!SignalWindow::MapOn(*amplitudePane_.GetAbscissa(), peak.index, px) || px >= box.left) continue;
      // The leader leaves the table at the middle of its row: with the box top at 30 and rows 12
      // high, row 2 starts at 60.
      const int y = box.top + h * r + h / 2;
      dc->MoveTo(box.left, y);
      dc->LineTo(px, y);
      // Pixel rows grow downwards, so the vertical part is drawn only when the peak's tip lies
      // below the leader.
      if (SignalWindow::MapOn(*amplitudePane_.GetOrdinate(), peak.value, py) && py > y) dc->LineTo(px, py);
    }
    dc->SetBkMode(oldMode);
  }
  dc->SelectObject(oldPen);
}

// ---- Synch table

void CGraphSpectrum::SetupSynchTable() {
  synchTable_.SetCell(CString(), 0, 0, false);
  synchTable_.SetCell(L"%", 0, 2, false);
  const CString* labels[] = {&g_TextsSynchTable.SubSynch, &g_TextsSynchTable.Synch, &g_TextsSynchTable.NonSynch,
                             &g_TextsSynchTable.Elect};
  for (int r = 0; r < 4; ++r) synchTable_.SetCell(*labels[r], r + 1, 0, false);
}

void CGraphSpectrum::FillSynchTable() {
  synchTable_.SetCell(amplitudeUnitText_, 0, 1, false);
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  const TrendView& view = IndexWindow();
  // The band width is first turned into a number of lines and then halved for the computation; the
  // integer division makes 5 lines into 2.
  const int h = LinesForWidth(lineSpacing_, static_cast<int>(globals.bandLines), globals.bandHz);
  SpectrumEnergyShares shares;
  shares.Compute(amplitudeCache_.GetOutput(), amplitudeCache_.GetCount(), totalRms_, view.GetAxisStart(), lineSpacing_,
                 GetSpeedFrequency(), globals.utilityFrequency, buffer_->GetCurrentMeasDef().GetWindowBandwidthFactor(),
                 h / 2);
  // Entry r goes to table row r + 1, so both arrays must keep the order of the labels set in
  // SetupSynchTable.
  const double rms[] = {shares.subSynchronousRms, shares.harmonicsRms, shares.restRms, shares.secondHarmonicsRms};
  const double percent[] = {shares.subSynchronousPercent, shares.harmonicsPercent, shares.restPercent,
                            shares.secondHarmonicsPercent};
  const Axe* y = amplitudePane_.GetOrdinate();
  for (int r = 0; r < 4; ++r) {
    synchTable_.SetCell(Text(&FormatGraphValue, Axe::DisplayedValue(y, rms[r])), r + 1, 1, false);
    synchTable_.SetCell(FormatFixed2OrDash(percent[r]), r + 1, 2, false);
  }
  // Marks the shares as computed, so redraws skip the calculation until the flag is cleared.
  sharesValid_ = true;
}

void CGraphSpectrum::DrawSynchTable() {
  const MeasEvalSettings* settings = GetEvalSettings();
  if (buffer_->GetHeader().abscissaStart < 0.0 || cursorMode || settings == nullptr ||
      settings->GetSynchTable() == 0 || buffer_->GetCurrentMeasDef().type == kMeasEnvSpectrum)
    return;
  // Filled only after the checks above, so a table that is switched off costs no computation.
  if (!sharesValid_) FillSynchTable();
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  CPen* oldPen = dc->SelectObject(&theme.graphPens[kAxesPen]);
  CBrush* oldBrush = dc->SelectObject(&theme.graphBrushes[kBackgroundBrush]);
  RECT place = TableRect(amplitudePane_);
  // Drawn after the peak table in the same corner: it goes below it.
  if (settings->GetPeaksList() != 0) place.top = std::max(place.top, peakTable_.GetBoxRect().bottom + kTableGap);
  synchTable_.Draw(dc, place);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
