// The octave module's page measuring the demonstration source: while its engine runs the
// octave graphs know it and leave the peak holds out; once it has stopped they are drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

#include "AnalyserPageScene.h"
#include "buffers/signals/DataBufferOctave.h"
#include "controls/draw/MeasCountDownWnd.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/window/CGraphWnd.h"

namespace {

using pm::test::Item;
using pm::test::Measurement;

// An octave analysis of AC 0: third-octave bands, unweighted, in mm/s, over one second.
ProjectItem OctaveOfAc0(std::uint32_t id, std::uint32_t parent) {
  ProjectItem item = Measurement(id, parent, "Octave", kMeasOctave);
  OctaveSettings& octave = item.node.measurement.definition.settings.octave;
  octave.channel = 0;
  octave.unit = m7100::kUnitMmPerS;
  octave.bandFraction = 1;
  octave.weighting = 0;
  octave.bandRange = 0;
  octave.averages = 8;
  return item;
}

int DifferingPixels(const pm::Surface& a, const pm::Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int count = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) count += a.PixelAt(x, y) != b.PixelAt(x, y);
  return count;
}

class AnalyserOctave : public pm::test::AnalyserPageScene {
 protected:
  void TearDown() override {
    CGraphOctave::SetMeasurementRunning(false);
    AnalyserPageScene::TearDown();
  }
  CGraphOctave* OctaveGraph() {
    for (const auto& graph : Page().GetGraphWindow()->GetGraphList())
      if (auto* octave = dynamic_cast<CGraphOctave*>(graph.get())) return octave;
    return nullptr;
  }
};

TEST_F(AnalyserOctave, TheHoldsAreLeftOutWhileMeasuringAndDrawnOnceStopped) {
  WriteProject(AppPaths::Get().OctaveDir, L"Oct01", {Item(1, 0, kNodeMeasPlace, "Oct01"), OctaveOfAc0(2, 1)});
  Enter(9, L"Oct01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  CGraphOctave* graph = OctaveGraph();
  ASSERT_NE(graph, nullptr);
  EXPECT_FALSE(CGraphOctave::IsMeasurementRunning());

  ASSERT_TRUE(Page().OnStartKey());
  ASSERT_TRUE(Page().IsMeasuring());
  EXPECT_TRUE(CGraphOctave::IsMeasurementRunning());
  ASSERT_TRUE(PollUntil([&] { return pm::test::HasDataLocked(Page(), *graph->GetBuffer()); },
                        ScreenModul::kPollMs, 20));
  EXPECT_TRUE(CGraphOctave::IsMeasurementRunning());
  Shot("octave-measuring");

  EXPECT_TRUE(Page().OnStopKey());
  RunToEnd();
  EXPECT_FALSE(CGraphOctave::IsMeasurementRunning());
  graph = OctaveGraph();
  ASSERT_NE(graph, nullptr);
  // Lower values after the stop, as a later result could bring: the holds stay at the
  // measured maxima, above the bars.
  auto* octave = dynamic_cast<m7100::DataBufferOctave*>(graph->GetBuffer());
  ASSERT_NE(octave, nullptr);
  const std::vector<double> measured = graph->GetPeakHolds();
  ASSERT_FALSE(measured.empty());
  for (std::size_t i = 0; i < measured.size(); ++i) octave->GetBands()[i] *= 0.5;
  graph->Rebuild();
  ui.RunUntilIdle();
  EXPECT_EQ(graph->GetPeakHolds(), measured);
  Shot("octave-stopped");
  const pm::Surface stopped = ui.Capture(*graph);
  // The same data drawn as if measuring: only the holds go.
  CGraphOctave::SetMeasurementRunning(true);
  graph->Rebuild();
  ui.RunUntilIdle();
  const pm::Surface asIfMeasuring = ui.Capture(*graph);
  EXPECT_GT(DifferingPixels(stopped, asIfMeasuring), 0);
}

// The demonstration tone (2 V RMS at 25 Hz for its first five seconds) measured once, without averaging: the single
// result, the first block the page shows, holds the tone's level in its band (1/1 octave: 31.5 Hz, 1/3 octave:
// 25 Hz) and in the total.
TEST_F(AnalyserOctave, TheFirstResultReadsTheDemonstrationToneAtItsLevel) {
  const double tone = 2000.0 / GetInstrument().GetAcSensorConfig(0)->sensitivity;
  struct Case {
    std::uint32_t fraction;
    double centre;
  };
  for (const Case& c : {Case{0, 31.25}, Case{1, 24.8}}) {
    SCOPED_TRACE(c.fraction);
    ProjectItem octave = OctaveOfAc0(2, 1);
    octave.node.measurement.definition.settings.octave.bandFraction = c.fraction;
    octave.node.measurement.definition.settings.octave.averages = 1;
    WriteProject(AppPaths::Get().OctaveDir, L"Oct01", {Item(1, 0, kNodeMeasPlace, "Oct01"), octave});
    Enter(9, L"Oct01");
    CGraphOctave* graph = OctaveGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(Page().OnStartKey());
    RunToEnd();
    Shot(c.fraction == 0 ? "octave-first-result-1-1" : "octave-first-result-1-3");
    auto* buffer = dynamic_cast<m7100::DataBufferOctave*>(OctaveGraph()->GetBuffer());
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->HasData());
    const std::vector<double>& centres = *OctaveGraph()->GetBandFrequencies();
    const auto band = std::find_if(centres.begin(), centres.end(),
                                   [&c](double f) { return std::abs(f - c.centre) < 0.1; }) - centres.begin();
    ASSERT_LT(band, static_cast<std::ptrdiff_t>(centres.size()));
    EXPECT_NEAR(20.0 * std::log10(buffer->GetBands()[band] / tone), 0.0, 0.5) << centres[band] << " Hz";
    EXPECT_NEAR(20.0 * std::log10(buffer->GetOverallValues()[0] / tone), 0.0, 0.5);
    analyser_.reset();
  }
}

