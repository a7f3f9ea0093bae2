/*
 * Shows the single value of a record as a tile or as a trend in one pane. BuildHeaderTexts
 * classifies the measurement and creates the limits checker; BuildView then scales the ordinate
 * and converts the stored value and the reference to that scale; Recompute rates the current value
 * against the limits. DrawData picks trend or tile, and the trend falls back to the tile without a
 * time window. The ordinate of pane_ serves both views: tile, table, deviations and statistics all
 * get their numbers through Axe::DisplayedValue, so its scale must be set before any of them is
 * formatted.
 */
#include "graphs/trends/CGraphStaticWideband.h"

#include <algorithm>
#include <cmath>

#include <json/json.h>

#include "buffers/values/DataBufferStatic.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/records/TrendRing.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "files/Reference.h"
#include "graphs/axes/Axe.h"
#include "platform/dsp/ipps.h"
#include "platform/ui/Dc.h"
#include "settings/SpecSettings.h"
#include "texts/NumberTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kStatisticsPen = 4;
constexpr int kStatisticsBrush = 0;
constexpr int kStatisticsFont = 8;

bool IsLevelType(MeasType type) { return type == kMeasSoundLevel || type == kMeasEqSoundLevel; }

}  // namespace

CGraphStaticWideband::CGraphStaticWideband() : rBase_(m7100::UndefinedValue()), lBase_(m7100::UndefinedValue()) {
  heightClass_ = 0;
  pane_.GetOrdinate()->SetRoundRange(true);
}

CGraphStaticWideband::~CGraphStaticWideband() = default;

// The value comes back as undefined when there is no buffer or when the buffer is not a static
// one, so callers need no check of their own.
double CGraphStaticWideband::CurrentValue() const {
  const auto* stat = dynamic_cast<const m7100::DataBufferStatic*>(buffer_);
  return stat != nullptr ? stat->GetValue() : m7100::UndefinedValue();
}

// ---- Predicates and actions

bool CGraphStaticWideband::CanShowProperties() { return trendAvailable_ || recordMode_ || valueScale_; }
bool CGraphStaticWideband::CanZoomInY() { return plotDrawn_ && pane_.GetOrdinate()->IsZoomable(); }
bool CGraphStaticWideband::CanZoomOutY() { return plotDrawn_ && IsShort(pane_.GetOrdinate()); }
bool CGraphStaticWideband::CanPanYUp() { return plotDrawn_ && CanPanUp(pane_.GetOrdinate()); }
bool CGraphStaticWideband::CanPanYDown() { return plotDrawn_ && CanPanDown(pane_.GetOrdinate()); }
void CGraphStaticWideband::ZoomInY() { ZoomAxisAt(pane_.GetOrdinate(), marker_, true); }
void CGraphStaticWideband::ZoomOutY() { ZoomAxisAt(pane_.GetOrdinate(), marker_, false); }
void CGraphStaticWideband::PanYUp(int) { pane_.GetOrdinate()->PanForward(); }
void CGraphStaticWideband::PanYDown(int) { pane_.GetOrdinate()->PanBack(); }

Pt2Cursor* CGraphStaticWideband::GetPointLocator() { return trendAxesSet_ ? pane_.GetPointLocator() : nullptr; }

// ---- Building

void CGraphStaticWideband::LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) {
  CGraphStatic::LayoutSignalWindows(left, right, top, bottom, lineHeight);
  pane_.SetPlotRect(RECT{left, top, right, textLineY_}, 1, true);
}

void CGraphStaticWideband::BuildHeaderTexts() {
  CGraphStatic::BuildHeaderTexts();
  // The flags and the reference are reset before the buffer test, so that a graph without a buffer
  // keeps nothing from the previous one.
  valueScale_ = levelScale_ = false;
  reference_ = nullptr;
  if (buffer_ == nullptr) return;
  const MeasType type = buffer_->GetCurrentMeasDef().type;
  valueScale_ = type == kMeasStat || IsLevelType(type);
  levelScale_ = IsLevelType(type);
  reference_ = dynamic_cast<const m7100::ReferenceValue*>(buffer_->GetReference());
  if (GetGraphHost() != nullptr) {
    const Json::Value& entry = buffer_->GetItemExtension();
    Json::Value alarms;
    // Without an item extension alarms stays a null value, and the checker is created from the two
    // null entries.
    if (!entry.isNull()) buffer_->EvaluateLimits(entry, alarms);
    limitsChecker_ = CreateLimitsCheckerForEntry(entry, alarms, buffer_->GetCurrentMeasDef(), nullptr, alarmPens_);
  } else {
    limitsChecker_ = std::make_unique<LimitsCheckerNone>();
  }
}

