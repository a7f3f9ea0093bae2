// The animation window: its view along y, the fit with room for the deflection and the
// labels, the time running with the replaceable clock (wrapping tick count included), the
// listener, the arrow modes with their keys, buttons and labels, the soft-key commands,
// the legend read from its table, and the animation taking over a model while it plays.

#include <cmath>
#include <functional>
#include <vector>

#include "ZepViewScene.h"
#include "controls/TableLayout.h"
#include "controls/ThemeFonts.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/MyStaticDisplay.h"
#include "platform/base/WinTime.h"
#include "zepview/AnimationWnd.h"

namespace pm::test {
namespace {

using zep::AnimationWnd;
using zep::ViewPoint;

// What the keys change: the camera and the animation's two parameters.
struct View {
  // Look fills this struct by position, so the order here has to match its initialiser list;
  // swapping two doubles would still compile.
  double scale, shiftX, shiftY, azimuth, elevation, vibrationScale, speed;
};

// Scale, shifts and angles come out of repeated multiplying and adding in the window, so they get
// a small tolerance. The two parameters are expected as plain values such as 55 or 9, so rounding
// in the last digits is all that is allowed there.
void ExpectView(const View& now, const View& expected) {
  EXPECT_NEAR(now.scale, expected.scale, 1e-9);
  EXPECT_NEAR(now.shiftX, expected.shiftX, 1e-9);
  EXPECT_NEAR(now.shiftY, expected.shiftY, 1e-9);
  EXPECT_NEAR(now.azimuth, expected.azimuth, 1e-12);
  EXPECT_NEAR(now.elevation, expected.elevation, 1e-12);
  EXPECT_DOUBLE_EQ(now.vibrationScale, expected.vibrationScale);
  EXPECT_DOUBLE_EQ(now.speed, expected.speed);
}

// The scene shared by the tests: one sine animation, the windows a test opens on it, and the times
// those windows report. The windows keep working with the animation they are given by address, and
// the listener writes into the fixture, so a window must be gone before the fixture is. The tests
// hold their windows as locals, which ensures that.
class AnimationWndTest : public ZepViewScene {
 protected:
  // a and b 2 m apart on x with a direction each, along x and along z.
  void SetUp() override {
    ZepViewScene::SetUp();
    animation.SetModel(L"pair",
                       MakeModel({{"a", -1, 0, 0}, {"b", 1, 0, 0}}, {{"a", "b"}}, {{1, "a", 0, 0}, {2, "b", 0, kPi / 2}}),
                       AnimationParameters());
    // Keyed by direction number, each wave is an amplitude and a frequency in Hz: direction 1
    // swings by 0.5 at 2 Hz, direction 2 by 1.0 at 4 Hz. The largest amplitude, 1.0, is what the
    // deflection is scaled by.
    animation.waves = {{1, {0.5, 2.0}}, {2, {1.0, 4.0}}};
  }
  // Hooks up the listener before the message loop runs, so a time told while the window first
  // paints would land in heard too. Running until idle leaves a settled window, and later checks
  // see just what the test itself causes.
  std::unique_ptr<AnimationWnd> Open(CRect rect = CRect(0, 0, 600, 400)) {
    auto wnd = std::make_unique<AnimationWnd>(&keys.page, rect, &animation);
    wnd->SetTimeListener([this](double t) { heard.push_back(t); });
    keys.ui.RunUntilIdle();
    return wnd;
  }
  // Gathers the state from its two owners: the camera belongs to the window, the vibration scale
  // and speed to the animation. Setting the animation's parameters again therefore resets the last
  // two values but leaves the camera where the keys have moved it.
  View Look(const AnimationWnd& wnd) const {
    return {wnd.GetScale(),     wnd.GetShiftX(), wnd.GetShiftY(), wnd.GetAzimuth(), wnd.GetElevation(),
            animation.GetParameters().vibrationScale, animation.GetParameters().playbackSpeed};
  }

