// The soft-key bar's windows in style 2: the strips, key windows and pair labels where the
// main layout puts them on two screen sizes, the strips' look, refreshes that touch only what
// changed, pictures missing from the skin, and the screenshots of a page's keys and of a
// text-entry layer.

#include <gtest/gtest.h>

#include <string>

#include "common/TempDir.h"
#include "controls/KeyStyleFixture.h"
#include "controls/ThemeFonts.h"
#include "controls/keys/Ftion.h"
#include "core/MainLogCapture.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsMenus.h"

namespace {

using pm::test::KeyStyleFixture;

// Gives a window's rectangle in its parent's client area: a strip's in the main window, a key's or
// label's in its strip. To find a screen pixel of a key, the tests therefore add the strip's
// corner to the key's placement.
CRect Placement(CWnd& wnd) {
  WINDOWPLACEMENT p;
  EXPECT_TRUE(wnd.GetWindowPlacement(&p));
  return CRect(p.rcNormalPosition);
}

// A target for key callbacks whose operation does nothing. These tests look only at windows and
// pixels, so a key needs a binding but no effect.
struct Owner {
  void Run() {}
};

TEST(SoftKeyWindows, StripsKeysAndLabelsSitWhereTheLayoutPutsThem) {
  for (const SIZE screen : {SIZE{1280, 1024}, SIZE{1024, 768}}) {
    SCOPED_TRACE(screen.cx);
    KeyStyleFixture world{2, static_cast<int>(screen.cx), static_cast<int>(screen.cy)};
    SoftKeyBar& bar = GetSoftKeyBar();
    ASSERT_TRUE(SoftKeyMode);
    const MainLayout& l = GetMainLayout();
    const CRect d(PageArea);
    CRect client;
    world.main.GetClientRect(&client);
    const int m = l.keyboardPenWidth;
    ASSERT_EQ(m, 5);
    const auto& t = l.sideButtonTops;
    const auto& b = l.bottomButtonLefts;

    // The tops are measured from the page area, hence d.top. Seven edges bound six rows, and the
    // strip runs m past the last edge to hold its closing line.
    EXPECT_EQ(Placement(bar.Strip(0)), CRect(0, d.top + t[0], l.leftButtonsWidth, d.top + t[6] + m));
    EXPECT_EQ(Placement(bar.Strip(1)), CRect(b[0], d.bottom, b[4] + m, client.bottom));
    EXPECT_EQ(Placement(bar.Strip(2)), CRect(d.right, d.top + t[0], client.right, d.top + t[6] + m));
    EXPECT_EQ(GetSoftKeyBarRect(), Placement(bar.Strip(1)));

    for (int i = 0; i < 19; ++i) {
      // Each key window carries its key code as control ID, so a window can be traced back to the
      // key it stands for.
      EXPECT_EQ(bar.KeyWindow(i).GetDlgCtrlID(), static_cast<int>(SoftKeyBar::kKeyCodes[static_cast<std::size_t>(i)]));
    }
    const int w1 = l.leftButtonsWidth;
    for (int i = 0; i < 6; ++i) {
      // Strip coordinates start at t[0]. A key begins m below its upper edge and ends at the next
      // one, which leaves the line its room: edges 0, 100 and 200 with m 5 give keys from 5 to 100
      // and from 105 to 200.
      EXPECT_EQ(Placement(bar.KeyWindow(i)), CRect(0, t[i] - t[0] + m, w1 - m - 5, t[i + 1] - t[0])) << i;
      EXPECT_EQ(bar.KeyWindow(i).GetParent(), &bar.Strip(0));
    }
    const int h2 = client.bottom - d.bottom;
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(Placement(bar.KeyWindow(6 + j)), CRect(b[j] - b[0] + m + 5, m, b[j + 1] - b[0] - 5, h2)) << j;
    }
    const int w3 = client.right - d.right;
    // Both halves must be equally wide, so an odd pixel is left over at the right: w3 100 and m 5
    // give half 47 and a right edge of 99.
    const int half = (w3 - m) / 2;
    auto p = [&](int k) { return t[k] - t[0]; };
    // Only the outer two rows are exactly a third high. The middle row is measured from both sides
    // and takes the remainder: 100 pixels give 33, 34 and 33.
    const int third = (p(2) - p(1) - m) / 3;
    // Nine keys share six rows. Keys 11 to 14 lie as a cross in the second row: 11 on top, 12 and
    // 13 side by side, 14 below. The others have a row each.
    const CRect nav[9] = {
        {m + 5, p(0) + m, w3, p(1)},
        {m, p(1) + m, m + 2 * half, p(1) + m + third},
        {m, p(1) + m + third, m + half, p(2) - third},
        {m + half, p(1) + m + third, m + 2 * half, p(2) - third},
        {m, p(2) - third, m + 2 * half, p(2)},
        {m + 5, p(2) + m, w3, p(3)},
        {m + 5, p(3) + m, w3, p(4)},
        {m + 5, p(4) + m, w3, p(5)},
        {m + 5, p(5) + m, w3, p(6)},
    };
    for (int k = 0; k < 9; ++k) EXPECT_EQ(Placement(bar.KeyWindow(10 + k)), nav[k]) << 10 + k;

    const int h = GetFontHeight(&GetTheme().KeyFont());
    const int labelWidth = w1 - 2 * m;
    for (int k = 0; k < 3; ++k) {
      // Label k is centred on the edge between keys 2k and 2k+1, the pair it names. The bottom is
      // counted from the top plus h, so an odd font height loses no pixel to the halving.
      EXPECT_EQ(Placement(bar.LabelWindow(k)), CRect(0, p(2 * k + 1) - h / 2, labelWidth, p(2 * k + 1) - h / 2 + h));
      EXPECT_EQ(bar.LabelWindow(k).GetParent(), &bar.Strip(0));
    }
    for (int k = 0; k < 2; ++k) {
      // Edges 1 and 3 part keys 6 and 7, and keys 8 and 9. These labels stand on the strip's lower
      // edge instead of straddling a line.
      const int centre = b[2 * k + 1] - b[0];
      EXPECT_EQ(Placement(bar.LabelWindow(3 + k)),
                CRect(centre - labelWidth / 2, h2 - h, centre - labelWidth / 2 + labelWidth, h2));
    }
  }
  // The fixture of each round has gone by now and must have switched the mode off again.
  EXPECT_FALSE(SoftKeyMode);
}