void CGraphStaticWideband::BuildView() {
  CGraphStatic::BuildView();
  // An empty table is the sign for DrawTrendView to compute the statistics again, so each rebuild
  // of the view discards the old figures.
  statistics_.Clear();
  heightClass_ = trendShown_ ? 1 : 0;
  Axe* y = pane_.GetOrdinate();
  y->SetRangeMode(RangeMode() == 2 ? 2 : 1);
  const MeasEvalSettings* eval = GetEvalSettings();
  const MeasDef* def = buffer_ != nullptr ? &buffer_->GetCurrentMeasDef() : nullptr;
  const m7100::Unit* unit = def != nullptr ? def->GetUnitConst() : nullptr;
  // Without a value scale, evaluation settings or a measurement definition the axis gets neutral
  // settings, with factor 1, and ordinateUnitText_ stays as the base class left it.
  if (!valueScale_ || eval == nullptr || def == nullptr) {
    y->SetScale(1.0);
    y->SetDynamicRange(100.0);
    y->SetScaleKind(0, false);
  } else {
    const int scaleKind = static_cast<int>(eval->GetAxisKindY());
    double factor = 1.0;
    if (!levelScale_) {
      if (def->IsDimensionlessDetection()) {
        ordinateUnitText_.Empty();
      } else {
        FormatValueUnitTo(ordinateUnitText_, unit, nullptr, &scaleKind, false, false, true, nullptr);
      }
    } else {
      // Unit text and factor are derived from the same amplitude mode, so that the number shown
      // and the unit behind it belong together. Types that are not levels keep the factor 1.
      const int mode = static_cast<int>(eval->AmplitudeMode(static_cast<std::uint32_t>(GetSpecSettings().detect)));
      FormatValueUnitTo(ordinateUnitText_, unit, &mode, &scaleKind, false, false, true, nullptr);
      factor = AmplitudeModeFactor(3, mode);
    }
    // The axis must be complete before the table is filled: the DisplayedValue calls for the L and
    // R rows below read its scale.
    y->SetScale(factor);
    y->SetDynamicRange(eval->GetDbRange());
    y->SetScaleKind(scaleKind, false);
    if (unit != nullptr) y->SetDbReference(unit->GetDbReference());
  }
  valueTable_.Clear();
  // Both bases start as undefined, so a row that is not added below leaves no old base for the
  // deviations in UpdateValueText.
  rBase_ = lBase_ = m7100::UndefinedValue();
  const bool route = buffer_ != nullptr && buffer_->GetProject() != nullptr;
  if (buffer_ != nullptr && (route || reference_ != nullptr)) {
    const ItemValue stored = buffer_->GetStoredValue();
    if (stored.HasValidFlags()) {
      lBase_ = Axe::DisplayedValue(y, stored.value);
      AddValueTableRow(L"L", FormatValueDefault(lBase_), ordinateUnitText_, stored.status);
    }
    if (reference_ != nullptr) {
      double level = reference_->value;
      const m7100::Unit* from = reference_->def.GetUnitConst();
      // For level types a reference not marked linear is taken as decibels and made linear: 40 dB
      // with a decibel reference of 1.0 gives 10^(40/20) = 100. A missing unit counts as a decibel
      // reference of 1.0.
      if (reference_->header.linear == 0 && levelScale_ && IsTrendNumber(level)) {
        level = std::pow(10.0, level / 20.0) * (from != nullptr ? from->GetDbReference() : 1.0);
      }
      // This comes after the decibel step, which needs the decibel reference of the unit the value
      // was stored in.
      if (from != nullptr && unit != nullptr && IsTrendNumber(level)) {
        m7100::ConvertValueToUnit(level, from, unit, nullptr, nullptr);
      }
      // referenceLevel_ stays in the unit of the buffer, as the trend calls take it together with
      // the ring's values; rBase_ is the same level on the displayed scale, for the table and the
      // deviations.
      referenceLevel_ = level;
      rBase_ = Axe::DisplayedValue(y, referenceLevel_);
      AddValueTableRow(L"R", FormatValueDefault(rBase_), ordinateUnitText_, reference_->header.status);
    }
    valueTable_.Layout();
  }
  trendFeedback_.SetGraph(this);
  trendFeedback_.SetAxes(pane_.GetAbscissa());
  ordinateFeedback_.SetAxes(pane_.GetOrdinate());
}

