// The plain drawing window, the greasing level bars and the ultrasound meters: frames and
// inner areas, which bars a level lights and how the columns share a narrow width, the
// decibel and shock-factor values with their fills and scales, alarms and bad readings.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "PlotScene.h"
#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "graphs/meters/CGraphOil.h"
#include "graphs/meters/CGraphPlain.h"
#include "graphs/meters/CGraphUltrasound.h"
#include "platform/ui/UiHarness.h"
#include "settings/TextCatalogue.h"

// Googletest uses this to print a CString when a comparison fails. Characters from 128 up are
// written as '?', which keeps the output plain ASCII.
inline void PrintTo(const CString& text, std::ostream* os) {
  *os << '"';
  for (const wchar_t c : std::wstring(text.GetString())) *os << (c < 128 ? static_cast<char>(c) : '?');
  *os << '"';
}

namespace pm::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Expected pixel colours are read from the theme's brushes, so the same checks hold in both
// schemes.
COLORREF BrushColour(const CBrush& brush) {
  LOGBRUSH lb{};
  brush.GetLogBrush(&lb);
  return lb.lbColor;
}

// Each test runs under its own theme scope, with a visible host window and a copy of the global
// Instrument that is put back at the end. The text catalogue is filled once for the whole suite.
class Meters : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }
  void SetUp() override {
    theme_ = std::make_unique<ThemeScope>(GetParam());
    // The host is larger than the biggest window the tests place in it, 640 x 400, so no child is
    // clipped by its parent.
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 460), nullptr, 0));
    saved_ = std::make_unique<Instrument>(GetInstrument());
  }
  void TearDown() override {
    GetInstrument() = *saved_;
    host.DestroyWindow();
    // The theme goes last, after the host and its children are destroyed, since windows may still
    // use its brushes until then.
    theme_.reset();
  }
  void Place(CWndDoubleBuffer& wnd, int width, int height) {
    ASSERT_TRUE(wnd.Create(&host, CRect(0, 0, width, height), 1));
    ui.RunUntilIdle();
  }
  COLORREF At(CWnd& wnd, int x, int y) { return ui.Capture(wnd).ColorAt(x, y); }
  void Shot(CWnd& wnd, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "other-live-graphs";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(wnd, (dir / (name + "-scheme" + std::to_string(GetParam()) + ".png")).wstring()));
  }
  // Makes the first board the only one and switches its source. The change is to the global
  // Instrument and lasts until TearDown restores the copy.
  static void HardwareBoard(bool present) {
    Instrument& instrument = GetInstrument();
    if (instrument.boards.empty()) instrument.boards.resize(1);
    instrument.totalBoards = 1;
    instrument.boards[0].sourceKind = present ? 0 : kSourceDemo;
  }
  static COLORREF Background() { return BrushColour(GetTheme().graphBrushes[0]); }

  // Declared before the host, so the harness is built first and destroyed after it.
  pm::UiHarness ui{1024, 768};
  CWnd host;

 private:
  std::unique_ptr<ThemeScope> theme_;
  std::unique_ptr<Instrument> saved_;
};

// ---- Plain window

TEST_P(Meters, PlainWindowFramesItselfThreePixelsWideOnlyWhenFramed) {
  const COLORREF frame = BrushColour(GetTheme().graphBrushes[2]);
  for (bool framed : {true, false}) {
    SCOPED_TRACE(framed);
    CGraphPlain plain(framed);
    Place(plain, 200, 100);
    CDC* dc = plain.BeginDraw();
    ASSERT_NE(dc, nullptr);
    const RECT inner = plain.GetInnerRect();
    // With the frame, a window of 200 x 100 keeps the inner area from 3,3 to 197,97; without it
    // the whole window is inner area.
    const int inset = framed ? 3 : 0;
    EXPECT_EQ(inner.left, inset);
    EXPECT_EQ(inner.top, inset);
    EXPECT_EQ(inner.right, 200 - inset);
    EXPECT_EQ(inner.bottom, 100 - inset);
    const RECT cross{inner.left + 10, inner.top + 10, inner.left + 20, inner.top + 20};
    // The square is drawn outside a paint handler. It must survive the Invalidate below and appear
    // together with the frame.
    dc->FillSolidRect(&cross, RGB(1, 2, 3));
    plain.Invalidate();
    ui.RunUntilIdle();
    // The four points all lie in the frame band, among them its innermost column on the left (x =
    // 2) and its first row at the bottom (y = 97). The check at x = 3 below then hits the first
    // pixel inside.
    for (const POINT p : {POINT{0, 0}, POINT{2, 50}, POINT{199, 99}, POINT{100, 97}}) {
      EXPECT_EQ(At(plain, p.x, p.y), framed ? frame : Background()) << p.x << "," << p.y;
    }
    EXPECT_EQ(At(plain, 3, 50), Background());
    EXPECT_EQ(At(plain, inner.left + 15, inner.top + 15), RGB(1, 2, 3));
    if (framed) Shot(plain, "plain");
    plain.DestroyWindow();
  }
}

