// The balancer's live polar graph (its scale while measuring and after, the vectors it
// draws and the values it leaves out) and the rotor diagram of a correction weight.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PolarScene.h"
#include "controls/Theme.h"
#include "graphs/balancing/BalanceRunsPainter.h"
#include "graphs/balancing/BalancerPolarGraph.h"
#include "graphs/balancing/BalancerResult.h"

namespace {

using pm::test::PolarScene;
using pm::test::kPolarCanvas;

class BalancerPolarGraphTest : public PolarScene {};

TEST_F(BalancerPolarGraphTest, TheScaleGrowsWhileMeasuringAndFitsAfterwards) {
  BalancerPolarGraph graph;
  const struct {
    double amplitude;
    double scale;
  } steps[] = {{0.9, 1.0}, {1.7, 2.0}, {0.2, 2.0}, {2.1, 2.4}, {std::nan(""), 2.4}, {-3, 2.4},
               {std::numeric_limits<double>::infinity(), 2.4}};
  for (const auto& s : steps) {
    graph.GrowScale(s.amplitude);
    EXPECT_DOUBLE_EQ(graph.GetScale(), s.scale) << s.amplitude;
  }
  graph.FitScale(0.45);
  EXPECT_DOUBLE_EQ(graph.GetScale(), 0.5);
  graph.FitScale(0);
  EXPECT_DOUBLE_EQ(graph.GetScale(), 0.0);
}

TEST_F(BalancerPolarGraphTest, TheRunsVectorIsDrawnAtItsAngleAndNoValueIsNotDrawn) {
  BalancerPolarGraph graph;
  graph.FitScale(10);
  graph.SetCurrent(10, 90);
  const RECT area{0, 0, kPolarCanvas, kPolarCanvas};
  graph.Draw(&dc, area);
  const PolarPlot& plot = graph.Plot();
  ASSERT_GT(plot.scale, 0);
  const POINT tip = plot.PointAtDegrees(10 * plot.scale, 90);
  const RECT around{tip.x - 4, tip.y - 4, tip.x + 5, tip.y + 5};
  EXPECT_GT(CountNear(around, BalancerPolarGraph::CurrentColour(), 60), 10);
  Save("balancer-polar-vector");

  // A vector without values and a polar scale of 0 leave only the frame.
  for (double scale : {0.0, 10.0}) {
    Clear();
    BalancerPolarGraph empty;
    empty.FitScale(scale);
    empty.SetCurrent(std::nan(""), 90);
    empty.SetReference(std::numeric_limits<double>::infinity(), 0);
    empty.Draw(&dc, area);
    EXPECT_EQ(CountNear(RECT{0, 0, kPolarCanvas, kPolarCanvas}, BalancerPolarGraph::CurrentColour(), 20), 0)
        << scale;
  }
}

TEST_F(BalancerPolarGraphTest, ManyPositionsShowEveryFourthNumberAndNoWedges) {
  const struct {
    int positions;
    int step;
  } cases[] = {{3, 1}, {12, 1}, {19, 1}, {20, 2}, {25, 2}, {60, 4}, {61, 4}, {255, 13}};
  for (const auto& c : cases) EXPECT_EQ(BalancerResult::NumberStep(c.positions), c.step) << c.positions;
  EXPECT_EQ(BalancerResult::AngleText(45.0), CString(L"+45.0\u00B0"));
  EXPECT_EQ(BalancerResult::AngleText(-179.96), CString(L"-180.0\u00B0"));
  EXPECT_EQ(BalancerResult::AngleText(std::nan("")), CString(L"-"));

  // A free weight of 5 g at +180 is drawn with its label; no value draws the circle only.
  BalancerSplitCorrection weight;
  weight.mass = 5;
  weight.angle = 180;
  BalancerResult diagram;
  diagram.Set(weight, 0, CString(L"g"));
  ASSERT_TRUE(diagram.IsValid());
  diagram.Draw(&dc, RECT{0, 0, kPolarCanvas, kPolarCanvas});
  const int drawn = CountAllNotWhite();
  Save("balancer-rotor-free");
  Clear();
  weight.mass = std::nan("");
  diagram.Set(weight, 61, CString(L"g"));
  EXPECT_FALSE(diagram.IsValid());
  diagram.Draw(&dc, RECT{0, 0, kPolarCanvas, kPolarCanvas});
  EXPECT_GT(CountAllNotWhite(), 0);
  EXPECT_NE(CountAllNotWhite(), drawn);
  Save("balancer-rotor-61");
}

// The rotor as the user looks at the plane: 0 at the top, the weight on the side the job's
// counting puts it, the rim and hub drawn open (the page's background shows through), and
// the arc's label kept off the weight, moved at most 50 degrees.
TEST_F(BalancerPolarGraphTest, TheRotorShowsTheWeightOnTheSideItsCountingPutsIt) {
  const COLORREF ink = GetTheme().InterfaceColourOf(Theme::kTextColour);
  const struct {
    std::uint32_t direction;
    bool countedAgainst;
    bool rightOfTop;  // where +90 lies
  } cases[] = {
      {2, false, false},  // undefined rotation: counter-clockwise
      {2, true, false},   {0, false, true},  // clockwise rotation, counted with it
      {0, true, false},   {1, false, false}, {1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.countedAgainst);
    Clear();
    BalancerSplitCorrection weight;
    weight.mass = 5;
    weight.angle = 90;
    BalancerResult diagram;
    diagram.Set(weight, 0, CString(L"g"));
    diagram.SetRotor(c.direction, c.countedAgainst, 0.0, false);
    diagram.Draw(&dc, RECT{0, 0, kPolarCanvas, kPolarCanvas});
    const PolarPlot& plot = diagram.Plot();
    ASSERT_GT(plot.outerRadius, 20);
    const int cx = plot.centre.x, cy = plot.centre.y, rim = plot.outerRadius;
    // The weight sits inside the rim on the horizontal through the centre.
    const RECT right{cx + rim / 2, cy - 4, cx + rim, cy + 5};
    const RECT left{cx - rim, cy - 4, cx - rim / 2, cy + 5};
    EXPECT_GT(CountNear(c.rightOfTop ? right : left, ink, 40), 20);
    EXPECT_LT(CountNear(c.rightOfTop ? left : right, ink, 40), 20);
    // Between hub and rim the disc is not filled.
    const RECT between{cx - 3, cy + rim / 3, cx + 4, cy + rim / 2};
    EXPECT_EQ(CountNotWhite(between), 0);
    // The pointer of the trial weight at 0 sits on top of the rim.
    EXPECT_GT(CountNotWhite(RECT{cx - 3, cy - rim - 12, cx + 4, cy - rim - 2}), 0);
  }

  // A single weight with its arc: the label starts at half the angle and moves towards 0
  // while it covers the weight, never by more than 50 degrees.
  for (double angle : {15.0, 45.0, -120.0, 180.0}) {
    SCOPED_TRACE(angle);
    Clear();
    BalancerSplitCorrection weight;
    weight.mass = 5;
    weight.angle = angle;
    BalancerResult diagram;
    diagram.Set(weight, 0, CString(L"g"));
    diagram.SetRotor(2, false, std::nan(""), true);
    diagram.Draw(&dc, RECT{0, 0, kPolarCanvas, kPolarCanvas});
    const double at = diagram.GetArcLabelAngle();
    ASSERT_FALSE(std::isnan(at));
    EXPECT_LE(std::fabs(at - angle / 2), 50.0);
    EXPECT_LE(std::fabs(at), std::fabs(angle / 2));
    EXPECT_GT(CountNear(RECT{0, 0, kPolarCanvas, kPolarCanvas}, RGB(255, 0, 0), 30), 20);
  }
  Save("balancer-rotor-arc");
  // Below 10 degrees there is no arc.
  Clear();
  BalancerSplitCorrection near;
  near.mass = 5;
  near.angle = 9;
  BalancerResult diagram;
  diagram.Set(near, 0, CString(L"g"));
  diagram.SetRotor(2, false, std::nan(""), true);
  diagram.Draw(&dc, RECT{0, 0, kPolarCanvas, kPolarCanvas});
  EXPECT_TRUE(std::isnan(diagram.GetArcLabelAngle()));
  EXPECT_EQ(CountNear(RECT{0, 0, kPolarCanvas, kPolarCanvas}, RGB(255, 0, 0), 30), 0);
}

}  // namespace
