// The greasing window: percent and state of each level against the reference, the status
// line and its dots, the blink timer by state, values that are no number, a reference of 0
// and a resize that stops the blinking until the next value; a tap on the spectrum reading
// the frequency under the finger.

#include "modules/gliss/WndGliss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/records/MeasHeader.h"
#include "modules/gliss/GlissMeas.h"
#include "settings/texts/TextsModules.h"
#include "graphs/SpectrumTap.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

class WndGlissTest : public pm::test::ScreenScene {
 protected:
  WndGlissTest() : ScreenScene(2, 1225, 864) {}
  void SetUp() override {
    ScreenScene::SetUp();
    g_TextsGliss.BindTexts();
    meas_.Setup(1);
    wnd_ = std::make_unique<WndGliss>(&meas_);
    ASSERT_TRUE(wnd_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 60, 1000, 760),
                             &main, 1));
    ui.RunUntilIdle();
  }
  void TearDown() override {
    wnd_->DestroyWindow();
    wnd_.reset();
    ScreenScene::TearDown();
  }
  // The engine hands over a level; the page's timer then refreshes the window.
  void Measure(double value) {
    auto* buffer = dynamic_cast<m7100::DataBufferStatic*>(meas_.GetOverall().Get());
    ASSERT_NE(buffer, nullptr);
    MeasHeader header;
    header.itemId = 1;
    header.time = FILETIME{static_cast<DWORD>(1000 + ++step_), 0};
    header.measTime = header.time;
    buffer->Lock();
    buffer->SetValue(value);
    buffer->NewData(header, true, false);
    buffer->Unlock();
    wnd_->OnTimerUpdate();
    ui.RunUntilIdle();
  }
  std::string Status() { return Narrow(wnd_->GetStatusTile().GetText()); }
  std::string Line() { return Narrow(wnd_->GetValueTile().GetText()); }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "gliss";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }

  GlissMeas meas_;
  std::unique_ptr<WndGliss> wnd_;
  int step_ = 0;
};

TEST(WndGlissRules, PercentAndStateOfLevelsAgainstTheReference) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    bool first, has;
    double current, reference, percent;
    int state;
  };
  const Case cases[] = {
      {false, true, 1.4, 2.0, 70.0, 4},     {false, true, 1.0, 2.0, 50.0, 3},
      {false, true, 0.6, 2.0, 30.0, 2},     {false, true, 0.2, 2.0, 10.0, 2},
      {false, true, 0.2, 0.1, 200.0, 2},    // below the greased level whatever the reference
      {false, true, 66.6661, 100.0, 66.6661, 4}, {false, true, 33.3334, 100.0, 33.3334, 3},
      {false, true, 1.0, 0.0, 0.0, 2},      // no reference yet
      {false, true, 1.0, -1.0, 0.0, 2},     {false, false, 1.0, 2.0, 0.0, 0},
      {false, true, nan, 2.0, 0.0, 0},      {false, true, inf, 2.0, 0.0, 0},
      {true, true, 1.4, 2.0, 70.0, 1},      {true, false, 0.0, 0.0, 0.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.reference));
    EXPECT_NEAR(WndGliss::Percentage(c.has, c.current, c.reference), c.percent, 1e-3);
    EXPECT_EQ(WndGliss::StateFor(c.first, c.has, c.current, c.reference), c.state);
  }
  // The borders themselves belong to the lower state.
  EXPECT_EQ(WndGliss::StateFor(false, true, 66.666, 100.0), 3);
  EXPECT_EQ(WndGliss::StateFor(false, true, 33.3333, 100.0), 2);
}

