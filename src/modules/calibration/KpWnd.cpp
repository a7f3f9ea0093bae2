/*
 * Lays out and fills the calibration result window: label, value and unit rows, a line of recent
 * readings, and time, spectrum and order graphs, each drawing from a buffer the window owns. The
 * constructor prepares the buffers from the configuration, OnCreate makes the child windows
 * without a place, and Layout places them on each resize. ShowResults turns a result record into
 * texts and copies its samples, lines and orders into the buffers, then rebuilds the graphs. Unit,
 * channel and sampling rate are read once at construction or creation, so a change of them needs a
 * new window.
 */
#include "modules/calibration/KpWnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "calibration/CalibStatistics.h"
#include "calibration/KpConfig.h"
#include "calibration/KpResults.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/records/MeasHeader.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/spectrum/CGraphTime.h"
#include "graphs/trends/CGraphStaticOrda.h"
#include "platform/base/CodePage.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WndDc.h"

namespace {

constexpr int kTimeType = 2, kSpectrumType = 4, kOrderType = 9;
constexpr int kValueChars = 12;
constexpr int kColumnGap = 20;
constexpr int kNarrowColumnGap = 4;
constexpr int kNarrowMargin = 4;
// Eight characters hold a deviation below 10 with its six decimals, such as 0.012345.
constexpr int kDeviationChars = 8;
constexpr int kMinGraphBand = 80;

// Tile widths of one column of small rows.
struct Column {
  int label = 0;
  int value = 0;
  int unit = 0;
  int Width() const { return label + value + unit; }
};
constexpr int kLineGap = 2;
constexpr int kSmallFontStart = 4;
// Both font searches walk down the ladder from their start to index 0, the smallest font.
constexpr int kLargeFontStart = kFontTableSize - 1;
constexpr int kTextLineFont = 2;

// The measured unit as a named unit: at most 19 bytes of UTF-8, cut between characters.
m7100::Unit MeasuredUnit(const CString& text) {
  std::string bytes = pm::WideToUtf8(text.str());
  // The limit may fall inside a multi-byte character, so the end steps back over continuation
  // bytes (10xxxxxx). With 18 ASCII bytes followed by a two-byte character, end starts at 19,
  // finds the second byte of the pair there and moves to 18, which drops the whole character.
  std::size_t end = std::min<std::size_t>(bytes.size(), m7100::kUnitNameSize - 1);
  while (end > 0 && end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  bytes.resize(end);
  m7100::Unit unit;
  unit.SetUserName(bytes.c_str(), CP_UTF8);
  return unit;
}

// Builds the definition a graph's buffer is made from: the defaults of the type, then the
// configured channel and unit. The time type also gets its length and band here, while the
// spectrum's band is set later, when the number of samples is known.
MeasDef MakeDef(int type, const KpConfig& config) {
  MeasDef def;
  def.SetType(type);
  def.LoadDefaultSettings(type);
  const std::uint8_t channel = config.device.input.channel;
  def.SetChannel(&channel);
  if (m7100::Unit* unit = def.GetUnit()) *unit = MeasuredUnit(config.meas.unit);
  if (type == kTimeType) {
    TimeSettings& time = def.settings.time;
    // measLen is unsigned and sampleCount signed, so the length is capped at the largest positive
    // value instead of turning negative.
    time.sampleCount = static_cast<std::int32_t>(std::min<std::uint32_t>(config.device.proc.measLen, 0x7FFFFFFF));
    time.samplingFrequency = static_cast<float>(config.device.input.fsc);
    time.lowFrequency = 0.0f;
    // 2.56 samples per hertz of bandwidth: a sampling rate of 25600 Hz gives an upper limit of
    // 10000 Hz.
    time.highFrequency = static_cast<float>(config.device.input.fsc / 2.56);
  }
  return def;
}

// A value that is no number (results holding NaN) is shown as no value.
CString Fixed6(double value) {
  CString text;
  if (std::isfinite(value)) text.Format(L"%.6f", value);
  return text;
}

// "-" for no deviation.
CString DeviationText(double deviation) { return deviation == 0.0 ? CString(L"-") : Fixed6(deviation); }

// The order graph of a record without orders shows no data, as the spectrum does, instead
// of a missing value at every order.
class KpOrderGraph : public CGraphStaticOrda {
 public:
  // The records carry no phases.
  KpOrderGraph() { orderPhaseShown = false; }

 protected:
  bool IsDataValid() override { return CGraph::IsDataValid(); }
};

// An index outside the ladder takes the font at the nearer end.
CFont* LadderFont(int index) { return NormalFontTable()[static_cast<std::size_t>(std::clamp(index, 0, kLargeFontStart))]; }

}  // namespace

KpWnd::KpWnd(const KpConfig* config) : config_(config) {
  // The order must match GraphIndex, because the same index picks the buffer here and its graph in
  // OnCreate.
  const int types[kGraphs] = {kTimeType, kSpectrumType, kOrderType};
  for (int g = 0; g < kGraphs; ++g) {
    buffers_[static_cast<std::size_t>(g)].ResetFromMeasDef(MakeDef(types[g], *config), static_cast<std::uint32_t>(g + 1));
  }
  graphs_[kTimeGraph] = std::make_unique<CGraphTime>();
  graphs_[kSpectrumGraph] = std::make_unique<CGraphSpectrum>();
  graphs_[kOrderGraph] = std::make_unique<KpOrderGraph>();
  // Nothing moves the graphs' cursors here: a cursor held at the first value would only
  // put its readout beside the axis labels.
  for (auto& graph : graphs_) graph->cursorTextOn = false;
}

// The graph windows go while their objects and buffers still exist. graphs_ is declared after
// buffers_, so the graph objects are also destroyed before the buffers they were created on.
KpWnd::~KpWnd() {
  for (auto& graph : graphs_)
    if (graph->GetSafeHwnd() != nullptr) graph->DestroyWindow();
}

// View 1 puts the frequency in the large row; any other value falls back to the amplitude.
int KpWnd::GetPrimaryRow() const { return config_->output.view == 1 ? kFreqRow : kAmplRow; }

int KpWnd::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  const CString unit = config_->meas.unit;
  // The entries follow the Row enum. Layout also counts on each quantity being followed by its
  // absolute deviation and then its deviation in percent, which it reaches as row + 1 and row + 2.
  const struct {
    const wchar_t* label;
    CString unit;
  } rows[kRows] = {{L"n:", CString()},  {L"thd:", L"%"}, {L"f:", L"Hz"}, {L"dvt:", L"Hz"},
                   {L"dvt:", L"%"},     {L"RMS:", unit},  {L"dvt:", unit}, {L"dvt:", L"%"}};
  Theme& theme = GetTheme();
  // The channels share four colour sets starting at set 2: channel 5 gives 5 % 4 = 1 and so set 3.
  const COLORREF colour = theme.colourSets[2 + config_->device.input.channel % 4].colour;
  for (int r = 0; r < kRows; ++r) {
    CGraphDisplayTriple& row = rows_[static_cast<std::size_t>(r)];
    if (!row.Create(this, rows[r].label, rows[r].unit)) return -1;
    row.SetTextColour(colour);
  }
  // The empty rectangle is only a start; Layout gives the line its place on the first resize.
  // Returning -1 from here makes the creation of the whole window fail.
  if (!textLine_.Create(this, RECT{0, 0, 0, 0}, 0)) return -1;
  textLine_.font = LadderFont(kTextLineFont);
  textLine_.textColour = colour;
  textLine_.framed = false;
  for (int g = 0; g < kGraphs; ++g) {
    if (!graphs_[static_cast<std::size_t>(g)]->CreateForBuffer(this, buffers_[static_cast<std::size_t>(g)].Get()))
      return -1;
  }
  return 0;
}

