/*
 * Shows amplitude and phase either of one value or of a set of orders, as a value tile, as bars
 * over the order, or as trends over time, over speed or in the complex plane. BuildHeaderTexts
 * decides whether orders are present and which indices the cursor may take; BuildView relies on
 * that when it settles view_ and trendShown_, then scales and links the axes. DrawData limits the
 * order cursor and branches to DrawTrendView or DrawValueView, and the trend falls back to the
 * values when it has no window or no rows for the order. The markers stored while drawing a trend
 * are the positions for later zooms. view_ steers predicates, actions and drawing together, so a
 * new view needs an entry in each.
 */
#include "graphs/trends/CGraphStaticOrda.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferOrda.h"
#include "controls/Theme.h"
#include "core/text/NiceNumbers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendRing.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/base/View.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "texts/EnumTexts.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kCursorPen = 0;
constexpr int kTablePen = 4;
constexpr int kBackgroundBrush = 0;  // the graph background
constexpr int kTableFont = 8;
constexpr int kTableRows = 12;

// A missing phase becomes a dash in the table instead of a formatted undefined number.
CString PhaseOrDash(double x) { return IsTrendNumber(x) ? FormatPhase(x) : CString(L"-"); }

}  // namespace

CGraphStaticOrda::CGraphStaticOrda() {
  heightClass_ = 0;
  orderAmplitude_.GetAbscissa()->SetTickStyle(2);
  orderPhase_.GetAbscissa()->SetTickStyle(2);
  // Phase ordinates keep their given range and can't be zoomed, which is why YAxes leaves them
  // out.
  for (SignalWindowProporcional* pane : {&orderPhase_, &phaseTime_, &phaseSpeed_}) {
    pane->GetOrdinate()->SetRangeMode(2);
    pane->GetOrdinate()->SetZoomable(false);
  }
  // Re and Im may lie far from the origin, so these axes are not forced to include zero.
  for (Axe* axis : {polar_.GetAbscissa(), polar_.GetOrdinate(), polar3d_.GetAbscissa(), polar3d_.GetOrdinate()})
    axis->SetIncludeZero(false);
  // The three columns are order, amplitude and phase; FillOrderTable later sets the row count to
  // the orders in use.
  orderTable_.Setup(kTableRows, 3, &GetTheme().Font(kTableFont));
}

CGraphStaticOrda::~CGraphStaticOrda() = default;

// ---- Values of the current record

int CGraphStaticOrda::OrderCount() const { return orderAnalysis_ ? m7100::DataBufferOrda::kOrders : 1; }

// The pointer refers either to the buffer's own array or to single_, so it should be used at once
// and not kept. A null buffer also ends at single_, because dynamic_cast of null gives null.
const double* CGraphStaticOrda::CurrentAmplitudes() const {
  if (auto* orda = dynamic_cast<m7100::DataBufferOrda*>(buffer_)) return orda->GetAmplitudes().data();
  return single_;
}

const double* CGraphStaticOrda::CurrentPhases() const {
  if (auto* orda = dynamic_cast<m7100::DataBufferOrda*>(buffer_)) return orda->GetPhases().data();
  return single_ + 1;
}

// Properties are withheld in just one case: a complex Smax measurement with neither a trend nor
// record mode.
bool CGraphStaticOrda::CanShowProperties() {
  const bool complexSmax = buffer_ != nullptr && buffer_->GetCurrentMeasDef().GetEffectiveMeasType() == kMeasComplexSmax;
  return trendAvailable_ || recordMode_ || !complexSmax;
}

// ---- The panes of the views

std::vector<SignalWindow*> CGraphStaticOrda::XPanes() {
  // Lists the panes whose abscissa is a value axis. View 0 has a fixed order axis and view 1 a
  // time axis handled by the trend window, so both give an empty list.
  switch (view_) {
    case 2: return {&amplitudeSpeed_, &phaseSpeed_};
    case 3: return {&amplitudeSpeed_, &distanceSpeed_};
    case 4: return {&polar_};
    case 5: return {&polar3d_};
    default: return {};
  }
}

std::vector<Axe*> CGraphStaticOrda::YAxes() {
  // Lists the ordinates that can be zoomed and panned in the view. Views 1 and 2 also show a phase
  // pane, but its ordinate is fixed and so is not listed.
  switch (view_) {
    case 0: return {orderAmplitude_.GetOrdinate()};
    case 1: return {amplitudeTime_.GetOrdinate(), speedTime_.GetOrdinate()};
    case 2: return {amplitudeSpeed_.GetOrdinate()};
    case 3: return {amplitudeSpeed_.GetOrdinate(), distanceSpeed_.GetOrdinate()};
    case 4: return {polar_.GetOrdinate()};
    case 5: return {polar3d_.GetOrdinate()};
    default: return {};
  }
}

// The X position of the cursor follows the abscissa: speed in views 2 and 3, the real part in the
// complex plane.
double CGraphStaticOrda::XMarker() const { return view_ == 2 || view_ == 3 ? marker_[kSpeed] : marker_[kReal]; }

// ---- Predicates

bool CGraphStaticOrda::CanCursorRight() {
  // orderBarsShown_ is also set while the trends of an order analysis are drawn, so there the
  // cursor keys change the order whose trend is shown.
  return orderBarsShown_ && IndexWindow().GetCursor() < IndexWindow().GetLastAvailable();
}
bool CGraphStaticOrda::CanCursorLeft() {
  return orderBarsShown_ && IndexWindow().GetCursor() > IndexWindow().GetFirstAvailable();
}

