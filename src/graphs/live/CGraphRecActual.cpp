/*
 * Draws the speed, the DC values and the AC waveforms of a recording in three stacked bands. The
 * constructor sizes the per-input vectors from the instrument's channel counts, OnResize gives the
 * panes their rectangles and redraws, and Draw repaints everything from the buffer while it holds
 * the buffer's lock. The drawing helpers also keep the texts they show in members, so the getters
 * can report the last drawing. The instrument may have more inputs than the buffer has entries, so
 * the DC and AC helpers test the index before they ask for an entry.
 */
#include "graphs/live/CGraphRecActual.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "boards/Instrument.h"
#include "buffers/values/DataBufferRecord.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/text/NiceNumbers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/units/Unit.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/BufferLock.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "platform/ui/Dc.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kTextFont = Theme::kLargeStatusFont;
constexpr int kNoticeFont = Theme::kAxisFont;
constexpr int kErrorWord = 9;
constexpr int kDcTitleWord = 8;
constexpr int kFirstInputSet = 2;
constexpr int kInputSets = 4;
// The buffer keeps this many AC and DC entries; inputs beyond them show "off".
constexpr int kEntries = m7100::DataBufferRecord::kChannels;

// Both tests matter to the callers: a value that passes goes into a formatter or becomes an axis
// range.
bool IsNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// A value that cannot be shown as a number shows "-".
CString ValueText(double x) { return IsNumber(x) ? FormatValueDefault(x) : CString(L"-"); }

}  // namespace

CGraphRecActual::CGraphRecActual(m7100::DataBufferRecord* buffer, CWnd* parent, const RECT& rect, UINT id)
    : buffer_(buffer) {
  const Instrument& instrument = GetInstrument();
  // A negative count would become a huge size in the casts below, so it counts as no inputs.
  acCount_ = std::max(instrument.GetAcChannelCount(), 0);
  dcCount_ = std::max(instrument.GetDcChannelCount(), 0);
  speedLabels_.Resize(2);
  for (int k = 0; k < acCount_; ++k) {
    auto pane = std::make_unique<SignalWindowProporcional>();
    for (Axe* axis : {pane->GetAbscissa(), pane->GetOrdinate()}) {
      // DrawAcPane sets both ranges itself and prints the ordinate's limits in the title, so the
      // axes must not round them further.
      axis->SetRangeMode(2);
      axis->SetRoundRange(false);
    }
    acPanes_.push_back(std::move(pane));
  }
  acTitles_.resize(static_cast<std::size_t>(acCount_));
  acNotices_.resize(static_cast<std::size_t>(acCount_));
  acCentres_.resize(static_cast<std::size_t>(acCount_));
  dcLabels_.resize(static_cast<std::size_t>(dcCount_));
  for (int k = 0; k < dcCount_; ++k) {
    TextLabelList& labels = dcLabels_[static_cast<std::size_t>(k)];
    labels.Resize(3);
    // Label 0 holds the fixed title, numbered from 1; DrawDcValues fills label 1 with the value
    // and label 2 with the unit.
    labels.Labels()[0].text.Format(L"%s%d", g_TextsMenuSensors.Dc, k + 1);
  }
  // The window is created last, because a resize or a draw from then on indexes the vectors filled
  // above.
  Create(parent, rect, id);
}

// The window goes while the panes and labels it draws with still exist; the base class destructor
// runs only after they are gone.
CGraphRecActual::~CGraphRecActual() { DestroyWindow(); }

// Input 5 takes set 2 + 5 % 4 = 3. A negative index counts as input 0, which keeps the remainder
// from going negative.
ThemeColourSet& CGraphRecActual::InputColours(int k) {
  return GetTheme().colourSets[static_cast<std::size_t>(kFirstInputSet + std::max(k, 0) % kInputSets)];
}

// All heights derive from the status font's height c: the speed box takes 3c, the DC row the next
// 4c, and the AC panes share what remains.
void CGraphRecActual::OnResize(int width, int height) {
  const int c = GetFontHeight(&GetTheme().Font(kTextFont));
  statusPane_.Place(RECT{1, 0, width - 2, 3 * c}, 1, false);
  speedLabels_.LayoutColumn(statusPane_.GetPlotRect(), c);
  dcPane_.Place(RECT{1, 3 * c, width - 2, 7 * c}, 1, false);
  if (dcCount_ > 0) {
    const RECT& plot = dcPane_.GetPlotRect();
    // The division rounds down, so a few pixels at the right of the row can stay unused.
    const int columnWidth = (plot.right - plot.left) / dcCount_;
    for (int k = 0; k < dcCount_; ++k) {
      const RECT column{plot.left + k * columnWidth, plot.top, plot.left + (k + 1) * columnWidth, plot.bottom};
      dcLabels_[static_cast<std::size_t>(k)].LayoutColumn(column, c);
    }
  }
  if (acCount_ > 0) {
    const int top = 7 * c;
    const int row = (height - top) / acCount_;
    for (int k = 0; k < acCount_; ++k) {
      // The last pane takes the pixels lost in rounding. With height 400, c = 20 and three inputs,
      // the row is 260 / 3 = 86 and the panes end at 226, 312 and 399.
      const int bottom = k + 1 == acCount_ ? height - 1 : top + (k + 1) * row;
      acPanes_[static_cast<std::size_t>(k)]->SetPlotRect(RECT{1, top + k * row, width - 2, bottom}, 1, false);
    }
  }
  Draw(&m_memDC);
}