TEST(SoftKeyWindows, StripsShowTheBarColourOutlinesAndSeparatorsOpenTowardsTheScreenEdge) {
  KeyStyleFixture world{2, 1280, 1024};
  SoftKeyBar& bar = GetSoftKeyBar();
  Theme& theme = GetTheme();
  const COLORREF background = theme.InterfaceColourOf(Theme::kSkinColour3);
  const COLORREF outline = theme.InterfaceColourOf(Theme::kSkinColour5);
  // If the skin gave both the same colour, the pixel checks below could not tell a line from the
  // bar.
  ASSERT_NE(background, outline);
  const int m = GetMainLayout().keyboardPenWidth;
  // The lines are m wide, so their middle lies m / 2 in: 2 pixels for a width of 5. Sampling there
  // stays clear of the line's borders.
  const int d = m / 2;
  const CRect s1 = Placement(bar.Strip(0));
  const CRect s2 = Placement(bar.Strip(1));
  const CRect s3 = Placement(bar.Strip(2));
  const auto& p1 = bar.Strip(0).GetPositions();
  const auto& p2 = bar.Strip(1).GetPositions();
  const CRect key0 = Placement(bar.KeyWindow(0));

  // Between key 0 and the outline on its right: the bar's colour.
  EXPECT_EQ(world.Pixel(s1.left + key0.right + 2, s1.top + (key0.top + key0.bottom) / 2), background);
  // The separators between the keys, in the outline colour.
  for (std::size_t i = 1; i + 1 < p1.size(); ++i) {
    // The first and last positions are the outline itself, so the loop takes only those between.
    // The left strip's positions serve for the right strip too, as both have the same rows.
    EXPECT_EQ(world.Pixel(s1.left + 20, s1.top + d + p1[i]), outline) << i;
    EXPECT_EQ(world.Pixel(s3.left + s3.Width() - 3, s3.top + d + p1[i]), outline) << i;
  }
  for (std::size_t i = 1; i + 1 < p2.size(); ++i) EXPECT_EQ(world.Pixel(s2.left + d + p2[i], s2.bottom - 2), outline);
  // The outline runs straight into the screen edge: the left strip's top line reaches x 0,
  // the right strip's its right edge, the bottom strip's sides its bottom; the inner corners
  // are round.
  EXPECT_EQ(world.Pixel(s1.left, s1.top + d), outline);
  EXPECT_EQ(world.Pixel(s3.right - 1, s3.top + d), outline);
  EXPECT_EQ(world.Pixel(s2.left + d, s2.bottom - 1), outline);
  // The corner pixel lies outside the rounding, so it keeps the bar's colour although two outline
  // sides meet there.
  EXPECT_EQ(world.Pixel(s1.right - 1, s1.top), background);
  EXPECT_EQ(world.Pixel(s3.left, s3.top), background);
  EXPECT_EQ(world.Pixel(s2.left, s2.top), background);

  // A disabled navigation key has no disabled face: the bar's colour shows.
  const CRect home = Placement(bar.KeyWindow(18));
  EXPECT_EQ(bar.GetEntry(18)->enabled, 0);
  EXPECT_EQ(world.Pixel(s3.left + home.left + 3, s3.top + home.top + 3), background);
}

