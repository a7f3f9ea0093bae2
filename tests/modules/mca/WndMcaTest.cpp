// The motor current window: the first view after construction, the views' markers, ranges
// and decibel spans, a view shown twice staying in place, function key 3 by the rotor bars,
// and the normal top of a window; a tap reading the frequency under the finger; the
// power-quality readout in decibels.

#include "modules/mca/WndMca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferMca.h"
#include "controls/draw/WindowHelpers.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"
#include "graphs/SpectrumTap.h"
#include "shell/ScreenScene.h"
#include "texts/NumberTexts.h"

namespace {

namespace fs = std::filesystem;

class WndMcaTest : public pm::test::ScreenScene {
 protected:
  WndMcaTest() : ScreenScene(2, 1225, 864) {}
  void Make(std::int16_t rotorBars) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 32;
    MeasDef& def = item.node.measurement.definition;
    ASSERT_TRUE(def.SetType(kMeasMcsa));
    *def.GetMcsaCountBPtr() = rotorBars;
    holder_ = m7100::CreateDataBufferForItem(&item, nullptr);
    ASSERT_NE(holder_, nullptr);
    mca_ = dynamic_cast<m7100::DataBufferMca*>(holder_.get());
    ASSERT_NE(mca_, nullptr);
    mca_->Evaluate(50.0, 24.4);
    wnd_ = std::make_unique<WndMca>(mca_);
    ASSERT_TRUE(wnd_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 60, 1100, 760),
                             &main, 1));
    wnd_->UpdateGraphs();
    ui.RunUntilIdle();
  }
  void TearDown() override {
    if (wnd_ != nullptr) wnd_->DestroyWindow();
    wnd_.reset();
    holder_.reset();
    ScreenScene::TearDown();
  }
  MeasEvalSettings& PhaseEval() {
    return mca_->GetPhaseSpectrumBuffer(0)->GetItem().node.measurement.evalSettings;
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "mca";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::unique_ptr<m7100::DataBuffer> holder_;
  m7100::DataBufferMca* mca_ = nullptr;
  std::unique_ptr<WndMca> wnd_;
};

TEST_F(WndMcaTest, TheFirstViewIsShownAfterCreationWithoutMarkers) {
  Make(28);
  EXPECT_TRUE(wnd_->IsFirstViewShown());
  EXPECT_EQ(wnd_->GetCurrentGraph(), &wnd_->GetMainSpectrumGraph());
  EXPECT_FALSE(wnd_->AreFirstMarkersShown());
  EXPECT_FALSE(wnd_->AreSecondMarkersShown());
  EXPECT_TRUE(wnd_->GetMainSpectrumGraph().IsWindowVisible());
  EXPECT_FALSE(wnd_->GetPhaseSpectrumGraph().IsWindowVisible());
  // Both spectra read in decibels; the strip sits under the view.
  for (m7100::DataBuffer* b : {mca_->GetSpectrumBuffer(), mca_->GetPhaseSpectrumBuffer(0)}) {
    EXPECT_EQ(b->GetItem().node.measurement.evalSettings.GetAxisKindY(), 2u);
    EXPECT_EQ(b->GetItem().node.measurement.evalSettings.GetDbRange(), 100.0);
  }
  const CRect view = GetWindowRectOf(&wnd_->GetMainSpectrumGraph());
  const CRect strip = GetWindowRectOf(&wnd_->GetMcaGraph());
  EXPECT_EQ(view.bottom, strip.top);
  EXPECT_EQ(strip.bottom, 700);
  EXPECT_EQ(strip.Height(), wnd_->GetMcaGraph().GetHeaderHeight());
  EXPECT_TRUE(wnd_->IsWindowEnabled()) << "the spectra take a touch";
  Shot("window-rotor");
}

