// The cepstrum graph: rahmonic and delta marks, readouts, the grid of the single cursor,
// gaps and a buffer without values.

#include <cfloat>
#include <cmath>
#include <limits>

#include "SpectrumScene.h"
#include "buffers/signals/DataBufferCeps.h"
#include "graphs/spectrum/CGraphCepstrum.h"
#include "settings/InstrumentGlobals.h"

namespace pm::test {
namespace {

// Checks what a cepstrum graph draws and prints for the single, periodic and delta cursors, for
// unusable values and for an empty buffer. Each test has Build fill a buffer and attach a graph to
// it, then reads back the dotted marks, the cursor text or the pixels of a captured window. The
// fixture holds the buffer, so a test can change cursor kind, position or width there, and it
// calls Rebuild before looking again. The whole suite runs once per colour scheme number, 0 and 1.
class CepstrumGraph : public SpectrumScene, public ::testing::WithParamInterface<int> {
 protected:
  int Scheme() const override { return GetParam(); }
  void SetUp() override {
    SpectrumScene::SetUp();
    // Saved before the grid is switched on, so that TearDown puts back the setting that was there
    // and later tests don't inherit the grid.
    savedGlobals_ = GetInstrumentGlobals();
    GetInstrumentGlobals().graphGrid = true;
  }
  void TearDown() override {
    GetInstrumentGlobals() = savedGlobals_;
    SpectrumScene::TearDown();
  }
  // A cepstrum of 400 lines: 512 values at 2560 Hz.
  void Build(CGraphCepstrum& graph, const std::vector<double>& values, int kind, int cursor, int width) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 12;
    MeasDef& def = item.node.measurement.definition;
    def.SetType(kMeasCepstrum);
    const float high = 1000.0f;
    def.SetHighFrequency(&high);
    const int lines = 400;
    def.SetLines(&lines);
    def.SetUnit(&kAcceleration);
    buffer = std::make_unique<m7100::DataBufferCeps>();
    buffer->AttachItem(item, nullptr);
    ASSERT_EQ(buffer->GetCurrentMeasDef().GetValueCount(), kCount);
    buffer->GetItem().node.measurement.evalSettings.SetTimeCursorKind(static_cast<std::uint32_t>(kind));
    buffer->Lock();
    // The room has to exist before the copy, which writes values.size() doubles through the bare
    // pointer.
    buffer->Allocate(static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), buffer->GetCepstrum());
    MeasHeader header;
    header.valueCount = static_cast<std::uint32_t>(values.size());
    header.averages = 1;
    buffer->NewData(header, true, false);
    buffer->Unlock();
    ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
    graph.PlaceAndShow(CRect(0, 0, kCanvasWidth, kCanvasHeight), 0);
    buffer->GetView().SetCursor(cursor);
    buffer->GetView().SetWidth(width);
    // Cursor and width were set after the graph was created and placed, so it is rebuilt to take
    // them up.
    graph.Rebuild();
  }
  static constexpr int kCount = 512;
  // A decaying rahmonic series.
  static std::vector<double> Series(int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    // The decay scales only the peaks and the floor stays at 0.05: value 0 is 0.55, value 40 about
    // 0.502, value 41 again 0.05.
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = 0.05 + (i % 40 == 0 ? 0.5 : 0.0) * std::exp(-i / 400.0);
    return v;
  }
  void Shot(CGraph& graph, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "spectrum-graphs";
    std::filesystem::create_directories(dir);
    // The scheme number is part of the name, so the second run doesn't overwrite the first one's
    // picture.
    EXPECT_TRUE(ui.SaveWindowPng(graph, (dir / (name + "-scheme" + std::to_string(Scheme()) + ".png")).wstring()));
  }

  std::unique_ptr<m7100::DataBufferCeps> buffer;

 private:
  InstrumentGlobals savedGlobals_;
};

TEST_P(CepstrumGraph, PeriodicMarksBothSidesInsideTheShownRange) {
  CGraphCepstrum graph;
  Build(graph, Series(kCount), CGraphDynamicTimeOrbit::kPeriodicCursor, 3, 2);
  std::vector<int> marks = graph.GetDottedMarks();
  std::sort(marks.begin(), marks.end());
  // Steps of 2 from cursor 3: one mark below at 1, as -1 would leave the range, and five above, 5
  // to 13. The cursor's own position isn't among them.
  EXPECT_EQ(marks, (std::vector<int>{1, 5, 7, 9, 11, 13}));
  const CString text = graph.GetCursorText();
  EXPECT_TRUE(Contains(text, L"q=")) << Ascii(text);
  EXPECT_TRUE(Contains(text, L";d=")) << Ascii(text);
  EXPECT_TRUE(Contains(text, L";A=")) << Ascii(text);
  Shot(graph, "cepstrum-periodic");
}

