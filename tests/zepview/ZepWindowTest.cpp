// The ZEP model window: model loading with its camera, the fit, the animation of the
// record index (time steps, deflection factor, vertex deflection), the blink timer with
// its ring and blinking directions, and the resize that keeps the selected point's place.

#include <cmath>
#include <limits>

#include "ZepViewScene.h"
#include "zepview/ZepWindow.h"

namespace pm::test {
namespace {

using zep::RecordComponent;
using zep::RecordMap;
using zep::ViewPoint;
using zep::ZepWindow;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

RecordMap Records(std::initializer_list<std::pair<int, RecordComponent>> entries) {
  RecordMap map;
  for (const auto& [direction, component] : entries) {
    map.ResetRecords(static_cast<std::uint32_t>(direction)).push_back(component);
  }
  return map;
}

// Number of pixels of the colour in the rectangle.
int Count(const Surface& s, COLORREF colour, CRect r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += s.ColorAt(x, y) == colour ? 1 : 0;
  }
  return n;
}

class ZepWindowTest : public ZepViewScene {
 protected:
  std::unique_ptr<ZepWindow> Open(const MeshModel& model, CRect rect = CRect(0, 0, 400, 300)) {
    auto view = std::make_unique<ZepWindow>(&keys.page, rect);
    view->LoadModel(WriteModel(model));
    keys.ui.RunUntilIdle();
    return view;
  }
  // a and b 2 m apart on x, seen from the front at 100 px/m: a (100, 150), b (300, 150).
  static MeshModel Pair(std::vector<MeshDirection> dirs) {
    return WithCamera(MakeModel({{"a", -1, 0, 0}, {"b", 1, 0, 0}}, {{"a", "b"}}, std::move(dirs)), 0, 0, 100);
  }
};

TEST_F(ZepWindowTest, LoadsTheModelTheFirstDirectionAndTheSavedCamera) {
  auto view = Open(WithCamera(MakeModel({{"p", 0, 0, 0}}, {}, {{5, "p", 0, 0}, {3, "p", 0, 0}}), 0.3, 0.7, 42, 6, -8));
  EXPECT_DOUBLE_EQ(view->GetAzimuth(), -0.3);
  EXPECT_DOUBLE_EQ(view->GetElevation(), 0.7);
  EXPECT_DOUBLE_EQ(view->GetScale(), 42);
  EXPECT_DOUBLE_EQ(view->GetShiftX(), 6);
  EXPECT_DOUBLE_EQ(view->GetShiftY(), -8);
  EXPECT_EQ(view->GetSelectedPoint(), 5);
  EXPECT_EQ(view->GetSuggestedName(), "p");
  EXPECT_EQ(view->Model().dirs.size(), 2u);

  // Without a camera the view stays as it was; a file that cannot be read is an empty model.
  view->LoadModel(WriteModel(MakeModel({{"q", 0, 0, 0}}, {}, {{9, "q", 0, 0}}), "other"));
  EXPECT_DOUBLE_EQ(view->GetAzimuth(), -0.3);
  EXPECT_EQ(view->GetSelectedPoint(), 9);
  view->LoadModel(dir.WFile(L"missing"));
  EXPECT_TRUE(view->Model().vertices.empty());
  EXPECT_EQ(view->GetSelectedPoint(), 0);

  // A fresh window: the initial view.
  ZepWindow fresh(&keys.page, CRect(0, 0, 50, 50));
  EXPECT_DOUBLE_EQ(fresh.GetAzimuth(), 2.0);
  EXPECT_DOUBLE_EQ(fresh.GetElevation(), 2.1);
  EXPECT_FALSE(fresh.GetShowDirectionLabels());
  EXPECT_TRUE(fresh.GetPointsVisible());
  EXPECT_EQ(fresh.GetBlinkPhase(), 1);
}

TEST_F(ZepWindowTest, WithoutDirectionsTheRingBlinksAtTheTopLeftCorner) {
  auto view = Open(Pair({}));
  EXPECT_EQ(view->GetSelectedPoint(), 0);
  EXPECT_EQ(view->GetSuggestedName(), "");
  const CRect corner(0, 0, 12, 12);
  EXPECT_EQ(Count(Shot(*view), kSuggestedColour, corner), 0) << "phase 1";
  keys.ui.AdvanceClock(250);
  EXPECT_EQ(view->GetBlinkPhase(), 0);
  const Surface on = Shot(*view);
  EXPECT_GT(Count(on, kSuggestedColour, corner), 0);
  EXPECT_EQ(Count(on, kSuggestedColour, CRect(12, 12, 400, 300)), 0);
  keys.ui.AdvanceClock(250);
  EXPECT_EQ(Count(Shot(*view), kSuggestedColour, corner), 0);
}

TEST_F(ZepWindowTest, TheRingAndTheBlinkingDirectionsFollowTheBlinkPhase) {
  // Direction 1 on a (no data) points down, 2 on b (measured) points down; the ring sits
  // on a, the selected point.
  auto view = Open(Pair({{1, "a", kPi / 2, 0}, {2, "b", kPi / 2, 0}}));
  view->SetBlinkUnmeasured(true);  // shows at the next paint
  view->SetMeasuredIds({2});
  const POINT ringAt{100, 142};       // on the ring of radius 8 above a
  const POINT selectedDot{97, 147};  // inside the selected dot (radius 4), outside a plain one
  const POINT unmeasured{100, 170};
  const POINT measured{300, 170};

  Surface s = Shot(*view);
  EXPECT_NE(s.ColorAt(ringAt.x, ringAt.y), kSuggestedColour);
  EXPECT_EQ(s.ColorAt(unmeasured.x, unmeasured.y), kBackground) << "blinking direction off in phase 1";
  EXPECT_EQ(s.ColorAt(measured.x, measured.y), kMeasuredDirColour);

  keys.ui.AdvanceClock(250);
  s = Shot(*view);
  EXPECT_EQ(s.ColorAt(ringAt.x, ringAt.y), kSuggestedColour);
  EXPECT_EQ(s.ColorAt(unmeasured.x, unmeasured.y), kSelectedDirColour);
  EXPECT_EQ(s.ColorAt(measured.x, measured.y), kMeasuredDirColour);
  EXPECT_EQ(s.ColorAt(selectedDot.x, selectedDot.y), kSelectedVertexColour);
  Save(*view, L"blink-phase0.png");

  // Hidden: measured directions cannot be selected and are not drawn.
  view->SetSelectUnmeasuredOnly(true);
  EXPECT_EQ(Shot(*view).ColorAt(measured.x, measured.y), kBackground);
  Save(*view, L"hidden-measured.png");
  view->SetSelectUnmeasuredOnly(false);

  // While animating neither the ring nor the selected dot is drawn; the selected direction
  // keeps its colour.
  view->StartAnimation();
  keys.ui.AdvanceClock(500);
  ASSERT_EQ(view->GetBlinkPhase(), 0);
  s = Shot(*view);
  EXPECT_NE(s.ColorAt(ringAt.x, ringAt.y), kSuggestedColour);
  EXPECT_EQ(s.ColorAt(selectedDot.x, selectedDot.y), kBackground);
  EXPECT_EQ(s.ColorAt(unmeasured.x, unmeasured.y), kSelectedDirColour);
}

TEST_F(ZepWindowTest, FitFillsTheSmallerSideLessTheMarginAndCentres) {
  struct Case {
    const char* name;
    double fraction;  // given to SetScaleFraction; none for the initial 0.5
    double scale;     // expected for r = 1 m in 400 x 300
  };
  const Case cases[] = {
      {"initial fraction 0.5: margin 0.2", -1, 0.8 * 300 / 2},
      {"fraction 0.5 -> 0.1", 0.5, 0.9 * 300 / 2},
      {"fraction above 1 -> 0.2", 7, 0.8 * 300 / 2},
      {"fraction below 0 -> 0", -3, 300.0 / 2},
      {"not a number -> 0", kNaN, 300.0 / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = Open(WithCamera(MakeModel({{"a", 3, 1, 0}, {"b", 5, 1, 0}}, {}, {}), 0.4, 0.2, 1, 50, 60));
    if (c.fraction != -1) view->SetScaleFraction(c.fraction);
    view->FitModel();
    EXPECT_DOUBLE_EQ(view->GetScale(), c.scale);
    const ViewPoint centre = view->Project({4, 1, 0});
    EXPECT_NEAR(centre.x, 200, 1e-9);
    EXPECT_NEAR(centre.y, 150, 1e-9);
  }
  auto view = Open(WithCamera(MakeModel({{"a", 1, 1, 1}, {"b", 1, 1, 1}}, {}, {}), 0, 0, 7, 3, 4));
  view->FitModel();
  EXPECT_EQ(view->GetScale(), 7) << "coincident vertices: nothing to fit";
  EXPECT_EQ(view->GetShiftX(), 3);
}

TEST_F(ZepWindowTest, TimeStepIsOneFiftiethOfThePeriodAtTheGeometricMeanFrequency) {
  struct Case {
    const char* name;
    std::vector<double> frequencies;
    double step;  // GetTimeStep: 20 ticks' worth
  };
  const Case cases[] = {
      {"2 Hz and 8 Hz: mean 4 Hz", {2, 8}, 0.1},
      {"one 4 Hz component", {4}, 0.1},
      {"no component", {}, 1.0},
      {"0, negative and not finite are left out", {0, -3, kNaN, kInf, 2, 8}, 0.1},
      {"nothing usable", {0, -1, kNaN}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MeshDirection> dirs;
    RecordMap map;
    int id = 1;
    for (double f : c.frequencies) {
      dirs.push_back({id, "a", 0, 0});
      map.ResetRecords(static_cast<std::uint32_t>(id++)).push_back({1.0, 0.0, f});
    }
    auto view = Open(Pair(dirs));
    view->SetRecordIndex(map);
    EXPECT_NEAR(view->GetTimeStep(), c.step, 1e-12);
    view->StartAnimation();
    EXPECT_TRUE(view->IsAnimating());
    keys.ui.AdvanceClock(100);
    EXPECT_NEAR(view->GetTime(), 2 * c.step / 20, 1e-12) << "two ticks";
  }
}

TEST_F(ZepWindowTest, DeflectionDrawsTheLargestComponentAtTheScaleFractionOfTheRadius) {
  // a swings along x at 2 Hz (amplitude 2), b along z at 8 Hz (amplitude 4, the largest);
  // R = 1 m, so k = 0.5 · 1 / 4.
  auto view = Open(Pair({{1, "a", 0, 0}, {2, "b", 0, kPi / 2}}));
  view->SetRecordIndex(Records({{1, {2.0, 0.0, 2.0}}, {2, {4.0, 0.0, 8.0}}}));
  EXPECT_DOUBLE_EQ(view->GetDeflectionFactor(), 0.125);
  const auto still = [&](const std::string& id) {
    const Point3 d = view->GetVertexDeflection(id);
    return d.x == 0 && d.y == 0 && d.z == 0;
  };
  EXPECT_TRUE(still("a") && still("b")) << "t = 0 after SetRecordIndex";
  EXPECT_EQ(Shot(*view).ColorAt(99, 149), kSelectedVertexColour) << "a, selected";

  // 25 ticks of 0.005 s: t = 0.125, the 2 Hz component at its peak, the 8 Hz one at 0.
  view->StartAnimation();
  keys.ui.AdvanceClock(25 * 50);
  EXPECT_NEAR(view->GetTime(), 0.125, 1e-12);
  const Point3 a = view->GetVertexDeflection("a");
  EXPECT_NEAR(a.x, 2.0, 1e-12);
  EXPECT_NEAR(view->GetVertexDeflection("b").z, 0.0, 1e-12);
  EXPECT_TRUE(still("nowhere"));
  // a is drawn at -1 + 0.125 · 2 = -0.75 m: 25 px right of its place.
  const Surface moving = Shot(*view);
  EXPECT_EQ(moving.ColorAt(124, 149), kVertexColour);
  EXPECT_EQ(moving.ColorAt(99, 149), kBackground);
  Save(*view, L"animation-2hz-t0125.png");

  view->StopAnimation();
  EXPECT_FALSE(view->IsAnimating());
  EXPECT_EQ(view->GetTime(), 0);
  EXPECT_TRUE(still("a"));
  EXPECT_EQ(Shot(*view).ColorAt(99, 149), kSelectedVertexColour);

  // A non-finite amplitude is left out of the largest amplitude; all amplitudes 0 give
  // factor 0 and a model that stays still while animating.
  view->SetRecordIndex(Records({{1, {kNaN, 0.0, 2.0}}, {2, {4.0, 0.0, 8.0}}}));
  EXPECT_DOUBLE_EQ(view->GetDeflectionFactor(), 0.125);
  view->SetRecordIndex(Records({{1, {0.0, 0.0, 2.0}}, {2, {0.0, 1.0, 8.0}}}));
  EXPECT_EQ(view->GetDeflectionFactor(), 0.0);
  view->StartAnimation();
  keys.ui.AdvanceClock(25 * 50);
  EXPECT_GT(view->GetTime(), 0.0);
  EXPECT_EQ(Shot(*view).ColorAt(99, 149), kVertexColour);
  // Directions without records read the shared empty list and add no entry.
  EXPECT_EQ(view->GetRecordIndex().GetMap().size(), 2u);
  view->StopAnimationTimer();
  EXPECT_FALSE(view->IsAnimating());
  EXPECT_GT(view->GetTime(), 0.0) << "only the timer stops";
}

// The selection is drawn only while the view stands still: starting the animation takes it
// off the screen at once, and stopping the timer alone puts it back where the time left the
// model, both as a full repaint draws them.
TEST_F(ZepWindowTest, StartingAndStoppingTheTimerShowTheSelectionAsAFullRepaintDoes) {
  auto view = Open(Pair({{1, "a", 0, 0}, {2, "b", kPi / 2, 0}}));
  view->SetRecordIndex(Records({{1, {1.0, 0.0, 2.0}}, {2, {1.0, 0.5, 2.0}}}));
  keys.ui.RunUntilIdle();
  ASSERT_EQ(Shot(*view).ColorAt(99, 149), kSelectedVertexColour);
  ExpectScreenAsRepainted("still");
  view->StartAnimation();
  keys.ui.RunUntilIdle();
  ExpectScreenAsRepainted("started");
  keys.ui.AdvanceClock(3 * ZepWindow::kAnimationPeriodMs);
  ASSERT_GT(view->GetTime(), 0.0);
  view->StopAnimationTimer();
  keys.ui.RunUntilIdle();
  ExpectScreenAsRepainted("timer stopped");
}

TEST_F(ZepWindowTest, ResizeKeepsTheSelectedPointAtItsRelativePlace) {
  auto view = Open(
      WithCamera(MakeModel({{"a", -1, -0.75, 0}, {"b", 1, 0.75, 0}}, {}, {{1, "a", 0, 0}}), 0, 0, 100));
  ViewPoint p = view->Project({-1, -0.75, 0});
  ASSERT_NEAR(p.x, 100, 1e-9);
  ASSERT_NEAR(p.y, 75, 1e-9);
  view->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
  keys.ui.RunUntilIdle();
  p = view->Project({-1, -0.75, 0});
  EXPECT_NEAR(p.x, 200, 1e-9);
  EXPECT_NEAR(p.y, 150, 1e-9);
  EXPECT_EQ(Shot(*view).ColorAt(199, 149), kSelectedVertexColour);
}

TEST_F(ZepWindowTest, StillModelWithLabels) {
  const MeshModel model = WithCamera(
      MakeModel({{"base", -1, -1, 0}, {"motor", 1, -1, 0}, {"pump", 1, 1, 0}, {"frame", -1, 1, 0.5}},
                {{"base", "motor"}, {"motor", "pump"}, {"pump", "frame"}, {"frame", "base"}},
                {{1, "base", 0, 0}, {2, "motor", kPi / 2, 0}, {3, "pump", 0, kPi / 4}, {4, "frame", kPi, 0}}),
      -0.4, 0.9, 1);
  auto view = Open(model, CRect(0, 0, 500, 400));
  view->FitModel();
  view->SetShowVertexLabels(true);
  view->SetShowDirectionLabels(true);
  view->SetMeasuredIds({1, 3});
  view->SetReferenceId(3);
  ASSERT_TRUE(view->SelectPoint(2));
  keys.ui.AdvanceClock(250);
  Save(*view, L"still-labels.png");
  // The labels are drawn in the colours of their items, away from the dots' pixels.
  const Surface s = Shot(*view);
  EXPECT_GT(Count(s, kVertexColour, CRect(0, 0, 500, 400)), 20);
}

}  // namespace
}  // namespace pm::test