TEST(SoftKeyWindows, RefreshWithNothingChangedTouchesNoWindow) {
  KeyStyleFixture world{2, 1280, 1024};
  SoftKeyBar& bar = GetSoftKeyBar();
  Owner owner;
  FtionVoid<Owner> cb{&owner, &Owner::Run, false};
  bar.SetKey(0, &g_TextsButtons.Ok, true, nullptr, &cb);
  bar.SetLabel(3, L"Range");
  // Lets the paints caused by the set-up finish first. Otherwise their update regions and paint
  // counts would be taken for the work of the refresh.
  world.ui.RunUntilIdle();
  const pm::PaintStats before = pm::GetPaintStats();
  bar.RefreshKeys();
  bar.SetKey(0, &g_TextsButtons.Ok, true, nullptr, &cb);
  bar.SetLabel(3, L"Range");
  RECT update;
  for (int i = 0; i < 19; ++i) EXPECT_FALSE(bar.KeyWindow(i).GetUpdateRect(&update)) << i;
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(bar.LabelWindow(k).GetUpdateRect(&update)) << k;
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(bar.Strip(k).GetUpdateRect(&update)) << k;
  // The update regions show what is still waiting to be painted; the paint count after the loop
  // has run confirms that nothing was painted at all.
  world.ui.RunUntilIdle();
  EXPECT_EQ(pm::GetPaintStats().paints, before.paints);

  // One changed key repaints that key only.
  bar.SetKeyLabel(1, L"New", true, nullptr, &cb);
  // Read before the loop runs, while the invalid region of the changed key is still pending.
  for (int i = 0; i < 19; ++i) EXPECT_EQ(bar.KeyWindow(i).GetUpdateRect(&update) != FALSE, i == 1) << i;
}

TEST(SoftKeyWindows, MissingSkinPicturesLeaveNullFacesAndLogLines) {
  pm::test::MainLogCapture log;
  MainLog.SetDefaultLevel(0);
  pm::test::TempDir empty;
  // The fixture gets an empty folder for its skin. The log capture is created before it, so lines
  // written while the fixture is being set up are caught as well.
  KeyStyleFixture world{2, 1024, 768, empty.wpath()};
  SoftKeyBar& bar = GetSoftKeyBar();
  EXPECT_TRUE(bar.Glyph(0).IsEmpty());
  EXPECT_EQ(GetButtonPicture(ButtonPicture::kLeftFace), nullptr);
  EXPECT_EQ(bar.KeyWindow(0).GetEntry().picture, nullptr);
  int missing = 0;
  for (const std::string& line : log.Lines()) missing += line.find("picture") != std::string::npos ? 1 : 0;
  EXPECT_GE(missing, 17);  // 8 glyphs and 9 navigation pictures at least
  // Keys still work and paint their fallback: the bar's colour.
  bar.SetKey(11, nullptr, true, nullptr, nullptr);
  const CRect s3 = Placement(bar.Strip(2));
  const CRect up = Placement(bar.KeyWindow(11));
  EXPECT_EQ(world.Pixel(s3.left + up.left + 2, s3.top + up.top + 2), GetTheme().InterfaceColourOf(Theme::kSkinColour3));
}