// Time zooming belongs to the shared window in view 1. The other views ask the panes of XPanes,
// and one zoomable axis suffices; view 0 has none and answers false.
bool CGraphStaticOrda::CanZoomInX() {
  if (view_ == 1) return WindowCanZoomIn();
  if (!plotDrawn_) return false;
  for (SignalWindow* pane : XPanes())
    if (pane->GetAbscissa()->IsZoomable()) return true;
  return false;
}
bool CGraphStaticOrda::CanZoomOutX() {
  if (view_ == 1) return WindowCanZoomOut();
  if (!plotDrawn_) return false;
  for (SignalWindow* pane : XPanes())
    if (IsShort(pane->GetAbscissa())) return true;
  return false;
}
bool CGraphStaticOrda::CanPanXBack() {
  if (view_ == 1) return WindowCanPanBack();
  if (!plotDrawn_) return false;
  for (SignalWindow* pane : XPanes())
    if (CanPanDown(pane->GetAbscissa())) return true;
  return false;
}
bool CGraphStaticOrda::CanPanXForward() {
  if (view_ == 1) return WindowCanPanForward();
  if (!plotDrawn_) return false;
  for (SignalWindow* pane : XPanes())
    if (CanPanUp(pane->GetAbscissa())) return true;
  return false;
}
bool CGraphStaticOrda::CanZoomInY() {
  if (!plotDrawn_) return false;
  for (Axe* axis : YAxes())
    if (axis->IsZoomable()) return true;
  return false;
}
bool CGraphStaticOrda::CanZoomOutY() {
  if (!plotDrawn_) return false;
  for (Axe* axis : YAxes())
    if (IsShort(axis)) return true;
  return false;
}
bool CGraphStaticOrda::CanPanYUp() {
  if (!plotDrawn_) return false;
  for (Axe* axis : YAxes())
    if (CanPanUp(axis)) return true;
  return false;
}
bool CGraphStaticOrda::CanPanYDown() {
  if (!plotDrawn_) return false;
  for (Axe* axis : YAxes())
    if (CanPanDown(axis)) return true;
  return false;
}
// Depth in the 3D view is time, so the Z commands act on the trend window that view 1 moves with
// its X commands.
bool CGraphStaticOrda::CanZoomInZ() { return view_ == 5 && WindowCanZoomIn(); }
bool CGraphStaticOrda::CanZoomOutZ() { return view_ == 5 && WindowCanZoomOut(); }
bool CGraphStaticOrda::CanPanZUp() { return view_ == 5 && WindowCanPanBack(); }
bool CGraphStaticOrda::CanPanZDown() { return view_ == 5 && WindowCanPanForward(); }

// ---- Actions

void CGraphStaticOrda::CursorLeft(int) {
  // Moves by one index however many steps are asked for. Index 0 stands for the half order, so
  // going left from order 1 reaches it only if the half orders are available.
  if (CanCursorLeft()) IndexWindow().SetCursor(IndexWindow().GetCursor() - 1);
}
void CGraphStaticOrda::CursorRight(int) {
  if (CanCursorRight()) IndexWindow().SetCursor(IndexWindow().GetCursor() + 1);
}

void CGraphStaticOrda::ZoomOutX() {
  if (view_ == 1) return CGraphStatic::ZoomOutX();
  // Views 2 and 3 zoom all three speed panes, including the one not shown, so they keep one speed
  // range when the view changes. Views 4 and 5 treat the flat and the 3D polar pane the same way.
  const std::vector<SignalWindow*> panes =
      view_ == 2 || view_ == 3 ? std::vector<SignalWindow*>{&amplitudeSpeed_, &phaseSpeed_, &distanceSpeed_}
                               : std::vector<SignalWindow*>{&polar_, &polar3d_};
  // View 0 also gets the polar list above, and this test keeps it from touching those axes.
  if (view_ >= 2)
    for (SignalWindow* pane : panes) ZoomAxisAt(pane->GetAbscissa(), XMarker(), false);
}
void CGraphStaticOrda::ZoomInX() {
  if (view_ == 1) return CGraphStatic::ZoomInX();
  const std::vector<SignalWindow*> panes =
      view_ == 2 || view_ == 3 ? std::vector<SignalWindow*>{&amplitudeSpeed_, &phaseSpeed_, &distanceSpeed_}
                               : std::vector<SignalWindow*>{&polar_, &polar3d_};
  if (view_ >= 2)
    for (SignalWindow* pane : panes) ZoomAxisAt(pane->GetAbscissa(), XMarker(), true);
}

// The value at the cursor is the zoom position. The order bars use 0.0 instead, the base from
// which amplitudes rise.
void CGraphStaticOrda::ZoomInY() {
  switch (view_) {
    case 0: ZoomAxisAt(orderAmplitude_.GetOrdinate(), 0.0, true); break;
    case 1:
      ZoomAxisAt(amplitudeTime_.GetOrdinate(), marker_[kAmplitude], true);
      ZoomAxisAt(speedTime_.GetOrdinate(), marker_[kSpeed], true);
      break;
    // The fall-through is intended: view 3 shows distance above its own amplitude pane, so it
    // zooms both, while view 2 zooms the amplitude alone.
    case 3: ZoomAxisAt(distanceSpeed_.GetOrdinate(), marker_[kDistance], true); [[fallthrough]];
    case 2: ZoomAxisAt(amplitudeSpeed_.GetOrdinate(), marker_[kAmplitude], true); break;
    // Views 4 and 5 zoom both polar ordinates to stay alike when the user switches between them.
    default:
      ZoomAxisAt(polar_.GetOrdinate(), marker_[kImaginary], true);
      ZoomAxisAt(polar3d_.GetOrdinate(), marker_[kImaginary], true);
  }
}
void CGraphStaticOrda::ZoomOutY() {
  switch (view_) {
    case 0: ZoomAxisAt(orderAmplitude_.GetOrdinate(), 0.0, false); break;
    case 1:
      ZoomAxisAt(amplitudeTime_.GetOrdinate(), marker_[kAmplitude], false);
      ZoomAxisAt(speedTime_.GetOrdinate(), marker_[kSpeed], false);
      break;
    case 3: ZoomAxisAt(distanceSpeed_.GetOrdinate(), marker_[kDistance], false); [[fallthrough]];
    case 2: ZoomAxisAt(amplitudeSpeed_.GetOrdinate(), marker_[kAmplitude], false); break;
    default:
      ZoomAxisAt(polar_.GetOrdinate(), marker_[kImaginary], false);
      ZoomAxisAt(polar3d_.GetOrdinate(), marker_[kImaginary], false);
  }
}