TEST_F(WndGlissTest, EachLevelShowsItsStatePicturesBlinkAndBars) {
  wnd_->UpdateValues();
  EXPECT_EQ(wnd_->GetState(), 1);
  Measure(2.0);  // the reference: 100 %
  EXPECT_EQ(meas_.GetFirstValue(), 2.0);
  EXPECT_EQ(wnd_->GetState(), 4);
  struct Row {
    double value;
    int state;
    const CString* text;
    UINT blink;
    int bars;
  };
  const Row rows[] = {{1.4, 4, &g_TextsGliss.Grease, 200, 14},
                      {1.0, 3, &g_TextsGliss.Grease, 600, 10},
                      {0.6, 2, &g_TextsGliss.Greased, 0, 6},
                      {0.2, 2, &g_TextsGliss.Greased, 0, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    Measure(r.value);
    EXPECT_EQ(wnd_->GetState(), r.state);
    EXPECT_EQ(wnd_->GetBlinkPeriod(), r.blink);
    EXPECT_EQ(CGraphOil::LitBars(wnd_->GetOilGraph().GetLevel()), r.bars);
    EXPECT_EQ(Status().substr(0, Narrow(*r.text).size()), Narrow(*r.text));
    EXPECT_EQ(wnd_->GetOilGraph().GetShownSet() != nullptr, true);
    if (r.value == 1.4) Shot("window-grease-fast");
    if (r.value == 0.6) Shot("window-greased");
  }
  // The line: current, label, percent of the reference.
  const std::string line = Line();
  EXPECT_NE(line.find("/ 10% "), std::string::npos) << line;
  EXPECT_NE(line.find(Narrow(g_TextsGliss.Of)), std::string::npos) << line;
}

// The shipped oiler pictures: one colour per state (red asks for grease fast, yellow slowly,
// green says greased), and the pictures of a blinking state differ from dot to dot.
TEST_F(WndGlissTest, TheShippedPicturesShowTheStatesColour) {
  const auto near = [](COLORREF c, int r, int g, int b) {
    return std::abs(GetRValue(c) - r) < 40 && std::abs(GetGValue(c) - g) < 40 && std::abs(GetBValue(c) - b) < 40;
  };
  struct Colour {
    const char* name;
    int r, g, b;
  };
  const Colour red{"red", 220, 50, 40}, yellow{"yellow", 235, 200, 40}, green{"green", 60, 180, 75};
  const auto count = [&](const pm::Surface& shot, const RECT& area, const Colour& c) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += near(shot.ColorAt(x, y), c.r, c.g, c.b) ? 1 : 0;
    return n;
  };
  // Clear of the left key strip, as the page places it, so that the capture shows the picture.
  const RECT clear{100, 60, 1100, 760};
  wnd_->MoveWindow(&clear, TRUE);
  wnd_->UpdateValues();
  Measure(2.0);
  struct Row {
    double value;
    Colour shown;
  } rows[] = {{1.4, red}, {1.0, yellow}, {0.6, green}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shown.name);
    Measure(r.value);
    ASSERT_NE(wnd_->GetOilGraph().GetShownSet(), nullptr);
    EXPECT_EQ(wnd_->GetOilGraph().GetShownSet()->Count(), r.shown.name == std::string("green") ? 1u : 5u);
    const RECT area = wnd_->GetOilGraph().GetPictureRect();
    const auto shot = ui.Capture(wnd_->GetOilGraph());
    const int area2 = (area.right - area.left) * (area.bottom - area.top);
    EXPECT_GT(count(shot, area, r.shown), area2 / 50);
    for (const Colour& other : {red, yellow, green}) {
      if (other.name != r.shown.name) {
        EXPECT_EQ(count(shot, area, other), 0) << other.name;
      }
    }
  }
  // While asking for grease the drops run: two dots later the picture shows more of them.
  Measure(1.4);
  const RECT area = wnd_->GetOilGraph().GetPictureRect();
  const int before = count(ui.Capture(wnd_->GetOilGraph()), area, red);
  ui.AdvanceClock(200);
  ui.AdvanceClock(200);
  ui.RunUntilIdle();
  EXPECT_GT(count(ui.Capture(wnd_->GetOilGraph()), area, red), before);
  Shot("window-shipped-picture");
}

TEST_F(WndGlissTest, TheDotsRunToFourAndWrapWhileBlinking) {
  wnd_->UpdateValues();
  Measure(2.0);
  Measure(1.8);  // 90 %: fast blinking
  ASSERT_EQ(wnd_->GetState(), 4);
  const std::string grease = Narrow(g_TextsGliss.Grease);
  const char* expected[] = {".", "..", "...", "....", ""};
  for (const char* dots : expected) {
    ui.AdvanceClock(200);
    EXPECT_EQ(Status(), grease + dots);
  }
  EXPECT_EQ(wnd_->GetDotCount(), 0);
  Shot("window-blinking");
}

