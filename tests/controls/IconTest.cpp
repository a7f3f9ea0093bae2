// The launcher icon: single clicks go to the launcher in its coordinates, a double click
// fires the click event once on its release, long labels wrap, focus repaints in the
// focused frame, and an icon destroyed between press and release does no harm.

#include "controls/widgets/Icon.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/TempDir.h"
#include "controls/BitmapBuffer.h"
#include "controls/Skin.h"
#include "controls/SkinPicture.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/WidgetScene.h"
#include "controls/draw/WindowHelpers.h"

namespace {

using pm::test::WidgetStyleFixture;

// The launcher page: keeps the mouse messages that reach it.
class LauncherPage : public CWnd {
 public:
  struct Mouse {
    UINT message;
    CPoint point;
  };
  std::vector<Mouse> seen;

 protected:
  void OnLButtonDown(UINT, CPoint point) override { seen.push_back({WM_LBUTTONDOWN, point}); }
  void OnLButtonUp(UINT, CPoint point) override { seen.push_back({WM_LBUTTONUP, point}); }
  void OnMouseMove(UINT, CPoint point) override { seen.push_back({WM_MOUSEMOVE, point}); }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(40, 40, 40));
  }
};

class CountingEvent : public Icon::ClickEvent {
 public:
  int clicks = 0;
  Icon* last = nullptr;
  void OnClick(Icon* icon) override {
    ++clicks;
    last = icon;
  }
};

// A BMP of one colour in the folder, found as a skin picture.
void SolidPicture(const pm::test::TempDir& dir, const wchar_t* name, COLORREF colour, SkinPicture& found) {
  BitmapBuffer bitmap;
  ASSERT_TRUE(bitmap.Create(GetSkin().iconWidth, GetSkin().iconHeight));
  bitmap.RecolourAllBut(RGB(1, 2, 3), colour);
  ASSERT_TRUE(bitmap.SaveToFile(dir.wpath() + L"/" + name + L".bmp"));
  ASSERT_TRUE(found.FindFile(dir.wpath().c_str(), name));
}

class IconTest : public ::testing::Test {
 protected:
  IconTest() : world(2) {}
  void SetUp() override {
    world.page.ShowWindow(SW_HIDE);  // the launcher takes the page's place
    ASSERT_TRUE(page.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 600), &world.main, 7));
    SolidPicture(dir, L"focused", kFocused, focusedSource);
    SolidPicture(dir, L"normal", kNormal, normalSource);
    ASSERT_TRUE(focusedFrame.Load(&focusedSource));
    ASSERT_TRUE(normalFrame.Load(&normalSource));
  }
  void Place(Icon& icon, int x, int y, const CString* label, int module) {
    icon.SetClickEvent(&event);
    icon.SetLabelText(label);
    icon.SetResources(nullptr, &focusedFrame, &normalFrame);
    icon.LoadPictures(module);
    ASSERT_TRUE(icon.CreateInParent(&page, static_cast<UINT>(module)));
    icon.SetWindowPos(nullptr, x, y, GetSkin().iconWidth, GetSkin().iconHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    world.ui.RunUntilIdle();
  }
  static constexpr COLORREF kFocused = RGB(250, 120, 0);
  static constexpr COLORREF kNormal = RGB(0, 90, 200);
  WidgetStyleFixture world;
  LauncherPage page;
  pm::test::TempDir dir;
  SkinPicture focusedSource;
  SkinPicture normalSource;
  Picture focusedFrame;
  Picture normalFrame;
  CountingEvent event;
};

