// The level meter: the needle's level from the voltage, its rise and fall per draw, the
// caption and the alarm text, and the needle drawn where the level puts it.

#include "controls/widgets/ValueBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/BitmapBuffer.h"
#include "controls/MemCanvas.h"
#include "controls/Theme.h"
#include "controls/WidgetScene.h"
#include "settings/TextCatalogue.h"

namespace {

using pm::test::PainterWnd;
using pm::test::WidgetStyleFixture;

// The voltage whose meter level is exactly the level.
double VoltsForLevel(double level) { return 12e-6 * std::pow(10.0, (level + 48.0) / 16.0); }

ValueWithText Reading(double volts) {
  ValueWithText v;
  v.value = volts;
  return v;
}

class ValueBarTest : public ::testing::Test {
 protected:
  ValueBarTest() : world(2) {}
  void SetUp() override {
    ASSERT_TRUE(face.Create(200, 200));
    face.RecolourAllBut(RGB(1, 2, 3), kFace);
  }
  // Draws the meter once into a scratch canvas and returns the needle.
  double DrawOnce(ValueBar& bar) {
    bar.Draw(&canvas.dc, &face);
    return bar.GetNeedle();
  }
  static constexpr COLORREF kFace = RGB(250, 250, 250);
  WidgetStyleFixture world;
  BitmapBuffer face;
  pm::test::MemCanvas canvas{260, 260};
};

TEST_F(ValueBarTest, LevelFollowsTheLogarithmOfTheVoltage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double volts;
    double level;
  } const cases[] = {{12e-6, -48.0}, {1.0, 16.0 * std::log10(1e6 / 12.0) - 48.0}, {0.0, -50.0},
                     {-3.0, -50.0},  {1e-9, -50.0},  {100.0, 50.0}, {nan, -50.0}, {inf, -50.0}, {-inf, -50.0}};
  for (const Case& c : cases) EXPECT_NEAR(ValueBar::LevelOf(c.volts), c.level, 1e-9) << c.volts;
  EXPECT_NEAR(ValueBar::LevelOf(1.0), 30.73, 0.01);
}

TEST_F(ValueBarTest, NeedleRisesEightAndFallsFourPerDraw) {
  ValueBar bar;
  bar.SetPosition(POINT{20, 10});
  ValueWithText thirty = Reading(VoltsForLevel(30.0));
  bar.SetValue(&thirty);
  for (int draw = 1; draw <= 9; ++draw) EXPECT_NEAR(DrawOnce(bar), -50.0 + 8.0 * draw, 1e-9) << draw;
  EXPECT_NEAR(DrawOnce(bar), 30.0, 1e-9);  // the tenth draw reaches it
  EXPECT_NEAR(DrawOnce(bar), 30.0, 1e-9);
  EXPECT_NEAR(DrawOnce(bar), 30.0, 1e-9);

  // Down to 20, then no voltage: 16, 12, ... -48 and -50, where it stays.
  ValueWithText twenty = Reading(VoltsForLevel(20.0));
  bar.SetValue(&twenty);
  for (int i = 0; i < 5; ++i) DrawOnce(bar);
  ASSERT_NEAR(bar.GetNeedle(), 20.0, 1e-9);
  ValueWithText none = Reading(0.0);
  bar.SetValue(&none);
  for (double expected = 16.0; expected >= -48.0; expected -= 4.0) EXPECT_NEAR(DrawOnce(bar), expected, 1e-9);
  EXPECT_NEAR(DrawOnce(bar), -50.0, 1e-9);
  EXPECT_NEAR(DrawOnce(bar), -50.0, 1e-9);

  // A reading keeps the needle's state; no reading resets it at once.
  bar.SetValue(&thirty);
  DrawOnce(bar);
  EXPECT_NEAR(bar.GetNeedle(), -42.0, 1e-9);
  bar.SetValue(nullptr);
  EXPECT_EQ(bar.GetNeedle(), -50.0);
  EXPECT_EQ(bar.GetPeak(), -50.0);
  EXPECT_EQ(bar.GetValue().text, L"-");
  EXPECT_EQ(bar.GetValue().scale, 1.0);
}

