// Live graphs in a graph window on a real X server (a virtual one that xvfb-run starts around
// this program): an orbit and a 1/3-octave spectrum measured on the demonstration board while
// the window shows them, then the Right arrow pressed on the keyboard reaches the selected
// octave graph through its host and moves the readout to the next band, and a click in the
// negative pane of the density graph makes that pane current. The demonstration board gives
// no values of both signs, so the density graph shows a fixed distribution.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoEngineRig.h"
#include "GraphScene.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/values/DataBufferDensity.h"
#include "common/RunProgram.h"
#include "common/SdlPump.h"
#include "controls/widgets/CMyStatusBar.h"
#include "graphs/live/CGraphDensity.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/live/CGraphOrbit.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/live/ViewForDensity.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphFactory.h"
#include "platform/ui/SdlDisplay.h"

namespace {

using pm::test::PumpUntil;
using pm::test::RunProgram;

// The page stand-in: it holds the graph window and hands it the arrow keys.
class ArrowHost : public pm::test::HostWnd {
 public:
  // Not owned. While it is null, arrow keys fall through to the base handler, so it is set only
  // for the time the graph window exists.
  CGraphWnd* graphs = nullptr;

 protected:
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
    if (graphs != nullptr && key == VK_RIGHT) {
      graphs->OnArrowRight(0);
    } else if (graphs != nullptr && key == VK_LEFT) {
      graphs->OnArrowLeft(0);
    } else {
      HostWnd::OnKeyDown(key, repeat, flags);
    }
  }
};

// Builds a density buffer without a board: the item's measurement type makes the factory create
// the buffer, and the histogram is then filled by hand with values of both signs, so that the
// negative pane has bars to click.
std::unique_ptr<m7100::DataBuffer> MakeDensity() {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 2;
  item.node.measurement.definition.SetType(kMeasDensity);
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  // The reference form of the cast throws std::bad_cast if the factory returns another buffer
  // type, so a wrong type cannot go on unnoticed.
  auto& d = dynamic_cast<m7100::DataBufferDensity&>(*buffer);
  // The lock is held from the first change of the histogram until NewData has been called.
  d.Lock();
  DensityValues& h = d.GetHistogram();
  h.Clear();
  h.intervalBase = 2;
  h.bandsPerInterval = 5;
  // Evenly spaced on a logarithmic scale, 100 values per decade: i = 0 gives 0.1, i = 100 gives 1
  // and i = 199 about 9.77. The negative loop spans the same range with 40 values per decade.
  for (int i = 0; i < 200; ++i) h.Add(std::pow(10.0, -1.0 + 2.0 * i / 200));
  for (int i = 0; i < 80; ++i) h.Add(-std::pow(10.0, -1.0 + 2.0 * i / 80));
  MeasHeader header;
  header.valueCount = 1;
  header.secondsDone = 1;
  d.NewData(header, true, false);
  d.Unlock();
  return buffer;
}

// Takes the arguments by value because it puts the program name in front of them. The callers
// expect 0 for success.
int Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunProgram(args);
}

