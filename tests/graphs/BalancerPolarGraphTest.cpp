// The balancer's live polar graph (its scale while measuring and after, the vectors it
// draws and the values it leaves out) and the rotor diagram of a correction weight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PolarScene.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "graphs/balancing/BalanceRunsPainter.h"
#include "graphs/balancing/BalancerPolarGraph.h"
#include "graphs/balancing/BalancerResult.h"
#include "platform/base/TextCodec.h"
#include "projects/BalancerFixture.h"
#include "projects/ProjectBalancer.h"
#include "settings/InstrumentGlobals.h"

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

// A vector whose amplitude sits at a nice number's rim gets the next scale: its dot stays
// inside the circle, clear of the quadrant labels outside it ("90°" over the top), at the
// sizes the page gives its graphs and at every quadrant.
TEST_F(BalancerPolarGraphTest, TheVectorsDotStaysInsideTheRimAndOffTheLabels) {
  const struct {
    double amplitude;
    double scale;
  } fits[] = {{7920.627, 10000.0}, {15841.0, 20000.0}, {0.99, 1.2}, {7000.0, 8000.0}};
  for (const auto& f : fits) {
    BalancerPolarGraph graph;
    graph.FitScale(f.amplitude);
    EXPECT_DOUBLE_EQ(graph.GetScale(), f.scale) << f.amplitude;
  }
  for (int size : {140, 220, kPolarCanvas}) {
    for (const auto& f : fits) {
      for (double phase : {90.0, 0.0, 180.0, -90.0, 45.0}) {
        SCOPED_TRACE(testing::Message() << size << " px, " << f.amplitude << " at " << phase);
        Clear();
        BalancerPolarGraph graph;
        graph.FitScale(f.amplitude);
        graph.SetCurrent(f.amplitude, phase);
        graph.Draw(&dc, RECT{0, 0, size, size});
        const PolarPlot& plot = graph.Plot();
        ASSERT_GT(plot.outerRadius, 20);
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x) {
            if (pm::test::ColourDistance(At(x, y), BalancerPolarGraph::CurrentColour()) > 40) continue;
            const double r = std::hypot(x + 0.5 - plot.centre.x, y + 0.5 - plot.centre.y);
            (r > plot.outerRadius ? outside : inside)++;
          }
        EXPECT_GT(inside, 10);
        EXPECT_EQ(outside, 0);
        if (size == 220 && f.amplitude == 7920.627 && phase == 90.0) Save("balancer-polar-rim-vector");
      }
    }
  }
}

// The title names the value at the rim with the unit ("1600 mm/s" over a vector of 1230); the
// values of the rings stand clear of both vectors, wherever they point: 1230 at +90 degrees
// lies just above the ring of 1200, whose value moves aside instead of under the dot. Every
// value stays beside its own ring, and on a graph of the page's sizes none is lost.
TEST_F(BalancerPolarGraphTest, TheTitleGivesTheFullScaleAndTheRingValuesStandClearOfTheVectors) {
  BalancerPolarGraph none;
  none.SetUnitText(CString(L"mm/s"));
  EXPECT_EQ(none.Title(), CString());
  for (int size : {220, 300, kPolarCanvas}) {
    for (double phase : {90.0, 80.0, 100.0, 0.0, -90.0}) {
      SCOPED_TRACE(testing::Message() << size << " px, 1230 at " << phase);
      Clear();
      BalancerPolarGraph graph;
      graph.FitScale(1230);
      graph.SetUnitText(CString(L"mm/s"));
      EXPECT_EQ(graph.Title(), CString(L"1600 mm/s"));
      graph.SetReference(900, 95);
      graph.SetCurrent(1230, phase);
      graph.Draw(&dc, RECT{0, 0, size, size});
      const PolarPlot& plot = graph.Plot();
      ASSERT_GT(plot.scale, 0);
      dc.SelectObject(&GetTheme().SmallFont());
      const std::vector<PolarLabel> unmoved = plot.MagnitudeScaleLabels(&dc);
      const std::vector<PolarLabel>& shown = graph.ScaleLabels();
      ASSERT_EQ(shown.size(), unmoved.size());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(pm::WideToUtf8(shown[i].text.str()));
        EXPECT_EQ(shown[i].text, unmoved[i].text);
        const RECT& own = unmoved[i].box;
        EXPECT_LE(std::abs(shown[i].box.bottom - own.bottom), own.bottom - own.top + 1);
        // Neither vector drawn over the value.
        EXPECT_EQ(CountNear(shown[i].box, BalancerPolarGraph::CurrentColour(), 60), 0);
        EXPECT_EQ(CountNear(shown[i].box, BalancerPolarGraph::ReferenceColour(), 60), 0);
        EXPECT_GT(CountNear(shown[i].box, GetTheme().InterfaceColourOf(Theme::kTextColour), 80), 3) << "written";
      }
      if (size == 220 && phase == 90.0) Save("balancer-polar-scale-clear");
    }
  }
}