TEST_F(WndGlissTest, AResizeStopsTheBlinkingUntilTheNextValue) {
  wnd_->UpdateValues();
  Measure(2.0);
  Measure(1.2);  // 60 %
  ASSERT_EQ(wnd_->GetBlinkPeriod(), 600u);
  wnd_->MoveWindow(0, 60, 900, 700, TRUE);
  ui.RunUntilIdle();
  EXPECT_EQ(wnd_->GetState(), 1);
  EXPECT_EQ(wnd_->GetBlinkPeriod(), 0u);
  const int dots = wnd_->GetDotCount();
  ui.AdvanceClock(1300);
  EXPECT_EQ(wnd_->GetDotCount(), dots);
  // A poll without a new value changes nothing, the next value blinks again.
  wnd_->OnTimerUpdate();
  EXPECT_EQ(wnd_->GetState(), 1);
  Measure(1.2);
  EXPECT_EQ(wnd_->GetState(), 3);
  EXPECT_EQ(wnd_->GetBlinkPeriod(), 600u);
}

TEST_F(WndGlissTest, ValuesThatAreNoNumberAndAZeroReferenceShowNoPercent) {
  wnd_->UpdateValues();
  Measure(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(wnd_->GetState(), 0);
  EXPECT_EQ(Line().substr(0, 2), "- ");
  EXPECT_EQ(wnd_->GetOilGraph().GetLevel(), 0.0);
  EXPECT_EQ(wnd_->GetOilGraph().GetShownSet(), nullptr);
  Shot("window-no-value");
  // A level of 0 becomes no reference: the percentage stays 0 and the state greased.
  meas_.ResetValues();
  wnd_->UpdateValues();
  Measure(0.0);
  Measure(0.5);
  EXPECT_EQ(wnd_->GetOilGraph().GetLevel(), 100.0);  // 0.5 became the reference
  meas_.ResetValues();
  Measure(0.0);
  EXPECT_EQ(wnd_->GetState(), 2);
  EXPECT_EQ(wnd_->GetOilGraph().GetLevel(), 0.0);
  EXPECT_EQ(Line().find('%') != std::string::npos, true);
  EXPECT_NE(Line().find("/ 0% "), std::string::npos) << Line();
}

}  // namespace

// The spectrum reads a value where it is touched: the tap sets its cursor, the page keeps
// the keys.
TEST_F(WndGlissTest, ATapOnTheSpectrumSetsItsCursor) {
  auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(meas_.GetSpectrum().Get());
  ASSERT_NE(spectrum, nullptr);
  pm::test::FillSpectrumSlope(*spectrum);
  wnd_->UpdateValues();
  ui.RunUntilIdle();
  pm::test::ExpectATapSetsTheCursorAndKeepsTheKeys(ui, wnd_->GetSpectrumGraph());
}

// A tap on the spectrum (0 to 25600 Hz) puts the cursor on the frequency under the finger,
// high, low and on the labels: the tall 25 Hz line and a noise floor beside the tapped
// columns never draw it away.
TEST_F(WndGlissTest, ATapOnTheSpectrumReadsTheTappedFrequency) {
  auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(meas_.GetSpectrum().Get());
  ASSERT_NE(spectrum, nullptr);
  pm::test::FillSpectrum(*spectrum, [](double hertz) {
    if (std::fabs(hertz - 25.0) < 1.0) return 5.0;
    return hertz > 8000.0 && hertz < 11000.0 ? 0.05 : 0.001;
  });
  wnd_->UpdateValues();
  ui.RunUntilIdle();
  Shot("window-spectrum-tapped");
  pm::test::ExpectTapsReadTheTappedFrequencies(ui, wnd_->GetSpectrumGraph(), *spectrum,
                                               {2600.0, 5400.0, 6800.0, 9000.0, 12800.0, 20000.0});
}
