/*
 * Draws one level and one shock factor per record, either as a line of text in a tile or as two
 * stacked trends over the same time window. BuildHeaderTexts picks up the reference that BuildView
 * turns into a table row, so it has to run first. DrawData chooses between tile and trends by
 * trendShown_, and DrawTrendView falls back to the tile when no time window can be computed. The
 * trend path sets plotDrawn_ and the cursor readouts, on which zooming in the ordinate depends.
 */
#include "graphs/trends/CGraphStaticUltrasound.h"

#include "buffers/values/DataBufferUltrasound.h"
#include "controls/Theme.h"
#include "core/text/TextHelpers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/records/TrendRing.h"
#include "files/Reference.h"
#include "graphs/axes/Axe.h"
#include "platform/ui/Dc.h"
#include "settings/texts/TextsModules.h"
#include "texts/ValueFormatters.h"

CGraphStaticUltrasound::CGraphStaticUltrasound() {
  heightClass_ = 0;
  level_.GetOrdinate()->SetRoundRange(true);
  shock_.GetOrdinate()->SetRoundRange(true);
}

CGraphStaticUltrasound::~CGraphStaticUltrasound() = default;

// The vertical actions work on both panes at once, so one ordinate that can still change is enough
// to offer them. Before a plot is drawn none is offered.
bool CGraphStaticUltrasound::CanZoomInY() {
  return plotDrawn_ && (level_.GetOrdinate()->IsZoomable() || shock_.GetOrdinate()->IsZoomable());
}
bool CGraphStaticUltrasound::CanZoomOutY() {
  return plotDrawn_ && (IsShort(level_.GetOrdinate()) || IsShort(shock_.GetOrdinate()));
}
bool CGraphStaticUltrasound::CanPanYUp() {
  return plotDrawn_ && (CanPanUp(level_.GetOrdinate()) || CanPanUp(shock_.GetOrdinate()));
}
bool CGraphStaticUltrasound::CanPanYDown() {
  return plotDrawn_ && (CanPanDown(level_.GetOrdinate()) || CanPanDown(shock_.GetOrdinate()));
}
// Each ordinate is zoomed with the cursor readout of its own pane, as the last DrawTrendView
// stored it.
void CGraphStaticUltrasound::ZoomInY() {
  ZoomAxisAt(level_.GetOrdinate(), levelReadout_, true);
  ZoomAxisAt(shock_.GetOrdinate(), shockReadout_, true);
}
void CGraphStaticUltrasound::ZoomOutY() {
  ZoomAxisAt(level_.GetOrdinate(), levelReadout_, false);
  ZoomAxisAt(shock_.GetOrdinate(), shockReadout_, false);
}
void CGraphStaticUltrasound::PanYUp(int) {
  level_.GetOrdinate()->PanForward();
  shock_.GetOrdinate()->PanForward();
}
void CGraphStaticUltrasound::PanYDown(int) {
  level_.GetOrdinate()->PanBack();
  shock_.GetOrdinate()->PanBack();
}

void CGraphStaticUltrasound::LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) {
  CGraphStatic::LayoutSignalWindows(left, right, top, bottom, lineHeight);
  // Both rows end at textLineY_, which leaves the line below free for the edge texts under the
  // shock pane.
  const RECT area{left, top, right, textLineY_};
  level_.SetPlotRect(StackedRow(area, 2, 0), 1, true);
  shock_.SetPlotRect(StackedRow(area, 2, 1), 1, true);
}

void CGraphStaticUltrasound::Recompute() {
  if (buffer_ != nullptr && buffer_->HasData()) {
    UpdateSpeedText();
    UpdateProgressText();
    UpdateBufferMessage();
  } else {
    speedText_.Empty();
    progressText_.Empty();
    bufferMessage_.Empty();
  }
}

void CGraphStaticUltrasound::BuildHeaderTexts() {
  CGraphStatic::BuildHeaderTexts();
  // A reference of another kind fails the cast and counts as no reference, just like a missing
  // buffer.
  reference_ = buffer_ != nullptr ? dynamic_cast<const m7100::ReferenceValue*>(buffer_->GetReference()) : nullptr;
}

