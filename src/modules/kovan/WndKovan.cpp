/*
 * Stacks four child windows that show one measurement buffer and two of its sub-buffers. OnCreate
 * binds the graphs to these buffers, and OnSize places them. UpdateValues rebuilds everything,
 * while OnTimerUpdate refreshes only what changed. Both bring the result graph up to date first,
 * because the spectrum range and the severity text are read from its result.
 */
#include "modules/kovan/WndKovan.h"

#include <cmath>

#include "buffers/values/DataBufferKovan.h"
#include "controls/Theme.h"
#include "modules/kovan/KovanMeasurement.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WndDc.h"

namespace {

enum GraphIndex { kResultIndex, kOrderIndex, kSpectrumIndex };
constexpr int kSpectrumSub = 2;
constexpr int kOrderSub = 3;

m7100::DataBuffer* SubBuffer(m7100::DataBufferKovan* kovan, int i) {
  return kovan != nullptr ? kovan->GetSubBuffer(i).Get() : nullptr;
}

}  // namespace

WndKovan::WndKovan(KovanMeasurement* measurement) : measurement_(measurement) {}

WndKovan::~WndKovan() {
  // The children go before the members they are, in the reverse order of creation.
  if (severity_.GetSafeHwnd() != nullptr) severity_.DestroyWindow();
  for (CGraph* graph : {static_cast<CGraph*>(&order_), static_cast<CGraph*>(&spectrum_), static_cast<CGraph*>(&result_)}) {
    if (graph->GetSafeHwnd() != nullptr) graph->DestroyWindow();
  }
}

double WndKovan::RangeForSpeed(double f) {
  // Zero has to be stopped here: the loop below would go on halving until almost no range was
  // left.
  if (!std::isfinite(f) || !(f > 0.0)) return 0.0;
  double range = kWidestRange;
  // For f = 30 the limit is 150: 400 and 200 lie above it, 100 does not, so the range is 200. For
  // f = 100 the limit is 500 and the range stays 800.
  for (double half = kWidestRange / 2; half > 5.0 * f; half /= 2) range = half;
  return range;
}

int WndKovan::OnCreate(LPCREATESTRUCT create) {
  const int created = CWnd::OnCreate(create);
  if (created != 0) return created;
  // The graphs are read-outs here: no selection frame, and the result draws its own tiles
  // in place of cursor texts.
  for (CGraph* graph : {static_cast<CGraph*>(&result_), static_cast<CGraph*>(&order_), static_cast<CGraph*>(&spectrum_)}) {
    graph->frameOn = false;
  }
  result_.cursorTextOn = false;
  m7100::DataBufferKovan* kovan = measurement_->GetBuffer();
  if (!result_.CreateForBuffer(this, kovan)) return -1;
  if (!spectrum_.CreateForBuffer(this, SubBuffer(kovan, kSpectrumSub))) return -1;
  if (!order_.CreateForBuffer(this, SubBuffer(kovan, kOrderSub))) return -1;
  if (!severity_.CreateWithStyle(this, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, 0)) return -1;
  EnableWindow(FALSE);
  return 0;
}

// Returning TRUE tells Windows the background is done; OnPaint fills it.
BOOL WndKovan::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void WndKovan::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kPageBackgroundBrush]);
}

void WndKovan::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (cx <= 0 || cy <= 0) return;
  const int h = GraphMetrics[14];
  // With h = 20 the result ends at 61. A shown order strip takes 63 to 83 and the spectrum starts
  // at 85; without the strip it starts at 63.
  const int a = 3 * h + 1;
  result_.PlaceAndShow(RECT{1, 1, cx - 1, a}, kResultIndex);
  int b = a;
  if (measurement_->triggerFlag != 0) {
    b = a + 2 + h;
    order_.PlaceAndShow(RECT{1, a + 2, cx - 1, b}, kOrderIndex);
  } else {
    order_.Hide(kOrderIndex);
  }
  const int c = severity_.GetHeightForLines(kSeverityLines);
  spectrum_.PlaceAndShow(RECT{1, b + 2, cx - 1, cy - c - 2}, kSpectrumIndex);
  // SetWindowPos takes a width, so cx - 2 ends at the same right edge as cx - 1 in the rectangles
  // above.
  severity_.SetWindowPos(nullptr, 1, cy - c, cx - 2, c, SWP_NOZORDER);
}

void WndKovan::UpdateValues() {
  result_.Rebuild();
  FitGraphRange();
  CString text;
  GetSeverityText(text);
  severity_.SetText(text);
  spectrum_.Rebuild();
  order_.Rebuild();
  Invalidate(TRUE);
}

void WndKovan::OnTimerUpdate() {
  m7100::DataBuffer* buffer = result_.GetBuffer();
  // Read before the refresh, so the decision about the text does not depend on what the refresh
  // does to the flag.
  const bool changed = buffer != nullptr && buffer->IsDisplayChanged();
  result_.RefreshIfChanged();
  FitGraphRange();
  if (changed) {
    CString text;
    GetSeverityText(text);
    severity_.SetTextIfChanged(text);
  }
  spectrum_.RefreshIfChanged();
  order_.RefreshIfChanged();
}

void WndKovan::FitGraphRange() {
  m7100::DataBuffer* buffer = result_.GetBuffer();
  // Without data the spectrum keeps the range it has.
  if (buffer == nullptr || !buffer->HasData()) return;
  const double range = RangeForSpeed(result_.GetResult().GetIndexValue());
  if (range > 0.0) spectrum_.SetXRange(0.0, range);
}

void WndKovan::GetSeverityText(CString& out) const { out = result_.GetResult().GetSeverityText(); }
