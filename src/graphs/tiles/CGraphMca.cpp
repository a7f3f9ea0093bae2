/*
 * Shows the result of a motor current analysis: four condition tiles in the corners, a table and a
 * phasor diagram between them, a row of phase currents and a message box below. BuildHeaderTexts
 * fixes the phase count and colours, BuildView the units, and LayoutSignalWindows the rectangles
 * and table fonts; DrawData relies on all of these. It reads the numbers afresh from the buffer's
 * result array at each drawing and keeps the texts it drew in members. Values that are no numbers
 * are replaced before they reach a formatter or painter.
 */
#include "graphs/tiles/CGraphMca.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <limits>

#include "buffers/values/DataBufferMca.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/tiles/TileGrid.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsModules.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kRowMetric = 14;  // the row height of height class 0
constexpr int kTextColour = 13;
constexpr int kInactiveColour = 12;
constexpr int kTileFont = 3;
constexpr int kMargin = 5;
// Both limits are exclusive: 84 is still good, 85 to 169 is a warning and 170 upwards a danger. A
// byte of 0 means not evaluated.
constexpr int kWarningAbove = 84;
constexpr int kDangerAbove = 169;
constexpr UINT kLabelFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr UINT kValueFormat = DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
const wchar_t* const kFontSample = L"NR: 888.88 RPM";
// The widest value the column holds: a speed of four digits (RPM) with two decimals.
const wchar_t* const kColumnSample = L"8888.88";
// The slip in per cent is the slip again, in another unit: it carries the slip's label.
const wchar_t* const kTableLabels[CGraphMca::kTableLines] = {L"L:", L"NS:", L"NR:", L"s:", L"s:", L"thd:"};

// Result values of the MCSA buffer.
constexpr std::size_t kConditionBytes = 0;
// First of three successive values, one for each phase; kAngles starts a like run.
constexpr std::size_t kCurrents = 1;
constexpr std::size_t kAngles = 4;
constexpr std::size_t kLineFrequency = 10;
constexpr std::size_t kSynchronousSpeed = 11;
constexpr std::size_t kRotorSpeed = 12;
constexpr std::size_t kSlip = 13;

bool IsNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

std::array<BYTE, 4> ConditionBytes(const m7100::DataBufferMca& mca) {
  // The first result is not a number but four bytes packed into the bits of a float, so the bits
  // are copied and not converted. The lowest byte is the rotor, then stator, eccentricity and
  // power quality. Bits 0x00AA5501 give 1, 85, 170 and 0: good, warning, danger and not evaluated.
  const auto bits = std::bit_cast<std::uint32_t>(mca.GetResults()[kConditionBytes]);
  return {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
          static_cast<BYTE>(bits >> 24)};
}

// A value that is no number (or the no-value mark) shows "-".
CString NumberOrDash(CString (*format)(const float*), const float& value) {
  return IsNumber(value) ? format(&value) : CString(L"-");
}

