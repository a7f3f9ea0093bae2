/*
 * Shows one motor current buffer as a strip at the bottom with one of two spectra above it. The
 * three views share these two graphs: the first uses the main spectrum, the other two the phase
 * spectrum with different markers, decibel span and frequency window. Each view sets its range,
 * rebuilds its graph and then calls SwitchTo, which keeps current_ on the one visible spectrum.
 * The buffer is not owned here and must outlive the window.
 */
#include "modules/mca/WndMca.h"

#include "buffers/values/DataBufferMca.h"
#include "controls/Theme.h"
#include "controls/draw/WindowHelpers.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/MeasurementSetup.h"
#include "platform/ui/WndDc.h"

namespace {

// The spectra are read in decibels over a fixed span.
constexpr std::uint32_t kDecibelAxis = 2;

MeasEvalSettings* EvalOf(m7100::DataBuffer* buffer) {
  // Points into the buffer itself, so a change made through it is a change to that buffer's
  // settings. A null buffer gives null, which the callers test.
  return buffer != nullptr ? &buffer->GetItem().node.measurement.evalSettings : nullptr;
}

void SetDecibelView(m7100::DataBuffer* buffer, double range) {
  if (MeasEvalSettings* eval = EvalOf(buffer)) {
    eval->SetAxisKindY(kDecibelAxis);
    eval->SetDbRange(range);
  }
}

void SetDbRangeOf(m7100::DataBuffer* buffer, double range) {
  if (MeasEvalSettings* eval = EvalOf(buffer)) eval->SetDbRange(range);
}

void ConfigureSpectrum(CGraphSpectrum& graph) {
  graph.blockTimeTextOn = false;
  graph.speedTextOn = false;
  // A touch reads the spectrum where it lands instead of selecting the graph.
  graph.cursorMode = true;
}

}  // namespace

WndMca::WndMca(m7100::DataBufferMca* buffer) : buffer_(buffer), current_(&mainSpectrum_) {}

WndMca::~WndMca() = default;

int WndMca::OnCreate(LPCREATESTRUCT create) {
  if (const int result = CWnd::OnCreate(create); result != 0) return result;
  // Returning -1 makes the creation fail, so the view methods can use buffer_ without a test of
  // their own.
  if (buffer_ == nullptr) return -1;
  ConfigureSpectrum(mainSpectrum_);
  ConfigureSpectrum(phaseSpectrum_);
  mcaGraph_.headerOn = false;
  mcaGraph_.frameOn = false;
  m7100::DataBuffer* phase = buffer_->GetPhaseSpectrumBuffer(0);
  // Set before the graphs are created, so they start out with the decibel view.
  SetDecibelView(buffer_->GetSpectrumBuffer(), kSecondViewDbRange);
  SetDecibelView(phase, kSecondViewDbRange);
  if (!mcaGraph_.CreateForBuffer(this, buffer_)) return -1;
  if (!phaseSpectrum_.CreateForBuffer(this, phase)) return -1;
  if (!mainSpectrum_.CreateForBuffer(this, buffer_->GetSpectrumBuffer())) return -1;
  // Both spectra share one place, so only one may be visible. It has to agree with current_ below.
  phaseSpectrum_.Hide(0);
  current_ = &mainSpectrum_;
  return 0;
}

BOOL WndMca::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void WndMca::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kPageBackgroundBrush]);
}

void WndMca::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (cx <= 0 || cy <= 0) return;
  // With cy = 400 and h = 60 the strip takes 340 to 400 and the spectrum 0 to 340. Only the
  // visible spectrum is placed; the hidden one gets its place in SwitchTo.
  const int h = mcaGraph_.GetHeaderHeight();
  mcaGraph_.PlaceAndShow(RECT{0, cy - h, cx, cy}, 1);
  current_->PlaceAndShow(RECT{0, 0, cx, cy - h}, 0);
}

void WndMca::SwitchTo(CGraphSpectrum& graph) {
  if (&graph == current_) return;
  // Taken from the visible graph, since the hidden one was not moved by any resize in the
  // meantime.
  const CRect rect = GetWindowRectOf(current_);
  current_->Hide(0);
  current_ = &graph;
  current_->PlaceAndShow(rect, 0);
}