// Puts the previous font and text colour back, so a caller can go on drawing in its input's
// colour.
void CGraphRecActual::DrawNotice(CDC* dc, SignalWindow& pane, const CString& text) {
  Theme& theme = GetTheme();
  CFont* old = dc->SelectObject(&theme.Font(kNoticeFont));
  const COLORREF colour = dc->SetTextColor(theme.Colour(kErrorWord));
  pane.DrawTextAbovePlotRight(dc, text);
  dc->SetTextColor(colour);
  dc->SelectObject(old);
}

// One text stands for the whole DC row, whose columns are not drawn. The AC titles carry no range
// or unit here, since both come from a buffer entry.
void CGraphRecActual::DrawNoData(CDC* dc) {
  const CString& noData = g_TextsError.NoData;
  dc->SetTextColor(GetTheme().colourSets[0].colour);
  statusPane_.DrawTextLineLeft(dc, g_TextsCommon.Speed, 0);
  statusPane_.DrawTextCentredInPlot(dc, noData);
  speedCentre_ = noData;
  dcPane_.DrawTextLineLeft(dc, g_TextsMenuSensors.Dc, 0);
  dcPane_.DrawTextCentredInPlot(dc, noData);
  for (int k = 0; k < acCount_; ++k) {
    const auto i = static_cast<std::size_t>(k);
    SignalWindowProporcional& pane = *acPanes_[i];
    dc->SetTextColor(InputColours(k).colour);
    pane.DrawTextCentredInPlot(dc, noData);
    pane.DrawPlotFrame(dc);
    acTitles_[i].Format(L"%s%d", g_TextsMenuSensors.Ac, k + 1);
    pane.DrawTextLineLeft(dc, acTitles_[i], 0);
    acCentres_[i] = noData;
  }
}

void CGraphRecActual::DrawSpeed(CDC* dc) {
  dc->SetTextColor(GetTheme().colourSets[0].colour);
  statusPane_.DrawTextLineLeft(dc, g_TextsCommon.Speed, 0);
  const m7100::DataBufferRecord::TachoEntry& tacho = buffer_->GetTachoEntry();
  std::vector<TextLabelList::Label>& labels = speedLabels_.Labels();
  // A disabled tachometer and a speed that is not a number both end in the "off" text.
  if (tacho.enabled && IsNumber(tacho.speed)) {
    FormatSpeedNumberTo(labels[0].text, tacho.speed, GetInstrumentGlobals().precisionParams, true);
    labels[1].text = GetSpeedUnitText();
    speedLabels_.Draw(dc);
    speedCentre_.Empty();
  } else {
    speedCentre_ = g_TextsCommon.Off;
    statusPane_.DrawTextCentredInPlot(dc, speedCentre_);
  }
  statusPane_.DrawPlotFrame(dc);
  highSpeedShown_ = buffer_->GetRecording().streamStatus != 0;
  if (highSpeedShown_) DrawNotice(dc, statusPane_, g_TextsError.HiSpeed);
}

