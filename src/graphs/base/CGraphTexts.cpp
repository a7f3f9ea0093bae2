// The value texts of a graph: the cursor readouts, the value lines of results, the value
// table, the message lines inside plots and the point tables of marked points. Every value
// is shown as the plot shows it (through its axis); a value without a number prints "-".

#include <cmath>
#include <memory>

#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferGaps.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/signals/SignalSet.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/CGraph.h"
#include "graphs/plot/SignalWindow.h"
#include "texts/DateTexts.h"
#include "texts/MeasNames.h"
#include "texts/NumberTexts.h"
#include "texts/SensorTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

using Formatter = CString (*)(double);

// Besides NaN and the infinities this rejects the library's own undefined marker, so a value
// missing for either reason ends up as "-" in Text.
bool HasNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// "-" for no value, whatever the formatter would print.
CString Text(Formatter format, double x) { return HasNumber(x) ? format(x) : CString(L"-"); }

}  // namespace

// ---- Cursor readouts

namespace {

// ord stays empty unless withOrder is set, so callers test the flag before they choose a format
// with an order part.
struct ReadoutParts {
  CString f;
  CString ord;
  bool withOrder = false;
};

}  // namespace

// f, and ord when the graph knows a speed.
static ReadoutParts CursorParts(CGraph& graph, SignalWindow& window, const TrendView& view) {
  ReadoutParts parts;
  const int cursor = view.GetCursor();
  // The frequency goes through the abscissa axis, whereas the order below is worked out from the
  // raw index and step and so does not depend on how the axis displays its values.
  parts.f = Text(&FormatFixed4, Axe::DisplayedValue(window.GetAbscissa(), cursor));
  const double speed = graph.GetSpeedFrequency();
  // A speed of 0 would divide by zero and an undefined one would give a meaningless order; in both
  // cases the readout simply leaves the order out.
  if (speed != 0.0 && HasNumber(speed)) {
    parts.withOrder = true;
    // Index times step is the frequency, and dividing by the speed gives the order: cursor 200
    // with step 0.5 and speed 25 gives 100 / 25 = 4.
    parts.ord = Text(&FormatFixed3, cursor * view.GetAxisStep() / speed);
  }
  return parts;
}

// Only builds cursorText_; nothing appears until DrawCursorText puts it into a plot. The value is
// converted by the ordinate of the given window, so that must be the window the curve is plotted
// in.
void CGraph::SetCursorTextAmplitude(SignalWindow& window, double value, const CString& name) {
  const ReadoutParts p = CursorParts(*this, window, IndexWindow());
  const CString v = Text(&FormatGraphValue, Axe::DisplayedValue(window.GetOrdinate(), value));
  if (p.withOrder) {
    cursorText_.Format(L"f=%s; ord=%s; %s=%s", p.f, p.ord, name, v);
  } else {
    cursorText_.Format(L"f=%s; %s=%s", p.f, name, v);
  }
}

// Differs from SetCursorTextAmplitude only in the formatter used for the value.
void CGraph::SetCursorTextFixed(SignalWindow& window, double value, const CString& name) {
  const ReadoutParts p = CursorParts(*this, window, IndexWindow());
  const CString v = Text(&FormatFixed2, Axe::DisplayedValue(window.GetOrdinate(), value));
  if (p.withOrder) {
    cursorText_.Format(L"f=%s; ord=%s; %s=%s", p.f, p.ord, name, v);
  } else {
    cursorText_.Format(L"f=%s; %s=%s", p.f, name, v);
  }
}

// The coherence is converted by the ordinate of its own window, because the axis of the value's
// window would scale it wrongly.
void CGraph::SetCursorTextCoherence(SignalWindow& window, double value, const CString& name, double coherence,
                                    SignalWindow& coherenceWindow) {
  const ReadoutParts p = CursorParts(*this, window, IndexWindow());
  const CString v = Text(&FormatGraphValue, Axe::DisplayedValue(window.GetOrdinate(), value));
  const CString c = Text(&FormatFixed2, Axe::DisplayedValue(coherenceWindow.GetOrdinate(), coherence));
  if (p.withOrder) {
    cursorText_.Format(L"f=%s; ord=%s; %s=%s; Coh=%s", p.f, p.ord, name, v, c);
  } else {
    cursorText_.Format(L"f=%s; %s=%s; Coh=%s", p.f, name, v, c);
  }
}

