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
#include "datamodel/records/MeasHeader.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/spectrum/CGraphTime.h"
#include "graphs/trends/CGraphStaticOrda.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WndDc.h"

namespace {

constexpr int kTimeType = 2, kSpectrumType = 4, kOrderType = 9;
constexpr int kValueChars = 12;
constexpr int kColumnGap = 20;
constexpr int kLineGap = 2;
constexpr int kSmallFontStart = 4;
constexpr int kLargeFontStart = kFontTableSize - 1;
constexpr int kTextLineFont = 2;

MeasDef MakeDef(int type, const KpConfig& config) {
  MeasDef def;
  def.SetType(type);
  def.LoadDefaultSettings(type);
  const std::uint8_t channel = config.device.input.channel;
  def.SetChannel(&channel);
  if (type == kTimeType) {
    TimeSettings& time = def.settings.time;
    time.sampleCount = static_cast<std::int32_t>(std::min<std::uint32_t>(config.device.proc.measLen, 0x7FFFFFFF));
    time.samplingFrequency = static_cast<float>(config.device.input.fsc);
    time.lowFrequency = 0.0f;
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

CFont* LadderFont(int index) { return NormalFontTable()[static_cast<std::size_t>(std::clamp(index, 0, kLargeFontStart))]; }

}  // namespace

KpWnd::KpWnd(const KpConfig* config) : config_(config) {
  const int types[kGraphs] = {kTimeType, kSpectrumType, kOrderType};
  for (int g = 0; g < kGraphs; ++g) {
    buffers_[static_cast<std::size_t>(g)].ResetFromMeasDef(MakeDef(types[g], *config), static_cast<std::uint32_t>(g + 1));
  }
  graphs_[kTimeGraph] = std::make_unique<CGraphTime>();
  graphs_[kSpectrumGraph] = std::make_unique<CGraphSpectrum>();
  graphs_[kOrderGraph] = std::make_unique<CGraphStaticOrda>();
}

KpWnd::~KpWnd() {
  for (auto& graph : graphs_)
    if (graph->GetSafeHwnd() != nullptr) graph->DestroyWindow();
}

int KpWnd::GetPrimaryRow() const { return config_->output.view == 1 ? kFreqRow : kAmplRow; }

int KpWnd::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  const CString unit = config_->meas.unit;
  const struct {
    const wchar_t* label;
    CString unit;
  } rows[kRows] = {{L"n:", CString()},  {L"thd:", L"%"}, {L"f:", L"Hz"}, {L"dvt:", L"Hz"},
                   {L"dvt:", L"%"},     {L"RMS:", unit},  {L"dvt:", unit}, {L"dvt:", L"%"}};
  Theme& theme = GetTheme();
  const COLORREF colour = theme.colourSets[2 + config_->device.input.channel % 4].colour;
  for (int r = 0; r < kRows; ++r) {
    CGraphDisplayTriple& row = rows_[static_cast<std::size_t>(r)];
    if (!row.Create(this, rows[r].label, rows[r].unit)) return -1;
    row.SetTextColour(colour);
  }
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

void KpWnd::Layout(int w, int h) {
  const int primary = GetPrimaryRow();
  const int secondary = primary == kAmplRow ? kFreqRow : kAmplRow;
  ScreenMeasureDc screen;
  CDC* dc = screen.Dc();
  CFont* old = dc->GetCurrentFont();
  // The small rows: three equal columns of the widest label, a 12-character value and the
  // widest unit of the rows shown small.
  const int unitRows[] = {kCountRow, kThdRow, secondary, secondary + 1, secondary + 2, primary + 1, primary + 2};
  int smallFont = 0;
  int columnWidth = 0;
  int smallHeight = 0;
  int labelWidth = 0, valueWidth = 0, unitWidth = 0;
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
    if (3 * columnWidth <= w - 44 && value.cy <= h / 8) break;
  }
  for (auto& row : rows_) row.SetFont(LadderFont(smallFont));
  // Not even the smallest font fits (a small screen): the value tiles give way, their
  // texts then take a smaller font of their own, so that no column leaves the window.
  if (3 * columnWidth > w - 44) {
    valueWidth = std::max((w - 44) / 3 - labelWidth - unitWidth, 8);
    columnWidth = labelWidth + valueWidth + unitWidth;
  }
  // The primary value row: the largest font whose row fits the width and a sixth of the height.
  CGraphDisplayTriple& large = rows_[static_cast<std::size_t>(primary)];
  int largeHeight = 0, largeLabel = 0, largeValue = 0, largeUnit = 0;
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

  const int left = (w - (3 * columnWidth + 2 * kColumnGap)) / 2;
  auto placeSmall = [&](int row, int column, int top) {
    const int x1 = left + column * (columnWidth + kColumnGap);
    rows_[static_cast<std::size_t>(row)].Place(x1, x1 + labelWidth, x1 + labelWidth + valueWidth, x1 + columnWidth, top,
                                               top + smallHeight);
  };
  int top = kLineGap;
  placeSmall(kCountRow, 0, top);
  placeSmall(kThdRow, 1, top);
  top += smallHeight + kLineGap;
  for (int k = 0; k < 3; ++k) placeSmall(secondary + k, k, top);
  top += smallHeight + kLineGap;
  const int largeWidth = largeLabel + largeValue + largeUnit;
  const int x1 = (w - largeWidth) / 2;
  large.Place(x1, x1 + largeLabel, x1 + largeLabel + largeValue, x1 + largeWidth, top, top + largeHeight);
  top += largeHeight + kLineGap;
  placeSmall(primary + 1, 1, top);
  placeSmall(primary + 2, 2, top);
  top += smallHeight + kLineGap;

  const int textHeight = 2 * GetFontHeight(textLine_.font);
  textLine_.MoveWindow(10, top, w - 12, textHeight, FALSE);
  top += textHeight;
  const int band = std::max(h - top, 0) / kGraphs;
  for (int g = 0; g < kGraphs; ++g) {
    graphs_[static_cast<std::size_t>(g)]->PlaceAndShow(RECT{0, top + g * band, w, top + (g + 1) * band}, g);
  }
  Invalidate(TRUE);
}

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
    buffer->SetExtremes(*minimum, *maximum);
  }
  buffer->Unlock();
}

