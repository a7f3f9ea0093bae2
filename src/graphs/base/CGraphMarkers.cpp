// Marks over the curves of a plot window: period marks of the speed and of bearing defect
// frequencies, the trigger position and the pre-trigger shift of a time axis, level lines,
// named frequency markers and the tolerance band of the curve files.

#include <cmath>

#include "boards/Instrument.h"
#include "buffers/CurveFileList.h"
#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "controls/draw/PolylineReducer.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/signals/SignalSet.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/GraphMarks.h"
#include "graphs/plot/SignalWindow.h"
#include "platform/ui/Gdiplus.h"
#include "settings/texts/TextsCommon.h"

namespace {

// The dotted pen of period marks.
constexpr int kMarkPen = 3;
constexpr int kHarmonicCount = 5;

}  // namespace

// The length of one period counted in axis steps: 25 Hz, factor 1 and a step of 0.001 s give 1 /
// 0.025 = 40 indices. A zero, negative or non-finite result becomes 0, which DrawPeriodMarks takes
// as nothing to draw.
double PeriodMarkSpacing(double frequency, double factor, double step) {
  const double spacing = 1.0 / (frequency * factor * step);
  return std::isfinite(spacing) && spacing > 0.0 ? spacing : 0.0;
}

// The first mark setting that is on wins, in the order below, so FTF together with BPFO gives the
// FTF factor. BSF is doubled: 2.3 becomes 4.6. A result of 0 means no marks.
double BearingMarkFactor(const Bearing& bearing, const MeasEvalSettings& settings) {
  if (settings.GetFtfMarks() != 0) return bearing.Ftf();
  if (settings.GetBsf2Marks() != 0) return 2.0 * bearing.Bsf();
  if (settings.GetBpfoMarks() != 0) return bearing.Bpfo();
  if (settings.GetBpfiMarks() != 0) return bearing.Bpfi();
  return 0.0;
}

COLORREF LevelLineColour(int levelIndex, COLORREF axisColour) {
  switch (levelIndex) {
    case 0: return RGB(0, 180, 0);
    case 1: return RGB(255, 250, 10);
    case 2: return RGB(255, 0, 0);
    default: return axisColour;
  }
}

// offset is written even when the result is false, so a caller that goes on after false must reset
// it, as ApplyPretriggerOffset does.
bool GetTriggerOffset(const MeasHeader& header, int& offset) {
  offset = static_cast<std::int32_t>(header.proc25);
  return header.proc20 != 0;
}

void CGraph::DrawPeriodMarks(SignalWindow& window, double factor) {
  const double f = GetSpeedFrequency();
  // Written as a negated comparison so that a NaN speed is turned away along with zero and
  // negative ones.
  if (!(f > 0.0)) return;
  const TrendView& view = IndexWindow();
  const double spacing = PeriodMarkSpacing(f, factor, view.GetAxisStep());
  if (spacing == 0.0) return;
  // The marks are counted from the cursor, so they move along with it.
  window.DrawHarmonicLines(&m_memDC, &GetTheme().graphPens[kMarkPen], view.GetCursor(), spacing, kHarmonicCount);
}

void CGraph::DrawSpeedHarmonics(SignalWindow& window) {
  const MeasEvalSettings* settings = GetEvalSettings();
  if (settings != nullptr && settings->GetSpeedMarks() != 0) DrawPeriodMarks(window, 1.0);
}

void CGraph::DrawBearingMarks(SignalWindow& window) {
  const MeasEvalSettings* settings = GetEvalSettings();
  if (settings == nullptr || curveChannels_.empty()) return;
  // The bearing is looked up for the first curve's channel, even when the graph shows several
  // curves.
  const Bearing* bearing = GetInstrument().GetChannelBearing(curveChannels_.front());
  if (bearing == nullptr) return;
  const double factor = BearingMarkFactor(*bearing, *settings);
  if (factor != 0.0) DrawPeriodMarks(window, factor);
}

void CGraph::DrawTriggerMark(SignalWindow& window, const TrendView& shown) {
  if (buffer_ == nullptr) return;
  int offset = 0;
  if (!GetTriggerOffset(buffer_->GetHeader(), offset)) return;
  if (offset >= shown.GetFirstShown() && offset <= shown.GetLastShown()) window.DrawTopTick(&m_memDC, offset);
}

void CGraph::ApplyPretriggerOffset(SignalWindow& window, CursorRecord& record, int low, int high) {
  int offset = 0;
  if (buffer_ == nullptr || !GetTriggerOffset(buffer_->GetHeader(), offset)) offset = 0;
  // The axis gets the negated offset, which shifts its origin to the trigger index.
  if (Axe* axis = window.GetAbscissa()) axis->SetOffset(-offset);
  // The cursor jumps to the trigger when the offset has changed since the last call; with the same
  // offset, a position chosen by the user survives the redraw. For limits 0 to 1023, an offset of
  // 512 puts it at 512 and one of -100 at 0.
  if (offset != record.lastOffset) {
    record.position = std::max(low, std::min(high, offset));
    record.lastOffset = offset;
  }
}