// A phase angle that is no number draws as none.
double AngleOrNone(float angle) { return IsNumber(angle) ? angle : std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

CGraphMca::CGraphMca() {
  heightClass_ = 4;
  for (DisplayIconBars& tile : conditions_) tile.SetFramed(true);
  for (McaPhaseTiles& tile : phases_) tile.SetFramed(true);
  messageBox_.SetFramed(true);
  messageBox_.SetFont(&GetTheme().Font(kTileFont));
  messageBox_.SetTextColour(GetTheme().Colour(kTextColour));
  for (int i = 0; i < kPhases; ++i) {
    CString caption;
    caption.Format(L"%d%s", i + 1, g_TextsMeasDlg.DetectRMS);
    phases_[static_cast<std::size_t>(i)].SetTexts(L"I", caption);
  }
}

CGraphMca::~CGraphMca() = default;

m7100::DataBufferMca* CGraphMca::Mca() const { return dynamic_cast<m7100::DataBufferMca*>(buffer_); }

// Stricter than IsDataValid: the buffer must also be an MCSA buffer, so Mca() is not null whenever
// this holds. An unframed graph without data therefore counts as valid, yet draws as one without a
// result.
bool CGraphMca::HasResult() const { return buffer_ != nullptr && buffer_->HasData() && Mca() != nullptr; }

bool CGraphMca::IsDataValid() { return (buffer_ != nullptr && buffer_->HasData()) || !frameOn; }

bool CGraphMca::HasValues() { return CGraph::HasValues() || !frameOn; }

// The least height at which LayoutSignalWindows still shows the message box: four message lines
// plus 3 or 3.5 rows. With rows of 40 pixels that is 120 or 140 below the four lines.
int CGraphMca::GetHeaderHeight() const {
  const int rows = GraphMetrics[kRowMetric];
  const int below = GetInstrumentGlobals().interfaceStyle == 2 ? 3 * rows : rows * 7 / 2;
  return messageBox_.GetHeightForLines(4) + below;
}

void CGraphMca::Recompute() {
  if (buffer_ != nullptr && buffer_->HasData()) {
    UpdateSpeedText();
    UpdateBufferMessage();
    return;
  }
  // Clears what an earlier buffer left, so that no old speed or message stays beside an empty
  // graph.
  progressText_.Empty();
  speedText_.Empty();
  bufferMessage_.Empty();
}

void CGraphMca::BuildHeaderTexts() {
  CGraph::BuildHeaderTexts();
  Theme& theme = GetTheme();
  const MeasDef* def = buffer_ != nullptr ? &buffer_->GetCurrentMeasDef() : nullptr;
  const std::uint8_t* threePhase = def != nullptr ? def->GetMcsaThreePhasePtrConst() : nullptr;
  // Three phases are assumed unless the definition has the setting and it is 0. No buffer thus
  // also gives three.
  phaseCount_ = threePhase == nullptr || *threePhase != 0 ? kPhases : 1;
  for (int i = 0; i < kPhases; ++i) {
    COLORREF colour = theme.Colour(kInactiveColour);
    if (i < phaseCount_) {
      const std::uint8_t* channel = def != nullptr ? def->GetChannelPtrByIndexConst(static_cast<unsigned>(i)) : nullptr;
      // Channels cycle through the colour sets 2 to 5, so channel 5 takes set 3. An active phase
      // without a known channel takes set 0.
      colour = channel != nullptr ? theme.colourSets[2 + *channel % 4].colour : theme.colourSets[0].colour;
    }
    // Tile and phasor get the same colour, which is what links a pointer in the diagram to its
    // current.
    phasor_.SetPhaseColour(i, colour);
    phases_[static_cast<std::size_t>(i)].SetColour(colour);
  }
}

void CGraphMca::BuildView() {
  m7100::DataBufferMca* mca = Mca();
  for (int i = 0; i < kPhases; ++i) {
    // The unit comes from the spectrum buffer of the same phase, as the result array holds bare
    // numbers. A missing buffer passes a null unit on.
    m7100::DataBuffer* spectrum = mca != nullptr ? mca->GetPhaseSpectrumBuffer(i) : nullptr;
    const m7100::Unit* unit = spectrum != nullptr ? spectrum->GetCurrentMeasDef().GetUnitConst() : nullptr;
    phases_[static_cast<std::size_t>(i)].SetUnit(FormatUnit(unit));
  }
}

void CGraphMca::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  int a = left, b = right;
  const int c = top;
  int d = bottom;
  if (frameOn) {
    ++a;
    --b;
    --d;
  }
  const int rows = GraphMetrics[kRowMetric];
  // In a window too low for everything the message box gives up its place: its height becomes 0
  // and the parts above move down.
  showMessages_ = d - c >= GetHeaderHeight();
  const int messageHeight = showMessages_ ? messageBox_.GetHeightForLines(4) : 0;
  messageBox_.SetRect(CRect(a, d - messageHeight, b, d));

  // The layout runs from the bottom up: message box, one free pixel line, row of phases, and what
  // remains up to the top for conditions, table and diagram.
  const int o = d - messageHeight - 1;
  TileGrid grid;
  grid.SetRect(CRect(a, o - rows, b, o));
  grid.Init(1, kPhases, 1, 1);
  for (int i = 0; i < kPhases; ++i) phases_[static_cast<std::size_t>(i)].SetRect(grid.GetCellRect(0, i));

  const int u = o - rows;
  const int w = grid.GetCellRect(0, 2).Width() * 4 / 5;
  const int y0 = c + GetFontHeight(smallFont_) + kMargin;
  // Two tiles stand above each other in this space. A space of 100 allows 50 - 10 = 40 for each,
  // which leaves 15 pixels between them after the lower margin; a tile is never higher than one
  // row.
  const int e = std::min((u - y0) / 2 - 10, rows);
  conditions_[0].LayoutBars(CRect(a + kMargin, y0, a + w + kMargin, y0 + e), true);
  conditions_[1].LayoutBars(CRect(a + kMargin, u - e - kMargin, a + w + kMargin, u - kMargin), true);
  conditions_[2].LayoutBars(CRect(b - w - kMargin, u - e - kMargin, b - kMargin, u - kMargin), true);
  conditions_[3].LayoutBars(CRect(b - w - kMargin, y0, b - kMargin, y0 + e), true);
  LayoutTable(a + w + kMargin, b - w - kMargin, y0, u);
  // LayoutTable must have run before this, because both the unit column and tableFont_ come from
  // it. The diagram starts to the right of the widest unit text expected there.
  const int unitWidth = GetTextSizeInFont(tableFont_, L"RPM").cx;
  phasor_.SetRect(CRect(GetTableUnitRect(0).left + unitWidth, c, b - w - kMargin, u));
}

