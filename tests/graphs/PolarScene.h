/*
 * Gives painter tests an off-screen device context that they draw into and then read back pixel by
 * pixel. The text catalogue is registered once for a whole suite, while theme, context and bitmap
 * are made anew for each test. SetUp selects the bitmap into dc before it clears it to white; the
 * test then paints through dc, and the pixel counters and Save look at that same bitmap until
 * TearDown releases it.
 */
#pragma once
// The scene of the balancing painter tests: the new-look theme (light scheme), the
// catalogue's default texts, and a 400 x 400 white memory picture. Screenshots go to
// screens/balancing/<name>.png in the build folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PlotScene.h"
#include "controls/Theme.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "settings/TextCatalogue.h"

namespace pm::test {

inline constexpr int kPolarCanvas = 400;

inline void SaveScreen(const pm::Surface& surface, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "balancing";
  std::filesystem::create_directories(dir);
  EXPECT_EQ(pm::SaveImageFile(surface, (dir / (name + ".png")).wstring(), pm::ImageFormat::Png),
            pm::ImageError::None);
}

// Channel distance of two colours (the largest of the three).
inline int ColourDistance(COLORREF a, COLORREF b) {
  // The channels are bytes that widen to int, so a difference may be negative before abs. RGB(10,
  // 20, 30) against RGB(12, 20, 25) gives max(2, 0, 5) = 5.
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

class PolarScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }

  void SetUp() override {
    theme_ = std::make_unique<ThemeScope>(1);
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kPolarCanvas, kPolarCanvas);
    dc.SelectObject(&bitmap);
    Clear();
  }
  void TearDown() override {
    // The context goes first: by GDI's rules a bitmap must not be deleted while it is still
    // selected into a context.
    dc.DeleteDC();
    bitmap.DeleteObject();
    theme_.reset();
  }

  static COLORREF White() { return RGB(255, 255, 255); }
  void Clear() { dc.FillSolidRect(0, 0, kPolarCanvas, kPolarCanvas, White()); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  int CountNotWhite(const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != White()) ++n;
    return n;
  }
  int CountNear(const RECT& r, COLORREF colour, int tolerance) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (ColourDistance(At(x, y), colour) <= tolerance) ++n;
    return n;
  }
  int CountAllNotWhite() { return CountNotWhite(RECT{0, 0, kPolarCanvas, kPolarCanvas}); }
  void Save(const std::string& name) { SaveScreen(*bitmap.GetSurface(), name); }

  CDC dc;
  CBitmap bitmap;

 private:
  std::unique_ptr<ThemeScope> theme_;
};

}  // namespace pm::test
