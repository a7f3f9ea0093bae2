// The shared model view: the matrices and the projection against points worked by hand,
// its edge cases in one table, the drawing order and colours by pixels (away from glyphs),
// the mouse, wheel and size rules, the selection rules and bad models.

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "ZepViewScene.h"
#include "zepview/ViewMatrix.h"
#include "zepview/AnimationWnd.h"
#include "zepview/ZepWindow.h"

namespace pm::test {
namespace {

using zep::ViewPoint;
using zep::ZepWindow;

// Serve below as zoom factors and as vertex and wave values. NaN compares unequal even to itself,
// so the tests on bad numbers ask std::isfinite instead of comparing with an expected value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ViewMatrix, ProductsRunRightToLeftOnRowVectorsAndMayAlias) {
  const Matrix4 move = TranslationMatrix4(1, 2, 3);
  const Matrix4 twice = ScaleMatrix4(2);
  const double p[4] = {1, 1, 1, 1};
  double out[4];
  // MultiplyMatrix4(out, a, b) is b · a: on a row vector, b acts first.
  Matrix4 m;
  // b is the scaling here, so (1, 1, 1) first doubles to (2, 2, 2) and then moves by (1, 2, 3) to
  // (3, 4, 5). With the arguments swapped below, the move comes first: (2, 3, 4) doubles to (4, 6,
  // 8).
  MultiplyMatrix4(m.data(), move.data(), twice.data());
  TransformPoint(m.data(), p, out);
  EXPECT_EQ((std::array<double, 4>{out[0], out[1], out[2], out[3]}), (std::array<double, 4>{3, 4, 5, 1}));
  MultiplyMatrix4(m.data(), twice.data(), move.data());
  TransformPoint(m.data(), p, out);
  EXPECT_EQ((std::array<double, 4>{out[0], out[1], out[2], out[3]}), (std::array<double, 4>{4, 6, 8, 1}));
  // A vector (w = 0) does not move; the result may overwrite its input.
  double v[4] = {1, 0, 0, 0};
  // m still holds move-then-double: the x of 1 doubles to 2 and the translation, multiplied by w =
  // 0, drops out. Input and output are one array, so the function has to read all four numbers
  // before it writes the first.
  TransformPoint(m.data(), v, v);
  EXPECT_EQ((std::array<double, 4>{v[0], v[1], v[2], v[3]}), (std::array<double, 4>{2, 0, 0, 0}));
  // Quarter turns: z turns x into -y, x turns y into z.
  double x[4] = {1, 0, 0, 1};
  // The cosine of kPi / 2 is about 6e-17 in doubles rather than 0, hence the tolerance instead of
  // an exact comparison.
  TransformPoint(RotationZMatrix4(kPi / 2).data(), x, out);
  EXPECT_NEAR(out[0], 0, 1e-15);
  EXPECT_NEAR(out[1], -1, 1e-15);
  double y[4] = {0, 1, 0, 1};
  TransformPoint(RotationXMatrix4(kPi / 2).data(), y, out);
  EXPECT_NEAR(out[1], 0, 1e-15);
  EXPECT_NEAR(out[2], 1, 1e-15);
}

// The fixture has the same short name as the product's view class, which is why the tests that
// need the latter spell out zep::ModelView. The page and the simulated user come from the base
// scene as keys.page and keys.ui.
class ModelView : public ZepViewScene {
 protected:
  // A 400 x 300 model window at the page's origin showing the model, with the focus (the
  // wheel goes to the focus window).
  std::unique_ptr<ZepWindow> Open(const MeshModel& model, CRect rect = CRect(0, 0, 400, 300)) {
    auto view = std::make_unique<ZepWindow>(&keys.page, rect);
    // The model goes through a file, so each test that opens a window this way also exercises the
    // loader. What the file format cannot express, such as NaN, has to be tested by another route.
    view->LoadModel(WriteModel(model));
    view->SetFocus();
    // Handles what creation, loading and focus left pending, so that a test starts from a settled
    // window. The caller owns the window, and it is destroyed when the pointer goes out of scope.
    keys.ui.RunUntilIdle();
    return view;
  }
};

TEST_F(ModelView, ProjectsModelPointsAsWorkedByHand) {
  struct Case {
    const char* name;
    MeshModel model;
    ViewPoint a;  // the first two vertices
    ViewPoint b;
  };
  const MeshModel two = MakeModel({{"a", 0, 0, 0}, {"b", 1, 0, 0}}, {}, {});
  const MeshModel upright = MakeModel({{"a", 0, 0, 0}, {"b", 0, 0, 1}}, {}, {});
  const MeshModel skew = MakeModel({{"a", 1, 2, 3}, {"b", 3, 2, 1}}, {}, {});
  // The centroid lands in the window's middle, (200, 150), plus the shift. In the first case it is
  // x = 0.5, so the vertices lie half a pixel to either side: 199.5 and 200.5. The last case can
  // be checked the same way: its two points average to (205, 143), which is (200 + 5, 150 - 7).
  const Case cases[] = {
      {"front view, 1 px per metre", WithCamera(two, 0, 0, 1), {199.5, 150}, {200.5, 150}},
      {"elevation pi/2: +z is up the screen", WithCamera(upright, 0, kPi / 2, 100), {200, 200}, {200, 100}},
      {"azimuth pi/2: +x is up the screen", WithCamera(two, -kPi / 2, 0, 100), {200, 200}, {200, 100}},
      // Centroid (2, 2, 2); azimuth 0.5, elevation 0.25, 10 px/m, shifted by (5, -7).
      {"turned, tilted and shifted", WithCamera(skew, -0.5, 0.25, 10, 5, -7), {196.224174381096, 145.171174003844},
       {213.775825618904, 140.828825996156}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = Open(c.model);
    const MeshVertex& a = c.model.vertices[0];
    const MeshVertex& b = c.model.vertices[1];
    const ViewPoint pa = view->Project({a.x, a.y, a.z});
    const ViewPoint pb = view->Project({b.x, b.y, b.z});
    EXPECT_NEAR(pa.x, c.a.x, 1e-9);
    EXPECT_NEAR(pa.y, c.a.y, 1e-9);
    EXPECT_NEAR(pb.x, c.b.x, 1e-9);
    EXPECT_NEAR(pb.y, c.b.y, 1e-9);
  }
}

TEST_F(ModelView, EdgeCasesOfTheSharedView) {
  // The centroid is the origin, so at 100 px per metre the corners fall on (100, 50), (300, 50),
  // (100, 250) and (300, 250). Number 1 is first in the list and therefore selected after loading,
  // which the selection cases below rely on.
  const MeshModel square = WithCamera(
      MakeModel({{"a", -1, -1, 0}, {"b", 1, -1, 0}, {"c", -1, 1, 0}, {"d", 1, 1, 0}}, {{"a", "b"}, {"a", "c"}},
                {{1, "a", 0, 0}, {2, "b", 0, 0}, {3, "b", kPi / 2, 0}, {4, "d", 0, 0}}),
      0, 0, 100);
  struct Case {
    const char* name;
    MeshModel model;
    std::function<void(ZepWindow&)> check;
  };
  const Case cases[] = {
      {"wheel forward keeps the point under the mouse, back undoes it", square,
       [&](ZepWindow& view) {
         const POINT mouse{137, 211};
         // The projection inverted by hand for a front view without shift: (-0.63, 0.61). Screen y
         // grows with model y here, so no sign changes.
         const Point3 under{(137 - 200) / 100.0, (211 - 150) / 100.0, 0};
         keys.ui.Wheel(OnScreen(view, mouse), 120);
         keys.ui.RunUntilIdle();
         EXPECT_DOUBLE_EQ(view.GetScale(), 120.0);
         // At scale 120 the point would lie 75.6 px left of the middle instead of 63, and 73.2 px
         // below it instead of 61. The view must therefore shift by (12.6, -12.2) to keep it under
         // the mouse, and the step back must take exactly that away again.
         EXPECT_NEAR(view.Project(under).x, mouse.x, 1e-9);
         EXPECT_NEAR(view.Project(under).y, mouse.y, 1e-9);
         keys.ui.Wheel(OnScreen(view, mouse), -120);
         keys.ui.RunUntilIdle();
         EXPECT_DOUBLE_EQ(view.GetScale(), 100.0);
         EXPECT_NEAR(view.GetShiftX(), 0, 1e-9);
         EXPECT_NEAR(view.GetShiftY(), 0, 1e-9);
       }},
      {"Zoom(1.5) scales the shifts too", WithCamera(square, 0, 0, 100, 10, -4),
       [](ZepWindow& view) {
         // Unlike the wheel, this zooms about the window's middle: the shift grows by the same
         // factor as the scale, so the model point in the middle stays there. The centroid moves
         // from 10 px right of it to 15.
         view.Zoom(1.5);
         EXPECT_DOUBLE_EQ(view.GetScale(), 150.0);
         EXPECT_DOUBLE_EQ(view.GetShiftX(), 15.0);
         EXPECT_DOUBLE_EQ(view.GetShiftY(), -6.0);
       }},
      {"an edge to an unknown id runs to the top left corner",
       WithCamera(MakeModel({{"a", -1, 0, 0}, {"b", 1, 0, 0}}, {{"b", "nowhere"}}, {}), 0, 0, 100),
       [&](ZepWindow& view) {
         // From (300, 150) to (0, 0): slope 1/2.
         const Surface s = Shot(view);
         // Both edge samples satisfy y = x / 2; the third lies 10 px below the line and shows that
         // the edge is a thin stroke.
         EXPECT_EQ(s.ColorAt(40, 20), kEdgeColour);
         EXPECT_EQ(s.ColorAt(150, 75), kEdgeColour);
         EXPECT_EQ(s.ColorAt(40, 30), kBackground);
       }},
      {"two vertices of one id: both dots, the edges start at the first",
       WithCamera(MakeModel({{"a", -1, 0, 0}, {"a", 1, 0, 0}, {"b", -1, 1, 0}, {"b", 1, 1, 0}}, {{"a", "b"}}, {}), 0,
                  0, 100),
       [&](ZepWindow& view) {
         // a at (100, 100) and (300, 100), b at (100, 200) and (300, 200); the edge runs
         // down the left side only.
         const Surface s = Shot(view);
         for (POINT dot : {POINT{99, 99}, POINT{299, 99}, POINT{299, 199}}) {
           EXPECT_EQ(s.ColorAt(dot.x, dot.y), kVertexColour) << dot.x << "," << dot.y;
         }
         // Halfway between the first a and the first b. An edge tied to the second vertex of both
         // ids would colour (300, 150) instead.
         EXPECT_EQ(s.ColorAt(100, 150), kEdgeColour);
         EXPECT_EQ(s.ColorAt(300, 150), kBackground);
       }},
      {"select unmeasured only: a measured number cannot be selected and is not drawn", square,
       [&](ZepWindow& view) {
         view.SetMeasuredIds({2, 4});
         view.SetSelectUnmeasuredOnly(true);
         EXPECT_EQ(view.GetSelectedPoint(), 1);
         // A refused selection must leave the number and the ring as they were, which the next two
         // checks confirm.
         EXPECT_FALSE(view.SelectPoint(2));
         EXPECT_EQ(view.GetSelectedPoint(), 1);
         EXPECT_EQ(view.GetSuggestedName(), "a");
         // Direction 4 (measured, d) is hidden; 3 (unmeasured, b, pointing down) is drawn.
         Surface s = Shot(view);
         // 15 px to the right of d, where direction 4 would run; the sample for direction 3 lies
         // 15 px below b.
         EXPECT_EQ(s.ColorAt(315, 250), kBackground);
         EXPECT_EQ(s.ColorAt(300, 65), kDirColour);
         // A selected measured direction is still drawn.
         view.SetSelectUnmeasuredOnly(false);
         ASSERT_TRUE(view.SelectPoint(4));
         view.SetSelectUnmeasuredOnly(true);
         s = Shot(view);
         EXPECT_EQ(s.ColorAt(315, 250), kSelectedDirColour);
       }},
      {"down on a point without neighbours keeps the ring there",
       WithCamera(MakeModel({{"a", -1, 0, 0}, {"b", 1, 0, 0}}, {}, {{7, "a", 0, 0}, {8, "b", 0, 0}}), 0, 0, 100),
       [](ZepWindow& view) {
         // Without edges the candidates are the point alone, so a step wraps round to it and still
         // counts as a success. The number stays 7, as the ring moves independently of it.
         EXPECT_TRUE(view.SelectPointDown());
         EXPECT_EQ(view.GetSuggestedName(), "a");
         EXPECT_TRUE(view.SelectPointUp());
         EXPECT_EQ(view.GetSuggestedName(), "a");
         EXPECT_EQ(view.GetSelectedPoint(), 7);
       }},
      {"right with the only number of the point selects it again", square,
       [](ZepWindow& view) {
         // A cycle of one: the step returns to the same number and reports success, not failure.
         EXPECT_TRUE(view.SelectPointRight());
         EXPECT_EQ(view.GetSelectedPoint(), 1);
         EXPECT_TRUE(view.SelectPointLeft());
         EXPECT_EQ(view.GetSelectedPoint(), 1);
       }},
      {"a size message changing only the height is ignored", square,
       [&](ZepWindow& view) {
         view.SetWindowPos(nullptr, 0, 0, 400, 500, SWP_NOZORDER | SWP_NOMOVE);
         keys.ui.RunUntilIdle();
         EXPECT_EQ(view.GetStoredWidth(), 400);
         EXPECT_EQ(view.GetStoredHeight(), 300);
         // The real window goes from 400 x 500 to 600 x 300, so both sides change, yet the size is
         // still ignored. The comparison is with the stored 400 x 300, whose height matches.
         view.SetWindowPos(nullptr, 0, 0, 600, 300, SWP_NOZORDER | SWP_NOMOVE);
         EXPECT_EQ(view.GetStoredWidth(), 400) << "nor only the width";
         view.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE);
         EXPECT_EQ(view.GetStoredWidth(), 400) << "nor to nothing";
         // Both sides differ from the stored size and neither is zero, so this size is taken over.
         view.SetWindowPos(nullptr, 0, 0, 500, 200, SWP_NOZORDER | SWP_NOMOVE);
         EXPECT_EQ(view.GetStoredWidth(), 500);
         EXPECT_EQ(view.GetStoredHeight(), 200);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case: scale, shift, selection and measured numbers left by one check
    // cannot reach the next.
    auto view = Open(c.model);
    c.check(*view);
  }
}

TEST_F(ModelView, DrawsDotsEdgesDirectionsAxesThenTheSelectionOnTop) {
  // Four corners 200 px apart around the middle of a 400 x 300 window, seen from the front
  // (x right, y down): a (100, 50), b (300, 50), c (100, 250), d (300, 250).
  const MeshModel model = WithCamera(
      MakeModel({{"a", -1, -1, 0}, {"b", 1, -1, 0}, {"c", -1, 1, 0}, {"d", 1, 1, 0}}, {{"a", "b"}, {"a", "c"}},
                {{3, "c", kPi, 0}, {1, "b", 0, 0}, {2, "d", 0, 0}, {4, "c", kPi, 0}, {5, "a", 0, kPi / 2}}),
      0, 0, 100);
  auto view = Open(model);
  view->SetMeasuredIds({2});
  // Number 3 is selected because it comes first in the list, not because of its value. The pixel
  // checks for the selection depend on this, so a failure stops the test here.
  ASSERT_EQ(view->GetSelectedPoint(), 3);
  const Surface s = Shot(*view);
  Save(*view, L"still-selection.png");
  struct Pixel {
    const char* what;
    POINT at;
    COLORREF colour;
  };
  // Directions are sampled 15 px from their point, halfway along their 30 px. Directions 3 and 4
  // both run left from c over the same pixels; in plain list order 4 would cover 3, so the
  // selected colour at (85, 250) proves the selection is painted last. Both axis samples lie 15 px
  // from (350, 50).
  const Pixel pixels[] = {
      {"dot of a, beside the edges", {99, 49}, kVertexColour},
      {"edge a-b", {200, 50}, kEdgeColour},
      {"edge a-c", {100, 150}, kEdgeColour},
      {"direction 1 (no data) to the right of b", {315, 50}, kDirColour},
      {"its second pixel row", {315, 51}, kDirColour},
      {"and nothing beyond its 30 px", {335, 50}, kBackground},
      {"direction 2 (measured) to the right of d", {315, 250}, kMeasuredDirColour},
      {"selected direction 3 over direction 4 drawn after it", {85, 250}, kSelectedDirColour},
      {"selected dot of c", {100, 247}, kSelectedVertexColour},
      {"x axis from the top right corner", {365, 50}, kAxesColour},
      {"y axis downwards", {350, 65}, kAxesColour},
      {"empty background", {200, 150}, kBackground},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(s.ColorAt(p.at.x, p.at.y), p.colour) << p.what;
}

TEST_F(ModelView, DragMovesTheViewByTheMouseTravelWhileCaptured) {
  auto view = Open(WithCamera(MakeModel({{"a", 0, 0, 0}}, {}, {}), 0, 0, 1));
  // Two moves in one drag: (30, -20) and then (10, 5) add up to the shift (40, -15). Counting each
  // move from the press instead of from the previous position would add the first stretch twice.
  keys.ui.PressAt(OnScreen(*view, {50, 60}));
  keys.ui.MoveTo(OnScreen(*view, {80, 40}));
  keys.ui.MoveTo(OnScreen(*view, {90, 45}));
  keys.ui.ReleaseAt(OnScreen(*view, {90, 45}));
  keys.ui.RunUntilIdle();
  EXPECT_DOUBLE_EQ(view->GetShiftX(), 40.0);
  EXPECT_DOUBLE_EQ(view->GetShiftY(), -15.0);
  keys.ui.MoveTo(OnScreen(*view, {10, 10}));
  keys.ui.RunUntilIdle();
  EXPECT_DOUBLE_EQ(view->GetShiftX(), 40.0) << "no drag after the release";
  // The dot follows: drawn at (200 + 40, 150 - 15).
  EXPECT_EQ(Shot(*view).ColorAt(240, 135), kVertexColour);
}

TEST_F(ModelView, WheelAndZoomStepsNeverMakeTheScaleZeroOrInfinite) {
  auto view = Open(WithCamera(MakeModel({{"a", 0, 0, 0}, {"b", 1, 1, 1}}, {}, {}), 0, 0, 1, 3, 4));
  struct Case {
    int delta;
    double factor;
  };
  // The delta is a signed 16-bit number; 0 counts as backwards.
  const Case wheel[] = {{120, 1.2}, {-120, 1 / 1.2}, {32767, 1.2}, {-32768, 1 / 1.2}, {0, 1 / 1.2}};
  for (const Case& c : wheel) {
    // Steps build on each other, so each factor is checked against the scale just before it.
    const double before = view->GetScale();
    keys.ui.Wheel(OnScreen(*view, {200, 150}), c.delta);
    keys.ui.RunUntilIdle();
    EXPECT_DOUBLE_EQ(view->GetScale(), before * c.factor) << c.delta;
  }
  for (double f : {1.5, 1 / 1.5}) {
    // 1.5 to the power 10000 is about 10^1761, far beyond the largest double, near 10^308, so the
    // view must stop growing by itself. The second round starts at the scale the first one left
    // and has enough steps to run down past the smallest double.
    for (int i = 0; i < 10000; ++i) view->Zoom(f);
    EXPECT_TRUE(std::isfinite(view->GetScale()) && view->GetScale() > 0) << f;
    EXPECT_TRUE(std::isfinite(view->GetShiftX()) && std::isfinite(view->GetShiftY())) << f;
    // The pointer is far from the middle, so these steps have to correct the shift as well as the
    // scale.
    for (int i = 0; i < 10000; ++i) keys.ui.Wheel(OnScreen(*view, {10, 290}), f > 1 ? 120 : -120);
    keys.ui.RunUntilIdle();
    EXPECT_TRUE(std::isfinite(view->GetScale()) && view->GetScale() > 0) << f;
  }
  const double scale = view->GetScale();
  // Unusable factors must leave the scale untouched, hence the exact comparison.
  for (double f : {0.0, kNaN, kInf, -0.0}) {
    view->Zoom(f);
    EXPECT_EQ(view->GetScale(), scale) << f;
  }
  // No pixel is checked: drawing at the extreme scale just has to come back.
  Shot(*view);
}

TEST_F(ModelView, SelectionStepsThroughNumbersNeighboursAndUnmeasuredDirections) {
  // a - b - c in a row, d alone; numbers in list order.
  const MeshModel model = MakeModel({{"a", 0, 0, 0}, {"b", 1, 0, 0}, {"c", 2, 0, 0}, {"d", 5, 0, 0}},
                                    {{"a", "b"}, {"c", "b"}},
                                    {{12, "b", 0, 0}, {10, "b", 0, 0}, {11, "b", 0, 0}, {20, "a", 0, 0},
                                     {30, "c", 0, 0}, {40, "d", 0, 0}, {0, "d", 0, 0}});
  auto view = Open(model);
  ZepWindow& v = *view;
  EXPECT_EQ(v.GetSelectedPoint(), 12);
  EXPECT_EQ(v.GetIdsOfName("b"), (std::set<int>{10, 11, 12}));
  // Edges count in both directions: b is the second end of both, and still a and c are its
  // neighbours. The point itself belongs to the set, and an unknown name gives an empty one.
  EXPECT_EQ(v.GetPointNames("b"), (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(v.GetPointNames("d"), (std::set<std::string>{"d"}));
  EXPECT_EQ(v.GetPointNames("nowhere"), (std::set<std::string>{}));

  // Right and left walk the numbers of the point, cyclic.
  std::vector<int> walk;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(v.SelectPointRight());
    walk.push_back(v.GetSelectedPoint());
  }
  // The order is that of the list, 12, 10, 11, and not numeric.
  EXPECT_EQ(walk, (std::vector<int>{10, 11, 12, 10}));
  EXPECT_TRUE(v.SelectPointLeft());
  EXPECT_EQ(v.GetSelectedPoint(), 12);

  // Down and up move only the ring, among the point and its neighbours in byte order.
  std::vector<std::string> ring;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(v.SelectPointDown());
    ring.push_back(v.GetSuggestedName());
  }
  // The candidates remain those of the selected point b while the ring moves. Taken from the
  // ring's own place, c would offer just b and c, and the second step would reach b instead of a.
  EXPECT_EQ(ring, (std::vector<std::string>{"c", "a", "b", "c"}));
  EXPECT_EQ(v.GetSelectedPoint(), 12);
  EXPECT_TRUE(v.SelectedNameDiffers());
  EXPECT_TRUE(v.SelectPointUp());
  EXPECT_EQ(v.GetSuggestedName(), "b");
  EXPECT_TRUE(v.SelectPointUp());
  EXPECT_EQ(v.GetSuggestedName(), "a");
  // Turns the ring into a selection: a's number 20 becomes the selected one, and the two names
  // agree again.
  EXPECT_TRUE(v.SelectRememberedPoint());
  EXPECT_EQ(v.GetSelectedPoint(), 20);
  EXPECT_FALSE(v.SelectedNameDiffers());

  EXPECT_TRUE(v.SetSuggestedName("d"));
  // The result tells whether the name exists, but the name is stored either way. That is why the
  // remembered point cannot be selected afterwards.
  EXPECT_FALSE(v.SetSuggestedName("nowhere"));
  EXPECT_EQ(v.GetSuggestedName(), "nowhere");
  EXPECT_FALSE(v.SelectRememberedPoint());
  EXPECT_FALSE(v.SelectPoint(99)) << "no such number";

  // After the selected direction got data: the same point first, then a neighbour, then
  // anywhere (number 0 is never a candidate), else nothing.
  struct Step {
    std::set<int> measured;
    int from;
    bool result;
    int selected;
  };
  const Step steps[] = {
      {{}, 20, true, 20},                  // no data yet: stays
      {{12}, 12, true, 10},                // same point
      {{10, 11, 12}, 12, true, 20},        // neighbour a (before c in list order)
      {{10, 11, 12, 20, 30}, 30, true, 40},  // anywhere, skipping number 0
      {{10, 11, 12, 20, 30, 40}, 40, false, 40},
  };
  for (const Step& s : steps) {
    v.SetMeasuredIds({});
    ASSERT_TRUE(v.SelectPoint(s.from));
    // Set after the selection, as when data arrives for the direction just measured. In the last
    // step d still holds the unmeasured number 0, and even on the same point it is passed over, so
    // the call fails and 40 stays selected.
    v.SetMeasuredIds(s.measured);
    EXPECT_EQ(v.SelectNextUnmeasured(), s.result) << s.from;
    EXPECT_EQ(v.GetSelectedPoint(), s.selected) << s.from;
  }

  // Without visible points nothing can be selected.
  v.SetPointsVisible(false);
  // Hidden points lose their numbers for each query and step here, although the model is still
  // loaded.
  EXPECT_FALSE(v.CanSelect(10));
  EXPECT_FALSE(v.SelectPoint(10));
  EXPECT_EQ(v.GetIdsOfName("b"), (std::set<int>{}));
  EXPECT_FALSE(v.SelectPointRight());
  EXPECT_FALSE(v.SelectPointDown());
}

TEST_F(ModelView, BadModelsDrawWhatIsFiniteAndNothingElse) {
  const std::string longId(300, 'x');
  struct Case {
    const char* name;
    MeshModel model;
  };
  // A model file cannot hold NaN (JSON has none), so the animation window, which takes its
  // model in memory, shows each model too.
  const Case cases[] = {
      {"no vertices", MakeModel({}, {{"a", "b"}}, {{1, "a", 0, 0}})},
      {"non-finite and huge coordinates",
       MakeModel({{"a", -1, 0, 0}, {"n", kNaN, 0, 0}, {"i", 0, kInf, 0}, {"h", 1e300, 0, 0}, {"b", 1, 0, 0}},
                 {{"a", "n"}, {"a", "h"}, {"a", "b"}}, {{1, "n", 0, 0}, {2, "h", 0, 0}, {3, "a", kNaN, kInf}})},
      {"directions on missing points, duplicate and odd ids",
       MakeModel({{"a", -1, 0, 0}, {"a", 1, 0, 0}, {"\xff\xfe", 0, 1, 0}, {longId, 0, -1, 0}},
                 {{"a", "\xff\xfe"}, {longId, "zz"}}, {{1, "zz", 0, 0}, {1, "a", 0, 0}, {2, longId, 1, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the window that is given its address, so it is destroyed after it. The waves
    // carry NaN, huge and infinite values to bring bad numbers into the animated drawing too.
    SineAnimation animation;
    animation.SetModel(L"bad", c.model, AnimationParameters());
    animation.waves = {{1, {kNaN, 1.0}}, {2, {1e300, 2.0}}, {3, {1.0, kInf}}};
    auto view = Open(c.model);
    zep::AnimationWnd wnd(&keys.page, CRect(0, 0, 400, 300), &animation);
    for (zep::ModelView* v : {static_cast<zep::ModelView*>(view.get()), static_cast<zep::ModelView*>(&wnd)}) {
      v->SetShowVertexLabels(true);
      v->SetShowDirectionLabels(true);
      const Point3 centre = v->GetCentroid();
      EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
    }
    // An empty model has no extent and a huge one nearly overflows; fitting either must still end
    // in a finite scale above zero, as checked below.
    view->FitModel();
    wnd.FitModel();
    wnd.StartStopAnimation();
    for (zep::ModelView* v : {static_cast<zep::ModelView*>(view.get()), static_cast<zep::ModelView*>(&wnd)}) {
      EXPECT_TRUE(std::isfinite(v->GetScale()) && v->GetScale() > 0);
      // Wheel input goes to the focus window, so each view has to take the focus before its turn;
      // otherwise both rounds would zoom the same one.
      v->SetFocus();
      for (int i = 0; i < 3; ++i) keys.ui.Wheel(OnScreen(*v, {200, 150}), 120);
      keys.ui.AdvanceClock(600);
      Shot(*v);
    }
    EXPECT_TRUE(std::isfinite(wnd.GetTime()));
  }
  // The NaN and infinite vertices are left out of the centroid, the huge one counts; the
  // finite ones are drawn where they belong.
  {
    SineAnimation animation;
    animation.SetModel(L"bad", WithCamera(cases[1].model, 0, 0, 1), AnimationParameters());
    zep::AnimationWnd wnd(&keys.page, CRect(0, 0, 400, 300), &animation);
    const Point3 centre = wnd.GetCentroid();
    // Three vertices count: (-1 + 1e300 + 1) / 3. The vertex with infinite y is dropped as a
    // whole, so y stays 0.
    EXPECT_DOUBLE_EQ(centre.x, 1e300 / 3);
    EXPECT_EQ(centre.y, 0.0);
    Save(wnd, L"bad-model.png");
  }
  // Texts of the ids: invalid UTF-8 shows as U+FFFD, a 300-character id whole.
  auto odd = Open(WithCamera(cases[2].model, 0, 0, 100));
  odd->SetShowVertexLabels(true);
  odd->SetShowDirectionLabels(true);
  Save(*odd, L"odd-ids.png");
}

TEST_F(ModelView, TinyWindowsAndDestructionWhileTimersRunAndTheMouseIsCaptured) {
  const MeshModel model = MakeModel({{"a", 0, 0, 0}, {"b", 1, 0, 0}}, {{"a", "b"}}, {{1, "a", 0, 0}});
  for (CRect rect : {CRect(0, 0, 0, 0), CRect(0, 0, 1, 1)}) {
    auto view = Open(model, rect);
    // A window without area offers no room to fit into, and a plain ratio of window to model size
    // would give a scale of zero.
    view->FitModel();
    view->StartAnimation();
    keys.ui.AdvanceClock(300);
    EXPECT_TRUE(std::isfinite(view->GetScale()) && view->GetScale() > 0);
    Shot(*view);
  }
  {
    auto view = Open(model);
    view->StartAnimation();
    keys.ui.PressAt(OnScreen(*view, {20, 20}));
    keys.ui.RunUntilIdle();
    // Makes sure the capture is really held when the block ends and destroys the window; without
    // it the check after the block would prove nothing.
    ASSERT_EQ(CWnd::GetCapture(), view.get());
  }
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // Input and clock go on after the destruction: a capture or timer still tied to the dead window
  // would be hit here.
  keys.ui.MoveTo({30, 30});
  keys.ui.AdvanceClock(600);  // the timers died with the window
}

}  // namespace
}  // namespace pm::test