void CGraph::SetCursorTextPhase(SignalWindow& window, double value, const CString& name) {
  const CString v = Text(&FormatPhase, Axe::DisplayedValue(window.GetOrdinate(), value));
  // An order spectrum is handled before CursorParts is called: its index times step is already an
  // order, and dividing that by the speed would be wrong. A missing buffer falls through to the
  // frequency form.
  if (buffer_ != nullptr && buffer_->GetCurrentMeasDef().IsOrderSpectrum()) {
    // The abscissa already counts orders.
    const CString ord = Text(&FormatFixed4, Axe::DisplayedValue(window.GetAbscissa(), IndexWindow().GetCursor()));
    cursorText_.Format(L"ord=%s; %s=%s", ord, name, v);
    return;
  }
  const ReadoutParts p = CursorParts(*this, window, IndexWindow());
  if (p.withOrder) {
    cursorText_.Format(L"f=%s; ord=%s; %s=%s", p.f, p.ord, name, v);
  } else {
    cursorText_.Format(L"f=%s; %s=%s", p.f, name, v);
  }
}

// Both values come from the caller and each goes through its own axis; the cursor index and the
// speed play no part here.
void CGraph::SetCursorTextXY(SignalWindow& window, const CString& xName, double x, const CString& yName, double y) {
  cursorText_.Format(L"%s=%s; %s=%s", xName, Text(&FormatGraphValue, Axe::DisplayedValue(window.GetAbscissa(), x)),
                     yName, Text(&FormatGraphValue, Axe::DisplayedValue(window.GetOrdinate(), y)));
}

// The time comes from the window's own index conversion, for the cursor index given by the caller,
// so a graph with a second cursor can pass that one instead of the view's.
void CGraph::SetCursorTextTime(SignalWindow& window, double value, const CString& name, int cursor) {
  const CString t = Text(&FormatFixed4, window.IndexToAbscissa(cursor));
  cursorText_.Format(L"t=%s; %s=%s", t, name,
                     Text(&FormatGraphValue, Axe::DisplayedValue(window.GetOrdinate(), value)));
}

// Uses the cursor of the graph's index window; the overload below takes any other cursor index.
void CGraph::SetCursorTextTimeTotals(SignalWindow& window, double value, const CString& name, double totalRms,
                                     double totalPeak) {
  SetCursorTextTimeTotals(window, value, name, totalRms, totalPeak, IndexWindow().GetCursor());
}

void CGraph::SetCursorTextTimeTotals(SignalWindow& window, double value, const CString& name, double totalRms,
                                     double totalPeak, int cursor) {
  // One ordinate converts the value and both totals, so the three numbers are in the same display
  // unit and can be compared directly.
  const Axe* y = window.GetOrdinate();
  const CString t = Text(&FormatFixed4, window.IndexToAbscissa(cursor));
  cursorText_.Format(L"t=%s; %s=%s; totRMS=%s; tot0P=%s", t, name,
                     Text(&FormatGraphValue, Axe::DisplayedValue(y, value)),
                     Text(&FormatGraphValue, Axe::DisplayedValue(y, totalRms)),
                     Text(&FormatGraphValue, Axe::DisplayedValue(y, totalPeak)));
}

// ---- Value lines

namespace {

// The first curve style decides; without styles the theme's first colour set stands in. The first
// pointer in a non-empty list must not be null.
COLORREF FirstStyleColour(const std::vector<ThemeColourSet*>& styles) {
  return styles.empty() ? GetTheme().colourSets[0].colour : styles.front()->colour;
}

// Passes on the angle-counting flag of the buffer header for FormatPhaseSense; without a buffer
// the answer is false.
bool AgainstRotation(const m7100::DataBuffer* buffer) {
  return buffer != nullptr && buffer->GetHeader().GetAnglesCounting();
}

}  // namespace