// View 0 does nothing here, as its order axis always spans the available orders. The step count
// matters just to the base class in view 1.
void CGraphStaticOrda::PanXBack(int steps) {
  if (view_ == 1) return CGraphStatic::PanXBack(steps);
  if (view_ == 2 || view_ == 3) {
    for (SignalWindow* pane : {&amplitudeSpeed_, &phaseSpeed_, &distanceSpeed_}) pane->GetAbscissa()->PanBack();
  } else if (view_ >= 4) {
    polar_.GetAbscissa()->PanBack();
    polar3d_.GetAbscissa()->PanBack();
  }
}
void CGraphStaticOrda::PanXForward(int steps) {
  if (view_ == 1) return CGraphStatic::PanXForward(steps);
  if (view_ == 2 || view_ == 3) {
    for (SignalWindow* pane : {&amplitudeSpeed_, &phaseSpeed_, &distanceSpeed_}) pane->GetAbscissa()->PanForward();
  } else if (view_ >= 4) {
    polar_.GetAbscissa()->PanForward();
    polar3d_.GetAbscissa()->PanForward();
  }
}
void CGraphStaticOrda::PanYUp(int) {
  // YAxes would return just the pane on show, so the two polar panes are moved explicitly to keep
  // their imaginary ranges together.
  if (view_ >= 4) {
    polar_.GetOrdinate()->PanForward();
    polar3d_.GetOrdinate()->PanForward();
    return;
  }
  for (Axe* axis : YAxes()) axis->PanForward();
}
void CGraphStaticOrda::PanYDown(int) {
  if (view_ >= 4) {
    polar_.GetOrdinate()->PanBack();
    polar3d_.GetOrdinate()->PanBack();
    return;
  }
  for (Axe* axis : YAxes()) axis->PanBack();
}
// Changes the time window itself; DrawTrendView passes the resulting seconds to the depth axis at
// the next draw.
void CGraphStaticOrda::ZoomInZ() {
  if (view_ == 5) ZoomTimeRangeIn(windowStart_, windowEnd_);
}
void CGraphStaticOrda::ZoomOutZ() {
  if (view_ == 5) ZoomTimeRangeOut(windowStart_, windowEnd_);
}
// Up means back in time, matching CanPanZUp, which asks whether the window can pan back.
void CGraphStaticOrda::PanZUp() {
  if (view_ == 5) PanTimeRangeBack(windowStart_, windowEnd_);
}
void CGraphStaticOrda::PanZDown() {
  if (view_ == 5) PanTimeRangeForward(windowStart_, windowEnd_);
}

// ---- Building

void CGraphStaticOrda::LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) {
  CGraphStatic::LayoutSignalWindows(left, right, top, bottom, lineHeight);
  const RECT all{left, top, right, bottom};
  // Equal scales make a unit of the real part as long as a unit of the imaginary part, so angles
  // in the flat polar plot are true.
  polar_.SetPlotRectEqualScale(all, 1, true);
  polar3d_.SetPlotRect(all, 1, true);
  // With the phase hidden, both panes get the whole area. The phase pane still has a valid
  // rectangle, because DrawOrderBars adds it to the view either way.
  if (orderPhaseShown) {
    orderAmplitude_.SetPlotRect(StackedRow(all, 2, 0), 1, true);
    orderPhase_.SetPlotRect(StackedRow(all, 2, 1), 1, true);
  } else {
    orderAmplitude_.SetPlotRect(all, 1, true);
    orderPhase_.SetPlotRect(all, 1, true);
  }
  // The trend panes stop at textLineY_ to leave room for the edge texts. Phase and distance share
  // the lower row because view 2 uses one and view 3 the other.
  const RECT area{left, top, right, textLineY_};
  amplitudeSpeed_.SetPlotRect(StackedRow(area, 2, 0), 1, true);
  phaseSpeed_.SetPlotRect(StackedRow(area, 2, 1), 1, true);
  distanceSpeed_.SetPlotRect(StackedRow(area, 2, 1), 1, true);
  amplitudeTime_.SetPlotRect(StackedRow(area, 3, 0), 1, true);
  phaseTime_.SetPlotRect(StackedRow(area, 3, 1), 1, true);
  speedTime_.SetPlotRect(StackedRow(area, 3, 2), 1, true);
}

void CGraphStaticOrda::BuildHeaderTexts() {
  CGraphStatic::BuildHeaderTexts();
  if (buffer_ == nullptr) return;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  const MeasType type = def.GetEffectiveMeasType();
  // The two components are shaft directions for complex Smax, and the real and imaginary parts
  // otherwise.
  realLabel_ = type == kMeasComplexSmax ? L"X" : L"Re";
  imaginaryLabel_ = type == kMeasComplexSmax ? L"Y" : L"Im";
  orderAnalysis_ = type == kMeasOrda;
  if (orderAnalysis_) {
    const OrderRange* range = def.GetOrderRangePtrConst();
    // Index 0 is the half order and is offered only when the measurement has half orders;
    // otherwise the cursor starts at 1.
    const int first = range != nullptr && range->halfOrders != 0 ? 0 : 1;
    // Clamping keeps last at or above first and inside the buffer's arrays. A highest order of 0
    // without half orders, for example, still gives the range 1 to 1. Without an order range, all
    // the array's orders from 1 are offered.
    const int last = range != nullptr ? std::clamp<int>(range->highestOrder, first, m7100::DataBufferOrda::kOrders - 1)
                                      : m7100::DataBufferOrda::kOrders - 1;
    IndexWindow().SetAvailable(first, last);
  } else {
    // A single value has just index 0, which makes DrawTrendView read the first four trend rows.
    IndexWindow().SetAvailable(0, 0);
    IndexWindow().SetCursor(0);
  }
  TakeSingleValue();
}

