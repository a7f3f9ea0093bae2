#pragma once
// The scene of the spectrum-graph tests: spectrum buffers of a chosen band and line count
// in m/s², filled as the spectrum processor hands a block over (amplitudes, phases and
// the time signal, the header with speed, abscissa start and trigger), a spectrum graph
// placed at 640 x 400 and the screenshots of the suite.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GraphScene.h"
#include "core/text/NiceNumbers.h"
#include "files/MeasurementSetup.h"
#include "graphs/spectrum/CGraphSpectrum.h"

namespace pm::test {

inline const m7100::Unit kAcceleration(7, m7100::kNoPrefix);

// lines lines of high / lines Hz each, lines + 1 values.
inline std::unique_ptr<TestBuffer> MakeBand(int lines, float high, MeasType type = kMeasSpectrum) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 11;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(type);
  def.SetHighFrequency(&high);
  def.SetLines(&lines);
  std::uint8_t channel = 0;
  def.SetChannel(&channel);
  def.SetUnit(&kAcceleration);
  auto buffer = std::make_unique<TestBuffer>();
  buffer->AttachItem(item, nullptr);
  return buffer;
}

struct Block {
  std::vector<double> amplitude;
  std::vector<double> phase;
  std::vector<double> time;
  double speed = 0.0;
  double abscissaStart = 0.0;
  std::uint32_t timeWord = 1;
  int trigger = -1;  // pre-trigger samples; none below 0
};

inline void FeedBlock(TestBuffer& buffer, const Block& block) {
  buffer.Lock();
  const int n = static_cast<int>(block.amplitude.size());
  buffer.Allocate(n);
  std::copy(block.amplitude.begin(), block.amplitude.end(), buffer.GetArrayA());
  if (!block.phase.empty()) std::copy(block.phase.begin(), block.phase.end(), buffer.GetArrayB());
  MeasHeader header;
  header.valueCount = static_cast<std::uint32_t>(n);
  header.averages = 1;
  header.speed = block.speed;
  header.abscissaStart = block.abscissaStart;
  header.time.dwLowDateTime = block.timeWord;
  if (block.trigger >= 0) {
    header.proc20 = 1;
    header.proc25 = static_cast<std::uint32_t>(block.trigger);
  }
  const std::size_t samples = std::min<std::size_t>(block.time.size(), buffer.GetWorkLength());
  std::copy(block.time.begin(), block.time.begin() + static_cast<std::ptrdiff_t>(samples), buffer.GetWorkArray());
  buffer.NewData(header, true, false);
  buffer.Unlock();
}

// A 1-unit-RMS cosine on line 60 through a Hanning window: the line and its two neighbours.
inline std::vector<double> CosineOnLine(int values, int line) {
  std::vector<double> v(static_cast<std::size_t>(values), 0.0);
  v[static_cast<std::size_t>(line)] = 1.0;
  v[static_cast<std::size_t>(line - 1)] = 0.5;
  v[static_cast<std::size_t>(line + 1)] = 0.5;
  return v;
}

// The first number after "key=" in the text; NaN when there is none.
inline double NumberAfter(const CString& text, const std::wstring& key) {
  const std::wstring s(text.GetString());
  const std::size_t at = s.find(key + L"=");
  if (at == std::wstring::npos) return std::nan("");
  const std::wstring rest = s.substr(at + key.size() + 1);
  wchar_t* end = nullptr;
  const double v = std::wcstod(rest.c_str(), &end);
  return end == rest.c_str() ? std::nan("") : v;
}

// The text for failure messages (other than ASCII as '?').
inline std::string Ascii(const CString& text) {
  std::string out;
  for (const wchar_t c : std::wstring(text.GetString())) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

inline bool Contains(const CString& text, const wchar_t* part) {
  return std::wstring(text.GetString()).find(part) != std::wstring::npos;
}

class SpectrumScene : public GraphScene {
 protected:
  MeasEvalSettings& Settings(TestBuffer& buffer) { return buffer.GetItem().node.measurement.evalSettings; }
  void Put(CGraph& graph, m7100::DataBuffer* buffer) {
    ASSERT_TRUE(graph.CreateForBuffer(&host, buffer));
    graph.PlaceAndShow(CRect(0, 0, kCanvasWidth, kCanvasHeight), 0);
    ui.RunUntilIdle();
  }
  COLORREF Pixel(CGraph& graph, int x, int y) { return ui.Capture(graph).ColorAt(x, y); }
  void Shot(CGraph& graph, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "spectrum-graphs";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(graph, (dir / (name + "-scheme" + std::to_string(Scheme()) + ".png")).wstring()));
  }
  static int X(CGraphSpectrum& g, double index) { return SignalWindow::PixelOn(*g.GetAmplitudePane().GetAbscissa(), index); }
  static int Y(CGraphSpectrum& g, double value) { return SignalWindow::PixelOn(*g.GetAmplitudePane().GetOrdinate(), value); }
};

}  // namespace pm::test