// Besides building valueText_, this sets the text colour of m_memDC and leaves it set, so it also
// affects whatever is drawn there next. The other value-line setters do the same.
void CGraph::SetOrderValueText(Axe& abscissa, const CString& unit, double amplitude, double phase) {
  m_memDC.SetTextColor(FirstStyleColour(curveStyles_));
  const std::uint32_t status = buffer_ != nullptr ? buffer_->GetHeader().status : 0;
  // With an overload the measured numbers are not shown: both turn into dashes, while the unit and
  // the degree sign stay.
  if (m7100::HasOverload(status)) {
    valueText_.Format(L"- %s;  ", unit);
    valueText_ += L"-\u00B0";
    return;
  }
  // The amplitude goes through the axis handed in, but the phase is printed as it comes.
  valueText_.Format(L"%s %s;  %s%s", Text(&FormatValueDefault, Axe::DisplayedValue(&abscissa, amplitude)), unit,
                    Text(&FormatPhase, phase), FormatPhaseSense(AgainstRotation(buffer_)));
}

void CGraph::SetBinaryValueText() {
  m_memDC.SetTextColor(GetTheme().colourSets[0].colour);
  // The cast gives null for a missing buffer and for one of another kind; both read "0", just as a
  // byte value of 0 does. Any other byte value reads "1".
  const auto* binary = dynamic_cast<const m7100::DataBufferBinary*>(buffer_);
  valueText_ = binary != nullptr && binary->GetByteValue() != 0 ? L"1" : L"0";
}

void CGraph::SetGapValuesText() {
  m_memDC.SetTextColor(GetTheme().colourSets[0].colour);
  const auto* gaps = dynamic_cast<const m7100::DataBufferGaps*>(buffer_);
  // A buffer of another kind clears the text, so no gap values of an earlier record remain.
  if (gaps == nullptr) {
    valueText_.Empty();
    return;
  }
  const std::uint32_t status = gaps->GetHeader().status;
  // Channel 0 belongs to gap A and channel 1 to gap B.
  const bool overA = m7100::IsOverload(0, status);
  const bool overB = m7100::IsOverload(1, status);
  const CString& unit = ordinateUnitText_;
  // Gives the number with its unit, or on overload the caller's format, which holds a dash and
  // takes only the unit. The number does not pass through an axis here.
  auto value = [&](double x, bool over, const wchar_t* overFormat) {
    CString text;
    if (over) {
      text.Format(overFormat, unit);
    } else {
      text.Format(L"%s %s", Text(&FormatValueDefault, x), unit);
    }
    return text;
  };
  // X and Y are dashed as soon as either channel is overloaded. With an overload on channel 0
  // alone, A, X and Y show dashes and only B keeps its number.
  valueText_.Format(L"A: %s; B: %s; X: %s; Y: %s", value(gaps->GetGapA(), overA, L"- %s;  "),
                    value(gaps->GetGapB(), overB, L"- %s"), value(gaps->GetX(), overA || overB, L"- %s;  "),
                    value(gaps->GetY(), overA || overB, L"- %s;  "));
}

void CGraph::SetPhaseShiftText(double phaseDifference, double ratio, double coherence) {
  m_memDC.SetTextColor(GetTheme().colourSets[0].colour);
  // The ratio and the coherence are printed without a unit or axis conversion; only the phase
  // carries a sense, taken from the buffer header.
  valueText_.Format(L"%s: %s%s; %s: %s; coh: %s", L"\u03A6B-\u03A6A", Text(&FormatPhase, phaseDifference),
                    FormatPhaseSense(AgainstRotation(buffer_)), L"B/A", Text(&FormatValueDefault, ratio),
                    Text(&FormatFixed2, coherence));
}

// ---- Value table