// A main window of no size and a strip one pixel wide: every window is made, none turns
// inside out, and painting them is harmless.
TEST(SoftKeyWindows, AZeroSizeMainWindowAndAOnePixelStripMakeEmptyButValidWindows) {
  KeyStyleFixture world{2, 1024, 768};
  SoftKeyBar& bar = GetSoftKeyBar();
  // The windows the fixture made must go first, so that CreateWindows lays them out anew with the
  // changed width and the tiny parent.
  bar.DestroyWindows();
  GetMainLayout().leftButtonsWidth = 1;
  pm::test::SolidWnd tiny{RGB(0, 0, 0)};
  ASSERT_TRUE(tiny.MakeTop(CRect(0, 0, 0, 0)));
  bar.CreateWindows(&tiny);
  ASSERT_TRUE(SoftKeyMode);
  for (int i = 0; i < 19; ++i) {
    const CRect r = Placement(bar.KeyWindow(i));
    EXPECT_GE(r.Width(), 0) << i;
    EXPECT_GE(r.Height(), 0) << i;
  }
  EXPECT_EQ(Placement(bar.Strip(0)).Width(), 1);
  // By the layout's formula the right edge would be 1 - 5 - 5 = -9, left of the key's left edge 0.
  // The width has to stop at 0.
  EXPECT_EQ(Placement(bar.KeyWindow(0)).Width(), 0);
  bar.SetKeyLabel(0, L"x", true, nullptr, nullptr);
  bar.SetLabel(0, L"label");
  world.ui.RunUntilIdle();
  world.ui.Capture(tiny);
  bar.DestroyWindows();
  EXPECT_FALSE(SoftKeyMode);
}

// Only the saving of the pictures is checked; their content is there to be looked at.
TEST(SoftKeyWindows, ScreenshotsOfAPagesKeysAndOfATextEntryLayer) {
  KeyStyleFixture world{2, 1280, 1024};
  SoftKeyBar& bar = GetSoftKeyBar();
  Owner owner;
  FtionVoid<Owner> cb{&owner, &Owner::Run, true};
  bar.SetKeyLabel(0, L"Start", true, nullptr, &cb);
  bar.SetKeyLabel(1, L"Stop", false, nullptr, &cb);
  bar.SetScrollKeyPair(1, L"Channel", true, &cb, true, &cb);
  bar.SetStepKeyPair(2, L"Zoom", true, &cb, true, &cb);
  bar.SetKey(6, &g_TextsButtons.Ok, true, nullptr, &cb);
  bar.SetStepKeyPair(4, L"Cursor", true, &cb, true, &cb);
  // Key 17 stays disabled so that the picture shows both states among the navigation keys.
  for (int i = 10; i < 19; ++i) bar.SetKey(i, nullptr, i != 17, nullptr, &cb);
  ASSERT_TRUE(world.ui.SaveWindowPng(world.main, pm::test::ScreenshotPath(L"bar-page-keys.png")));
  bar.RebuildLayers(CString(), true, true, true, false, false);
  ASSERT_TRUE(world.ui.SaveWindowPng(world.main, pm::test::ScreenshotPath(L"bar-text-entry.png")));
  bar.SetLayer(2);
  ASSERT_TRUE(world.ui.SaveWindowPng(world.main, pm::test::ScreenshotPath(L"bar-digits.png")));
}

}  // namespace