// The scale counts by its magnitude: a negative scale does not make the voltage negative.
TEST_F(ValueBarTest, NegativeScaleCountsByItsMagnitude) {
  ValueBar bar;
  ValueWithText v = Reading(VoltsForLevel(-42.0) / 2.0);
  v.scale = -2.0;
  bar.SetValue(&v);
  EXPECT_NEAR(DrawOnce(bar), -42.0, 1e-9);
}

TEST_F(ValueBarTest, CaptionAndAlarmTexts) {
  ValueBar bar;
  bar.SetNumber(0);
  EXPECT_EQ(bar.GetCaption(), L"AC 1");
  bar.SetNumber(3);
  EXPECT_EQ(bar.GetCaption(), L"AC 4");
  struct Case {
    bool icp, overload;
    const wchar_t* text;
  } const cases[] = {{true, true, L"ICP error"}, {true, false, L"ICP error"}, {false, true, L"overload"},
                     {false, false, L""}};
  for (const Case& c : cases) {
    ValueWithText v;
    v.icpError = c.icp;
    v.overload = c.overload;
    bar.SetValue(&v);
    EXPECT_EQ(bar.GetAlarmText(), c.text);
  }
}

// The needle pointing straight up ends at the computed point: pen colour just inside its
// end, face just beyond it; the alarm text shows in the alarm colour below the face only
// with an alarm.
TEST_F(ValueBarTest, NeedleEndsAtTheComputedPointAndTheAlarmShowsBelowTheFace) {
  PainterWnd wnd(RGB(90, 90, 90));
  ASSERT_TRUE(wnd.Create(&world.page, CRect(0, 0, 520, 260), 1));
  ValueBar quiet;
  ValueBar alarmed;
  quiet.SetNumber(0);
  alarmed.SetNumber(1);
  quiet.SetPosition(POINT{10, 10});
  alarmed.SetPosition(POINT{260, 10});
  ValueWithText up = Reading(VoltsForLevel(0.0));
  ValueWithText flagged = Reading(std::numeric_limits<double>::quiet_NaN());
  flagged.icpError = true;
  flagged.overload = true;
  quiet.SetValue(&up);
  alarmed.SetValue(&flagged);
  wnd.painter = [&](CDC* dc) {
    quiet.Draw(dc, &face);
    alarmed.Draw(dc, &face);
  };
  for (int i = 0; i < 7; ++i) wnd.Redraw();
  ASSERT_EQ(quiet.GetNeedle(), 0.0);
  EXPECT_EQ(alarmed.GetNeedle(), -50.0);  // no number: no level

  const POINT end = ValueBar::NeedleEnd(0.0, 10 + 100, 10 + 200, 200);
  EXPECT_EQ(end.x, 110);
  EXPECT_EQ(end.y, 10 + 200 + 9 - 190);
  const COLORREF pen = GetTheme().InterfaceColourOf(28);
  CDC* dc = wnd.MemoryDc();
  EXPECT_EQ(dc->GetPixel(end.x, end.y + 1), pen);
  EXPECT_EQ(dc->GetPixel(end.x, end.y + 60), pen);
  EXPECT_EQ(dc->GetPixel(end.x, end.y - 2), kFace);
  EXPECT_EQ(dc->GetPixel(end.x + 3, end.y + 60), kFace);
  // The needle stays above the captions: nothing of it below "Peak Level".
  for (int y = 10 + 200 - 14; y < 10 + 200 - 10; ++y) EXPECT_NE(dc->GetPixel(end.x, y), pen) << y;

  const COLORREF alarm = GetTheme().Colour(9);
  auto alarmInk = [&](int left) {
    for (int y = 211; y < 260; ++y)
      for (int x = left; x < left + 200; ++x)
        if (dc->GetPixel(x, y) == alarm) return true;
    return false;
  };
  EXPECT_FALSE(alarmInk(10));
  EXPECT_TRUE(alarmInk(260));
  world.Screenshot(wnd, "level-meters");
}

}  // namespace
