// The axis on a real X server (a virtual one that xvfb-run starts around this program): a
// window draws one labelled axis; the wheel turned down at a pixel zooms about it (the value
// under the pointer stays under it), a drag with the left button pans by the dragged span,
// and the labels laid out afterwards in the window's font still do not overlap.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/SdlPump.h"
#include "AxisWindow.h"
#include "LabelChecks.h"
#include "common/RunProgram.h"
#include "platform/ui/SdlDisplay.h"

using pm::test::AxisWindow;
using pm::test::Overlaps;
using pm::test::RunProgram;

namespace {

using pm::test::PumpUntil;

int Xdotool(pm::SdlDisplay& display, std::vector<std::string> args) {
  std::vector<std::string> command = {"xdotool", "mousemove", "--window", std::to_string(display.NativeWindowId())};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram(command);
}

TEST(AxeWindowFlow, WheelZoomsAboutThePointerAndDragPans) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  AxisWindow w;
  ASSERT_TRUE(w.MakeTop(CRect(0, 0, 680, 60)));
  Axe& axe = w.GetAxe();
  axe.SetPixelOrigin(40);
  axe.SetPixelSpan(0, 600);
  axe.SetFixedRange(0, 100);
  axe.SetFeedback(&w);
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(w, L"Panel Mirror axis test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&w);
  PumpUntil(display, [] { return false; }, 400);

  // Wheel down at window pixel 310: the view narrows about the value there.
  const int pointer = 310;
  const double under = axe.GetDisplayToPixel()->ApplyInverse(pointer);
  bool wheeled = false;
  for (int attempt = 0; attempt < 10 && !wheeled; ++attempt) {
    ASSERT_EQ(Xdotool(display, {std::to_string(pointer), "20", "click", "5"}), 0);
    wheeled = PumpUntil(display, [&] { return w.WheelCount() > 0; }, 1000);
  }
  ASSERT_TRUE(wheeled);
  PumpUntil(display, [] { return false; }, 100);
  EXPECT_LT(axe.GetShownMax() - axe.GetShownMin(), 100.0);
  EXPECT_NEAR(axe.GetDisplayToPixel()->Apply(under), pointer, 1.0);

  // Drag 40 pixels to the right: the view moves down by the value span of 40 pixels (the
  // values follow the pointer).
  const double lo = axe.GetShownMin(), hi = axe.GetShownMax();
  const double span = axe.GetDisplayToPixel()->ApplyInverse(pointer + 40) - axe.GetDisplayToPixel()->ApplyInverse(pointer);
  ASSERT_GT(lo - span, 0.0);
  ASSERT_EQ(Xdotool(display, {std::to_string(pointer), "20", "mousedown", "1"}), 0);
  PumpUntil(display, [] { return false; }, 100);
  ASSERT_EQ(Xdotool(display, {std::to_string(pointer + 20), "20"}), 0);
  PumpUntil(display, [] { return false; }, 100);
  ASSERT_EQ(Xdotool(display, {std::to_string(pointer + 40), "20", "mouseup", "1"}), 0);
  PumpUntil(display, [&] { return axe.GetShownMin() != lo; }, 2000);
  PumpUntil(display, [] { return false; }, 200);
  EXPECT_NEAR(axe.GetShownMin(), lo - span, span * 0.02);
  EXPECT_NEAR(axe.GetShownMax(), hi - span, span * 0.02);

  // The labels of the last paint, measured in the window's font.
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CFont font;
  font.CreatePointFont(90, L"Liberation Sans");
  CFont* old = dc.SelectObject(&font);
  const DcTextMeasure measure(&dc);
  EXPECT_GE(axe.GetLabels().GetLabels().size(), 3u);
  EXPECT_FALSE(Overlaps(axe.GetLabels(), measure));
  EXPECT_TRUE(axe.GetLabels().IsCached(0, 600, axe.GetShownMin(), axe.GetShownMax(), AxeLabels::kLinear));
  dc.SelectObject(old);

  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
}

}  // namespace
