// A spectrum measured on the math board and shown as it is measured: the graph window polls the
// engine every 125 ms, and after the stop the cursor on the largest line reads 30 Hz and 1 unit.
// Then on a real X server (xvfb-run starts one around this program): a click at the 30 Hz column in
// cursor mode puts the cursor on line 60, and the wheel over the ordinate's texts zooms only the
// ordinate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineSpectrumRig.h"
#include "SpectrumScene.h"
#include "buffers/signals/DataBufferSpec.h"
#include "common/RunProgram.h"
#include "common/SdlPump.h"
#include "controls/widgets/CMyStatusBar.h"
#include "graphs/axes/Axe.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphFactory.h"
#include "platform/ui/SdlDisplay.h"

namespace pm::test {
namespace {

// Gives the index of the first of equal maxima, and 0 for a spectrum without values, because
// max_element then returns the start. The cast is unchecked, so the buffer must be a spectrum
// buffer. The caller holds the buffer's lock while the array is read.
int LargestLine(m7100::DataBuffer& buffer) {
  auto& spec = static_cast<m7100::DataBufferSpec&>(buffer);
  const double* a = spec.GetArrayA();
  const int n = static_cast<int>(spec.GetSpectrumValueCount());
  return static_cast<int>(std::max_element(a, a + n) - a);
}

class SpectrumEngineFlow : public SpectrumScene, public ::testing::WithParamInterface<int> {
 protected:
  // The test parameter is the colour scheme, so the whole flow runs once in scheme 0 and once in
  // scheme 1.
  int Scheme() const override { return GetParam(); }
};

TEST_P(SpectrumEngineFlow, TheGraphWindowFollowsTheMeasurementAndReadsThirtyHertzAfterTheStop) {
  RegisterSpectrumGraphMakers();
  CMyStatusBar bar;
  ASSERT_TRUE(bar.CreateBar(&host, &GetTheme().Font(Theme::kLargeStatusFont), &GetTheme().Font(Theme::kStatusFont), 2,
                            0, 400, 640));
  EngineSpectrumRig rig;
  auto buffer = rig.MakeBuffer();
  {
    // The window keeps to this inner block because it was given the status bar's address: it is
    // gone before the bar is destroyed below.
    CGraphWnd window(&host, &bar, nullptr, CRect(0, 0, 640, 400));
    window.MoveWindow(0, 0, 640, 400);
    auto* graph = dynamic_cast<CGraphSpectrum*>(window.AddGraphForBuffer(true, buffer.get(), false, 0));
    ASSERT_NE(graph, nullptr);
    window.RebuildShownList();
    ui.RunUntilIdle();
    // The rig calls back while it measures, and the callback is the only thing that refreshes the
    // window here. The progress text below can thus reach 4/4 only through these updates.
    rig.Run(*buffer, [&] { window.UpdateShownGraphs(); });
    EXPECT_GE(rig.polls, 1);
    // The window's updates brought the last average into the graph's header.
    EXPECT_TRUE(Contains(graph->GetProgressText(), L"4/4")) << Ascii(graph->GetProgressText());
    ASSERT_TRUE(buffer->IsFinal());
    EXPECT_EQ(buffer->GetHeader().averages, 4u);

    // The array and the view are touched under the buffer's lock, which is released again before
    // Rebuild. The readout follows the new cursor only after that Rebuild.
    buffer->Lock();
    buffer->GetView().SetCursor(LargestLine(*buffer));
    buffer->Unlock();
    graph->Rebuild();
    ui.RunUntilIdle();
    const CString text = graph->GetCursorText();
    EXPECT_TRUE(Contains(text, L"f=30; ")) << Ascii(text);
    EXPECT_NEAR(NumberAfter(text, L"Y"), 1.0, 0.01) << Ascii(text);
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "spectrum-graphs";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(window, (dir / ("engine-math-spectrum-scheme" + std::to_string(GetParam()) + ".png"))
                                             .wstring()));
  }
  bar.DestroyWindow();
  // The makers live in a registry shared by the whole process, so they are taken out again before
  // the next scheme registers its own.
  GraphFactory::ClearMakers();
}

INSTANTIATE_TEST_SUITE_P(Schemes, SpectrumEngineFlow, ::testing::Values(0, 1));

// One xdotool call can chain commands, so the arguments begin with the target position and go on
// with the action: {"120", "200", "click", "1"} moves to that point, counted from the window's
// corner, and clicks there. The callers take 0 as success.
int Xdotool(pm::SdlDisplay& display, std::vector<std::string> args) {
  std::vector<std::string> command = {"xdotool", "mousemove", "--window", std::to_string(display.NativeWindowId())};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram(command);
}

TEST(SpectrumWindowFlow, AClickPutsTheCursorOnTheLineAndTheWheelOverTheTextsZoomsOnlyTheOrdinate) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  g_TextCatalogue.RegisterAll();
  EngineSpectrumRig rig;
  auto buffer = rig.MakeBuffer();
  rig.Run(*buffer, nullptr);
  ASSERT_TRUE(buffer->IsFinal());
  {
    ThemeScope theme(1);
    HostWnd host;
    ASSERT_TRUE(host.MakeTop(CRect(0, 0, 640, 400)));
    CGraphSpectrum graph;
    ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
    graph.PlaceAndShow(CRect(0, 0, 640, 400), 0);
    graph.cursorMode = true;
    pm::SdlDisplay display;
    ASSERT_TRUE(display.Open(host, L"Panel Mirror spectrum test"));
    // The earlier display is kept and put back at the end, before the windows go, so that the
    // thread is not left pointing at the local display object.
    pm::Display* previous = pm::SetThreadDisplay(&display);
    pm::SetMainWindow(&host);
    // A condition that never holds turns the pump into a plain wait of 400 ms during which events
    // are still handled.
    PumpUntil(display, [] { return false; }, 400);

    const Axe& x = *graph.GetAmplitudePane().GetAbscissa();
    const Axe& y = *graph.GetAmplitudePane().GetOrdinate();
    const RECT plot = graph.GetAmplitudePane().GetPlotRect();
    const int px = SignalWindow::PixelOn(x, 60);
    const int py = (plot.top + plot.bottom) / 2;
    const int before = buffer->GetView().GetCursor();
    ASSERT_NE(before, 60);
    ASSERT_EQ(Xdotool(display, {std::to_string(px), std::to_string(py), "click", "1"}), 0);
    EXPECT_TRUE(PumpUntil(display, [&] { return buffer->GetView().GetCursor() != before; }, 2000));
    EXPECT_NEAR(buffer->GetView().GetCursor(), 60, 1);
    EXPECT_NEAR(NumberAfter(graph.GetCursorText(), L"f"), 30.0, 0.5) << Ascii(graph.GetCursorText());

    const int first = buffer->GetView().GetFirstShown();
    const int last = buffer->GetView().GetLastShown();
    const double top = y.GetShownMax();
    graph.SetFocus();
    PumpUntil(display, [] { return false; }, 600);  // no double click
    bool zoomed = false;
    // The wheel is turned again up to five times, with a second to react after each turn, and the
    // loop stops at the first change. X reports wheel up as button 4, and 12 pixels left of the
    // plot lie the ordinate's texts. Zooming in lowers the shown maximum, while the first and last
    // shown line must stay as they were.
    for (int attempt = 0; attempt < 5 && !zoomed; ++attempt) {
      ASSERT_EQ(Xdotool(display, {std::to_string(plot.left - 12), std::to_string(py), "click", "4"}), 0);
      zoomed = PumpUntil(display, [&] { return y.GetShownMax() != top; }, 1000);
    }
    EXPECT_TRUE(zoomed);
    EXPECT_LT(y.GetShownMax(), top);
    EXPECT_EQ(buffer->GetView().GetFirstShown(), first);
    EXPECT_EQ(buffer->GetView().GetLastShown(), last);

    pm::SetMainWindow(nullptr);
    pm::SetThreadDisplay(previous);
    graph.DestroyWindow();
    host.DestroyWindow();
  }
  g_TextCatalogue.ResetAll();
}

}  // namespace
}  // namespace pm::test