TEST_F(WndMcaTest, TheViewsSwitchMarkersRangesAndSpanButNotThePlacement) {
  Make(28);
  const CRect place = GetWindowRectOf(&wnd_->GetMainSpectrumGraph());
  wnd_->ShowSecondView();
  EXPECT_EQ(wnd_->GetCurrentGraph(), &wnd_->GetPhaseSpectrumGraph());
  EXPECT_FALSE(wnd_->AreFirstMarkersShown());
  EXPECT_TRUE(wnd_->AreSecondMarkersShown());
  // The rotor-bar noise levels go with the rotor-bar markers: hidden over the harmonics.
  m7100::DataBuffer* phase = mca_->GetPhaseSpectrumBuffer(0);
  EXPECT_FALSE(phase->AreReferenceLevelsVisible(m7100::DataBufferMca::kRotorBarKey));
  EXPECT_EQ(PhaseEval().GetDbRange(), 100.0);
  EXPECT_EQ(GetWindowRectOf(&wnd_->GetPhaseSpectrumGraph()), place);
  EXPECT_FALSE(wnd_->GetMainSpectrumGraph().IsWindowVisible());
  ui.RunUntilIdle();
  Shot("window-power-quality");
  // Twice: rebuilt where it is.
  wnd_->ShowSecondView();
  EXPECT_EQ(GetWindowRectOf(&wnd_->GetPhaseSpectrumGraph()), place);
  EXPECT_TRUE(wnd_->GetPhaseSpectrumGraph().IsWindowVisible());
  // 2 to 3: markers, range and span only.
  wnd_->ShowThirdView();
  EXPECT_EQ(wnd_->GetCurrentGraph(), &wnd_->GetPhaseSpectrumGraph());
  EXPECT_TRUE(wnd_->AreFirstMarkersShown());
  EXPECT_FALSE(wnd_->AreSecondMarkersShown());
  EXPECT_TRUE(phase->AreReferenceLevelsVisible(m7100::DataBufferMca::kRotorBarKey));
  EXPECT_EQ(PhaseEval().GetDbRange(), 140.0);
  EXPECT_EQ(GetWindowRectOf(&wnd_->GetPhaseSpectrumGraph()), place);
  ui.RunUntilIdle();
  Shot("window-eccentricity");
  wnd_->ShowFirstView();
  EXPECT_TRUE(wnd_->IsFirstViewShown());
  EXPECT_FALSE(wnd_->AreFirstMarkersShown());
  EXPECT_EQ(GetWindowRectOf(&wnd_->GetMainSpectrumGraph()), place);
  EXPECT_FALSE(wnd_->GetPhaseSpectrumGraph().IsWindowVisible());
}

TEST_F(WndMcaTest, FunctionKeyThreeNeedsRotorBars) {
  struct Case {
    std::int16_t bars;
    bool enabled;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{28, true}, Case{-1, true}}) {
    SCOPED_TRACE(c.bars);
    Make(c.bars);
    EXPECT_TRUE(wnd_->IsFunctionKey0Enabled());
    EXPECT_TRUE(wnd_->IsFunctionKey1Enabled());
    EXPECT_EQ(wnd_->IsFunctionKey3Enabled(), c.enabled);
    wnd_->DestroyWindow();
    wnd_.reset();
  }
}

TEST_F(WndMcaTest, TheNormalTopOfAWindow) {
  EXPECT_EQ(GetWindowNormalTop(nullptr), -1);
  Make(0);
  EXPECT_EQ(GetWindowNormalTop(wnd_.get()), 60);
  EXPECT_EQ(GetWindowNormalTop(&wnd_->GetMcaGraph()), 700 - wnd_->GetMcaGraph().GetHeaderHeight());
}

}  // namespace

// The spectrum in view reads a value where it is touched: the tap sets its cursor, the page
// keeps the keys.
TEST_F(WndMcaTest, ATapOnTheSpectrumSetsItsCursor) {
  Make(28);
  auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(mca_->GetSpectrumBuffer());
  ASSERT_NE(spectrum, nullptr);
  pm::test::FillSpectrumSlope(*spectrum);
  wnd_->UpdateGraphs();
  ui.RunUntilIdle();
  pm::test::ExpectATapSetsTheCursorAndKeepsTheKeys(ui, wnd_->GetMainSpectrumGraph());
}

// A tap on the power-quality view (a 25 Hz supply: 0 to 375 Hz) puts the cursor on the
// frequency under the finger, on the labels 100, 200 and 300 Hz and between them, at every
// height: the odd harmonics standing tall beside the tapped column never draw it away.
TEST_F(WndMcaTest, ATapOnThePowerQualityViewReadsTheTappedFrequency) {
  Make(28);
  mca_->Evaluate(25.0, 24.4);
  auto* phase = dynamic_cast<m7100::DataBufferSpec*>(mca_->GetPhaseSpectrumBuffer(0));
  ASSERT_NE(phase, nullptr);
  pm::test::FillSpectrum(*phase, [](double hertz) {
    const double harmonic = hertz / 25.0;
    const bool oddHarmonic = std::fabs(harmonic - std::round(harmonic)) < 1e-9 && std::lround(harmonic) % 2 == 1;
    return oddHarmonic ? 10.0 / harmonic : 1e-4;
  });
  wnd_->ShowSecondView();
  wnd_->UpdateGraphs();
  ui.RunUntilIdle();
  ASSERT_EQ(mca_->GetEvaluation().harmonicWindowEnd, 375.0);
  Shot("window-power-quality-tapped");
  pm::test::ExpectTapsReadTheTappedFrequencies(ui, wnd_->GetPhaseSpectrumGraph(), *phase,
                                               {100.0, 200.0, 300.0, 50.0, 150.0, 250.0, 340.0});
}