TEST(LiveGraphsFlow, ArrowMovesTheOctaveReadoutAndAClickPicksTheDensityPane) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  g_TextCatalogue.RegisterAll();
  pm::test::ThemeScope theme(1);
  // A copy of the whole global table, written back at the end of the test, since the next line
  // overwrites five entries.
  std::vector<int> savedMetrics(GraphMetrics, GraphMetrics + kGraphMetricsCount);
  for (int m : {14, 16, 17, 18, 19}) GraphMetrics[m] = 200;
  RegisterLiveGraphMakers();
  ArrowHost host;
  ASSERT_TRUE(host.MakeTop(CRect(0, 0, 640, 620)));
  CMyStatusBar bar;
  ASSERT_TRUE(bar.CreateBar(&host, &GetTheme().Font(Theme::kLargeStatusFont), &GetTheme().Font(Theme::kStatusFont), 2,
                            0, 600, 640));
  pm::test::DemoEngineRig rig;
  auto orbit = rig.Orbit(1);
  auto octave = rig.Octave(2);
  auto density = MakeDensity();
  {
    // The buffers are declared before this block, so they outlive the graph window that shows
    // them.
    CGraphWnd wnd(&host, &bar, nullptr, CRect(0, 0, 640, 600));
    wnd.MoveWindow(0, 0, 640, 600);
    host.graphs = &wnd;
    wnd.AddBufferGraph(orbit.get());
    wnd.AddBufferGraph(density.get());
    // Added last on purpose: the test relies on the newest graph being the selected one, which is
    // checked below, because the arrow key acts on the selection.
    wnd.AddBufferGraph(octave.get());
    ASSERT_EQ(wnd.GetShownList().size(), 3u);
    auto* orbitGraph = dynamic_cast<CGraphOrbit*>(wnd.GetShownList()[0]);
    auto* densityGraph = dynamic_cast<CGraphDensity*>(wnd.GetShownList()[1]);
    auto* octaveGraph = dynamic_cast<CGraphOctave*>(wnd.GetShownList()[2]);
    ASSERT_NE(orbitGraph, nullptr);
    ASSERT_NE(densityGraph, nullptr);
    ASSERT_NE(octaveGraph, nullptr);
    ASSERT_EQ(wnd.GetSelectedGraph(), octaveGraph);

    pm::SdlDisplay display;
    ASSERT_TRUE(display.Open(host, L"Panel Mirror live graphs test"));
    pm::Display* previous = pm::SetThreadDisplay(&display);
    pm::SetMainWindow(&host);
    host.SetFocus();
    // The condition is never true, so this pumps events for the full 400 ms and gives the window
    // time to appear and take the focus.
    PumpUntil(display, [] { return false; }, 400);

    // The first callback refreshes the graphs and the second keeps the window's events running
    // while the board measures.
    rig.Measure({orbit.get(), octave.get()}, [&] { wnd.UpdateShownGraphs(); },
                [&](int ms) { pm::test::Pump(display, ms); });
    ASSERT_TRUE(octave->HasData());
    ASSERT_TRUE(orbit->HasData());
    ASSERT_TRUE(orbitGraph->IsPlaced());
    ASSERT_TRUE(octaveGraph->IsPlaced());
    PumpUntil(display, [] { return false; }, 200);

    const std::vector<CString>& labels = *octaveGraph->GetBandSelection();
    const int start = octave->GetView().GetCursor();
    ASSERT_GE(start, 0);
    // There must be a band to the right of the cursor: with 30 labels, start may be at most 28.
    ASSERT_LT(start + 1, static_cast<int>(labels.size()));
    const std::string id = std::to_string(display.NativeWindowId());
    bool moved = false;
    // Sends the key again only if the cursor has not moved within a second, and stops at the first
    // move.
    for (int attempt = 0; attempt < 10 && !moved; ++attempt) {
      ASSERT_EQ(Xdotool({"windowfocus", id, "key", "Right"}), 0);
      moved = PumpUntil(display, [&] { return octave->GetView().GetCursor() != start; }, 1000);
    }
    ASSERT_TRUE(moved);
    // Lets a late key press from an earlier attempt show up, so that the exact check for start + 1
    // can catch a double step.
    PumpUntil(display, [] { return false; }, 200);
    EXPECT_EQ(octave->GetView().GetCursor(), start + 1);
    // The compared length is 2 for "f=", the label, and 1 for the semicolon: a label "100" gives
    // the six characters "f=100;".
    EXPECT_EQ(octaveGraph->GetCursorText().Left(2 + labels[start + 1].GetLength() + 1),
              L"f=" + labels[static_cast<std::size_t>(start + 1)] + L";");

    // A bar of the negative pane, in the host's client coordinates.
    WindowForDensity& negative = densityGraph->GetNegativePane();
    ASSERT_FALSE(negative.IsEmpty());
    // Starts from the other pane, so that only the click can make the negative one current.
    densityGraph->GetDensityView().SetCurrentPane(&densityGraph->GetPositivePane());
    const int k = negative.GetPercentages().begin()->first;
    // Half a step past the bar's key is the middle of the bar, and two pixels above the plot's
    // lower edge keeps the point inside the plot.
    CPoint at(negative.GetAbscissa()->GetDataToPixel()->ApplyToPixel(k + 0.5), negative.GetPlotRect().bottom - 2);
    // Goes through screen coordinates because xdotool counts from the host window's corner, not
    // the graph's.
    densityGraph->ClientToScreen(&at);
    host.ScreenToClient(&at);
    bool picked = false;
    for (int attempt = 0; attempt < 10 && !picked; ++attempt) {
      ASSERT_EQ(Xdotool({"mousemove", "--window", id, std::to_string(at.x), std::to_string(at.y), "click",
                                  "1"}),
                0);
      picked = PumpUntil(display, [&] { return densityGraph->GetDensityView().GetCurrentPane() == &negative; }, 1000);
    }
    EXPECT_TRUE(picked);

    pm::SetMainWindow(nullptr);
    pm::SetThreadDisplay(previous);
    // Cleared before the graph window is destroyed at the end of the block, so the host never
    // keeps a dangling pointer.
    host.graphs = nullptr;
  }
  bar.DestroyWindow();
  host.DestroyWindow();
  GraphFactory::ClearMakers();
  std::copy(savedMetrics.begin(), savedMetrics.end(), GraphMetrics);
  g_TextCatalogue.ResetAll();
}

}  // namespace