void CGraphMca::LayoutTable(int left, int right, int top, int bottom) {
  // The size is chosen by measuring the bold fonts, against a third of the width. The same index
  // then picks the normal font for labels and units and the bold one for values.
  const int index = FindFittingFontIndex(BoldFontTable(), m_memDC, (right - left) / 3, (bottom - top) / 5,
                                         kFontSample, 4);
  tableFont_ = GetThemeObjectClamped(NormalFontTable(), index);
  tableValueFont_ = GetThemeObjectClamped(BoldFontTable(), index);
  const CSize column = GetTextSizeInFont(tableValueFont_, kColumnSample);
  const CSize blank = GetTextSizeInFont(tableValueFont_, L" ");
  columnWidth_ = column.cx;
  lineHeight_ = column.cy;
  blankWidth_ = blank.cx;
  blankHeight_ = blank.cy;
  // Labels have a column of their own left of the values, so that a long value never runs
  // into its label.
  labelWidth_ = 0;
  for (const wchar_t* label : kTableLabels) {
    labelWidth_ = std::max<int>(labelWidth_, GetTextSizeInFont(tableFont_, label).cx);
  }
  labelWidth_ += blankWidth_;
  tableLeft_ = left + 6 * blankWidth_;
  tableTop_ = top;
}

const wchar_t* CGraphMca::GetTableLabel(int line) {
  return line >= 0 && line < kTableLines ? kTableLabels[line] : L"";
}

CRect CGraphMca::GetTableLabelRect(int line) const {
  const int top = tableTop_ + line * lineHeight_;
  // The three columns build on each other. With a left edge of 100, a label width of 40, a column
  // of 60 and a blank of 5, the label runs from 100 to 140, the value to 200 and the unit from 205
  // to 265.
  return CRect(tableLeft_, top, tableLeft_ + labelWidth_, top + lineHeight_);
}

CRect CGraphMca::GetTableValueRect(int line) const {
  const CRect label = GetTableLabelRect(line);
  return CRect(label.right, label.top, label.right + columnWidth_, label.bottom);
}

CRect CGraphMca::GetTableUnitRect(int line) const {
  const CRect value = GetTableValueRect(line);
  return CRect(value.right + blankWidth_, value.top, value.right + blankWidth_ + columnWidth_, value.bottom);
}

CString CGraphMca::BuildMessage(const std::array<BYTE, 4>& conditions, std::uint32_t status) {
  const TextsMCA& t = g_TextsMCA;
  const CString* texts[4][2] = {{&t.RotorWarning, &t.RotorDanger},
                                {&t.StatorWarning, &t.StatorDanger},
                                {&t.EccentricityWarning, &t.EccentricityDanger},
                                {&t.PowerQualityWarning, &t.PowerQualityDanger}};
  CString message;
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    const CString* text = nullptr;
    // Danger is tested first, since a byte above that limit is above the warning limit too. Each
    // condition adds at most one text, on a line of its own, in the order of the bytes.
    if (conditions[i] > kDangerAbove) {
      text = texts[i][1];
    } else if (conditions[i] > kWarningAbove) {
      text = texts[i][0];
    }
    if (text == nullptr) continue;
    if (!message.IsEmpty()) message += L"\n";
    message += *text;
  }
  // Warnings and dangers are returned whatever the status says; a status in doubt only holds back
  // the good verdict.
  if (!message.IsEmpty()) return message;
  // A condition not evaluated (its tile reads "undef") or evaluated on a line frequency or
  // speed the motor did not have is no good condition either: no verdict.
  const bool allEvaluated = std::none_of(conditions.begin(), conditions.end(), [](BYTE b) { return b == 0; });
  return allEvaluated && (status & m7100::DataBufferMca::kEvaluationInDoubt) == 0 ? t.MotorOk : CString();
}