// TRUE tells Windows that the background is done. OnPaint fills it, so it is not painted twice.
BOOL KpWnd::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void KpWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kPageBackgroundBrush]);
}

void KpWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (cx == 0 || cy == 0) return;
  Layout(cx, cy);
}

// Chooses the fonts first, since the tile widths and row heights follow from them, then places the
// rows from top to bottom and gives the remaining height to the graphs.
void KpWnd::Layout(int w, int h) {
  const int primary = GetPrimaryRow();
  const int secondary = primary == kAmplRow ? kFreqRow : kAmplRow;
  ScreenMeasureDc screen;
  CDC* dc = screen.Dc();
  // The context's own font is kept and selected back after measuring, before the screen context
  // goes out of scope.
  CFont* old = dc->GetCurrentFont();
  // The small rows: three equal columns of the widest label, a 12-character value and the
  // widest unit of the rows shown small.
  const int unitRows[] = {kCountRow, kThdRow, secondary, secondary + 1, secondary + 2, primary + 1, primary + 2};
  int smallFont = 0;
  int columnWidth = 0;
  int smallHeight = 0;
  int labelWidth = 0, valueWidth = 0, unitWidth = 0;
  // If no font passes the test below, the loop ends with the sizes measured for font 0, and those
  // are used.
  for (int f = kSmallFontStart; f >= 0; --f) {
    for (auto& row : rows_) row.SetFont(LadderFont(f));
    dc->SelectObject(LadderFont(f));
    const CSize value = CGraphDisplayTriple::FitTexts(dc, kValueChars);
    int label = 0, unit = 0;
    for (auto& row : rows_) label = std::max<int>(label, row.MeasureLabel(dc).cx);
    for (int r : unitRows) unit = std::max<int>(unit, rows_[static_cast<std::size_t>(r)].MeasureUnit(dc).cx);
    smallFont = f;
    labelWidth = label;
    valueWidth = value.cx;
    unitWidth = unit;
    columnWidth = label + value.cx + unit;
    smallHeight = value.cy;
    // The 44 pixels are the two column gaps of 20 and 4 to spare. At a width of 800 the columns
    // may take 756, so 252 each. A row may also take at most an eighth of the height.
    if (3 * columnWidth <= w - 44 && value.cy <= h / 8) break;
  }
  for (auto& row : rows_) row.SetFont(LadderFont(smallFont));
  std::array<Column, 3> columns;
  columns.fill(Column{labelWidth, valueWidth, unitWidth});
  int gap = kColumnGap;
  // Only the width decides this: where the smallest font is merely too tall, the columns keep
  // their full tiles.
  const bool narrow = 3 * columnWidth > w - 44;
  if (narrow) {
    // Not even the smallest font fits (a small screen): the columns close up, each as wide
    // as its own labels and units; the first, which holds the secondary quantity's value
    // (the longest text), keeps a full value tile while the deviation columns keep room
    // for eight characters.
    gap = kNarrowColumnGap;
    // The rows that stand in each column, with -1 as filler. This must agree with the placeSmall
    // calls below, or a column would be sized for labels and units it does not hold.
    const int narrowRows[3][3] = {{kCountRow, secondary, -1}, {kThdRow, secondary + 1, primary + 1},
                                  {secondary + 2, primary + 2, -1}};
    // What the value tiles may share. At a width of 320 this starts at 320 - 8 - 8 = 304; if
    // labels and units take 120, 184 remain. With 50 pixels for eight characters and 75 for a full
    // value, the first column gets 75 and the others (184 - 75) / 2 = 54 each.
    int room = w - 2 * kNarrowMargin - 2 * gap;
    for (std::size_t c = 0; c < 3; ++c) {
      Column& column = columns[c];
      column.label = column.unit = 0;
      for (int r : narrowRows[c]) {
        if (r < 0) continue;
        column.label = std::max<int>(column.label, rows_[static_cast<std::size_t>(r)].MeasureLabel(dc).cx);
        column.unit = std::max<int>(column.unit, rows_[static_cast<std::size_t>(r)].MeasureUnit(dc).cx);
      }
      room -= column.label + column.unit;
    }
    // The floor keeps the tile widths positive, at least 8 pixels for each deviation, even where
    // the labels and units use up the width. The rows may then be wider than the window.
    room = std::max(room, 24);
    const int deviation = std::min(CGraphDisplayTriple::FitTexts(dc, kDeviationChars).cx, room / 3);
    columns[0].value = std::min(valueWidth, room - 2 * deviation);
    columns[1].value = columns[2].value = (room - columns[0].value) / 2;
  }
  // The primary value row: the largest font whose row fits the width and a sixth of the height.
  CGraphDisplayTriple& large = rows_[static_cast<std::size_t>(primary)];
  int largeHeight = 0, largeLabel = 0, largeValue = 0, largeUnit = 0;
  // This must come after the search for the small font, which sets the font of the primary row
  // too.
  for (int f = kLargeFontStart; f >= 0; --f) {
    large.SetFont(LadderFont(f));
    dc->SelectObject(LadderFont(f));
    const CSize value = CGraphDisplayTriple::FitTexts(dc, kValueChars);
    largeLabel = large.MeasureLabel(dc).cx;
    largeUnit = large.MeasureUnit(dc).cx;
    largeValue = value.cx;
    largeHeight = value.cy;
    if (largeLabel + largeValue + largeUnit <= w - 40 && value.cy <= h / 6) break;
  }
  dc->SelectObject(old);

  int span = 2 * gap;
  for (const Column& column : columns) span += column.Width();
  std::array<int, 3> columnLeft{};
  columnLeft[0] = (w - span) / 2;
  for (std::size_t c = 1; c < 3; ++c) columnLeft[c] = columnLeft[c - 1] + columns[c - 1].Width() + gap;
  // Neighbouring tiles share an edge: the label ends where the value begins, and the value where
  // the unit begins.
  auto placeSmall = [&](int row, int column, int top) {
    const auto c = static_cast<std::size_t>(column);
    const int x1 = columnLeft[c];
    const int x2 = x1 + columns[c].label;
    const int x3 = x2 + columns[c].value;
    rows_[static_cast<std::size_t>(row)].Place(x1, x2, x3, x3 + columns[c].unit, top, top + smallHeight);
  };
  int top = kLineGap;
  placeSmall(kCountRow, 0, top);
  placeSmall(kThdRow, 1, top);
  top += smallHeight + kLineGap;
  // The secondary quantity fills one line: value, absolute deviation and percentage in columns 0,
  // 1 and 2.
  for (int k = 0; k < 3; ++k) placeSmall(secondary + k, k, top);
  top += smallHeight + kLineGap;
  const int largeWidth = largeLabel + largeValue + largeUnit;
  const int x1 = (w - largeWidth) / 2;
  large.Place(x1, x1 + largeLabel, x1 + largeLabel + largeValue, x1 + largeWidth, top, top + largeHeight);
  top += largeHeight + kLineGap;
  // Column 0 stays empty because the primary value has its own large row above. Its deviations
  // stand beneath those of the secondary quantity.
  placeSmall(primary + 1, 1, top);
  placeSmall(primary + 2, 2, top);
  top += smallHeight + kLineGap;

  // Room for two lines of text. The move does not repaint, since the Invalidate at the end covers
  // the whole window.
  const int textHeight = 2 * GetFontHeight(textLine_.font);
  textLine_.MoveWindow(10, top, w - 12, textHeight, FALSE);
  top += textHeight;
  // Bands too low for a readable graph (a small screen) go to the first graphs only.
  const int shown = std::clamp(std::max(h - top, 0) / kMinGraphBand, 1, static_cast<int>(kGraphs));
  // With 200 pixels left, 200 / 80 gives two graphs of 100 each and the order graph is hidden.
  // With 50 left the lower bound of 1 still shows the time graph.
  const int band = std::max(h - top, 0) / shown;
  for (int g = 0; g < kGraphs; ++g) {
    CGraph& graph = *graphs_[static_cast<std::size_t>(g)];
    // A header as narrow as the closed-up columns has no room beside the graph's title for
    // the averages and the frequency, which the value rows above show anyway.
    const bool headerRightChanged = graph.speedTextOn == narrow;
    // The change had to be noted before this assignment, as it compares the old flag with the new
    // state. A graph is rebuilt below only when its header texts switched on or off.
    graph.progressTextOn = graph.speedTextOn = !narrow;
    if (g < shown) {
      graph.PlaceAndShow(RECT{0, top + g * band, w, top + (g + 1) * band}, g);
      if (headerRightChanged && graph.GetSafeHwnd() != nullptr) graph.Rebuild();
    } else {
      graph.Hide(g);
    }
  }
  Invalidate(TRUE);
}