  SineAnimation animation;
  // Times told by the windows of this test, oldest first. Windows opened in the same test share
  // this list.
  std::vector<double> heard;
};

TEST_F(AnimationWndTest, AModelWithoutCameraIsSeenAlongYAndASavedCameraIsTaken) {
  auto wnd = Open();
  EXPECT_EQ(wnd->GetAzimuth(), 0.0);
  EXPECT_DOUBLE_EQ(wnd->GetElevation(), kPi / 2);
  EXPECT_TRUE(wnd->GetShowDirectionLabels());
  const ViewPoint origin = wnd->Project({0, 0, 0});
  const ViewPoint x = wnd->Project({1, 0, 0});
  const ViewPoint z = wnd->Project({0, 0, 1});
  // Looking along y, x runs to the right and z up. Screen y grows downwards, so a higher z gives a
  // smaller y.
  EXPECT_GT(x.x, origin.x);
  EXPECT_NEAR(x.y, origin.y, 1e-12);
  EXPECT_LT(z.y, origin.y);
  EXPECT_NEAR(z.x, origin.x, 1e-12);

  // The window is already open here, so this checks that a new model's camera reaches a live view.
  // The saved azimuth is taken with its sign turned, 0.3 becoming -0.3, while the elevation is
  // taken as it is.
  animation.SetModel(L"saved", WithCamera(animation.GetModel(), 0.3, 0.2, 40, 5, 6), animation.GetParameters());
  EXPECT_DOUBLE_EQ(wnd->GetAzimuth(), -0.3);
  EXPECT_DOUBLE_EQ(wnd->GetElevation(), 0.2);
}

TEST_F(AnimationWndTest, FitLeavesRoomForTheDeflectionAndTheLabels) {
  // The margin expected below goes with a 16 px font, so the font is fixed first and its height
  // asserted; another font would shift the expected scale.
  CreateFontByHeight(GetTheme().Font(0), L"Liberation Sans", 16, false);
  ASSERT_EQ(GetFontHeight(&GetTheme().Font(0)), 16);
  auto wnd = Open();
  wnd->FitModel();
  // The points lie within 1 m of the centre and may deflect by 50 % of that, so 2 * 1.5 m = 3 m
  // must fit. The height is the tighter side: 400 px less the 92 px margin leaves 308 px, about
  // 102.67 px per metre.
  EXPECT_NEAR(wnd->GetScale(), (400.0 - 92.0) / 3.0, 1e-9);
  const ViewPoint centre = wnd->Project({0, 0, 0});
  EXPECT_NEAR(centre.x, 300, 1e-9);
  EXPECT_NEAR(centre.y, 200, 1e-9);
  EXPECT_TRUE(wnd->Fit());

  // No room for the margin: the scale stays as it was.
  auto small = Open(CRect(0, 0, 90, 90));
  // With 90 px less the 92 px margin the room is negative, and a scale worked out from it would
  // mirror the model.
  const double before = small->GetScale();
  small->FitModel();
  EXPECT_EQ(small->GetScale(), before);
}

TEST_F(AnimationWndTest, TimeRunsWithTheClockTimesThePlaybackSpeed) {
  auto wnd = Open();
  EXPECT_TRUE(wnd->StartStopAnimation());
  ASSERT_TRUE(wnd->IsAnimating());
  keys.ui.AdvanceClock(50);
  // The playback speed is in percent and starts at 10: 50 ms of clock are 0.05 s * 0.1 = 0.005 s
  // of animation time.
  EXPECT_NEAR(wnd->GetTime(), 0.005, 1e-12);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard.back(), 0.005, 1e-12) << "told after the paint";
  keys.ui.AdvanceClock(150);
  EXPECT_NEAR(wnd->GetTime(), 0.02, 1e-12);
  // The timer ticks each 50 ms, so the 200 ms so far are four ticks and four reports, not one
  // report per advance of the clock.
  EXPECT_EQ(heard.size(), 4u);

