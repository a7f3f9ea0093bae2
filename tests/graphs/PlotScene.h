#pragma once
// The scene of the plot tests: the theme as the appearance set-up makes it for the new
// look on a 1280 x 1024 screen, in the colour scheme of the test's parameter (1 light, 0
// dark), and a 640 x 400 memory picture (a graph's double buffer) on the theme's graph
// background. Screenshots go to screens/plot/<name>-scheme<n>.png in the build folder.
// Also: a feedback that applies every new range to its axis, and a sink that records the
// line segments a DC strokes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeFeedbackI.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace pm::test {

inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 400;

class ApplyingFeedback : public AxeFeedbackI {
 public:
  void OnRangeChanged(Axe* axis, double newMin, double newMax) override {
    axis->SetShownRange(newMin, newMax);
    ++calls;
  }
  int calls = 0;
};

class SegmentLog : public pm::DcSegmentSink {
 public:
  void Segment(POINT from, POINT to) override { segments.push_back({from, to}); }
  std::vector<std::pair<POINT, POINT>> segments;
};

class ThemeScope {
 public:
  explicit ThemeScope(int scheme) {
    InstrumentGlobals& globals = GetInstrumentGlobals();
    globals.interfaceStyle = 2;
    globals.colorScheme = 0;
    globals.colorSchemeName.Empty();
    MainLayout& layout = GetMainLayout();
    layout = MainLayout();
    layout.Init(2, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = 1280;
    screen.screenHeight = screen.virtualHeight = 1024;
    layout.Arrange(screen);
    InitGuiTheme();
    globals.colorScheme = scheme;
    ApplyColorScheme();
  }
  ~ThemeScope() {
    GetInstrumentGlobals() = savedGlobals_;
    GetMainLayout() = savedLayout_;
    ReleaseTheme();
  }
  ThemeScope(const ThemeScope&) = delete;
  ThemeScope& operator=(const ThemeScope&) = delete;

 private:
  InstrumentGlobals savedGlobals_ = GetInstrumentGlobals();
  MainLayout savedLayout_ = GetMainLayout();
};

class PlotScene : public ::testing::TestWithParam<int> {
 protected:
  // The catalogue's default texts ("Min", "Max").
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }

  void SetUp() override {
    theme_ = std::make_unique<ThemeScope>(GetParam());
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kCanvasWidth, kCanvasHeight);
    dc.SelectObject(&bitmap);
    Clear();
  }
  void TearDown() override {
    pm::SetDcSegmentSink(dc, nullptr);
    dc.DeleteDC();
    bitmap.DeleteObject();
    theme_.reset();
  }

  int Scheme() const { return GetParam(); }
  Theme& theme() { return GetTheme(); }
  COLORREF Background() { return GetTheme().Colour(Theme::kGraphBackgroundWord); }
  void Clear() { dc.FillSolidRect(0, 0, kCanvasWidth, kCanvasHeight, Background()); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  bool Drawn(int x, int y) { return At(x, y) != Background(); }
  bool AnyDrawn(const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (Drawn(x, y)) return true;
    return false;
  }
  int CountColour(const RECT& r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) == colour) ++n;
    return n;
  }
  // Every pixel of the canvas, for before-and-after comparisons.
  std::vector<COLORREF> Snapshot() {
    std::vector<COLORREF> pixels;
    pixels.reserve(kCanvasWidth * kCanvasHeight);
    for (int y = 0; y < kCanvasHeight; ++y)
      for (int x = 0; x < kCanvasWidth; ++x) pixels.push_back(At(x, y));
    return pixels;
  }
  void Save(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "plot";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + "-scheme" + std::to_string(Scheme()) + ".png");
    ASSERT_NE(bitmap.GetSurface(), nullptr);
    EXPECT_EQ(pm::SaveImageFile(*bitmap.GetSurface(), file.wstring(), pm::ImageFormat::Png), pm::ImageError::None);
  }

  CDC dc;
  CBitmap bitmap;

 private:
  std::unique_ptr<ThemeScope> theme_;
};

inline std::string SchemeName(const ::testing::TestParamInfo<int>& info) {
  return info.param == 1 ? "Light" : "Dark";
}

}  // namespace pm::test