// Empties the texts and buffers but redraws no graph; ShowResults does that afterwards for both of
// its branches.
void KpWnd::ClearValues() {
  for (auto& row : rows_) row.SetValueText(CString());
  textLine_.SetText(CString());
  for (auto& holder : buffers_) {
    m7100::DataBuffer* buffer = holder.Get();
    if (buffer == nullptr) continue;
    buffer->Lock();
    buffer->Reset();
    buffer->Unlock();
  }
}

// The buffer is reset first, so a record without samples, or a failed allocation, leaves the graph
// empty instead of showing the previous signal.
void KpWnd::FillTime(const KpResults& results, const MeasHeader& header) {
  auto* buffer = dynamic_cast<m7100::DataBufferTime*>(buffers_[kTimeGraph].Get());
  if (buffer == nullptr) return;
  buffer->Lock();
  buffer->Reset();
  const std::vector<double>& samples = results.viewSamples;
  if (!samples.empty() && buffer->Allocate(static_cast<int>(samples.size()))) {
    std::copy(samples.begin(), samples.end(), buffer->GetSamples());
    std::fill_n(buffer->GetStatusBytes(), samples.size(), BYTE{0});
    const auto [minimum, maximum] = std::minmax_element(samples.begin(), samples.end());
    buffer->SetExtremes(*minimum, *maximum);
    MeasHeader h = header;
    h.valueCount = static_cast<std::uint32_t>(samples.size());
    buffer->NewData(h, false, false);
    // Set again after NewData, so that the extremes of these samples stand whatever that call did
    // with them.
    buffer->SetExtremes(*minimum, *maximum);
  }
  buffer->Unlock();
}