void CGraph::DrawLevelLines(SignalWindow& window) {
  if (buffer_ == nullptr) return;
  for (const auto& [id, levels] : buffer_->GetReferenceLevels()) {
    // Visibility is held per id and hides all the levels stored under it.
    if (!buffer_->AreReferenceLevelsVisible(id)) continue;
    for (const m7100::ReferenceLevel& level : levels)
      window.DrawXorLevelLine(&m_memDC, level.level, LevelLineColour(level.kind, AxisColour()));
  }
}

void CGraph::DrawNamedMarkers(SignalWindow& window, const RECT& keepOut) {
  if (buffer_ == nullptr) return;
  const TrendView& view = IndexWindow();
  const double step = view.GetAxisStep();
  if (step == 0.0 || !std::isfinite(step)) return;
  // The readout is drawn over the plot's first line afterwards: a label under it would be hidden.
  markerReadoutBox_ = RECT{};
  if (cursorTextOn && !cursorText_.IsEmpty()) {
    // The text box depends on the font selected in m_memDC, so smallFont_ goes in for the
    // measurement and the former font comes back before the labels are handled.
    CFont* old = m_memDC.SelectObject(smallFont_);
    markerReadoutBox_ = window.TextLineRightBox(&m_memDC, cursorText_, 0);
    m_memDC.SelectObject(old);
  }
  markerLabelBoxes_.clear();
  for (const auto& [id, list] : buffer_->GetMarkerLists()) {
    (void)id;
    if (!list.IsVisible()) continue;
    for (const Marker& marker : list.GetMarkers()) {
      // Position 12.5 with axis start 10 and step 0.5 lies at index 5. The index stays fractional,
      // so a marker can fall between two samples.
      const double index = (marker.position - view.GetAxisStart()) / step;
      const CString label = marker.GetLabel();
      RECT box = window.NamedMarkerLabelBox(&m_memDC, index, label, false);
      // The label is tried at its normal place first and goes to the lower one if it would touch
      // the readout or keepOut. An empty rectangle intersects nothing, so without a readout that
      // test has no effect.
      const bool lower = CRect().IntersectRect(box, markerReadoutBox_) || CRect().IntersectRect(box, keepOut);
      if (lower) box = window.NamedMarkerLabelBox(&m_memDC, index, label, true);
      window.DrawNamedMarker(&m_memDC, index, label, marker.style != 0, lower);
      if (box.right > box.left) markerLabelBoxes_.push_back(box);
    }
  }
}

void CGraph::DrawCurveBands(SignalWindow& window, m7100::SignalSet& set) {
  CurveFileList* list = buffer_ != nullptr ? buffer_->GetCurveFileList() : nullptr;
  if (list == nullptr || !list->IsLoaded()) return;
  Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  GdiplusTarget target{&graphics};
  // The check runs once and its outcome stays in bandsFailed_ and bandMask_. Running it on each
  // redraw would append the warning to bufferMessage_ again and again.
  if (!bandsChecked_) {
    bandsChecked_ = true;
    std::vector<bool> inside;
    if (!list->CheckInside(inside)) {
      bandsFailed_ = true;
      messageColour_ = WarningColour();
      if (!bufferMessage_.IsEmpty()) bufferMessage_ += L" & ";
      bufferMessage_ += g_TextsError.BordersCrossed;
    }
    // One bit per point inside the band: the stems leave those out.
    bandMask_.assign((inside.size() + 31) / 32, 0);
    // Point 37 sets bit 5 of word 1. The word count is rounded up, so 33 points get two words.
    for (std::size_t i = 0; i < inside.size(); ++i)
      if (inside[i]) bandMask_[i / 32] |= 1u << (i % 32);
  }
  const TrendView& view = IndexWindow();
  const int first = view.GetFirstShown();
  const int last = view.GetLastShown();
  if (bandsFailed_) {
    const COLORREF w = WarningColour();
    Gdiplus::Pen stems(Gdiplus::Color(255, GetRValue(w), GetGValue(w), GetBValue(w)), 1.0f);
    // Value vector 0 is the measured curve; the mask leaves stems on the points that lie outside
    // the band.
    window.DrawReducedStems(target, &stems, set.GetValueVector(0), bandMask_, first, last);
  }
  const COLORREF a = AxisColour();
  Gdiplus::Pen band(Gdiplus::Color(125, GetRValue(a), GetGValue(a), GetBValue(a)), 2.0f);
  // Vectors 1 and 2 are drawn as the two edges of the band, in a half-transparent axis colour.
  window.DrawReducedLine(target, &band, set.GetValueVector(1), first, last);
  window.DrawReducedLine(target, &band, set.GetValueVector(2), first, last);
}