void CGraphStaticWideband::Recompute() {
  CGraphStatic::Recompute();
  if (buffer_ != nullptr && buffer_->HasData()) {
    // The limits are evaluated with the raw value and the speed of the same record, not with the
    // displayed number. Without a checker the zone is the default one.
    currentZone_ = limitsChecker_ != nullptr ? limitsChecker_->Evaluate(CurrentValue(), buffer_->GetHeader().speed)
                                             : LimitZone();
    UpdateSpeedText();
    UpdateProgressText();
    UpdateBufferMessage();
  } else {
    currentZone_ = LimitZone();
    speedText_.Empty();
    progressText_.Empty();
    bufferMessage_.Empty();
  }
}

// ---- Drawing

void CGraphStaticWideband::UpdateValueText() {
  m_memDC.SetTextColor(FirstStyle().colour);
  // With an overload there is no number to compare, so the deviations are emptied together with
  // the value; otherwise those of the previous record would remain.
  if (buffer_ != nullptr && m7100::HasOverload(buffer_->GetHeader().status)) {
    valueText_.Format(L"- %s", ordinateUnitText_);
    deviationText_.Empty();
    return;
  }
  // The value is brought to the displayed scale first because rBase_ and lBase_ are already on it.
  const double v = Axe::DisplayedValue(pane_.GetOrdinate(), CurrentValue());
  deviationText_ = FormatPercentDeviations(v, rBase_, lBase_);
  valueText_ = JoinWithSpace(FormatValueDefault(v), ordinateUnitText_);
}

void CGraphStaticWideband::DrawData() {
  CGraphStatic::DrawData();
  if (trendShown_) {
    DrawTrendView();
  } else {
    DrawValueTile();
  }
}

void CGraphStaticWideband::DrawValueTile() {
  if (!DrawStateIfNoData()) return;
  UpdateValueText();
  const auto* stat = dynamic_cast<const m7100::DataBufferStatic*>(buffer_);
  const Axe* y = pane_.GetOrdinate();
  const double minimum = stat != nullptr ? Axe::DisplayedValue(y, stat->GetMinimumValue()) : m7100::UndefinedValue();
  const double maximum = stat != nullptr ? Axe::DisplayedValue(y, stat->GetMaximumValue()) : m7100::UndefinedValue();
  const bool averaged = buffer_ != nullptr && buffer_->GetCurrentMeasDef().IsAveraged();
  staticWindow_.DrawValueTile(&m_memDC, valueText_, deviationText_, valueTable_, currentZone_, ordinateUnitText_,
                              minimum, maximum, recordMode_, averaged);
  DrawMessageLine(staticWindow_);
}