// Needs a positive sampling rate and at least one sample, since the line spacing is their
// quotient: 25600 Hz over 8192 samples gives 3.125 Hz.
void KpWnd::SetSpectrumBand(m7100::DataBuffer& buffer, std::size_t samples) {
  const double df = config_->device.input.fsc / static_cast<double>(samples);
  // Bands above the highest normal band would be taken for the high band, spaced otherwise.
  const int count = std::min(KpBlockSpectrum::LineCount(samples), static_cast<int>(kHighBandLimit / df));
  // The lines above the band are dropped here, before FillSpectrum takes the size for its
  // allocation.
  blockLines_.resize(static_cast<std::size_t>(std::max(count, 0)));
  SpectrumSettings& band = buffer.GetMeasDef().settings.spectrum;
  band.lowFrequency = 0.0f;
  band.lines = count;
  // The upper limit is taken from the kept lines, so limit divided by lines gives the spacing
  // back: 3200 lines of 3.125 Hz end at 10000 Hz.
  band.highFrequency = static_cast<float>(count * df);
}

void KpWnd::FillSpectrum(const KpResults& results, const MeasHeader& header) {
  auto* buffer = dynamic_cast<m7100::DataBufferSpec*>(buffers_[kSpectrumGraph].Get());
  if (buffer == nullptr) return;
  buffer->Lock();
  buffer->Reset();
  // A spectrum in the record has priority. Without one, the lines computed from the time signal
  // are used; if that fails too, the pointer still names the empty list and the graph shows no
  // data.
  const std::vector<double>* spectrum = &results.spectrum;
  if (spectrum->empty() && config_->device.input.fsc > 0 &&
      blockSpectrum_.Compute(results.viewSamples, blockLines_)) {
    SetSpectrumBand(*buffer, results.viewSamples.size());
    spectrum = &blockLines_;
  }
  if (!spectrum->empty() && buffer->Allocate(static_cast<int>(spectrum->size())) && buffer->GetDataPointer() != nullptr) {
    std::copy(spectrum->begin(), spectrum->end(), buffer->GetDataPointer());
    MeasHeader h = header;
    h.valueCount = static_cast<std::uint32_t>(spectrum->size());
    buffer->NewData(h, false, false);
  }
  buffer->Unlock();
}

