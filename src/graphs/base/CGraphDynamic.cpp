/*
 * Answers whether the cursor, zoom and pan can still move, by comparing the buffer's index window
 * with its limits, and draws the time scale and analysis window from the buffer's definition.
 * Building the header texts refits that window first, so the later checks and drawing work on
 * indexes of the current record length. Nothing here takes the buffer's lock, so the caller must
 * already hold it.
 */
#include "graphs/base/CGraphDynamic.h"

#include <algorithm>

#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/signals/SpectrumOps.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/GraphMarks.h"
#include "graphs/plot/SignalWindow.h"

bool CGraphDynamic::CanCursorRight() {
  return cursorTextOn && IsDataValid() && IndexWindow().GetCursor() < GetCursorMaxIndex();
}

bool CGraphDynamic::CanCursorLeft() {
  return cursorTextOn && IsDataValid() && IndexWindow().GetCursor() > GetCursorMinIndex();
}

bool CGraphDynamic::CanZoomInX() {
  const TrendView& view = IndexWindow();
  // The comparison is strict: with the default minimum of 8, a span of 9 can still be zoomed in
  // and a span of 8 cannot.
  return IsDataValid() && view.GetLastShown() - view.GetFirstShown() > minimumSpan;
}

bool CGraphDynamic::CanZoomOutX() {
  const TrendView& view = IndexWindow();
  return IsDataValid() &&
         (view.GetFirstShown() > view.GetFirstAvailable() || view.GetLastShown() < view.GetLastAvailable());
}

bool CGraphDynamic::CanPanXBack() {
  return IsDataValid() && IndexWindow().GetFirstShown() > IndexWindow().GetFirstAvailable();
}

bool CGraphDynamic::CanPanXForward() {
  return IsDataValid() && IndexWindow().GetLastShown() < IndexWindow().GetLastAvailable();
}

void CGraphDynamic::BuildHeaderTexts() {
  CGraph::BuildHeaderTexts();
  SyncIndexWindow();
}

void CGraphDynamic::SyncIndexWindow() {
  if (buffer_ == nullptr) return;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  const int n = def.GetValueCount();
  TrendView& view = buffer_->GetView();
  // An unchanged count returns early, which keeps the user's cursor and zoom across header
  // rebuilds.
  if (n == view.GetRecordCount()) return;
  if (n > 0) {
    view.Update(n, def.GetAbscissaStep(), def.GetStartFrequency());
    ScrollToCursor();
  } else {
    view.SetRecordCount(0);
  }
}

void CGraphDynamic::SetAxisScaleFor(SignalWindow& window, double step, CString& unitText) {
  const double d = buffer_ != nullptr ? buffer_->GetBlockDuration() : 0.0;
  Axe* axis = window.GetAbscissa();
  // Exactly 5 s still counts as ms: a 2 s block with a step of 0.001 s gets a scale of 1 per
  // index. Without a buffer the duration is 0, so the step stays unscaled and the unit is emptied.
  if (d != 0.0 && d <= 5.0) {
    if (axis != nullptr) axis->SetScale(step * 1000.0);
    unitText = L"ms";
  } else if (d > 5.0) {
    if (axis != nullptr) axis->SetScale(step);
    unitText = L"s";
  } else {
    if (axis != nullptr) axis->SetScale(step);
    unitText.Empty();
  }
}

void CGraphDynamic::SetTimeAxisScale(SignalWindow& window) {
  SetAxisScaleFor(window, IndexWindow().GetAxisStep(), abscissaUnitText_);
}

void CGraphDynamic::DrawTimeWindowMark(SignalWindow& window, const m7100::WindowSetting* setting, int endIndex) {
  if (setting == nullptr || buffer_ == nullptr) return;
  if (setting->kind != m7100::WindowSetting::kTransient && setting->kind != m7100::WindowSetting::kExponential) return;
  const double period = buffer_->GetCurrentMeasDef().GetSamplePeriod();
  int offset = 0;
  GetTriggerOffset(buffer_->GetHeader(), offset);
  const int a = m7100::MsToSampleIndex(setting->shift, period, offset);
  // The length is converted with offset 0 because the start already contains the trigger offset;
  // passing it again would count it twice.
  const int b = a + m7100::MsToSampleIndex(setting->length, period, 0);
  if (setting->kind == m7100::WindowSetting::kTransient) {
    window.DrawRectangularWindow(&m_memDC, a, b);
  } else {
    window.DrawExponentialWindow(&m_memDC, a, b, endIndex);
  }
}

void ZoomOutIndexRange(int& first, int& last, int centre, int lowest, int highest) {
  const int span = last - first;
  int a = centre - span;
  int b = centre + span;
  // An overhang at one end is moved to the other, so the doubled width survives near a limit. For
  // 40 to 60 about 90 within 0 to 100, 70 to 110 becomes 60 to 100.
  if (b > highest) {
    a -= b - highest;
    b = highest;
  }
  if (a < lowest) {
    b += lowest - a;
    a = lowest;
  }
  // When the doubled range is wider than the limits, shifting alone overshoots, and this clamp
  // yields the full range.
  first = std::max(a, lowest);
  last = std::min(b, highest);
}