void CGraph::AddValueTableRow(const CString& name, const CString& value, const CString& unit, DWORD status) {
  const COLORREF colour = ValueColour();
  valueTable_.AddCell(std::make_shared<Tools::TableStrCell>(name + L": ", &smallFont_, DT_LEFT, colour));
  valueTable_.AddCell(std::make_shared<Tools::TableStrCell>(value, &smallFont_, DT_RIGHT, colour));
  valueTable_.AddCell(std::make_shared<Tools::TableStrCell>(L" " + unit, &smallFont_, DT_LEFT, colour));
  // A row has three cells, and a fourth in the warning colour only when the status is not 0.
  // NextRow closes the row in either case, so the next call starts at the first column again.
  if (status != 0) {
    CString text;
    FormatMeasStatus(text, status);
    valueTable_.AddCell(std::make_shared<Tools::TableStrCell>(L" " + text, &smallFont_, DT_LEFT, WarningColour()));
  }
  valueTable_.NextRow();
}

// ---- Drawing

void CGraph::DrawCursorText(SignalWindow& window) {
  if (!cursorTextOn) return;
  // m_memDC is shared by the drawing methods, so the previous font is put back after use.
  CFont* old = m_memDC.SelectObject(smallFont_);
  window.DrawTextLineRight(&m_memDC, cursorText_, 0);
  m_memDC.SelectObject(old);
}

void CGraph::DrawCursorTextOnBackground(SignalWindow& window) {
  if (!cursorTextOn) return;
  CFont* old = m_memDC.SelectObject(smallFont_);
  // Measured with the same font, text and line number that DrawCursorText uses; if one of them
  // changed there alone, the filled box would no longer match the text.
  const RECT box = window.TextLineRightBox(&m_memDC, cursorText_, 0);
  m_memDC.SelectObject(old);
  // An empty box, as for a text without width, is not filled.
  if (box.right > box.left) m_memDC.FillSolidRect(&box, GetTheme().Colour(Theme::kGraphBackgroundWord));
  DrawCursorText(window);
}

namespace {

// An empty message returns before the DC is touched. Otherwise font and colour are put back, so
// the caller's DC state survives.
void DrawMessageLineAt(CDC& dc, SignalWindow& window, const CString& message, COLORREF colour, CFont* font,
                       int line) {
  if (message.IsEmpty()) return;
  CFont* oldFont = dc.SelectObject(font);
  const COLORREF old = dc.SetTextColor(colour);
  window.DrawTextLineRight(&dc, message, line);
  dc.SetTextColor(old);
  dc.SelectObject(oldFont);
}

}  // namespace

void CGraph::DrawMessageLine(SignalWindow& window) {
  DrawMessageLineAt(m_memDC, window, bufferMessage_, messageColour_, smallFont_, 0);
}

void CGraph::DrawMessageSecondLine(SignalWindow& window) {
  DrawMessageLineAt(m_memDC, window, bufferMessage_, messageColour_, smallFont_, 1);
}

// With right and top alignment, x is the right edge of the text and y its top, so a longer message
// grows to the left.
void CGraph::DrawMessageAt(int x, int y) {
  if (bufferMessage_.IsEmpty()) return;
  CFont* oldFont = m_memDC.SelectObject(smallFont_);
  const COLORREF old = m_memDC.SetTextColor(messageColour_);
  const UINT align = m_memDC.SetTextAlign(TA_RIGHT | TA_TOP);
  m_memDC.TextOut(x, y, bufferMessage_);
  m_memDC.SetTextAlign(align);
  m_memDC.SetTextColor(old);
  m_memDC.SelectObject(oldFont);
}

void CGraph::DrawEdgeTexts(SignalWindow& window, int y, const FILETIME& start, const FILETIME& end) {
  CFont* oldFont = m_memDC.SelectObject(smallFont_);
  const RECT& rect = window.GetPaneRect();
  // Only this first call returns the caller's alignment; the second one below would return the
  // left alignment set here, which is why its result is not kept.
  const UINT align = m_memDC.SetTextAlign(TA_LEFT | TA_TOP);
  m_memDC.TextOut(rect.left, y, FormatFileTime(start));
  m_memDC.SetTextAlign(TA_RIGHT | TA_TOP);
  m_memDC.TextOut(rect.right, y, FormatFileTime(end));
  m_memDC.SetTextAlign(align);
  m_memDC.SelectObject(oldFont);
}

CString CGraph::GetAnglesCountingText() const { return FormatPhaseSense(AgainstRotation(buffer_)); }