  // The tick count wraps at 2^32 ms: the unsigned difference is still the true step.
  wnd->StopAnimation();
  // The clock is set before the timer restarts, so the step is measured from a tick count 20 below
  // the largest 32-bit value. Adding 50 ms passes the wrap and ends at 29. Stopping beforehand has
  // put the time back to 0, so one tick gives 0.005 again.
  keys.ui.Clock().SetSteadyMs(0xFFFFFFFFull - 20);
  wnd->RestartTimer();
  keys.ui.AdvanceClock(50);
  EXPECT_NEAR(wnd->GetTime(), 0.005, 1e-12);
  EXPECT_EQ(GetTickCount(), 29u);

  // A negative speed plays backwards.
  AnimationParameters backwards = animation.GetParameters();
  backwards.playbackSpeed = -100;
  animation.SetParameters(L"pair", backwards);
  keys.ui.AdvanceClock(50);
  // New parameters do not reset the running time: from 0.005 s, one tick at -100 % takes off 0.05
  // s and gives -0.045 s.
  EXPECT_NEAR(wnd->GetTime(), -0.045, 1e-12);
  EXPECT_TRUE(wnd->StartStopAnimation());
  EXPECT_FALSE(wnd->IsAnimating());
  EXPECT_EQ(wnd->GetTime(), 0.0);
}

// The selected point's dot is drawn only while the view stands still: a start takes it off
// the screen at once, as a full repaint draws the view.
TEST_F(AnimationWndTest, AStartTakesTheSelectionOffTheScreenAtOnce) {
  auto wnd = Open();
  ASSERT_TRUE(wnd->SelectPoint(1));
  // The repaints the change asked for must have run before the screen is compared, otherwise the
  // check would look at the picture from before it.
  keys.ui.RunUntilIdle();
  ExpectScreenAsRepainted("selected");
  EXPECT_TRUE(wnd->StartStopAnimation());
  keys.ui.RunUntilIdle();
  ExpectScreenAsRepainted("started");
  EXPECT_TRUE(wnd->StartStopAnimation());
  keys.ui.RunUntilIdle();
  ExpectScreenAsRepainted("stopped");
}

TEST_F(AnimationWndTest, TheListenerHearsEveryChangeOfTheTimeOnce) {
  auto wnd = Open();
  wnd->StopAnimation();
  EXPECT_TRUE(heard.empty()) << "stopping at t = 0 tells nothing";
  wnd->SetTime(1.25);
  EXPECT_EQ(heard, (std::vector<double>{1.25}));
  wnd->SetTime(1.25);
  EXPECT_EQ(heard.size(), 1u) << "the same time again does nothing";
  wnd->StopAnimation();
  EXPECT_EQ(heard, (std::vector<double>{1.25, 0.0}));
  wnd->SetTime(0.5);
  // Handing over a record index puts the time back to 0, and the listener hears of that like any
  // other change.
  wnd->SetRecordIndex(zep::RecordMap());
  EXPECT_EQ(heard, (std::vector<double>{1.25, 0.0, 0.5, 0.0}));
  // Unlike SetTime, this tells the current time even though it has not changed.
  wnd->NotifyTime();
  EXPECT_EQ(heard.back(), 0.0);
  EXPECT_EQ(heard.size(), 5u);
}

TEST_F(AnimationWndTest, TheVerticesMoveWithTheAnimationsValues) {
  // Seen along y at 100 px/m: a at (200, 200), b at (400, 200) in 600 x 400.
  animation.SetModel(L"pair", WithCamera(animation.GetModel(), 0, kPi / 2, 100), AnimationParameters());
  animation.waves = {{1, {0.5, 2.0}}, {2, {1.0, 4.0}}};
  auto wnd = Open();
  // k = 50 % of the radius 1 m over the largest amplitude 1: 0.5 m per unit.
  ASSERT_DOUBLE_EQ(wnd->GetDeflectionFactor(), 0.5);
  // At t = 0.125 s a's 2 Hz wave peaks (+0.5 along x), b's 4 Hz wave is at 0.
  wnd->SetTime(0.125);
  const Surface s = Shot(*wnd);
  // The value 0.5 times 0.5 m per unit times 100 px/m moves a by 25 px, from x = 200 to 225. The
  // probed pixel is one left of and above that centre, within the dot.
  EXPECT_EQ(s.ColorAt(224, 199), kVertexColour);
  EXPECT_EQ(s.ColorAt(399, 199), kVertexColour);
  // The dot has left its place at rest, so it was moved and not drawn twice.
  EXPECT_EQ(s.ColorAt(199, 199), kBackground);
  // At t = 0.0625 s b's wave peaks (+1 along z, up the screen by 50 px).
  wnd->SetTime(0.0625);
  EXPECT_EQ(Shot(*wnd).ColorAt(399, 149), kVertexColour);
  // The axes start at the bottom right corner.
  const int h = GetFontHeight(&GetTheme().Font(0));
  // The axes keep a distance of the font height plus 30 px from the right and bottom edges.
  // Reading the height from the theme keeps the probes, 15 px along each axis, right for whichever
  // font is in use.
  EXPECT_EQ(Shot(*wnd).ColorAt(600 - h - 30 + 15, 400 - h - 30), kAxesColour) << "x to the right";
  EXPECT_EQ(Shot(*wnd).ColorAt(600 - h - 30, 400 - h - 30 - 15), kAxesColour) << "z upwards";
}

TEST_F(AnimationWndTest, ArrowKeysByArrowMode) {
  auto wnd = Open();
  // Three changes from mode 2 give mode 1.
  std::vector<int> modes;
  wnd->NextArrowMode();
  wnd->NextArrowMode();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(wnd->NextArrowMode());
    modes.push_back(wnd->GetArrowMode());
  }
  EXPECT_EQ(modes, (std::vector<int>{3, 0, 1}));