TEST_F(IconTest, SingleClickGoesToTheLauncherAndADoubleClickFiresOnce) {
  Icon icon;
  Place(icon, 100, 50, nullptr, 0);
  const CPoint origin = GetClientRectScreen(&page).TopLeft();
  const POINT inIcon{origin.x + 110, origin.y + 60};  // (10, 10) in the icon
  world.ui.Tap(inIcon);
  world.ui.RunUntilIdle();
  EXPECT_EQ(event.clicks, 0);
  ASSERT_EQ(page.seen.size(), 2u);
  EXPECT_EQ(page.seen[0].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(page.seen[0].point, CPoint(110, 60));
  EXPECT_EQ(page.seen[1].message, UINT(WM_LBUTTONUP));
  EXPECT_EQ(page.seen[1].point, CPoint(110, 60));
  EXPECT_EQ(::GetFocus(), icon.GetSafeHwnd());

  // The second press of a double click fires nothing; its release fires once.
  world.ui.PressAt(inIcon);
  world.ui.RunUntilIdle();
  EXPECT_EQ(event.clicks, 0);
  world.ui.ReleaseAt(inIcon);
  world.ui.RunUntilIdle();
  EXPECT_EQ(event.clicks, 1);
  EXPECT_EQ(event.last, &icon);
  EXPECT_EQ(page.seen.size(), 2u);  // nothing of the double click reached the launcher

  // A move goes on in the launcher's coordinates.
  world.ui.MoveTo(POINT{origin.x + 120, origin.y + 70});
  world.ui.RunUntilIdle();
  ASSERT_EQ(page.seen.size(), 3u);
  EXPECT_EQ(page.seen[2].message, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(page.seen[2].point, CPoint(120, 70));

  // Later single clicks go to the launcher again.
  world.ui.AdvanceClock(2000);
  world.ui.Tap(inIcon);
  world.ui.RunUntilIdle();
  EXPECT_EQ(event.clicks, 1);
  EXPECT_EQ(page.seen.size(), 5u);
}

TEST_F(IconTest, FocusRepaintsInTheFocusedFrameAndLongLabelsWrap) {
  const CString label = L"Advanced balancer with influence coefficients";
  const CString shortLabel = L"Route";
  Icon first;
  Icon second;
  Place(first, 150, 20, &label, 0);
  Place(second, 150 + GetSkin().iconWidth + 10, 20, &shortLabel, 1);
  auto corner = [&](Icon& icon) { return world.ui.Capture(icon).ColorAt(1, 1); };
  first.SetFocus();
  world.ui.RunUntilIdle();
  EXPECT_EQ(corner(first), kFocused);
  EXPECT_EQ(corner(second), kNormal);
  second.SetFocus();
  RECT pending{};
  EXPECT_TRUE(first.GetUpdateRect(&pending));
  EXPECT_TRUE(second.GetUpdateRect(&pending));
  world.ui.RunUntilIdle();
  EXPECT_EQ(corner(first), kNormal);
  EXPECT_EQ(corner(second), kFocused);

  ScreenMeasureDc measure;
  measure.Dc()->SelectObject(&GetTheme().Font(12));
  const CString wrapped = first.GetWrappedLabel(measure.Dc());
  EXPECT_NE(wrapped.Find(L'\n'), -1);
  EXPECT_LE(GetTextSizeInDC(measure.Dc(), wrapped).cx, GetSkin().iconWidth - 20);
  EXPECT_EQ(second.GetWrappedLabel(measure.Dc()), shortLabel);
  // A label of one line stands at the skin's place; one of two lines is raised so that its
  // second line ends inside the tile too.
  CRect client;
  first.GetClientRect(&client);
  EXPECT_EQ(second.GetLabelRect(measure.Dc(), shortLabel).top, GetSkin().iconTextY);
  const CString twoLines = L"Advanced Balancer";
  first.SetLabelText(&twoLines);
  const CString wrappedTwo = first.GetWrappedLabel(measure.Dc());
  ASSERT_EQ(wrappedTwo.Find(L'\n') >= 0, true) << "the label wraps";
  const CRect place = first.GetLabelRect(measure.Dc(), wrappedTwo);
  EXPECT_LE(place.bottom, client.bottom);
  EXPECT_GT(place.top, GetSkin().iconPictureTop);
  first.Invalidate();
  EXPECT_TRUE(world.ui.SaveWindowPng(page, pm::test::WidgetScreenshotPath("launcher-icons-two-lines")));
  // The skin leaves one label line below the picture; the screenshot shows short labels.
  const CString balancer = L"Balancer";
  first.SetLabelText(&balancer);
  first.Invalidate();
  EXPECT_TRUE(world.ui.SaveWindowPng(page, pm::test::WidgetScreenshotPath("launcher-icons")));

  // The wrapped label is kept between paints, and follows a label changed in place.
  CString changing = twoLines;
  second.SetLabelText(&changing);
  EXPECT_EQ(second.GetWrappedLabel(measure.Dc()), wrappedTwo);
  changing = shortLabel;
  EXPECT_EQ(second.GetWrappedLabel(measure.Dc()), shortLabel);
  second.SetLabelText(&shortLabel);
}

TEST_F(IconTest, IconDestroyedBetweenPressAndReleaseDoesNoHarm) {
  Icon icon;
  Place(icon, 100, 50, nullptr, 0);
  const CPoint origin = GetClientRectScreen(&page).TopLeft();
  const POINT inIcon{origin.x + 110, origin.y + 60};
  world.ui.PressAt(inIcon);
  world.ui.RunUntilIdle();
  icon.DestroyWindow();
  world.ui.ReleaseAt(inIcon);
  world.ui.RunUntilIdle();
  EXPECT_EQ(event.clicks, 0);
  ASSERT_FALSE(page.seen.empty());
  EXPECT_EQ(page.seen.front().message, UINT(WM_LBUTTONDOWN));
}

// A skin without the module's pictures: nothing to draw but the frame, and no failure.
TEST_F(IconTest, MissingSkinPicturesLeaveOnlyTheFrame) {
  const Skin saved = GetSkin();
  pm::test::TempDir empty;
  GetSkin().Load(empty.wpath(), empty.wpath());
  Icon icon;
  Place(icon, 150, 20, nullptr, 3);
  EXPECT_FALSE(icon.GetPicture().HasImage());
  EXPECT_FALSE(icon.GetFocusedPicture().HasImage());
  icon.SetFocus();
  world.ui.RunUntilIdle();
  const CPoint middle = GetClientRectOf(&icon).CenterPoint();
  EXPECT_EQ(world.ui.Capture(icon).ColorAt(middle.x, middle.y), kFocused);
  GetSkin() = saved;
}

}  // namespace
