/*
 * Changes the width of the periodic and delta cursors and draws the cursor marks together with the
 * text readout. The cursor kind is read from the evaluation settings on each call, while position
 * and width live in the index window's TrendView, which the key operations change and
 * DrawCursorInfo reads. The Can predicates test the same limits that CursorUp and CursorDown clamp
 * to. Drawing goes to m_memDC, and the readout is left in cursorText_.
 */
#include "graphs/base/CGraphDynamicTimeOrbit.h"

#include <algorithm>
#include <cmath>

#include "analysis/averaging/WidebandStats.h"
#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/plot/SignalWindow.h"
#include "settings/InstrumentGlobals.h"
#include "texts/NumberTexts.h"

namespace {

constexpr int kCursorPen = 0;
constexpr int kDottedCursorPen = 1;
constexpr int kHarmonicCount = 5;

bool HasNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

CString Text(CString (*format)(double), double x) { return HasNumber(x) ? format(x) : CString(L"-"); }

}  // namespace

int CGraphDynamicTimeOrbit::GetCursorKind() const {
  const MeasEvalSettings* settings = GetEvalSettings();
  return settings != nullptr ? static_cast<int>(settings->GetTimeCursorKind()) : kSingleCursor;
}

bool CGraphDynamicTimeOrbit::CanCursorUp() {
  const int kind = GetCursorKind();
  // Up narrows the cursor, so there must be more than one sample of width left to take away.
  return IsDataValid() && HasCursorModes() && (kind == kPeriodicCursor || kind == kDeltaCursor) &&
         IndexWindow().GetWidth() > 1;
}

// A periodic width may grow to the last available index wherever the cursor stands, but a delta
// band has to end on the data. With last index 1000 and cursor 900, the periodic limit is 1000 and
// the delta limit 100.
bool CGraphDynamicTimeOrbit::CanCursorDown() {
  if (!IsDataValid() || !HasCursorModes()) return false;
  const TrendView& view = IndexWindow();
  switch (GetCursorKind()) {
    case kPeriodicCursor: return view.GetWidth() < view.GetLastAvailable();
    case kDeltaCursor: return view.GetCursor() + view.GetWidth() < view.GetLastAvailable();
    default: return false;
  }
}

void CGraphDynamicTimeOrbit::CursorUp(int steps) {
  const int kind = GetCursorKind();
  if (!HasCursorModes() || (kind != kPeriodicCursor && kind != kDeltaCursor)) return;
  TrendView& view = IndexWindow();
  // A width of 3 with a step of 5 becomes 1, not -2.
  view.SetWidth(std::max(1, view.GetWidth() - GetCursorStep(steps)));
}

void CGraphDynamicTimeOrbit::CursorDown(int steps) {
  if (!HasCursorModes()) return;
  TrendView& view = IndexWindow();
  const int width = view.GetWidth() + GetCursorStep(steps);
  switch (GetCursorKind()) {
    case kPeriodicCursor: view.SetWidth(std::min(width, view.GetLastAvailable())); break;
    case kDeltaCursor: view.SetWidth(std::min(width, view.GetLastAvailable() - view.GetCursor())); break;
    default: break;
  }
}

void CGraphDynamicTimeOrbit::DrawCursorInfo(SignalWindow& window, const double* values, double totalRms,
                                            double totalPeak, const CString& quantity) {
  TrendView& view = IndexWindow();
  const int c = view.GetCursor();
  // values is indexed by the cursor below, so a cursor outside the available range ends here and
  // cursorText_ keeps its former text.
  if (values == nullptr || c < view.GetFirstAvailable() || c > view.GetLastAvailable()) return;
  Theme& theme = GetTheme();
  const int kind = GetCursorKind();
  const double dt = view.GetAxisStep();
  const Axe* x = window.GetAbscissa();
  const Axe* y = window.GetOrdinate();
  const double v = values[c];
  if (kind != kPeriodicCursor && kind != kDeltaCursor) {
    window.DrawCursorCross(&m_memDC, &theme.graphPens[kCursorPen], c, v, true, true);
    SetCursorTextTimeTotals(window, v, quantity, totalRms, totalPeak);
    return;
  }
  EnsureCursorWidth();
  // CursorDown can store a delta width of 0 when the cursor stands on the last index. The floor of
  // 1 keeps the division below usable.
  const int width = std::max(1, view.GetWidth());
  const CString t = Text(&FormatFixed4, window.IndexToAbscissa(c));
  const double scale = x != nullptr ? x->GetScale() : 1.0;
  const CString d = Text(&FormatFixed4, width * scale);
  // A step of 0 has no frequency: the readout shows "-".
  const double frequency = 1.0 / (width * dt);
  // A width of 50 samples at a step of 0.001 s reads as 1 / 0.05 = 20 Hz.
  const CString f = HasNumber(frequency) ? FormatFrequencyNumber(frequency, GetInstrumentGlobals().precisionGraph, true)
                                         : CString(L"-");
  const CString fUnit = GetFrequencyUnitText();
  const CString value = Text(&FormatGraphValue, Axe::DisplayedValue(y, v));
  if (kind == kPeriodicCursor) {
    CPen* dotted = &theme.graphPens[kDottedCursorPen];
    CPen* old = m_memDC.SelectObject(dotted);
    // Cursor 100 and width 50 give marks at 150, 200, 250, 300 and 350. The sum is made in double,
    // so a large width cannot overflow int.
    for (int j = 1; j <= kHarmonicCount; ++j) window.DrawVerticalLineAt(&m_memDC, c + j * static_cast<double>(width));
    m_memDC.SelectObject(old);
    window.DrawCursorCross(&m_memDC, &theme.graphPens[kCursorPen], c, v, true, true);
    cursorText_.Format(L"t=%s; d=%s; f=%s%s; %s=%s; totRMS=%s; tot0P=%s", t, d, f, fUnit, quantity, value,
                       Text(&FormatGraphValue, Axe::DisplayedValue(y, totalRms)),
                       Text(&FormatGraphValue, Axe::DisplayedValue(y, totalPeak)));
    return;
  }
  const int e = c + width;
  CPen* old = m_memDC.SelectObject(&theme.graphPens[kDottedCursorPen]);
  const int size = view.GetRecordCount();
  // RMS and peak cover the band from c to e, unlike the periodic readout, which shows the totals
  // handed in by the caller.
  const double rms = RmsInRange(values, c, e, size, 0.0);
  const double peak = MaxAbsInRange(values, c, e, size, 0.0);
  window.DrawLevelLine(&m_memDC, rms);
  // The band may end to the right of the shown range; its end line is then left out, while the
  // values still cover the whole band.
  if (e <= view.GetLastShown()) window.DrawVerticalLineAt(&m_memDC, e);
  m_memDC.SelectObject(old);
  window.DrawCursorCross(&m_memDC, &theme.graphPens[kCursorPen], c, v, true, true);
  cursorText_.Format(L"t=%s; d=%s; f=%s%s; %s=%s; RMS=%s; 0P=%s", t, d, f, fUnit, quantity, value,
                     Text(&FormatGraphValue, Axe::DisplayedValue(y, rms)),
                     Text(&FormatGraphValue, Axe::DisplayedValue(y, peak)));
}