  enum Key { kUp, kDown, kLeft, kRight };
  struct Case {
    int mode;
    Key key;
    bool used;
    std::function<void(View&)> change;
  };
  // Zooming multiplies the shifts along with the scale, which keeps the model point at the middle
  // of the window in place.
  const auto scale = [](double f) {
    return [f](View& v) {
      v.scale *= f;
      v.shiftX *= f;
      v.shiftY *= f;
    };
  };
  const Case cases[] = {
      {0, kUp, true, scale(1.5)},
      {0, kDown, true, scale(1 / 1.5)},
      {0, kLeft, false, [](View&) {}},
      {0, kRight, false, [](View&) {}},
      {1, kUp, true, [](View& v) { v.shiftY -= 10; }},
      {1, kDown, true, [](View& v) { v.shiftY += 10; }},
      {1, kLeft, true, [](View& v) { v.shiftX -= 10; }},
      {1, kRight, true, [](View& v) { v.shiftX += 10; }},
      {2, kUp, true, [](View& v) { v.elevation -= 0.1; }},
      {2, kDown, true, [](View& v) { v.elevation += 0.1; }},
      {2, kLeft, true, [](View& v) { v.azimuth += 0.1; }},
      {2, kRight, true, [](View& v) { v.azimuth -= 0.1; }},
      {3, kUp, true, [](View& v) { v.vibrationScale = 55; }},
      {3, kDown, true, [](View& v) { v.vibrationScale = 45; }},
      {3, kLeft, true, [](View& v) { v.speed = 11; }},
      {3, kRight, true, [](View& v) { v.speed = 9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
    // Mode 3 expects fixed results such as 55 and 11, which hold just from the defaults of 50 and
    // 10, so each case starts from those.
    animation.SetParameters(L"pair", AnimationParameters());
    while (wnd->GetArrowMode() != c.mode) wnd->NextArrowMode();
    // The camera is not reset between cases and carries on from the previous one, so the expected
    // view is the present one with the key's change applied.
    View expected = Look(*wnd);
    c.change(expected);
    bool used = false;
    switch (c.key) {
      case kUp: used = wnd->OnArrowUp(); break;
      case kDown: used = wnd->OnArrowDown(); break;
      case kLeft: used = wnd->OnArrowLeft(); break;
      case kRight: used = wnd->OnArrowRight(); break;
    }
    EXPECT_EQ(used, c.used);
    ExpectView(Look(*wnd), expected);
  }
  // False means the key was not used, as for left and right in mode 0.
  EXPECT_FALSE(wnd->OnOtherKey());
}

TEST_F(AnimationWndTest, SoftKeyCommandsAndTheirRepeatAndStep) {
  auto wnd = Open();
  using A = AnimationWnd;
  struct Case {
    A::Callback which;
    bool repeat;
    std::function<void(View&)> change;
  };
  const int step = 30;  // a key held for five repeats
  const Case cases[] = {
      {A::kZoomIn, true, [](View& v) { v.scale *= 1.5, v.shiftX *= 1.5, v.shiftY *= 1.5; }},
      {A::kZoomOut, true, [](View& v) { v.scale /= 1.5, v.shiftX /= 1.5, v.shiftY /= 1.5; }},
      {A::kMoveUp, true, [&](View& v) { v.shiftY -= step; }},
      {A::kMoveDown, true, [&](View& v) { v.shiftY += step; }},
      {A::kMoveRight, true, [&](View& v) { v.shiftX += step; }},
      {A::kMoveLeft, true, [&](View& v) { v.shiftX -= step; }},
      {A::kRotateUp, true, [](View& v) { v.elevation -= 0.1; }},
      {A::kRotateDown, true, [](View& v) { v.elevation += 0.1; }},
      {A::kRotateLeft, true, [](View& v) { v.azimuth += 0.1; }},
      {A::kRotateRight, true, [](View& v) { v.azimuth -= 0.1; }},
      {A::kScaleUp, true, [](View& v) { v.vibrationScale = 55; }},
      {A::kScaleDown, true, [](View& v) { v.vibrationScale = 45; }},
      {A::kSpeedUp, true, [](View& v) { v.speed = 11; }},
      {A::kSpeedDown, true, [](View& v) { v.speed = 9; }},
  };
  // Gives the zoom commands a shift to multiply; with a shift of 0 a zoom that forgot it would go
  // unnoticed.
  wnd->Shift(20, -30);
  // The repeat count is a global. At 5 it enlarges the step of the four move commands from 10 to
  // 30 px, while zoom, rotation, scale and speed are still expected to change by a single step.
  SoftKeyRepeatCount = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    animation.SetParameters(L"pair", AnimationParameters());
    View expected = Look(*wnd);
    c.change(expected);
    EXPECT_EQ(wnd->GetCallback(c.which).IsAutoRepeat(), c.repeat);
    EXPECT_TRUE(wnd->GetCallback(c.which).InvokeHandled());
    ExpectView(Look(*wnd), expected);
  }
  // Put back so that the held key does not reach the commands below or later tests.
  SoftKeyRepeatCount = 0;
  for (A::Callback which : {A::kFit, A::kStartAnimation, A::kStopAnimation}) {
    EXPECT_FALSE(wnd->GetCallback(which).IsAutoRepeat()) << which;
  }
  wnd->GetCallback(A::kStartAnimation).InvokeHandled();
  EXPECT_TRUE(wnd->IsAnimating());
  wnd->GetCallback(A::kStopAnimation).InvokeHandled();
  EXPECT_FALSE(wnd->IsAnimating());
  wnd->GetCallback(A::kFit).InvokeHandled();
  // The moves above cancel out in pairs and leave the shift of 20 px in x, so a centre at 300
  // shows that the fit removed it.
  EXPECT_NEAR(wnd->Project({0, 0, 0}).x, 300, 1e-9);

  struct StepCase {
    int repeats;
    int pixels;
  };
  // The step is 10 + 20 * (repeats / 5) in whole numbers: 4 repeats still give 10, 5 give 30, 12
  // give 10 + 20 * 2 = 50 and 100 give 410.
  for (StepCase c : {StepCase{0, 10}, StepCase{4, 10}, StepCase{5, 30}, StepCase{12, 50}, StepCase{100, 410}}) {
    EXPECT_EQ(ZepPanStep(c.repeats), c.pixels) << c.repeats;
  }
}

TEST_F(AnimationWndTest, ButtonsAndLabelsOfEveryArrowModeWithTheLegend) {
  auto wnd = Open(CRect(0, 0, 500, 400));
  wnd->SetShowLegend(true);
  wnd->FitModel();
  // SetupButtons writes into this shared panel, so the one reference shows the new entries after
  // each call.
  const ButtonPanel& panel = GetStandardPanel();
  struct Expected {
    const char* upDown;     // label 2
    const char* leftRight;  // label 1
    ButtonPicture left;
    ButtonPicture right;
    int leftRightEnabled;
  };
  // Indexed by arrow mode. Left and right are disabled in mode 0, where those keys do nothing, and
  // carry the up and down pictures in mode 3, where left raises the speed and right lowers it.
  const Expected modes[] = {
      {"Zoom", "", ButtonPicture::kLeft, ButtonPicture::kRight, 0},
      {"Move", "Move", ButtonPicture::kLeft, ButtonPicture::kRight, 1},
      {"Rotate", "Rotate", ButtonPicture::kLeft, ButtonPicture::kRight, 1},
      {"Scale", "Speed", ButtonPicture::kUp, ButtonPicture::kDown, 1},
  };
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    const Expected& e = modes[mode];
    // A new window starts in mode 0 and the end of the loop steps on by one; if the two got out of
    // step, the remaining rows would be compared with the wrong mode.
    ASSERT_EQ(wnd->GetArrowMode(), mode);
    wnd->SetupButtons();
    const auto text = [&](int b) { return Narrow(panel.GetEntry(b, 0).ShownText()); };
    EXPECT_EQ(text(0), "Fit");
    EXPECT_EQ(text(1), "Arrow\nMode");
    EXPECT_EQ(text(3), "Start\nAnimation");
    EXPECT_EQ(panel.GetEntry(4, 0).enabled, 0);
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(Narrow(GetButtonLabel(2, 0).GetStoredText()), e.upDown);
    EXPECT_EQ(Narrow(GetButtonLabel(1, 0).GetStoredText()), e.leftRight);
    EXPECT_EQ(panel.GetEntry(11, 0).picture, GetButtonPicture(e.left));
    EXPECT_EQ(panel.GetEntry(10, 0).picture, GetButtonPicture(e.right));
    EXPECT_EQ(panel.GetEntry(11, 0).enabled, e.leftRightEnabled);
    EXPECT_EQ(panel.GetEntry(10, 0).enabled, e.leftRightEnabled);
    EXPECT_EQ(panel.GetEntry(14, 0).picture, GetButtonPicture(ButtonPicture::kUp));
    EXPECT_EQ(panel.GetEntry(13, 0).picture, GetButtonPicture(ButtonPicture::kDown));
    EXPECT_EQ(panel.GetEntry(14, 0).enabled, 1);
    EXPECT_EQ(panel.GetEntry(13, 0).enabled, 1);
    keys.ui.RunUntilIdle();
    EXPECT_TRUE(keys.ui.SaveWindowPng(keys.main, ZepScreenshot(L"animation-mode" + std::to_wstring(mode) + L".png")));
    wnd->NextArrowMode();
  }
  wnd->StartStopAnimation();
  // The caption depends on whether the animation runs when the buttons are set up, so they are set
  // up again after the start.
  wnd->SetupButtons();
  EXPECT_EQ(Narrow(panel.GetEntry(3, 0).ShownText()), "Stop\nAnimation");
}