// Leaves single_ unchanged for any other buffer type. Recompute calls it again so that the tile
// follows new values.
void CGraphStaticOrda::TakeSingleValue() {
  if (auto* aps = dynamic_cast<m7100::DataBufferAps*>(buffer_)) {
    single_[0] = aps->GetAmplitude();
    single_[1] = aps->GetPhase();
  }
}

void CGraphStaticOrda::BuildView() {
  CGraphStatic::BuildView();
  const MeasEvalSettings* eval = GetEvalSettings();
  const std::uint32_t setting = eval != nullptr ? eval->GetApsView() : 0;
  // Views beyond the six show the trends over time, as view 1 does.
  view_ = setting <= 5 ? static_cast<int>(setting) : 1;
  // For orders, view 0 means the bars, so the trend is suppressed there even if one is available.
  // A single value has no bars, and its view 0 becomes the time trends.
  if (orderAnalysis_) {
    trendShown_ = trendAvailable_ && view_ != 0;
  } else if (view_ == 0) {
    view_ = 1;
  }
  if (trendShown_) {
    // Views 2 to 4 take height class 2, while the three time panes of view 1 and the 3D view take
    // 3. Without a trend, bars need 2 and the value tile 0.
    heightClass_ = view_ >= 2 && view_ <= 4 ? 2 : 3;
  } else {
    heightClass_ = orderAnalysis_ ? 2 : 0;
  }
  // The view and the height class are already settled at this point; just the axis setup needs the
  // measurement and its settings.
  if (buffer_ == nullptr || eval == nullptr) return;
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  orderAmplitude_.GetOrdinate()->SetupAmplitudeFromMeasDef(def, *eval);
  // Range mode 2 is kept and anything else becomes 1. The fixed amplitude range starts at zero,
  // since an amplitude is not negative.
  const int mode = RangeMode() == 2 ? 2 : 1;
  const double r = RangeValue();
  for (Axe* axis : {amplitudeTime_.GetOrdinate(), amplitudeSpeed_.GetOrdinate()}) {
    axis->SetRangeMode(mode);
    axis->SetFixedRange(0.0, r);
  }
  speedTime_.GetOrdinate()->SetRangeMode(1);
  for (Axe* axis : {polar_.GetAbscissa(), polar_.GetOrdinate(), polar3d_.GetAbscissa(), polar3d_.GetOrdinate()})
    axis->SetRangeMode(mode);
  // The trend axes are scaled by the factor for the selected amplitude mode. Complex Smax stays at
  // 1.0.
  const double factor = def.GetEffectiveMeasType() == kMeasComplexSmax
                            ? 1.0
                            : AmplitudeModeFactor(3, static_cast<int>(eval->AmplitudeMode(
                                                         static_cast<std::uint32_t>(GetSpecSettings().detect))));
  for (Axe* axis : {amplitudeTime_.GetOrdinate(), amplitudeSpeed_.GetOrdinate(), polar_.GetAbscissa(),
                    polar_.GetOrdinate(), polar3d_.GetAbscissa(), polar3d_.GetOrdinate()})
    axis->SetScale(factor);
  // The unit text must be read after SetupAmplitudeFromMeasDef above. It then serves as the title
  // of the bars, the trends and the table header.
  amplitudeTitle_ = orderAmplitude_.GetOrdinate()->GetUnitText();
  ordinateUnitText_ = amplitudeTitle_;
  // Speed is an ordinate in one pane and the abscissa in three; all four get the same coefficient
  // so that their numbers agree.
  const double speedScale = GetSpeedUnitCoef();
  for (Axe* axis : {speedTime_.GetOrdinate(), amplitudeSpeed_.GetAbscissa(), phaseSpeed_.GetAbscissa(),
                    distanceSpeed_.GetAbscissa()})
    axis->SetScale(speedScale);
  orderPhase_.SetPhaseOrdinate();
  phaseTime_.SetPhaseOrdinate();
  phaseSpeed_.SetPhaseOrdinate();
  trendFeedback_.SetGraph(this);
  trendFeedback_.SetAxes(amplitudeTime_.GetAbscissa(), phaseTime_.GetAbscissa(), speedTime_.GetAbscissa());
  // Each feedback object groups the axes that show the same quantity, across the order, time and
  // speed panes. Speed in particular joins one ordinate with three abscissas.
  feedback_[0].SetAxes(orderAmplitude_.GetOrdinate(), amplitudeTime_.GetOrdinate(), amplitudeSpeed_.GetOrdinate());
  feedback_[1].SetAxes(orderPhase_.GetOrdinate(), phaseTime_.GetOrdinate(), phaseSpeed_.GetOrdinate());
  feedback_[2].SetAxes(speedTime_.GetOrdinate(), amplitudeSpeed_.GetAbscissa(), phaseSpeed_.GetAbscissa(),
                       distanceSpeed_.GetAbscissa());
  feedback_[3].SetAxes(distanceSpeed_.GetOrdinate());
  feedback_[4].SetAxes(polar_.GetAbscissa(), polar3d_.GetAbscissa());
  feedback_[5].SetAxes(polar_.GetOrdinate(), polar3d_.GetOrdinate());
}