void CGraphStaticWideband::DrawTrendView() {
  const TrendRing* trend = ModeTrend();
  // This test comes before plotDrawn_ is set, so a trend without a window does not enable zooming
  // and panning here.
  if (!ComputeTrendWindow(trend)) {
    DrawValueTile();
    return;
  }
  UseTrendView({&pane_});
  plotDrawn_ = true;
  const int n = PointCount(trend);
  const double* seconds = trend->GetSeconds();
  const double* row = TrendRow(trend, 0);
  GetCursorValue(readout_, marker_, row, seconds, n);
  const bool withReference = reference_ != nullptr && IsTrendNumber(referenceLevel_);
  SetTrendXRange(pane_);
  SetTrendYRange(pane_, trend->GetRowMin(0), trend->GetRowMax(0), withReference, referenceLevel_);
  DrawTrendPlot(pane_, seconds, row, trend->GetOrigin(), FirstStyle(), ordinateUnitText_, marker_, withReference,
                referenceLevel_, limitsChecker_.get(), trend->GetValues());
  FormatCursorText(pane_, readout_, L"Y");
  const MeasEvalSettings* eval = GetEvalSettings();
  // ShowsStatistics asks for plotDrawn_ and record mode, so this has to follow the assignment of
  // plotDrawn_ above.
  if (eval != nullptr && eval->GetStatistics() != 0 && ShowsStatistics()) {
    // The figures are computed once and reused for later draws until BuildView clears them. If the
    // trend has no defined value the table stays empty, nothing is drawn and the next draw tries
    // again.
    if (statistics_.GetUsedRows() == 0) BuildStatistics(trend);
    if (statistics_.GetUsedRows() > 0) {
      Theme& theme = GetTheme();
      CPen* oldPen = m_memDC.SelectObject(&theme.graphPens[kStatisticsPen]);
      CBrush* oldBrush = m_memDC.SelectObject(&theme.graphBrushes[kStatisticsBrush]);
      RECT r = pane_.GetPlotRect();
      // The box starts one pixel below the first text line of the pane, so that it leaves this
      // line free.
      r.top = pane_.GetPaneRect().top + pane_.GetLineHeight() + 1;
      r.bottom -= GraphMetrics[7];
      statistics_.Draw(&m_memDC, r);
      // The previous brush and pen go back into the memory context because the theme's objects are
      // shared and must not stay selected there.
      m_memDC.SelectObject(oldBrush);
      m_memDC.SelectObject(oldPen);
    }
  }
  DrawMessageSecondLine(pane_);
  DrawEdgeTexts(pane_, textLineY_, WindowStartTime(), WindowEndTime());
}

void CGraphStaticWideband::BuildStatistics(const TrendRing* trend) {
  statistics_.Clear();
  const double* row = TrendRow(trend, 0);
  const int n = PointCount(trend);
  if (row == nullptr || n <= 0) return;
  // Points without a value would corrupt every figure: the statistics run over the
  // defined ones only.
  defined_.clear();
  for (int i = 0; i < n; ++i)
    if (IsTrendNumber(row[i])) defined_.push_back(row[i]);
  // Past this point count is at least 1, which the division by count below relies on.
  if (defined_.empty()) return;
  const int count = static_cast<int>(defined_.size());
  double mean = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  ippsMean_64f(defined_.data(), count, &mean);
  ippsMinMax_64f(defined_.data(), count, &minimum, &maximum);
  double absolute = 0.0;
  for (double x : defined_) absolute += std::fabs(x - mean);
  absolute /= count;
  const double span = std::fabs(maximum - minimum);
  statistics_.Setup(6, 3, &GetTheme().Font(kStatisticsFont));
  const Axe* y = pane_.GetOrdinate();
  auto value = [&](double x) { return FormatGraphValue(Axe::DisplayedValue(y, x)); };
  // The percentages relate the ring's own values, not the displayed ones, to the size of the mean.
  // For the values 2, 4 and 6 the mean is 4, so the maximum is 150%, the minimum 50% and the span
  // 100%. Dividing by the absolute mean keeps the sign of x: -6 with a mean of -4 gives -150%. A
  // mean of zero gives a dash.
  auto percent = [&](double x) {
    if (mean == 0.0 || !std::isfinite(mean)) return CString(L"-");
    return FormatGraphValue(x / std::fabs(mean) * 100.0) + L"%";
  };
  const CString labels[6] = {L"n", L"EX", L"\u03C3", L"Xmax", L"Xmin", L"Xmax-Xmin"};
  for (int r = 0; r < 6; ++r) statistics_.SetCell(labels[r], r, 0, true);
  statistics_.SetCell(FormatIntText(count), 0, 1, true);
  statistics_.SetCell(value(mean), 1, 1, true);
  statistics_.SetCell(value(absolute), 2, 1, true);
  statistics_.SetCell(value(maximum), 3, 1, true);
  statistics_.SetCell(percent(maximum), 3, 2, true);
  statistics_.SetCell(value(minimum), 4, 1, true);
  statistics_.SetCell(percent(minimum), 4, 2, true);
  statistics_.SetCell(value(span), 5, 1, true);
  statistics_.SetCell(percent(span), 5, 2, true);
}