TEST_F(AnimationWndTest, TheLegendTableHoldsSpeedAndScale) {
  auto wnd = Open();
  AnimationParameters p;
  p.playbackSpeed = 10;
  p.vibrationScale = 50;
  animation.SetParameters(L"pair", p);
  Tools::Table table;
  wnd->BuildLegend(table);
  // Joins the text of a row's three cells. A cell that holds no text adds nothing, so a missing
  // one shows up as a shorter string and not as a crash.
  const auto row = [&](int r) {
    std::string text;
    for (int c = 0; c < 3; ++c) {
      const auto* cell = dynamic_cast<const Tools::TableStrCell*>(table.GetCellAt(c, r));
      if (cell != nullptr) text += Narrow(cell->GetText());
    }
    return text;
  };
  EXPECT_EQ(table.GetColumnCount(), 3);
  EXPECT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(row(0), "Playback Speed: 10 % ");
  EXPECT_EQ(row(1), "Vibration Scale: 50 % ");
  // 12.345 is shortened to 12.3, while whole values such as 10 and 1000 appear without decimals or
  // an exponent. Building into the same table also shows that the old rows are replaced.
  p.playbackSpeed = 12.345;
  p.vibrationScale = 1000;
  animation.SetParameters(L"pair", p);
  wnd->BuildLegend(table);
  EXPECT_EQ(row(0), "Playback Speed: 12.3 % ");
  EXPECT_EQ(row(1), "Vibration Scale: 1000 % ");
  // The number column is at least two widths of "M" wide.
  table.Layout();
  const int mm = GetTextSizeInFont(&GetTheme().Font(1), L"MM").cx;
  // The distance between the starts of columns 1 and 2 is the width of the number column.
  EXPECT_GE(table.GetColumnPositions()[2] - table.GetColumnPositions()[1], mm);
}