void CGraphMca::DrawTable(const m7100::DataBufferMca& mca) {
  CDC* dc = &m_memDC;
  const auto& r = mca.GetResults();
  const float synchronous = r[kSynchronousSpeed];
  // A synchronous speed of 0 gives infinity or NaN here, which the test at the fifth table value
  // turns into a dash. A slip of 30 at 1500 gives 2 per cent.
  const double slipPercent = r[kSlip] * 100.0 / synchronous;
  tableValues_[0] = NumberOrDash(FormatMcaFloat, r[kLineFrequency]);
  tableValues_[1] = NumberOrDash(FormatMcaSpeed, r[kSynchronousSpeed]);
  tableValues_[2] = NumberOrDash(FormatMcaSpeed, r[kRotorSpeed]);
  tableValues_[3] = NumberOrDash(FormatMcaRatio, r[kSlip]);
  // No synchronous speed gives no slip in per cent.
  tableValues_[4] = synchronous != 0.0f && IsNumber(slipPercent) ? FormatMcaValue(slipPercent, 2) : CString(L"-");
  const double distortion = mca.GetLargestValue7To9();
  // The distortion is a fraction, so 0.05 is shown as 5 per cent.
  tableValues_[5] = IsNumber(distortion) ? FormatMcaValue(distortion * 100.0, 2) : CString(L"-");

  const CString frequencyUnit = GetFrequencyUnitText();
  const CString speedUnit = GetSpeedUnitText();
  // Null marks the two lines in per cent, whose sign does not depend on the unit settings.
  const CString* units[kTableLines] = {&frequencyUnit, &speedUnit, &speedUnit, &speedUnit, nullptr, nullptr};
  const CString percent(L"%");
  CFont* oldFont = dc->SelectObject(tableFont_);
  for (int k = 0; k < kTableLines; ++k) {
    CRect label = GetTableLabelRect(k);
    CRect value = GetTableValueRect(k);
    CRect unit = GetTableUnitRect(k);
    dc->SelectObject(tableFont_);
    dc->DrawText(kTableLabels[k], static_cast<int>(std::wcslen(kTableLabels[k])), &label, kLabelFormat);
    dc->DrawText(units[k] != nullptr ? *units[k] : percent, &unit, kLabelFormat);
    dc->SelectObject(tableValueFont_);
    dc->DrawText(tableValues_[static_cast<std::size_t>(k)], &value, kValueFormat);
  }
  dc->SelectObject(oldFont);
}

void CGraphMca::DrawData() {
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  dc->SetTextColor(theme.Colour(kTextColour));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const bool valid = HasResult();
  m7100::DataBufferMca* mca = valid ? Mca() : nullptr;
  const std::array<BYTE, 4> bytes = mca != nullptr ? ConditionBytes(*mca) : std::array<BYTE, 4>{};

  const TextsMCA& t = g_TextsMCA;
  const CString* names[4] = {&t.Rotor, &t.Stator, &t.Eccentricity, &t.PowerQuality};
  for (std::size_t i = 0; i < conditions_.size(); ++i) {
    // Only a real result passes its byte to the level painter, where 0 has a meaning of its own.
    // Without a result the tile gets just its name and level 0.
    if (valid) {
      PaintDisplayIconLevel(conditions_[i], dc, *names[i], bytes[i]);
    } else {
      PaintDisplayIcon(conditions_[i], dc, *names[i], 0);
    }
  }
  // The texts are emptied even when no table follows, so they match what this drawing shows.
  for (CString& value : tableValues_) value.Empty();
  if (mca != nullptr) DrawTable(*mca);

  // The diagram compares the angles of three currents and is left out for a single-phase
  // measurement.
  phasorDrawn_ = mca != nullptr && phaseCount_ == kPhases;
  if (phasorDrawn_) {
    const auto& r = mca->GetResults();
    PaintPhasorDiagram(phasor_, dc, AngleOrNone(r[kAngles]), AngleOrNone(r[kAngles + 1]), AngleOrNone(r[kAngles + 2]),
                       mca->GetHeader().GetAnglesCounting());
  }
  for (int i = 0; i < kPhases; ++i) {
    // DBL_MAX stands for no current. It stays for a missing result, for a phase that was not
    // measured and for a value that is no number, so all three tiles are painted every time.
    double current = DBL_MAX;
    if (mca != nullptr && i < phaseCount_) {
      const float value = mca->GetResults()[kCurrents + static_cast<std::size_t>(i)];
      if (IsNumber(value)) current = value;
    }
    PaintDisplayValue(phases_[static_cast<std::size_t>(i)], dc, current);
  }

  // The message is emptied first and built only when the box is shown. The box itself is painted
  // even with an empty message, for instance when there is no verdict.
  message_.Empty();
  if (showMessages_) {
    if (valid) message_ = BuildMessage(bytes, mca != nullptr ? mca->GetHeader().status : 0);
    PaintDisplayText(messageBox_, dc, message_, false);
  }
  dc->SetBkMode(oldMode);
  if (valid) DrawMessageLine(staticWindow_);
}