void CGraphStaticOrda::Recompute() {
  // Without data the texts are emptied and the amplitude axis forgets its data range, so the next
  // measurement does not start with the old scale.
  if (buffer_ == nullptr || !buffer_->HasData()) {
    speedText_.Empty();
    progressText_.Empty();
    bufferMessage_.Empty();
    orderAmplitude_.GetOrdinate()->ResetDataRange();
    return;
  }
  UpdateSpeedText();
  UpdateProgressText();
  UpdateBufferMessage();
  // A measurement's every new value, not only the one there when the graph was built.
  TakeSingleValue();
  // Only marks the table; DrawOrderBars refills it when it is really drawn, which saves the
  // formatting while the table is hidden.
  orderTableDirty_ = true;
}

// ---- Drawing

void CGraphStaticOrda::DrawData() {
  CGraphStatic::DrawData();
  // Cleared before each draw and set again by the branch that shows orders, so the cursor commands
  // are off after a draw that showed none.
  orderBarsShown_ = false;
  TrendView& orders = IndexWindow();
  // The available orders may have changed since the cursor was set. Limiting it here protects the
  // row index in DrawTrendView and the bar cursor.
  orders.SetCursor(std::clamp(orders.GetCursor(), orders.GetFirstAvailable(), orders.GetLastAvailable()));
  if (orderAnalysis_) {
    valuePrefix_.Format(L"ord=%s;", FormatHalfOrInt(orders.GetCursor()));
  } else {
    valuePrefix_.Empty();
  }
  if (trendShown_) {
    DrawTrendView();
  } else {
    DrawValueView();
  }
}

// Serves both as the normal view without a trend and as the fallback of DrawTrendView. For an
// order analysis it ends in the bars, otherwise in a tile with the single value.
void CGraphStaticOrda::DrawValueView() {
  if (!DrawStateIfNoData()) return;
  orderBarsShown_ = orderAnalysis_;
  if (orderAnalysis_) return DrawOrderBars();
  Axe& amplitudeAxis = *orderAmplitude_.GetOrdinate();
  SetOrderValueText(amplitudeAxis, amplitudeTitle_, single_[0], single_[1]);
  auto* aps = dynamic_cast<m7100::DataBufferAps*>(buffer_);
  // Minimum and maximum come from the single-value buffer and are converted by the same axis as
  // the value, so the three share a unit. Another buffer type passes undefined values.
  const double minimum =
      aps != nullptr ? Axe::DisplayedValue(&amplitudeAxis, aps->GetAmplitudeMinimum()) : m7100::UndefinedValue();
  const double maximum =
      aps != nullptr ? Axe::DisplayedValue(&amplitudeAxis, aps->GetAmplitudeMaximum()) : m7100::UndefinedValue();
  const bool averaged = buffer_ != nullptr && buffer_->GetCurrentMeasDef().IsAveraged();
  staticWindow_.DrawPlainValueTile(&m_memDC, valueText_, valueTable_, minimum, maximum, recordMode_, averaged);
  DrawMessageLine(staticWindow_);
}