TEST_F(AnimationWndTest, TakingOverAModelWhileAnimatingStopsResetsAndFits) {
  auto wnd = Open();
  wnd->StartStopAnimation();
  keys.ui.AdvanceClock(200);
  // Moves the azimuth away from 0, so that finding 0 after the new model arrives proves a reset.
  wnd->Rotate(1, 1);
  ASSERT_TRUE(wnd->SelectPoint(2));
  ASSERT_GT(wnd->GetTime(), 0.0);
  animation.SetModel(L"other", MakeModel({{"p", 0, 0, 0}, {"q", 0, 0, 4}}, {}, {{7, "q", 0, 0}}),
                     AnimationParameters());
  EXPECT_FALSE(wnd->IsAnimating());
  EXPECT_EQ(wnd->GetTime(), 0.0);
  EXPECT_EQ(wnd->GetSelectedPoint(), 0);
  EXPECT_EQ(wnd->GetAzimuth(), 0.0);
  // The new model reaches from z = 0 to z = 4, so its middle is at z = 2; finding that at the
  // window's centre shows the view was fitted to the new model.
  const ViewPoint centre = wnd->Project({0, 0, 2});
  EXPECT_NEAR(centre.x, 300, 1e-9);
  EXPECT_NEAR(centre.y, 200, 1e-9);
  keys.ui.AdvanceClock(200);
  EXPECT_EQ(wnd->GetTime(), 0.0) << "the timer stays stopped";
  // A window that is gone is no longer told.
  wnd.reset();
  // There is nothing to compare here: the test passes if the animation no longer calls into the
  // destroyed window.
  animation.SetModel(L"again", animation.GetModel(), AnimationParameters());
}