// The angle at the bottom of the circle reads as the instrument shows phases: 270 degrees
// where phases run from 0 to 360, -90 where they run from -180 to 180.
TEST_F(BalancerPolarGraphTest, TheBottomAngleReadsInTheInstrumentsPhaseRange) {
  struct KeepGlobals {
    InstrumentGlobals saved = GetInstrumentGlobals();
    ~KeepGlobals() { GetInstrumentGlobals() = saved; }
  } keep;
  CFont* small = &GetTheme().SmallFont();
  CFont* old = dc.SelectObject(small);
  const int wide = dc.GetTextExtent(CString(L"270\u00B0")).cx;
  const int narrow = dc.GetTextExtent(CString(L"-90\u00B0")).cx;
  const int height = GetDCFontHeight(&dc);
  dc.SelectObject(old);
  ASSERT_GE(std::abs(wide - narrow), 2);
  for (int range : {0, 1}) {
    SCOPED_TRACE(range);
    GetInstrumentGlobals().phaseRange = range;
    Clear();
    BalancerPolarGraph graph;
    graph.FitScale(10);
    graph.Draw(&dc, RECT{0, 0, kPolarCanvas, kPolarCanvas});
    const PolarPlot& plot = graph.Plot();
    ASSERT_GT(plot.outerRadius, 20);
    // The label's ink right of the vertical axis, below the circle.
    const COLORREF paper = At(1, kPolarCanvas - 2);
    const int top = plot.centre.y + plot.outerRadius + 3;
    int right = plot.centre.x;
    for (int y = top; y < top + height - 3 && y < kPolarCanvas; ++y)
      for (int x = plot.centre.x + 1; x < kPolarCanvas; ++x)
        if (At(x, y) != paper) right = std::max(right, x);
    const int shown = right - plot.centre.x;
    const int expected = range == 1 ? wide : narrow;
    const int other = range == 1 ? narrow : wide;
    EXPECT_LT(std::abs(shown - expected), std::abs(shown - other)) << shown;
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

// The legend of the trial weight's pointer shows the pointer's own shape: the pointer at
// the top of the rim points down, so does the legend's triangle.
TEST_F(BalancerPolarGraphTest, TheTrialWeightLegendShowsThePointersShape) {
  BalancerSplitCorrection weight;
  weight.mass = 5;
  weight.angle = 120;
  BalancerResult diagram;
  diagram.Set(weight, 0, CString(L"g"));
  diagram.SetRotor(2, false, 0.0, false);
  diagram.Draw(&dc, RECT{0, 0, kPolarCanvas, kPolarCanvas});
  Save("balancer-rotor-legend");
  CFont* old = dc.SelectObject(&GetTheme().Font(Theme::kAxisFont));
  const int h = std::max(4, static_cast<int>(dc.GetTextExtent(CString(L": Trial Weight Position")).cy * 2 / 3));
  dc.SelectObject(old);
  const RECT& plot = diagram.Plot().rect;
  // Ink per row in the triangle's columns, from the plot's top edge down to a line below it.
  std::vector<int> widths;
  for (int y = plot.top; y < plot.top + 3 * h; ++y) {
    const int n = CountNotWhite(RECT{plot.left + 2, y, plot.left + 2 + h, y + 1});
    if (n > 0) widths.push_back(n);
  }
  ASSERT_GE(widths.size(), 3u);
  EXPECT_GT(widths.front(), widths.back() + 1) << "widest row first: pointing down";
}

// The "Total Mass" picture of a job: the total correction per plane with a table of its
// values, and the trial weight's pointer (with its legend) where a trial weight was given.
TEST_F(BalancerPolarGraphTest, TheTotalMassPictureTablesTheTotalAndPointsAtTheTrialWeight) {
  const CString g(L"g");
  BalancerSplitCorrection free;
  free.mass = 5;
  free.angle = 45;
  const auto freeRows = BalanceResultPainter::ValueRows(free, true, g);
  ASSERT_EQ(freeRows.size(), 2u);
  EXPECT_EQ(freeRows[0].label, CString(L"Mass:"));
  EXPECT_DOUBLE_EQ(std::stod(freeRows[0].value.str()), 5.0);
  EXPECT_EQ(freeRows[0].unit, CString(L"[g]"));
  EXPECT_EQ(freeRows[1].label, CString(L"Angle:"));
  EXPECT_EQ(freeRows[1].value, CString(L"+45.0"));
  EXPECT_EQ(freeRows[1].unit, CString(L"[\u00B0]"));

  BalancerSplitCorrection split;
  split.kind = BalancerSplitCorrection::Positions;
  split.mass = 5;
  split.angle = 45;
  split.position1 = 1;
  split.mass1 = 2.5;
  split.position2 = 4;
  split.mass2 = 3.25;
  const auto splitRows = BalanceResultPainter::ValueRows(split, true, g);
  ASSERT_EQ(splitRows.size(), 4u);
  const wchar_t* labels[] = {L"Mass 1:", L"Component 1:", L"Mass 2:", L"Component 2:"};
  const double values[] = {2.5, 1, 3.25, 4};
  const wchar_t* units[] = {L"[g]", L"", L"[g]", L""};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(splitRows[i].label, CString(labels[i]));
    EXPECT_DOUBLE_EQ(std::stod(splitRows[i].value.str()), values[i]);
    EXPECT_EQ(splitRows[i].unit, CString(units[i]));
  }
  for (const auto& row : BalanceResultPainter::ValueRows(BalancerSplitCorrection(), false, g))
    EXPECT_EQ(row.value, CString(L"-")) << pm::WideToUtf8(row.label.str());

  // The legend of the trial weight's pointer sits at the top left of the diagram (under the
  // plane's title) exactly when the job has a trial weight.
  for (const bool withTrial : {true, false}) {
    SCOPED_TRACE(withTrial);
    Clear();
    m7100::ProjectBalancer job;
    if (withTrial) {
      balancer_test::MakeOnePlaneJob(job);
    } else {
      job.settings = balancer_test::TestSettings(4);
      job.ResizeChannelTable(1);
      ASSERT_TRUE(job.AppendRun());
      ASSERT_TRUE(balancer_test::Store(job, 0, 0, balancer_test::kOneInitial));
    }
    BalanceResultPainter::Draw(&dc, RECT{0, 0, kPolarCanvas, kPolarCanvas}, job);
    Save(withTrial ? "balancer-total-mass" : "balancer-total-mass-no-trial");
    // The title takes the first line; the legend lies in the next two at the left.
    const int legend = CountNotWhite(RECT{0, 22, 40, 60});
    if (withTrial) {
      EXPECT_GT(legend, 10);
    } else {
      EXPECT_EQ(legend, 0);
    }
  }
}

}  // namespace