void WndMca::ShowFirstView() {
  const m7100::McsaEvaluation& e = buffer_->GetEvaluation();
  // Range, rebuild, then switch: the graph already has its new content when it appears.
  mainSpectrum_.SetXRange(e.mainWindowStart, e.mainWindowEnd);
  mainSpectrum_.Rebuild();
  SwitchTo(mainSpectrum_);
}

// The markers and the span are kept in the phase buffer, which the second and third views share.
// Each view therefore sets both lists, or the markers of the other would remain.
void WndMca::SetPhaseMarkers(bool rotorBars, bool harmonics, double dbRange) {
  m7100::DataBuffer* phase = buffer_->GetPhaseSpectrumBuffer(0);
  if (phase == nullptr) return;
  SetDbRangeOf(phase, dbRange);
  // The rotor-bar noise levels belong with the rotor-bar markers.
  phase->SetReferenceLevelsVisible(m7100::DataBufferMca::kRotorBarKey, rotorBars);
  auto& lists = phase->GetMarkerLists();
  lists[m7100::DataBufferMca::kRotorBarKey].SetVisible(rotorBars);
  lists[m7100::DataBufferMca::kHarmonicKey].SetVisible(harmonics);
}

void WndMca::ShowSecondView() {
  SetPhaseMarkers(false, true, kSecondViewDbRange);
  phaseSpectrum_.SetXRange(0.0, buffer_->GetEvaluation().harmonicWindowEnd);
  phaseSpectrum_.Rebuild();
  SwitchTo(phaseSpectrum_);
}

void WndMca::ShowThirdView() {
  SetPhaseMarkers(true, false, kThirdViewDbRange);
  const m7100::McsaEvaluation& e = buffer_->GetEvaluation();
  phaseSpectrum_.SetXRange(e.rotorBarWindowStart, e.rotorBarWindowEnd);
  phaseSpectrum_.Rebuild();
  SwitchTo(phaseSpectrum_);
}

void WndMca::UpdateGraphs() {
  for (CGraph* graph : {static_cast<CGraph*>(&mcaGraph_), static_cast<CGraph*>(&mainSpectrum_),
                        static_cast<CGraph*>(&phaseSpectrum_)}) {
    // Graphs without a system window are passed over, so this may be called before the window is
    // created.
    if (graph->GetSafeHwnd() != nullptr) graph->Rebuild();
  }
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void WndMca::RefreshGraphs() {
  for (CGraph* graph : {static_cast<CGraph*>(&mcaGraph_), static_cast<CGraph*>(&mainSpectrum_),
                        static_cast<CGraph*>(&phaseSpectrum_)}) {
    if (graph->GetSafeHwnd() != nullptr) graph->RefreshIfChanged();
  }
}

bool WndMca::IsMarkerListShown(int key) const {
  // The lists stay visible in the buffer after a return to the first view, so the flag counts only
  // while the phase spectrum is shown.
  if (current_ != &phaseSpectrum_ || buffer_ == nullptr) return false;
  const m7100::DataBuffer* phase = buffer_->GetPhaseSpectrumBuffer(0);
  if (phase == nullptr) return false;
  const auto& lists = phase->GetMarkerLists();
  const auto found = lists.find(key);
  // A key without a list counts as not shown.
  return found != lists.end() && found->second.IsVisible();
}

bool WndMca::AreFirstMarkersShown() const { return IsMarkerListShown(m7100::DataBufferMca::kRotorBarKey); }

bool WndMca::AreSecondMarkersShown() const { return IsMarkerListShown(m7100::DataBufferMca::kHarmonicKey); }

bool WndMca::IsFunctionKey3Enabled() const {
  if (buffer_ == nullptr) return false;
  const std::int16_t* bars = buffer_->GetMeasDef().GetMcsaCountBPtrConst();
  // The count is stored signed. The cast turns a stored -25536 back into 40000, so a large count
  // still enables the key and only zero disables it.
  return bars != nullptr && static_cast<std::uint16_t>(*bars) > 0;
}
