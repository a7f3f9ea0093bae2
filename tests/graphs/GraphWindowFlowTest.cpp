// A graph on a real X server (a virtual one that xvfb-run starts around this program): a
// click with xdotool on the unselected graph asks its parent to select it, the same click in
// cursor mode moves the cursor, and the wheel zooms the shown indexes and tells the main
// window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GraphScene.h"
#include "common/RunProgram.h"
#include "common/SdlPump.h"
#include "platform/ui/SdlDisplay.h"

namespace {

using pm::test::PumpUntil;
using pm::test::RunProgram;

int Xdotool(pm::SdlDisplay& display, std::vector<std::string> args) {
  std::vector<std::string> command = {"xdotool", "mousemove", "--window", std::to_string(display.NativeWindowId())};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram(command);
}

TEST(GraphWindowFlow, ClickSelectsThenMovesTheCursorAndTheWheelZooms) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  g_TextCatalogue.RegisterAll();
  pm::test::ThemeScope theme(1);
  pm::test::HostWnd host;
  ASSERT_TRUE(host.MakeTop(CRect(0, 0, 640, 400)));
  auto buffer = pm::test::MakeSpectrum(400);
  pm::test::Feed(*buffer, pm::test::Ramp(401));
  pm::test::TestGraph graph;
  ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
  graph.PlaceAndShow(CRect(0, 0, 640, 400), 2);
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(host, L"Panel Mirror graph test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&host);
  PumpUntil(display, [] { return false; }, 400);

  const auto x = [&](int index) { return graph.plot.GetAbscissa()->GetDataToPixel()->ApplyToPixel(index); };
  const auto onCurve = [&](int index) {
    const double v = graph.Values()[static_cast<std::size_t>(index)];
    return graph.plot.GetOrdinate()->GetDataToPixel()->ApplyToPixel(v);
  };
  bool clicked = false;
  for (int attempt = 0; attempt < 10 && !clicked; ++attempt) {
    ASSERT_EQ(Xdotool(display, {std::to_string(x(200)), std::to_string(onCurve(200)), "click", "1"}), 0);
    clicked = PumpUntil(display, [&] { return !host.posted.empty(); }, 1000);
  }
  ASSERT_TRUE(clicked);
  EXPECT_EQ(host.posted.front().message, 0x8001u);
  EXPECT_EQ(host.posted.front().lParam, 2);
  EXPECT_EQ(graph.Window().GetCursor(), 0) << "an unselected graph only asks to be selected";

  host.posted.clear();
  graph.cursorMode = true;
  PumpUntil(display, [] { return false; }, 600);  // no double click
  ASSERT_EQ(Xdotool(display, {std::to_string(x(300)), std::to_string(onCurve(300)), "click", "1"}), 0);
  EXPECT_TRUE(PumpUntil(display, [&] { return graph.Window().GetCursor() != 0; }, 2000));
  EXPECT_NEAR(graph.Window().GetCursor(), 300, 3);

  graph.SetFocus();
  const int span = graph.Window().GetLastShown() - graph.Window().GetFirstShown();
  ASSERT_EQ(Xdotool(display, {std::to_string(x(200)), std::to_string(onCurve(200)), "click", "4"}), 0);
  EXPECT_TRUE(PumpUntil(
      display, [&] { return graph.Window().GetLastShown() - graph.Window().GetFirstShown() < span; }, 2000));
  PumpUntil(display, [] { return false; }, 200);
  bool moved = false;
  for (const auto& p : host.posted) moved = moved || (p.message == 0x8020 && p.wParam == 2);
  EXPECT_TRUE(moved);

  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
  host.DestroyWindow();
  g_TextCatalogue.ResetAll();
}

}  // namespace
