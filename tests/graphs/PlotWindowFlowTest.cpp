// A plot pane on a real X server (a virtual one that xvfb-run starts around this program):
// a window shows a line in a plot window whose axes apply the ranges their feedback gets.
// The wheel over the ordinate's texts zooms only the ordinate, in the lowest tenth of the
// pane only the abscissa, and a drag inside the plot moves both axes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlotScene.h"
#include "common/RunProgram.h"
#include "common/SdlPump.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"

namespace {

using pm::test::ApplyingFeedback;
using pm::test::PumpUntil;
using pm::test::RunProgram;

class PlotWindow : public CWnd {
 public:
  PlotWindow() {
    for (int i = 0; i < 2000; ++i) values_.push_back(std::sin(i * 0.02) * std::exp(-i / 1500.0));
    Axe& x = *plot_.GetAbscissa();
    Axe& y = *plot_.GetOrdinate();
    x.SetFeedback(&feedback_);
    y.SetFeedback(&feedback_);
    x.SetRoundRange(false);
    x.SetFixedRange(0, 1999);
    y.SetRangeMode(2);
    y.SetRoundRange(false);
    y.SetFixedRange(-1, 1);
  }
  ~PlotWindow() override { DestroyWindow(); }

  bool MakeTop(const RECT& rect) { return CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, rect, nullptr, 0) != FALSE; }
  SignalWindowProporcional& Plot() { return plot_; }
  int Wheels() const { return wheels_; }
  int Moves() const { return moves_; }

 protected:
  void OnSize(UINT, int cx, int cy) override { plot_.SetPlotRect(RECT{0, 0, cx, cy}, 0, true); }
  void OnPaint() override {
    CPaintDC dc(this);
    Theme& theme = GetTheme();
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, theme.Colour(Theme::kGraphBackgroundWord));
    plot_.DrawXAxis(&dc, plot_.GetPlotRect());
    plot_.DrawYAxis(&dc, plot_.GetPlotRect());
    plot_.DrawXGridLines(&dc, plot_.GetPlotRect(), true);
    plot_.DrawYGridLines(&dc, plot_.GetPlotRect(), true);
    plot_.ClipTo(&dc);
    plot_.DrawLine(&dc, &theme.colourSets[0].pen, values_, 0, 1999);
    plot_.Unclip(&dc);
    plot_.DrawPlotFrame(&dc);
  }
  BOOL OnMouseWheel(UINT, short delta, CPoint point) override {
    ScreenToClient(&point);
    plot_.ZoomAt(point.x, point.y, delta < 0 ? 1.2 : 0.8333, true, true);
    ++wheels_;
    Invalidate(FALSE);
    return TRUE;
  }
  void OnLButtonDown(UINT, CPoint point) override {
    dragFrom_ = point;
    dragging_ = true;
    plot_.BeginDrag();
    SetCapture();
  }
  void OnMouseMove(UINT, CPoint point) override {
    if (!dragging_) return;
    plot_.DragTo(dragFrom_.x, dragFrom_.y, point.x, point.y);
    ++moves_;
    Invalidate(FALSE);
  }
  void OnLButtonUp(UINT, CPoint point) override {
    if (!dragging_) return;
    plot_.DragTo(dragFrom_.x, dragFrom_.y, point.x, point.y);
    dragging_ = false;
    ReleaseCapture();
  }

 private:
  SignalWindowProporcional plot_;
  ApplyingFeedback feedback_;
  std::vector<double> values_;
  int wheels_ = 0;
  int moves_ = 0;
  CPoint dragFrom_;
  bool dragging_ = false;
};

int Xdotool(pm::SdlDisplay& display, std::vector<std::string> args) {
  std::vector<std::string> command = {"xdotool", "mousemove", "--window", std::to_string(display.NativeWindowId())};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram(command);
}

struct Ranges {
  double x0, x1, y0, y1;
};

Ranges Shown(SignalWindow& plot) {
  return Ranges{plot.GetAbscissa()->GetShownMin(), plot.GetAbscissa()->GetShownMax(),
                plot.GetOrdinate()->GetShownMin(), plot.GetOrdinate()->GetShownMax()};
}

class PlotWindowFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }
  pm::test::ThemeScope theme_{1};
};

TEST_F(PlotWindowFlow, WheelOverTheTextsZoomsOneAxisAndADragMovesBoth) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  PlotWindow w;
  ASSERT_TRUE(w.MakeTop(CRect(0, 0, 640, 400)));
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(w, L"Panel Mirror plot test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&w);
  PumpUntil(display, [] { return false; }, 400);
  const RECT plot = w.Plot().GetPlotRect();
  ASSERT_GT(plot.right - plot.left, 100);

  auto wheelAt = [&](int x, int y) {
    const int before = w.Wheels();
    bool done = false;
    for (int attempt = 0; attempt < 10 && !done; ++attempt) {
      EXPECT_EQ(Xdotool(display, {std::to_string(x), std::to_string(y), "click", "5"}), 0);
      done = PumpUntil(display, [&] { return w.Wheels() > before; }, 1000);
    }
    PumpUntil(display, [] { return false; }, 100);
    return done;
  };

  // Over the ordinate's texts: only the ordinate's range narrows.
  Ranges a = Shown(w.Plot());
  ASSERT_TRUE(wheelAt(plot.left - 20, (plot.top + plot.bottom) / 2));
  Ranges b = Shown(w.Plot());
  EXPECT_EQ(b.x0, a.x0);
  EXPECT_EQ(b.x1, a.x1);
  EXPECT_LT(b.y1 - b.y0, a.y1 - a.y0);

  // In the lowest tenth of the pane (over the abscissa's texts): only the abscissa.
  ASSERT_TRUE(wheelAt((plot.left + plot.right) / 2, 400 - 8));
  Ranges c = Shown(w.Plot());
  EXPECT_LT(c.x1 - c.x0, b.x1 - b.x0);
  EXPECT_EQ(c.y0, b.y0);
  EXPECT_EQ(c.y1, b.y1);

  // A drag inside the plot moves both ranges along with the pointer.
  const int sx = (plot.left + plot.right) / 2, sy = (plot.top + plot.bottom) / 2;
  ASSERT_EQ(Xdotool(display, {std::to_string(sx), std::to_string(sy), "mousedown", "1"}), 0);
  PumpUntil(display, [] { return false; }, 100);
  ASSERT_EQ(Xdotool(display, {std::to_string(sx + 20), std::to_string(sy + 10)}), 0);
  PumpUntil(display, [] { return false; }, 100);
  ASSERT_EQ(Xdotool(display, {std::to_string(sx + 40), std::to_string(sy + 20), "mouseup", "1"}), 0);
  PumpUntil(display, [&] { return Shown(w.Plot()).x0 != c.x0; }, 2000);
  PumpUntil(display, [] { return false; }, 200);
  const Ranges d = Shown(w.Plot());
  EXPECT_LT(d.x0, c.x0);  // dragged right: earlier values come into view
  EXPECT_NEAR(d.x1 - d.x0, c.x1 - c.x0, 1e-6 * (c.x1 - c.x0));
  EXPECT_GT(d.y0, c.y0);  // dragged down: higher values come into view
  EXPECT_NEAR(d.y1 - d.y0, c.y1 - c.y0, 1e-6 * (c.y1 - c.y0));

  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
}

}  // namespace