// At a speed at or above synchronous speed the pole-pass frequency is below one line of the
// main spectrum: the rotor view still shows the supply's line among its neighbours (five lines
// either side) and reads where its cursor stands, inside the plot.
TEST_F(WndMcaTest, TheRotorViewAtHighSpeedShowsTheSupplyLineAndReadsInsideTheAxis) {
  Make(28);
  mca_->Evaluate(25.0, 25.025);
  ASSERT_TRUE(mca_->GetEvaluation().speedTooHigh);
  auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(mca_->GetSpectrumBuffer());
  ASSERT_NE(spectrum, nullptr);
  pm::test::FillSpectrum(*spectrum, [](double hertz) { return std::fabs(hertz - 25.0) < 1e-9 ? 20.0 : 0.05; });
  wnd_->ShowFirstView();
  wnd_->UpdateGraphs();
  ui.RunUntilIdle();
  Shot("window-rotor-high-speed");
  const TrendView& view = spectrum->GetView();
  const double step = view.GetAxisStep();
  ASSERT_GT(step, 0.0);
  EXPECT_LE(view.GetAxisStart() + step * view.GetFirstShown(), 25.0 - 5.0 * step);
  EXPECT_GE(view.GetAxisStart() + step * view.GetLastShown(), 25.0 + 5.0 * step);
  EXPECT_GE(view.GetCursor(), view.GetFirstShown());
  EXPECT_LE(view.GetCursor(), view.GetLastShown());
  // The readout reads the supply's line, where the cursor stands in the plot.
  const std::wstring readout = wnd_->GetMainSpectrumGraph().GetCursorText().GetString();
  EXPECT_EQ(readout.rfind(L"f=25;", 0), 0u) << std::string(readout.begin(), readout.end());
}

// The power-quality view plots decibels re 1 A: its readout reads them. A 20 A RMS supply line
// (spread over its neighbours as the window spreads it, so that the total is 20 A too) reads
// 26.02 dB and so does the total; the third harmonic at 0.02 A reads -33.98 dB; an empty line
// has no level.
TEST_F(WndMcaTest, ThePowerQualityReadoutReadsDecibels) {
  Make(28);
  auto* phase = dynamic_cast<m7100::DataBufferSpec*>(mca_->GetPhaseSpectrumBuffer(0));
  ASSERT_NE(phase, nullptr);
  const double step = phase->GetMeasDef().GetAbscissaStep();
  const double factor = phase->GetMeasDef().GetWindowBandwidthFactor();
  ASSERT_GE(factor, 1.0);
  const double side = std::sqrt(200.0 * (factor - 1.0));
  const long supply = std::lround(50.0 / step);
  const long third = std::lround(150.0 / step);
  pm::test::FillSpectrum(*phase, [&](double hertz) {
    const long line = std::lround(hertz / step);
    if (line == supply) return 20.0;
    if (line == supply - 1 || line == supply + 1) return side;
    return line == third ? 0.02 : 0.0;
  });
  wnd_->ShowSecondView();
  CGraphSpectrum& graph = wnd_->GetPhaseSpectrumGraph();
  auto readAt = [&](long line) {
    phase->GetView().SetCursor(static_cast<int>(line));
    wnd_->UpdateGraphs();
    ui.RunUntilIdle();
    return std::wstring(graph.GetCursorText().GetString());
  };
  auto has = [](const std::wstring& text, const CString& part) {
    return text.find(part.GetString()) != std::wstring::npos;
  };
  const CString total = L"; tot=" + FormatGraphValue(26.0206);
  std::wstring text = readAt(supply);
  EXPECT_TRUE(has(text, L"Y=" + FormatGraphValue(26.0206) + L"; tot=") && has(text, total))
      << std::string(text.begin(), text.end());
  Shot("window-power-quality-decibel-readout");
  text = readAt(third);
  EXPECT_TRUE(has(text, L"Y=" + FormatGraphValue(-33.9794) + L"; tot=") && has(text, total))
      << std::string(text.begin(), text.end());
  text = readAt(supply + 20);
  EXPECT_TRUE(has(text, L"Y=-; tot=") && has(text, total)) << std::string(text.begin(), text.end());
}