void CGraphStaticUltrasound::BuildView() {
  CGraphStatic::BuildView();
  heightClass_ = trendShown_ ? 2 : 0;
  Axe* y = level_.GetOrdinate();
  // Range mode 2 is kept and every other mode becomes 1. The fixed range lies symmetrically around
  // zero: a range value of 40 gives -40 to 40.
  y->SetRangeMode(RangeMode() == 2 ? 2 : 1);
  y->SetFixedRange(-RangeValue(), RangeValue());
  valueTable_.Clear();
  // Without a reference referenceLevel_ keeps its old number, so a reader has to test reference_
  // first, as DrawTrendView does.
  if (reference_ != nullptr) {
    referenceLevel_ = reference_->value;
    AddValueTableRow(L"R", FormatValueDefault(referenceLevel_), L"dB", reference_->header.status);
  }
  valueTable_.Layout();
  trendFeedback_.SetGraph(this);
  trendFeedback_.SetAxes(level_.GetAbscissa(), shock_.GetAbscissa());
  levelFeedback_.SetAxes(level_.GetOrdinate());
  shockFeedback_.SetAxes(shock_.GetOrdinate());
}

void CGraphStaticUltrasound::UpdateValueText() {
  m_memDC.SetTextColor(FirstStyle().colour);
  if (buffer_ != nullptr && m7100::HasOverload(buffer_->GetHeader().status)) {
    valueText_.Format(L"- %s", ordinateUnitText_);
    return;
  }
  auto* us = dynamic_cast<m7100::DataBufferUltrasound*>(buffer_);
  const double level =
      us != nullptr ? Axe::DisplayedValue(level_.GetOrdinate(), us->GetValues2()[0]) : m7100::UndefinedValue();
  const double shock =
      us != nullptr ? Axe::DisplayedValue(shock_.GetOrdinate(), us->GetValues2()[1]) : m7100::UndefinedValue();
  const CString levelText = IsTrendNumber(level) ? FormatString(L"%.0f", level) : CString(L"-");
  // The limit is 9.95 and not 10 because one decimal would round 9.95 and above up to 10.0: 9.94
  // is shown as 9.9, 9.96 as 10.
  const CString shockText =
      IsTrendNumber(shock) ? FormatString(L"%.*f", shock < 9.95 ? 1 : 0, shock) : CString(L"-");
  valueText_.Format(L"%s: %s dB, %s: %s", g_TextsUltrasound.Level, levelText, g_TextsUltrasound.ShockFactor,
                    shockText);
}

void CGraphStaticUltrasound::DrawData() {
  CGraphStatic::DrawData();
  if (trendShown_) {
    DrawTrendView();
  } else {
    DrawValueTile();
  }
}

void CGraphStaticUltrasound::DrawValueTile() {
  if (!DrawStateIfNoData()) return;
  UpdateValueText();
  DrawPlainTile();
}

void CGraphStaticUltrasound::DrawTrendView() {
  const TrendRing* trend = ModeTrend();
  if (!ComputeTrendWindow(trend)) {
    DrawValueTile();
    return;
  }
  UseTrendView({&level_, &shock_});
  plotDrawn_ = true;
  const int n = PointCount(trend);
  const double* seconds = trend->GetSeconds();
  const bool withReference = reference_ != nullptr && IsTrendNumber(referenceLevel_);
  SetTrendXRange(level_);
  SetTrendXRange(shock_);
  SetTrendYRange(level_, trend->GetRowMin(0), trend->GetRowMax(0), withReference, referenceLevel_);
  SetTrendYRange(shock_, trend->GetRowMin(1), trend->GetRowMax(1), false, 0.0);
  // The markers have to be found before the plots are drawn, since DrawTrendPlot takes them; the
  // readouts go into the cursor texts afterwards.
  GetCursorValue(levelReadout_, levelMarker_, TrendRow(trend, 0), seconds, n);
  GetCursorValue(shockReadout_, shockMarker_, TrendRow(trend, 1), seconds, n);
  DrawTrendPlot(level_, seconds, TrendRow(trend, 0), trend->GetOrigin(), FirstStyle(), ordinateUnitText_, levelMarker_,
                withReference, referenceLevel_, nullptr, nullptr);
  DrawTrendPlot(shock_, seconds, TrendRow(trend, 1), trend->GetOrigin(), FirstStyle(), ordinateUnitText_, shockMarker_,
                false, 0.0, nullptr, nullptr);
  FormatCursorText(level_, levelReadout_, g_TextsUltrasound.Level);
  FormatCursorText(shock_, shockReadout_, g_TextsUltrasound.ShockFactor);
  DrawMessageSecondLine(level_);
  DrawEdgeTexts(shock_, textLineY_, WindowStartTime(), WindowEndTime());
}