TEST_P(CepstrumGraph, SingleReadoutAndItsGridThatThePeriodicCursorHides) {
  CGraphCepstrum graph;
  Build(graph, Series(kCount), CGraphDynamicTimeOrbit::kSingleCursor, 40, 0);
  const CString text = graph.GetCursorText();
  EXPECT_TRUE(Contains(text, L" (f=")) << Ascii(text);
  EXPECT_TRUE(Contains(text, L");A=")) << Ascii(text);
  Shot(graph, "cepstrum");
  const Surface single = ui.Capture(graph);
  buffer->GetItem().node.measurement.evalSettings.SetTimeCursorKind(CGraphDynamicTimeOrbit::kPeriodicCursor);
  buffer->GetView().SetCursor(500);
  graph.Rebuild();
  const Surface periodic = ui.Capture(graph);
  // A major tick of the abscissa away from the cursor marks: its grid line is gone.
  const Axe& x = *graph.GetPlot().GetAbscissa();
  const RECT plot = graph.GetPlot().GetPlotRect();
  int changed = 0;
  for (const AxeLabel& label : x.GetLabels().GetLabels()) {
    if (label.pixel <= plot.left + 2 || label.pixel > SignalWindow::PixelOn(x, 350)) continue;
    // Ten pixels at the top and bottom are left out, and one differing pixel is enough to count
    // the label once.
    for (int y = plot.top + 10; y < plot.bottom - 10; ++y)
      if (single.ColorAt(label.pixel, y) != periodic.ColorAt(label.pixel, y)) {
        ++changed;
        break;
      }
  }
  EXPECT_GT(changed, 0);

  buffer->GetItem().node.measurement.evalSettings.SetTimeCursorKind(CGraphDynamicTimeOrbit::kSingleCursor);
  buffer->GetView().SetCursor(0);
  graph.Rebuild();
  // The frequency is the reciprocal of the quefrency, so at position 0 there is none and a dash
  // stands in its place.
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"(f=-)")) << Ascii(graph.GetCursorText());
}

TEST_P(CepstrumGraph, DeltaEndPastTheShownRangeHasNoLineAndGapsStayBlank) {
  CGraphCepstrum graph;
  std::vector<double> values(kCount, 0.2);
  // Odd positions get DBL_MAX and even ones NaN, so both kinds of unusable value lie in the gap
  // from 200 to 300.
  for (int i = 200; i <= 300; ++i) values[static_cast<std::size_t>(i)] = i % 2 ? DBL_MAX : std::nan("");
  Build(graph, values, CGraphDynamicTimeOrbit::kDeltaCursor, 500, 100);
  // The delta end would be 500 + 100 = 600, past the last value at 511.
  EXPECT_TRUE(graph.GetDottedMarks().empty());
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"q=")) << Ascii(graph.GetCursorText());
  buffer->GetView().SetCursor(201);
  buffer->GetView().SetWidth(10);
  graph.Rebuild();
  EXPECT_EQ(graph.GetDottedMarks(), (std::vector<int>{211}));
  // Value 201 is odd and so holds DBL_MAX, which the readout shows as a dash. The mark at 211 is
  // still expected, although it lies in the gap too.
  EXPECT_TRUE(Contains(graph.GetCursorText(), L";A=-;")) << Ascii(graph.GetCursorText());
  const COLORREF curve = graph.GetCurveStyles().front()->colour;
  const Axe& x = *graph.GetPlot().GetAbscissa();
  // All usable values are 0.2, so one pixel row serves for the curve before, inside and after the
  // gap.
  const int y = SignalWindow::PixelOn(*graph.GetPlot().GetOrdinate(), 0.2);
  const Surface s = ui.Capture(graph);
  EXPECT_EQ(s.ColorAt(SignalWindow::PixelOn(x, 100), y), curve);
  EXPECT_NE(s.ColorAt(SignalWindow::PixelOn(x, 260), y), curve);
  EXPECT_EQ(s.ColorAt(SignalWindow::PixelOn(x, 400), y), curve);
  Shot(graph, "cepstrum-gaps");
}

TEST_P(CepstrumGraph, NoValuesAndABadCursorDrawNothingOfTheCursor) {
  CGraphCepstrum graph;
  Build(graph, {}, CGraphDynamicTimeOrbit::kPeriodicCursor, 5, 0);
  EXPECT_TRUE(graph.GetDottedMarks().empty());
  CGraphCepstrum other;
  // Here the values are present and the cursor lies below the first one.
  Build(other, Series(kCount), CGraphDynamicTimeOrbit::kPeriodicCursor, -7, 0);
  EXPECT_TRUE(other.GetDottedMarks().empty());
}

INSTANTIATE_TEST_SUITE_P(Schemes, CepstrumGraph, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