void KpWnd::FillOrders(const KpResults& results, const MeasHeader& header) {
  auto* buffer = dynamic_cast<m7100::DataBufferOrda*>(buffers_[kOrderGraph].Get());
  if (buffer == nullptr) return;
  buffer->Lock();
  buffer->Reset();
  if (!results.orders.empty()) {
    const std::size_t n = std::min<std::size_t>(results.orders.size(), kMaxOrders);
    // Zeroed first, so that a record with 5 orders leaves zeros and no old values behind them. Of
    // 15 orders the first 11 are taken.
    buffer->GetAmplitudes().fill(0.0);
    std::copy_n(results.orders.begin(), n, buffer->GetAmplitudes().begin());
    MeasHeader h = header;
    h.valueCount = static_cast<std::uint32_t>(n);
    buffer->NewData(h, false, false);
  }
  buffer->Unlock();
}

// The amplitudes decide whether there is a result: without them everything is cleared, even if the
// record holds frequencies. Otherwise the medians are shown, with the largest deviations from
// them.
void KpWnd::ShowResults(const KpResults& results) {
  if (results.amplitudes.empty()) {
    ClearValues();
  } else {
    const double f = Median(results.frequencies);
    const double fDvt = MaxAbsDeviation(f, results.frequencies);
    const double a = Median(results.amplitudes);
    const double aDvt = MaxAbsDeviation(a, results.amplitudes);
    CString count;
    count.Format(L"%d", static_cast<int>(results.amplitudes.size()));
    // In the order of the Row enum. The distortion row gets a dash, and a deviation of 0 shows a
    // dash for its percentage as well, without PercentOf being called.
    const CString texts[kRows] = {count,
                                  CString(L"-"),
                                  Fixed6(f),
                                  DeviationText(fDvt),
                                  fDvt == 0.0 ? CString(L"-") : Fixed6(PercentOf(f, fDvt)),
                                  Fixed6(a),
                                  DeviationText(aDvt),
                                  aDvt == 0.0 ? CString(L"-") : Fixed6(PercentOf(a, aDvt))};
    for (int r = 0; r < kRows; ++r) rows_[static_cast<std::size_t>(r)].SetValueText(texts[r]);
    // The three graphs share this header; each fill method puts its own value count into a copy.
    MeasHeader header;
    header.speed = f;
    header.averages = 1;
    FillTime(results, header);
    FillSpectrum(results, header);
    FillOrders(results, header);
    const std::vector<double>& listed = config_->output.view == 1 ? results.frequencies : results.amplitudes;
    const std::size_t n = results.amplitudes.size();
    CString line;
    // Starts at the tenth value from the end: with 25 readings, i runs from 15 to 24. The count
    // comes from the amplitudes, so the second bound protects against a shorter frequency list.
    for (std::size_t i = n > kShownValues ? n - kShownValues : 0; i < n && i < listed.size(); ++i) {
      line += Fixed6(listed[i]) + CString(L"; ");
    }
    textLine_.SetText(line);
  }
  for (auto& graph : graphs_)
    if (graph->GetSafeHwnd() != nullptr) graph->Rebuild();
}