// The space is added even when one side is empty, so an empty b leaves a trailing space.
CString JoinWithSpace(const CString& a, const CString& b) { return a + L" " + b; }

// ---- Point tables

namespace {

// Reads the first value vector of the set. A marked index outside it, below 0 or past the end,
// gives the undefined value, which the table then prints as "-".
double ValueAt(const m7100::SignalSet& set, int index) {
  const std::vector<double>& values = set.GetValueVector(0);
  if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return m7100::UndefinedValue();
  return values[static_cast<std::size_t>(index)];
}

}  // namespace

// Fills and draws a table with a header row of units and one row per marked point. Without b the
// third column is dropped: three marked points make 4 x 3 cells with both sets and 4 x 2 with one.
void CGraph::DrawPointTableOf(SignalWindow& window, m7100::SignalSet* a, m7100::SignalSet* b,
                              const Axe* abscissa) {
  const std::vector<std::int32_t>* marked = buffer_ != nullptr ? &buffer_->GetMarkedPoints() : nullptr;
  if (marked == nullptr || marked->empty() || a == nullptr) return;
  Theme& theme = GetTheme();
  CFont* font = &theme.Font(Theme::kAxisFont);
  const int columns = b != nullptr ? 3 : 2;
  pointTable_.Setup(static_cast<int>(marked->size()) + 1, columns, font);
  // The sample text reserves room for a long number, so the value cells need no fitting. The unit
  // headers of the value columns are set with fit, so that a longer unit can still widen its
  // column.
  pointTable_.SetAllColumnWidths(GetTextSizeInFont(font, L"+8888.88e+888").cx + 5);
  pointTable_.SetCell(GetIndexUnitText(), 0, 0, false);
  pointTable_.SetCell(FormatAxisUnit(a->GetUnit().get()), 0, 1, true);
  if (b != nullptr) pointTable_.SetCell(FormatAxisUnit(b->GetUnit().get()), 0, 2, true);
  // A given abscissa takes precedence over the window's own; the ordinate is the window's for both
  // sets.
  const Axe* x = abscissa != nullptr ? abscissa : window.GetAbscissa();
  const Axe* y = window.GetOrdinate();
  // Row 0 holds the units, so the points start at row 1.
  int row = 1;
  for (const std::int32_t index : *marked) {
    pointTable_.SetCell(Text(&FormatGraphValue, Axe::DisplayedValue(x, index)), row, 0, false);
    pointTable_.SetCell(Text(&FormatGraphValue, Axe::DisplayedValue(y, ValueAt(*a, index))), row, 1, false);
    if (b != nullptr)
      pointTable_.SetCell(Text(&FormatGraphValue, Axe::DisplayedValue(y, ValueAt(*b, index))), row, 2, false);
    ++row;
  }
  const RECT& plot = window.GetPlotRect();
  // The table starts one line height below the top of the plot and ends one axis-font height above
  // its bottom.
  const RECT box{plot.left, plot.top + window.GetLineHeight(), plot.right,
                 plot.bottom - GetFontHeight(&theme.Font(Theme::kAxisFont))};
  // Pen, brush and text colour must be selected before Draw, which takes frame and text from the
  // DC; they are put back afterwards in reverse order.
  CPen* oldPen = m_memDC.SelectObject(&theme.graphPens[15]);
  CBrush* oldBrush = m_memDC.SelectObject(&theme.graphBrushes[0]);
  const COLORREF oldColour = m_memDC.SetTextColor(TextColour());
  pointTable_.Draw(&m_memDC, box);
  m_memDC.SetTextColor(oldColour);
  m_memDC.SelectObject(oldBrush);
  m_memDC.SelectObject(oldPen);
}

void CGraph::DrawPointTable(SignalWindow& window, m7100::SignalSet& a, m7100::SignalSet& b, const Axe* abscissa) {
  DrawPointTableOf(window, &a, &b, abscissa);
}

// The null second set gives the two-column table, and the null axis selects the window's abscissa.
void CGraph::DrawPointTableSingle(SignalWindow& window, m7100::SignalSet& set) {
  DrawPointTableOf(window, &set, nullptr, nullptr);
}