// Collects the numbers of overloaded inputs in work_ during the loop; the notice can be built only
// after it, when the list is complete.
void CGraphRecActual::DrawDcValues(CDC* dc) {
  dc->SetTextColor(GetTheme().Colour(kDcTitleWord));
  dcPane_.DrawTextLineLeft(dc, g_TextsMenuSensors.Dc, 0);
  work_.Empty();
  for (int k = 0; k < dcCount_; ++k) {
    std::vector<TextLabelList::Label>& labels = dcLabels_[static_cast<std::size_t>(k)].Labels();
    dc->SetTextColor(InputColours(k).colour);
    const m7100::DataBufferRecord::DcEntry* entry = k < kEntries ? &buffer_->GetDcEntry(k) : nullptr;
    if (entry != nullptr && entry->enabled) {
      // Overload is tested first, so an overloaded input is listed in the notice even when its
      // sensitivity is 0.
      if (entry->overload != 0) {
        AppendIntToList(work_, entry->channel + 1);
        labels[1].text = L"-";
      } else if (entry->sensitivity == 0.0) {
        // A sensor without a sensitivity gives no value rather than a division by 0.
        labels[1].text = L"-";
      } else {
        // Converts the reading to the sensor's unit: a value of 2.5 with offset 0.5 and
        // sensitivity 0.1 shows 20.
        labels[1].text = ValueText((entry->value - entry->offset) / entry->sensitivity);
      }
      FormatUnitTo(labels[2].text, &entry->unit);
    } else {
      labels[1].text = g_TextsCommon.Off;
      labels[2].text.Empty();
    }
    dcLabels_[static_cast<std::size_t>(k)].Draw(dc);
  }
  dcPane_.DrawPlotFrame(dc);
  if (work_.IsEmpty()) {
    dcNotice_.Empty();
  } else {
    dcNotice_.Format(L"%s %s", g_TextsError.Overload, work_);
    DrawNotice(dc, dcPane_, dcNotice_);
  }
}

// An input that is beyond the buffer's entries, disabled or without samples shows "off" and
// returns early, so the code after that can rely on at least one sample.
void CGraphRecActual::DrawAcPane(CDC* dc, int k) {
  const auto i = static_cast<std::size_t>(k);
  SignalWindowProporcional& pane = *acPanes_[i];
  ThemeColourSet& colours = InputColours(k);
  dc->SetTextColor(colours.colour);
  acNotices_[i].Empty();
  const m7100::DataBufferRecord::AcEntry* entry = k < kEntries ? &buffer_->GetAcEntry(k) : nullptr;
  if (entry == nullptr || !entry->enabled || entry->samples.empty()) {
    acCentres_[i] = g_TextsCommon.Off;
    pane.DrawTextCentredInPlot(dc, acCentres_[i]);
    pane.DrawPlotFrame(dc);
    acTitles_[i].Format(L"%s%d", g_TextsMenuSensors.Ac, k + 1);
    pane.DrawTextLineLeft(dc, acTitles_[i], 0);
    return;
  }
  acCentres_[i].Empty();
  const int n = static_cast<int>(entry->samples.size());
  pane.GetAbscissa()->SetFixedRange(0, n);
  // The larger magnitude sets both limits, which keeps zero in the middle: extremes of -3.2 and
  // 1.5 give -3.2 to 3.2 before widening.
  double m = std::max(std::fabs(entry->minimum), std::fabs(entry->maximum));
  // Extremes that are not numbers give the range of a silent input.
  if (!IsNumber(m)) m = 0.0;
  double lo = -1.0, hi = 1.0;
  // A silent input keeps a symmetric range, so its line runs through the middle of the pane.
  if (m > 0.0) {
    lo = -m;
    hi = m;
    WidenToNiceRange(lo, hi);
  }
  pane.GetOrdinate()->SetFixedRange(lo, hi);
  // Only the curve is clipped to the pane; the clip is lifted before the frame, the title and the
  // notice.
  pane.ClipTo(dc);
  pane.DrawLine(dc, &colours.pen, entry->samples, 0, n - 1);
  pane.Unclip(dc);
  pane.DrawPlotFrame(dc);
  acTitles_[i].Format(L"%s%d (%s;%s)%s", g_TextsMenuSensors.Ac, k + 1, FormatValueDefault(lo), FormatValueDefault(hi),
                      FormatUnit(&entry->unit));
  pane.DrawTextLineLeft(dc, acTitles_[i], 0);
  // A sensor-supply fault hides any overload of the same input.
  if (entry->icpError != 0) {
    acNotices_[i] = g_TextsError.Icp;
  } else if (entry->overload != 0) {
    acNotices_[i] = g_TextsError.Overload;
  }
  if (!acNotices_[i].IsEmpty()) DrawNotice(dc, pane, acNotices_[i]);
}

void CGraphRecActual::Draw(CDC* dc) {
  Theme& theme = GetTheme();
  dc->FillRect(&m_clientRect, &theme.graphBrushes[0]);
  CFont* oldFont = dc->SelectObject(&theme.Font(kTextFont));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->GetTextColor();
  // The helpers hold references to entries inside the buffer, so the lock lasts until the drawing
  // is finished.
  BufferLock lock(buffer_);
  // DrawNoData does not touch these two, so without the reset they would still report the drawing
  // before.
  highSpeedShown_ = false;
  dcNotice_.Empty();
  if (buffer_ == nullptr || !buffer_->HasData()) {
    DrawNoData(dc);
  } else {
    DrawSpeed(dc);
    DrawDcValues(dc);
    for (int k = 0; k < acCount_; ++k) DrawAcPane(dc, k);
  }
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}