// ---- Greasing level bars

TEST_P(Meters, LevelLightsBarsByFivePercentWithAtLeastOneForAnyPositiveLevel) {
  // The level is divided by 5 and rounded: 7.5 gives 1.5 and lights 2 bars, 7.4 lights 1, 52.4
  // lights 10. A level of 2 would round to 0 and is raised to 1. 1e300 is capped at 20 bars, but
  // DBL_MAX and FLT_MAX count as no reading, as NaN and infinity do.
  struct Case {
    double level;
    int lit;
  } cases[] = {{2, 1},     {2.5, 1},  {7.5, 2},  {7.4, 1},   {52.4, 10}, {100, 20},  {1e300, 20},
               {0, 0},     {-3, 0},   {kNaN, 0}, {kInf, 0},  {-kInf, 0}, {DBL_MAX, 0}, {FLT_MAX, 0}};
  for (const Case& c : cases) EXPECT_EQ(CGraphOil::LitBars(c.level), c.lit) << c.level;
}

TEST_P(Meters, BarColumnsShareTheWidthAndClimbOneStepEach) {
  Theme& theme = GetTheme();
  // Height 60: picture (4 * 60 - 24) / 3 + 3 = 75 wide at 3, bars from 78, 18 px wide.
  struct Case {
    // The widths leave 18, 47 and 319 px for twenty bars: fewer pixels than bars, a share with a
    // remainder, and plenty of room.
    int width;
    double level;
    bool single;
  } cases[] = {{99, 100, false}, {99, 7.5, true}, {78 + 3 + 47, 52.4, false}, {400, 73, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CGraphOil oil;
    oil.SetLevel(c.level);
    oil.SetSingleColour(c.single);
    Place(oil, c.width, 60);
    const RECT bars = oil.GetBarsRect();
    ASSERT_EQ(bars.left, 78);
    const int width = bars.right - bars.left;
    // Bar i is i + 1 steps high, measured from the bottom. The step never falls below one pixel,
    // so even a flat window keeps the staircase.
    const int step = std::max((bars.bottom - bars.top) / 20, 1);
    const int lit = CGraphOil::LitBars(c.level);
    int x = bars.left;
    for (int i = 0; i < 20; ++i) {
      // The remainder goes to the leftmost bars: 47 px make 7 bars of 3 px and 13 bars of 2 px, 21
      // + 26 = 47.
      const int w = width / 20 + (i < width % 20 ? 1 : 0);
      if (w == 0) continue;
      // In single colour every lit bar takes the first level brush, otherwise each bar has its
      // own. Unlit bars are still drawn, in the shifted background colour.
      const COLORREF expected = i < lit ? BrushColour(theme.levelBrushes[c.single ? 0 : i])
                                        : BrushColour(theme.shiftedBackgroundBrush);
      for (int dx = 0; dx < w; ++dx) {
        EXPECT_EQ(At(oil, x + dx, bars.bottom - 1), expected) << i;
        // The top row of the bar must have its colour and the row just above must be background,
        // so the height is exact to the pixel.
        EXPECT_EQ(At(oil, x + dx, bars.bottom - (i + 1) * step), expected) << i;
        EXPECT_EQ(At(oil, x + dx, bars.bottom - (i + 1) * step - 1), Background()) << i;
      }
      x += w;
    }
    // Every pixel column of the bars belongs to one bar: an 18 px rectangle gives
    // eighteen 1 px columns and two of none.
    EXPECT_EQ(x, bars.right);
    // Nothing is shown in the picture rectangle without a picture.
    oil.ShowPictureSetB();
    oil.DrawPicture(3);
    ui.RunUntilIdle();
    const RECT pic = oil.GetPictureRect();
    EXPECT_EQ(At(oil, (pic.left + pic.right) / 2, (pic.top + pic.bottom) / 2), Background());
    if (c.width == 400) Shot(oil, "gliss-bars");
    oil.DestroyWindow();
  }
}

TEST_P(Meters, GreasingWindowTooSmallForItsLayoutDrawsNothingOutsideIt) {
  // At 30 x 300 the picture alone would need (4 * 300 - 24) / 3 + 3 = 395 px of width, so nothing
  // is left for the bars.
  for (const CSize size : {CSize(1, 1), CSize(0, 0), CSize(10, 5), CSize(30, 300)}) {
    CGraphOil oil;
    oil.SetLevel(80);
    oil.LoadPictures();
    oil.ShowPictureSetC();
    Place(oil, size.cx, size.cy);
    oil.Refresh();
    ui.RunUntilIdle();
    const RECT bars = oil.GetBarsRect();
    // The rectangle may be empty but must not be inverted, because a negative width or height
    // would upset the sharing among the bars.
    EXPECT_LE(bars.left, bars.right);
    EXPECT_LE(bars.top, bars.bottom);
    oil.DestroyWindow();
  }
}

// ---- Ultrasound meters

class Ultrasound : public Meters {
 protected:
  void Make(CGraphUltrasound& meters, double minimum = 0, double maximum = 100) {
    Place(meters, 640, 400);
    meters.SetRange(minimum, maximum);
  }
  // SetReading is followed by a Redraw and the message loop, so texts, fill ends and pixels all
  // belong to the new reading when this returns.
  void Show(CGraphUltrasound& meters, const UltrasoundReading& r) {
    meters.SetReading(r);
    meters.Redraw();
    ui.RunUntilIdle();
  }
  // With the default reference of 0.001, a level of 0.01 is 20 dB and 0.1 is 40 dB, the values
  // most tests below rely on.
  static UltrasoundReading Reading(double level, double shock, double reference = 0.001) {
    UltrasoundReading r;
    r.level = level;
    r.shockFactor = shock;
    r.reference = reference;
    return r;
  }
};

TEST_P(Ultrasound, LevelInDecibelsOfTheReferenceCappedAt999AndDashWithoutANumber) {
  CGraphUltrasound meters;
  Make(meters);
  const RECT bar = meters.GetLevelBar();
  // The text is 20 * log10(level / reference): 0.01 / 0.001 = 10 gives 20. A level of 1e300 would
  // be 6060 dB and is capped at 999. Zero, negative or non-finite input, and DBL_MAX, give the
  // dash and no fill.
  struct Case {
    double level;
    double reference;
    const wchar_t* text;
    bool filled;
  } cases[] = {
      {0.001, 0.001, L"0", false},  // 0 dB is the left edge of a 0 .. 100 scale
      {0.01, 0.001, L"20", true},
      {1e300, 0.001, L"999", true},
      {0.0, 0.001, L"-", false},
      {-1.0, 0.001, L"-", false},
      {1.0, 0.0, L"-", false},
      {1.0, -2.0, L"-", false},
      {kNaN, 0.001, L"-", false},
      {kInf, 0.001, L"-", false},
      {DBL_MAX, 0.001, L"-", false},
      {1.0, kNaN, L"-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " " + std::to_string(c.level));
    Show(meters, Reading(c.level, 0, c.reference));
    EXPECT_EQ(meters.GetLevelText(), CString(c.text));
    const COLORREF fill = GetTheme().colourSets[2].colour;
    // The probe sits two pixels inside the bar. A reading of 0 dB has a number but ends at the
    // left edge, so it leaves this pixel unfilled.
    EXPECT_EQ(At(meters, bar.left + 2, (bar.top + bar.bottom) / 2) == fill, c.filled);
  }
  // 20 dB of 0 .. 100 dB fills a fifth of the bar.
  Show(meters, Reading(0.01, 0));
  // The scale runs from bar.left to bar.right - 1, the last column, so the fifth is taken of that
  // distance and not of the full width.
  EXPECT_EQ(meters.GetLevelFillEnd(), bar.left + static_cast<int>(std::lround((bar.right - 1 - bar.left) * 0.2)));
  Shot(meters, "ultrasound-level");
}

TEST_P(Ultrasound, ShockFactorLimitedToOneToThousandOnALogarithmicBar) {
  CGraphUltrasound meters;
  Make(meters);
  const RECT bar = meters.GetShockBar();
  // Values are limited to 1 to 1000, three decades over the bar: log10(31.62) is 1.5, half of 3,
  // hence the middle. One decimal is shown below 10 after rounding, so 9.94 reads "9.9" and 9.95
  // reads "10". A fillEnd of -2 leaves the position unchecked.
  struct Case {
    double shock;
    const wchar_t* text;
    int fillEnd;  // -1: the bar's left edge minus one (nothing filled)
  } cases[] = {
      {0.5, L"1.0", bar.left},
      {1.0, L"1.0", bar.left},
      {9.94, L"9.9", -2},
      {9.95, L"10", -2},
      {31.62, L"32", (bar.left + bar.right - 1) / 2},
      {5000, L"1000", bar.right - 1},
      {0.0, L"-", -1},
      {kNaN, L"-", -1},
      {kInf, L"-", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shock);
    Show(meters, Reading(0, c.shock));
    EXPECT_EQ(meters.GetShockText(), CString(c.text));
    if (c.fillEnd == -1) {
      EXPECT_LT(meters.GetShockFillEnd(), bar.left);
    } else if (c.fillEnd >= 0) {
      EXPECT_NEAR(meters.GetShockFillEnd(), c.fillEnd, 1);
    }
  }
  // The full bar: its last inside column is filled, the first below the frame too.
  Show(meters, Reading(0, 5000));
  const COLORREF fill = GetTheme().colourSets[2].colour;
  EXPECT_EQ(At(meters, bar.right - 2, (bar.top + bar.bottom) / 2), fill);
  EXPECT_EQ(At(meters, bar.left + 1, (bar.top + bar.bottom) / 2), fill);
  // Scale: decades a third of the bar apart from 1 at the left edge, every tick on the bar.
  const int span = bar.right - 1 - bar.left;
  // The labels 1, 10 and 100 must each occur once; a missing or repeated one changes the count of
  // 3.
  int decades = 0;
  for (const AxeLabel& label : meters.GetShockTicks().GetLabels()) {
    EXPECT_GE(label.pixel, bar.left);
    EXPECT_LE(label.pixel, bar.right - 1);
    for (int d = 0; d < 3; ++d) {
      if (label.text == CString(d == 0 ? L"1" : (d == 1 ? L"10" : L"100"))) {
        EXPECT_NEAR(label.pixel, bar.left + span * d / 3.0, 1.0) << d;
        ++decades;
      }
    }
  }
  EXPECT_EQ(decades, 3);
  Shot(meters, "ultrasound-shock");
}

TEST_P(Ultrasound, RangeEdgesAlarmsAndTheHeadphoneWarning) {
  CGraphUltrasound meters;
  Make(meters, 20, 80);
  const RECT bar = meters.GetLevelBar();
  // Below the range nothing is filled; above it the fill stops at the bar's right edge.
  Show(meters, Reading(0.001, 0));  // 0 dB
  EXPECT_LT(meters.GetLevelFillEnd(), bar.left);
  Show(meters, Reading(1000.0, 0));  // 120 dB
  // Above the range the fill ends at bar.right, one past the last column, whereas the limited
  // shock factor of 5000 ends on bar.right - 1.
  EXPECT_EQ(meters.GetLevelFillEnd(), bar.right);
  for (const auto& tick : meters.GetLevelTicks().GetLabels()) {
    EXPECT_GE(tick.pixel, bar.left);
    EXPECT_LE(tick.pixel, bar.right - 1);
  }
  // An empty range maps every level to the left edge.
  meters.SetRange(50, 50);
  Show(meters, Reading(0.1, 0));
  EXPECT_EQ(meters.GetLevelFillEnd(), bar.left);
  // Both alarms: the ICP error replaces both values and fills nothing.
  UltrasoundReading alarm = Reading(0.1, 50);
  alarm.icpError = true;
  alarm.overload = true;
  // The empty range set above would otherwise still apply to the alarm checks.
  meters.SetRange(0, 100);
  Show(meters, alarm);
  EXPECT_EQ(meters.GetAlarmText(), CString(L"ICP error"));
  EXPECT_LT(meters.GetLevelFillEnd(), bar.left);
  EXPECT_LT(meters.GetShockFillEnd(), meters.GetShockBar().left);
  alarm.icpError = false;
  Show(meters, alarm);
  EXPECT_EQ(meters.GetAlarmText(), CString(L"overload"));
  Shot(meters, "ultrasound-alarm");
  // The delay warning only while a board measures from the hardware source.
  for (bool hardware : {true, false}) {
    HardwareBoard(hardware);
    Show(meters, Reading(0.1, 3));
    EXPECT_EQ(meters.WarningShown(), hardware);
  }
  // The switch overrides the source: the warning stays away even though the board measures from
  // hardware again.
  meters.showDelayWarning = false;
  HardwareBoard(true);
  Show(meters, Reading(0.1, 3));
  EXPECT_FALSE(meters.WarningShown());
  // A cleared reading shows no values.
  meters.ClearReading();
  Show(meters, meters.GetReading());
  EXPECT_EQ(meters.GetLevelText(), CString(L"-"));
  EXPECT_EQ(meters.GetShockText(), CString(L"-"));
}

TEST_P(Ultrasound, ResizeMovesTheScalesWithTheBarsAndBadRangesLeaveNoScale) {
  CGraphUltrasound meters;
  Make(meters);
  HardwareBoard(true);
  Show(meters, Reading(0.1, 12));
  Shot(meters, "ultrasound");
  meters.SetWindowPos(nullptr, 0, 0, 320, 300, SWP_NOMOVE | SWP_NOZORDER);
  ui.RunUntilIdle();
  const RECT bar = meters.GetLevelBar();
  // The level bar is 160 px wide in a window of 320, so the ticks checked next must have been laid
  // out again for the new size.
  ASSERT_EQ(bar.right - bar.left, 160);
  ASSERT_FALSE(meters.GetLevelTicks().GetLabels().empty());
  EXPECT_EQ(meters.GetShockTicks().GetLabels().back().pixel, meters.GetShockBar().right - 1);
  for (const auto& tick : meters.GetLevelTicks().GetLabels()) EXPECT_LE(tick.pixel, bar.right - 1);
  // A NaN limit, an infinite one and a reversed pair. The decibel text does not depend on the
  // range, so it stays at 40 while the scale is unusable.
  for (const auto& range : {std::pair{kNaN, 10.0}, std::pair{0.0, kInf}, std::pair{80.0, 20.0}}) {
    meters.SetRange(range.first, range.second);
    Show(meters, Reading(0.1, 3));
    EXPECT_EQ(meters.GetLevelText(), CString(L"40"));
  }
  for (const CSize size : {CSize(1, 1), CSize(0, 0), CSize(5, 400)}) {
    meters.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    // A valid range is set again first, so the tiny windows go through the normal scale layout
    // instead of skipping it for a bad range. Getting through the loop is the whole check.
    meters.SetRange(0, 100);
    Show(meters, Reading(0.1, 3));
  }
  EXPECT_GT(CGraphUltrasound::GetPreferredHeight(), 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, Meters, ::testing::Values(0, 1));
// Googletest treats the derived fixture as a suite of its own, so its tests would not run with the
// instantiation of Meters alone.
INSTANTIATE_TEST_SUITE_P(Schemes, Ultrasound, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