// A 1/24-octave analysis waits about 17 s for its band filters before the first result. With the count-down on
// ("minimal meas count down global" at its 4 s) the page's status line shows that wait counted down, its total
// counting the settling; with the count-down above the wait the page still shows a plain bar. Both go when the
// measurement ends.
TEST_F(AnalyserOctave, TheWaitForTheFirstResultShowsInTheStatusLine) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  const std::int32_t minimal = globals.minimalCountDownGlobal;
  for (const bool countDown : {true, false}) {
    SCOPED_TRACE(countDown);
    globals.minimalCountDownGlobal = countDown ? 4 : 1000;
    ProjectItem octave = OctaveOfAc0(2, 1);
    octave.node.measurement.definition.settings.octave.bandFraction = 3;
    octave.node.measurement.definition.settings.octave.averages = 1;
    WriteProject(AppPaths::Get().OctaveDir, L"Oct01", {Item(1, 0, kNodeMeasPlace, "Oct01"), octave});
    Enter(9, L"Oct01");
    ASSERT_TRUE(Page().OnStartKey());
    ProgresBar* bar = Page().GetProgressBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(dynamic_cast<MeasCountDownWnd*>(bar) != nullptr, countDown);
    int elapsed = -1;
    int total = 0;
    if (countDown) {
      ASSERT_EQ(std::swscanf(bar->GetText().GetString(), L"%ds/%ds", &elapsed, &total), 2)
          << pm::WideToUtf8(bar->GetText().GetString());
      EXPECT_EQ(elapsed, 0);
      EXPECT_GE(total, 15);  // the block is an eighth of a second; the rest is the settling
    } else {
      EXPECT_EQ(bar->GetText(), CString(L"0%"));
    }
    Shot(countDown ? "octave-24th-count-down" : "octave-24th-waiting-bar");
    ASSERT_TRUE(PollUntil([this] { return !Page().IsMeasuring(); }, ScreenModul::kPollMs, 800));
    EXPECT_EQ(Page().GetProgressBar(), nullptr);
    analyser_.reset();
  }
  globals.minimalCountDownGlobal = minimal;
}

}  // namespace