void CGraphStaticOrda::DrawOrderBars() {
  auto* orda = dynamic_cast<m7100::DataBufferOrda*>(buffer_);
  if (orda == nullptr) return;
  TrendView& orders = IndexWindow();
  // The view is given the order index window as its X range, and both panes are registered with it
  // before anything is drawn.
  auto view = std::make_unique<ViewDynamics>(&buffer_->GetCurrentMeasDef(), &orders);
  view->AddWindow(&orderAmplitude_);
  view->AddWindow(&orderPhase_);
  SetView(std::move(view));
  plotDrawn_ = true;
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  const int cursor = orders.GetCursor();
  const int first = orders.GetFirstAvailable();
  const int last = orders.GetLastAvailable();
  // Index 0 is drawn at 0.5, its true place on the order axis; the other indices equal their
  // order.
  const double cursorX = cursor == 0 ? 0.5 : cursor;
  // Leaves half an order of margin beside the bars: orders 1 to 10 give 0.5 to 10.5, and with the
  // half order the axis starts at 0.
  const double lo = first == 0 ? 0.0 : first - 0.5;
  const double hi = last + 0.5;
  const double scale = orda->GetScale();
  // The axis takes the scale supplied by the buffer; an undefined scale leaves the previous data
  // range in place.
  if (IsTrendNumber(scale)) orderAmplitude_.GetOrdinate()->SetDataRange(0.0, scale, DBL_MAX, DBL_MAX);
  const bool minor = GetInstrumentGlobals().graphGrid;
  const std::span<const double> amplitudes(orda->GetAmplitudes().data(), m7100::DataBufferOrda::kOrders);
  const std::span<const double> phases(orda->GetPhases().data(), m7100::DataBufferOrda::kOrders);
  // The index is checked against the array length, and an undefined result suppresses the cursor
  // cross below.
  const double amplitude = ValueAtIndex(cursor, amplitudes.data(), m7100::DataBufferOrda::kOrders);
  const double phase = ValueAtIndex(cursor, phases.data(), m7100::DataBufferOrda::kOrders);

  orderAmplitude_.GetAbscissa()->SetFixedRange(lo, hi);
  orderAmplitude_.DrawXAxis(dc, orderAmplitude_.GetPlotRect());
  orderAmplitude_.DrawYAxis(dc, orderAmplitude_.GetPlotRect());
  orderAmplitude_.DrawYGridLines(dc, orderAmplitude_.GetPlotRect(), minor);
  // Bars and cursor are drawn while clipped, so a zoomed ordinate can't push them over the axis
  // labels. The clip must be released before the texts in the pane's corners.
  orderAmplitude_.ClipTo(dc);
  orderAmplitude_.DrawBars(dc, FirstStyle(), amplitudes, first, last, orda->GetArrayC(), orda->GetArrayD());
  if (cursorTextOn && IsTrendNumber(amplitude))
    orderAmplitude_.DrawCursorCross(dc, &theme.graphPens[kCursorPen], cursorX, amplitude, false,
                                    GetInstrumentGlobals().showCursorValues);
  orderAmplitude_.Unclip(dc);
  CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  dc->SetTextColor(TextColour());
  int mode = dc->SetBkMode(TRANSPARENT);
  DrawTextTopLeft(dc, amplitudeTitle_, orderAmplitude_.GetPlotRect());
  DrawTextBottomRight(dc, L"ord", orderAmplitude_.GetPlotRect());
  dc->SetBkMode(mode);
  dc->SelectObject(old);
  FormatCursorText(orderAmplitude_, amplitude, L"A");

  if (orderPhaseShown) {
    orderPhase_.GetAbscissa()->SetFixedRange(lo, hi);
    orderPhase_.DrawXAxis(dc, orderPhase_.GetPlotRect());
    // The phase range is set again before the axis is drawn, so both the ticks and the bars use
    // it.
    orderPhase_.SetPhaseOrdinate();
    orderPhase_.DrawYAxis(dc, orderPhase_.GetPlotRect());
    orderPhase_.DrawYGridLines(dc, orderPhase_.GetPlotRect(), minor);
    orderPhase_.ClipTo(dc);
    orderPhase_.DrawBars(dc, FirstStyle(), phases, first, last, {}, {});
    if (cursorTextOn && IsTrendNumber(phase))
      orderPhase_.DrawCursorCross(dc, &theme.graphPens[kCursorPen], cursorX, phase, false,
                                  GetInstrumentGlobals().showCursorValues);
    orderPhase_.Unclip(dc);
    old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
    mode = dc->SetBkMode(TRANSPARENT);
    DrawTextTopLeft(dc, GetAnglesCountingText(), orderPhase_.GetPlotRect());
    DrawTextBottomRight(dc, L"ord", orderPhase_.GetPlotRect());
    dc->SetBkMode(mode);
    dc->SelectObject(old);
    FormatCursorPhaseText(orderPhase_, phase, L"P");
  }

  const MeasEvalSettings* eval = GetEvalSettings();
  // The table covers the plots, so it is left out in cursor mode, where the plots must stay
  // visible.
  if (eval != nullptr && eval->GetOrdersTable() != 0 && !cursorMode) {
    CPen* oldPen = dc->SelectObject(&theme.graphPens[kTablePen]);
    CBrush* oldBrush = dc->SelectObject(&theme.graphBrushes[kBackgroundBrush]);
    if (orderTableDirty_) FillOrderTable();
    RECT r;
    r.left = orderAmplitude_.GetOuterRect().left;
    r.right = orderAmplitude_.GetOuterRect().right;
    // Starts one text line below the top of the pane to keep the header line readable, and reaches
    // down to the bottom of the lowest pane shown.
    r.top = orderAmplitude_.GetPaneRect().top + orderAmplitude_.GetLineHeight() + 1;
    r.bottom = (orderPhaseShown ? orderPhase_ : orderAmplitude_).GetOuterRect().bottom;
    orderTable_.Draw(dc, r);
    // The theme owns the pen and the brush; the previous objects go back into the context so that
    // it does not hold on to them.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
  DrawMessageSecondLine(orderAmplitude_);
}

void CGraphStaticOrda::FillOrderTable() {
  const TrendView& orders = IndexWindow();
  const int first = orders.GetFirstAvailable();
  const int last = orders.GetLastAvailable();
  // Measured once, with the table's own font selected. The sample is a long exponent number, so
  // later values fit without resizing the columns.
  if (!tableWidthsSet_) {
    CFont* old = m_memDC.SelectObject(&GetTheme().Font(kTableFont));
    orderTable_.SetAllColumnWidths(m_memDC.GetTextExtent(CString(L"+8888.88e+888")).cx + 5);
    orderTable_.SetColumnWidth(0, m_memDC.GetTextExtent(FormatHalfOrInt(0)).cx + 5);
    m_memDC.SelectObject(old);
    tableWidthsSet_ = true;
  }
  // One row per order plus the header: orders 1 to 10 need 11 rows, with order 1 in row 1.
  orderTable_.SetRowCount(last - first + 2);
  CString amplitudeHeader;
  amplitudeHeader.Format(L"A [%s]", amplitudeTitle_);
  orderTable_.SetCell(L"P [" + GetAnglesCountingText() + L"]", 0, 2, true);
  orderTable_.SetCell(amplitudeHeader, 0, 1, true);
  const double* amplitudes = CurrentAmplitudes();
  const double* phases = CurrentPhases();
  const int count = OrderCount();
  for (int i = first; i <= last; ++i) {
    const int row = i - first + 1;
    orderTable_.SetCell(FormatHalfOrInt(i), row, 0, false);
    // Values pass through the same axis conversion as the bars, so table and plot show the same
    // unit. ValueAtIndex guards against an index beyond the count.
    orderTable_.SetCell(
        FormatGraphValue(Axe::DisplayedValue(orderAmplitude_.GetOrdinate(), ValueAtIndex(i, amplitudes, count))), row,
        1, false);
    orderTable_.SetCell(PhaseOrDash(Axe::DisplayedValue(orderPhase_.GetOrdinate(), ValueAtIndex(i, phases, count))),
                        row, 2, false);
  }
  orderTableDirty_ = false;
}

// Prepares the markers and the ranges of all panes first and then draws just those of view_. Any
// failed precondition leads to DrawValueView before plotDrawn_ is set here.
void CGraphStaticOrda::DrawTrendView() {
  const TrendRing* trend = ModeTrend();
  if (!ComputeTrendWindow(trend)) return DrawValueView();
  const int cursor = IndexWindow().GetCursor();
  // Each order occupies four consecutive rows: amplitude, phase, real and imaginary part. Cursor 3
  // reads rows 12 to 15 and needs a trend with at least 16 rows.
  const int base = 4 * cursor;
  // A cursor order past the trend's rows has no trend to draw: the current values instead.
  if (cursor < 0 || base + 3 >= static_cast<int>(trend->GetRowCount())) return DrawValueView();
  orderBarsShown_ = orderAnalysis_;
  plotDrawn_ = true;
  const int n = PointCount(trend);
  const double* seconds = trend->GetSeconds();
  // Speed is not one of the order rows; it is the trend's main value and is shared by all orders.
  const double* speeds = trend->GetValues();
  const double* amplitude = TrendRow(trend, base);
  const double* phase = TrendRow(trend, base + 1);
  const double* real = TrendRow(trend, base + 2);
  const double* imaginary = TrendRow(trend, base + 3);
  double speedLo = trend->GetValueMin();
  double speedHi = trend->GetValueMax();
  FitPositiveRange(speedLo, speedHi);
  // Readouts go to the cursor texts, and markers to the plots and the zoom actions.
  GetCursorValue(readout_[kAmplitude], marker_[kAmplitude], amplitude, seconds, n);
  GetCursorValue(readout_[kPhase], marker_[kPhase], phase, seconds, n);
  GetCursorValue(readout_[kReal], marker_[kReal], real, seconds, n);
  GetCursorValue(readout_[kImaginary], marker_[kImaginary], imaginary, seconds, n);
  GetCursorValue(readout_[kSpeed], marker_[kSpeed], speeds, seconds, n);

  SetTrendXRange(amplitudeTime_);
  SetTrendXRange(phaseTime_);
  SetTrendXRange(speedTime_);
  for (SignalWindow* pane : {&amplitudeSpeed_, &phaseSpeed_, &distanceSpeed_}) SetPaneXRange(*pane, speedLo, speedHi);
  // The depth axis spans exactly the visible time window, which is how the Z commands take effect.
  polar3d_.GetDepthAxis().SetFixedRange(windowStartSeconds_, windowEndSeconds_);
  SetTrendYRange(amplitudeTime_, trend->GetRowMin(base), trend->GetRowMax(base), false, 0.0);
  SetTrendYRange(speedTime_, speedLo, speedHi, false, 0.0);
  SetTrendYRange(amplitudeSpeed_, trend->GetRowMin(base), trend->GetRowMax(base), false, 0.0);
  phaseTime_.SetPhaseOrdinate();
  phaseSpeed_.SetPhaseOrdinate();
  const double reLo = trend->GetRowMin(base + 2), reHi = trend->GetRowMax(base + 2);
  const double imLo = trend->GetRowMin(base + 3), imHi = trend->GetRowMax(base + 3);
  // Both polar panes get their ranges from the same limits, so the real and imaginary axes match
  // between views 4 and 5.
  SetSquareRanges(polar_, reLo, reHi, imLo, imHi);
  SetSquareRanges(polar3d_, reLo, reHi, imLo, imHi);
  // Brings the cursor into the shown ranges once after the flag is set. Were the flag kept, each
  // redraw would undo the user's panning.
  if (hasShownData_) {
    for (SignalWindow* pane : {&amplitudeSpeed_, &phaseSpeed_, &distanceSpeed_})
      if (IsTrendNumber(marker_[kSpeed])) pane->GetAbscissa()->KeepValueVisible(marker_[kSpeed]);
    for (SignalWindowDynamic* pane : {static_cast<SignalWindowDynamic*>(&polar_), static_cast<SignalWindowDynamic*>(&polar3d_)}) {
      if (IsTrendNumber(marker_[kReal])) pane->GetAbscissa()->KeepValueVisible(marker_[kReal]);
      if (IsTrendNumber(marker_[kImaginary]))
        pane->GetOrdinate()->KeepValueVisible(marker_[kImaginary]);
    }
    hasShownData_ = false;
  }

  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  ThemeColourSet& style = FirstStyle();
  switch (view_) {
    case 2: {
      UseTrendView({&amplitudeSpeed_, &phaseSpeed_});
      DrawValuePlot(amplitudeSpeed_, speeds, amplitude, style, GetSpeedUnitText(), marker_[kSpeed], amplitudeTitle_,
                    marker_[kAmplitude]);
      DrawValuePlot(phaseSpeed_, speeds, phase, style, GetSpeedUnitText(), marker_[kSpeed], GetAnglesCountingText(),
                    marker_[kPhase]);
      FormatCursorTextXY(amplitudeSpeed_, readout_[kSpeed], L"S", readout_[kAmplitude], L"A");
      FormatCursorTextXPhase(phaseSpeed_, readout_[kSpeed], L"S", readout_[kPhase], L"P");
      DrawMessageSecondLine(amplitudeSpeed_);
      return;
    }
    case 3: {
      // Distance is measured in the complex plane from the vector at the cursor record, so it
      // reacts to phase changes that leave the amplitude equal. A point 3 away in the real part
      // and 4 in the imaginary part has distance 5.
      const int c = GetCursorRecordIndex(seconds, n);
      distances_.assign(static_cast<std::size_t>(n), 0.0);
      double lo = m7100::UndefinedValue();
      double hi = -m7100::UndefinedValue();
      // Without a valid reference vector, the distances stay at the 0.0 assigned above and the
      // pane shows a flat line.
      const bool inside = c >= 0 && c < n && IsTrendNumber(real[c]) && IsTrendNumber(imaginary[c]);
      for (int i = 0; i < n; ++i) {
        double& d = distances_[static_cast<std::size_t>(i)];
        if (inside) {
          d = IsTrendNumber(real[i]) && IsTrendNumber(imaginary[i])
                  ? std::hypot(real[i] - real[c], imaginary[i] - imaginary[c])
                  : m7100::UndefinedValue();
        }
        // Undefined distances are gaps and must not enter the range. The cursor record itself
        // contributes 0.
        if (IsTrendNumber(d)) {
          lo = std::min(lo, d);
          hi = std::max(hi, d);
        }
      }
      // This range depends on the cursor, so it can't be set with the others above and has to
      // follow the loop.
      SetTrendYRange(distanceSpeed_, lo, hi, false, 0.0);
      GetCursorValue(readout_[kDistance], marker_[kDistance], distances_.data(), seconds, n);
      UseTrendView({&amplitudeSpeed_, &distanceSpeed_});
      DrawValuePlot(amplitudeSpeed_, speeds, amplitude, style, GetSpeedUnitText(), marker_[kSpeed], amplitudeTitle_,
                    marker_[kAmplitude]);
      DrawValuePlot(distanceSpeed_, speeds, distances_.data(), style, GetSpeedUnitText(), marker_[kSpeed],
                    amplitudeTitle_, marker_[kDistance]);
      FormatCursorTextXY(amplitudeSpeed_, readout_[kSpeed], L"S", readout_[kAmplitude], L"A");
      FormatCursorTextXY(distanceSpeed_, readout_[kSpeed], L"S", readout_[kDistance], L"D");
      DrawMessageSecondLine(amplitudeSpeed_);
      return;
    }
    case 4: {
      UseTrendView({&polar_});
      DrawXYPlot(polar_, real, imaginary, style, amplitudeTitle_, marker_[kReal], amplitudeTitle_,
                 marker_[kImaginary]);
      // The complex plane has no amplitude or phase axis of its own, so the panes of the order
      // view lend theirs to format those two values.
      FormatCursorText4(polar_, readout_[kReal], realLabel_, readout_[kImaginary], imaginaryLabel_, orderAmplitude_,
                        readout_[kAmplitude], L"A", orderPhase_, readout_[kPhase], L"P");
      DrawMessageSecondLine(polar_);
      return;
    }
    case 5: {
      UseTrendView({&polar3d_});
      const bool minor = GetInstrumentGlobals().graphGrid;
      polar3d_.DrawXAxis(dc, polar3d_.GetFrontPlane());
      polar3d_.DrawYAxis(dc, polar3d_.GetFrontPlane());
      polar3d_.DrawFrameAndGrid(dc, minor);
      const RecordBrowse& browse = GetRecordBrowse();
      // In record mode the depth is the browse position in seconds from the range start; casting
      // before the division keeps fractions, so 2.5 seconds give 2.5. Otherwise it is the time of
      // the last record.
      drawnDepth_ = recordMode_ ? static_cast<double>(browse.current - browse.rangeStart) / kOneSecond
                                : seconds[n - 1];
      polar3d_.ClipTo(dc);
      // The polar grid lies in the plane of the drawn depth and comes before the curve, so the
      // curve stays on top.
      if (cursorTextOn) polar3d_.DrawPolarGrid(dc, drawnDepth_);
      const std::span<const double> depth(seconds, static_cast<std::size_t>(n));
      polar3d_.DrawPolyline3D(dc, style, {real, static_cast<std::size_t>(n)}, {imaginary, static_cast<std::size_t>(n)},
                              depth, firstIndex_, lastIndex_, pointMarkers_);
      // The vector is drawn just in record mode with cursor texts on; the result is kept in a
      // member beside the depth used.
      vectorDrawn_ = recordMode_ && cursorTextOn;
      if (vectorDrawn_)
        polar3d_.DrawVector(dc, &theme.graphPens[kCursorPen], marker_[kReal], marker_[kImaginary], drawnDepth_);
      // The 3D drawing shifts the pane's offsets as well as the clip region, so both are reset
      // before the flat corner texts are written.
      polar3d_.UnclipAndResetOffsets(dc);
      CFont* old = dc->SelectObject(&theme.Font(Theme::kAxisFont));
      dc->SetTextColor(TextColour());
      const int mode = dc->SetBkMode(TRANSPARENT);
      DrawTextBottomRight(dc, amplitudeTitle_, polar3d_.GetPlotRect());
      DrawTextTopLeft(dc, amplitudeTitle_, polar3d_.GetPlotRect());
      dc->SetBkMode(mode);
      dc->SelectObject(old);
      FormatCursorText4(polar3d_, readout_[kReal], realLabel_, readout_[kImaginary], imaginaryLabel_,
                        orderAmplitude_, readout_[kAmplitude], L"A", orderPhase_, readout_[kPhase], L"P");
      DrawMessageSecondLine(polar3d_);
      return;
    }
    // View 1 leaves the switch here and is drawn below as three panes over one time axis.
    default: break;
  }
  UseTrendView({&amplitudeTime_, &phaseTime_, &speedTime_});
  DrawTrendPlot(amplitudeTime_, seconds, amplitude, trend->GetOrigin(), style, amplitudeTitle_, marker_[kAmplitude],
                false, 0.0, nullptr, nullptr);
  DrawTrendPlot(phaseTime_, seconds, phase, trend->GetOrigin(), style, GetAnglesCountingText(), marker_[kPhase], false,
                0.0, nullptr, nullptr);
  DrawTrendPlot(speedTime_, seconds, speeds, trend->GetOrigin(), style, GetSpeedUnitText(), marker_[kSpeed], false,
                0.0, nullptr, nullptr);
  FormatCursorText(amplitudeTime_, readout_[kAmplitude], L"A");
  FormatCursorPhaseText(phaseTime_, readout_[kPhase], L"P");
  FormatCursorText(speedTime_, readout_[kSpeed], L"S");
  DrawMessageSecondLine(amplitudeTime_);
  // The start and end times stand once under the lowest pane, as all three share the same window.
  DrawEdgeTexts(speedTime_, textLineY_, WindowStartTime(), WindowEndTime());
}