void KpWnd::FillSpectrum(const KpResults& results, const MeasHeader& header) {
  auto* buffer = dynamic_cast<m7100::DataBufferSpec*>(buffers_[kSpectrumGraph].Get());
  if (buffer == nullptr) return;
  buffer->Lock();
  buffer->Reset();
  const std::vector<double>& spectrum = results.spectrum;
  if (!spectrum.empty() && buffer->Allocate(static_cast<int>(spectrum.size())) && buffer->GetDataPointer() != nullptr) {
    std::copy(spectrum.begin(), spectrum.end(), buffer->GetDataPointer());
    MeasHeader h = header;
    h.valueCount = static_cast<std::uint32_t>(spectrum.size());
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
    buffer->GetAmplitudes().fill(0.0);
    std::copy_n(results.orders.begin(), n, buffer->GetAmplitudes().begin());
    MeasHeader h = header;
    h.valueCount = static_cast<std::uint32_t>(n);
    buffer->NewData(h, false, false);
  }
  buffer->Unlock();
}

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
    const CString texts[kRows] = {count,
                                  CString(L"-"),
                                  Fixed6(f),
                                  DeviationText(fDvt),
                                  fDvt == 0.0 ? CString(L"-") : Fixed6(PercentOf(f, fDvt)),
                                  Fixed6(a),
                                  DeviationText(aDvt),
                                  aDvt == 0.0 ? CString(L"-") : Fixed6(PercentOf(a, aDvt))};
    for (int r = 0; r < kRows; ++r) rows_[static_cast<std::size_t>(r)].SetValueText(texts[r]);
    MeasHeader header;
    header.speed = f;
    header.averages = 1;
    FillTime(results, header);
    FillSpectrum(results, header);
    FillOrders(results, header);
    const std::vector<double>& listed = config_->output.view == 1 ? results.frequencies : results.amplitudes;
    const std::size_t n = results.amplitudes.size();
    CString line;
    for (std::size_t i = n > kShownValues ? n - kShownValues : 0; i < n && i < listed.size(); ++i) {
      line += Fixed6(listed[i]) + CString(L"; ");
    }
    textLine_.SetText(line);
  }
  for (auto& graph : graphs_)
    if (graph->GetSafeHwnd() != nullptr) graph->Rebuild();
}