TEST_F(AnimationWndTest, AnimationWithLegendScreenshot) {
  // A pyramid: a square base of four points, an apex at 1.5 m and eight edges.
  MeshModel frame = MakeModel({{"1", -1, -1, 0}, {"2", 1, -1, 0}, {"3", 1, 1, 0}, {"4", -1, 1, 0}, {"5", 0, 0, 1.5}},
                              {{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "1"}, {"1", "5"}, {"2", "5"}, {"3", "5"},
                               {"4", "5"}},
                              {{1, "5", 0, kPi / 2}, {2, "1", 0, 0}, {3, "3", kPi / 2, 0}});
  animation.SetModel(L"frame", WithCamera(frame, -0.6, 1.1, 1), AnimationParameters());
  animation.waves = {{1, {1.0, 1.0}}, {2, {0.5, 2.0}}, {3, {0.3, 3.0}}};
  auto wnd = Open(CRect(0, 0, 500, 400));
  wnd->SetShowLegend(true);
  // Replaces the scale of 1 given with the camera by one that fills the window.
  wnd->FitModel();
  // At 0.2 s none of the three waves is at zero: they stand at about 0.95, 0.29 and -0.18, so the
  // picture shows deflection both ways.
  wnd->SetTime(0.2);
  keys.ui.RunUntilIdle();
  Save(*wnd, L"animation-legend.png");
}

}  // namespace
}  // namespace pm::test
