// Painting a window tree into its top-level surface: order, overlaps, hiding, moving, frames,
// erasing, client DCs, the offscreen display and pictures saved as PNG. Pixels are checked away
// from text.

#include <gtest/gtest.h>

#include <memory>

#include "common/TempDir.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiHarness.h"
#include "ProbeWnd.h"

using pm::test::EventLog;
using pm::test::ProbeWnd;

namespace {

// The colours differ from each other and none is black, so black frame pixels and the empty screen
// cannot be mistaken for a window.
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kGreen = RGB(0, 180, 0);
constexpr COLORREF kYellow = RGB(240, 240, 0);
constexpr COLORREF kCyan = RGB(0, 200, 200);

class ErasingWnd : public ProbeWnd {
 public:
  using ProbeWnd::ProbeWnd;
  int erases = 0;

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override {
    ++erases;
    // Reports the background as erased without drawing, so that the test can count the requests. A
    // null DC is answered with "not erased".
    return dc != nullptr;
  }
};

class GreenLabelParent : public ProbeWnd {
 public:
  using ProbeWnd::ProbeWnd;
  // The brush is a member because its handle is handed out from OnCtlColor and has to stay valid
  // after that call returns.
  CBrush green{kGreen};
  int asked = 0;

 protected:
  HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT kind) override {
    ++asked;
    dc->SetTextColor(RGB(0, 0, 0));
    // Answers for static controls alone. Other kinds get null, meaning this parent offers no
    // brush.
    return kind == CTLCOLOR_STATIC ? static_cast<HBRUSH>(green) : nullptr;
  }
};

// A label that answers the reflected colour message itself.
class YellowLabel : public CStatic {
 public:
  CBrush yellow{kYellow};

 protected:
  HBRUSH CtlColor(CDC*, UINT) override { return yellow; }
};

// Paints its whole client area in a new colour on every paint, so that the pixels a paint
// reached can be counted afterwards.
class RecolouringWnd : public CWnd {
 public:
  int paints = 0;
  // The colour depends on the number of paints, so pixels left from an earlier paint differ from
  // those of the latest one. The red part stays in range up to 245 paints.
  COLORREF Current() const { return RGB(10 + paints, 100, 50); }

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    // Counted before the fill, so that after the paint Current() still names the colour just used.
    // CPaintDC clips to the update region: although the fill names the whole client area, pixels
    // outside the region keep their older colour.
    ++paints;
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, Current());
  }
};

class Painting : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the window goes first, then the log it points to,
  // and the harness last.
  pm::UiHarness ui{640, 480};
  EventLog log;
  ProbeWnd top{"top", &log, kBlue};
  void SetUp() override { ASSERT_TRUE(top.MakeTop(CRect(0, 0, 200, 150))); }
  // Capture paints what is pending before it copies, so a test can change a window and check a
  // pixel without running the message loop in between.
  COLORREF At(int x, int y) { return ui.Capture(top).ColorAt(x, y); }
};

}  // namespace

TEST_F(Painting, TreeRendersParentsUnderChildrenAndSavesAsPng) {
  ProbeWnd child("child", &log, kRed), grand("grand", &log, kGreen);
  ASSERT_TRUE(child.MakeChild(&top, CRect(20, 20, 120, 80)));
  // Child rectangles are relative to the parent, so the grandchild covers 20 + 10 = 30 up to but
  // not including 50 in the top window. Hence (49, 49) is green and (50, 50) is red again.
  ASSERT_TRUE(grand.MakeChild(&child, CRect(10, 10, 30, 30)));
  ui.RunUntilIdle();
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_EQ(At(199, 149), kBlue);
  EXPECT_EQ(At(20, 20), kRed);
  EXPECT_EQ(At(119, 79), kRed);
  EXPECT_EQ(At(120, 80), kBlue);
  EXPECT_EQ(At(30, 30), kGreen);
  EXPECT_EQ(At(49, 49), kGreen);
  EXPECT_EQ(At(50, 50), kRed);

  pm::test::TempDir dir;
  const std::wstring path = dir.WFile(L"tree.png");
  ASSERT_TRUE(ui.SaveWindowPng(top, path));
  pm::Surface loaded;
  ASSERT_EQ(pm::LoadImageFile(path, loaded), pm::ImageError::None);
  ASSERT_EQ(loaded.Width(), 200);
  ASSERT_EQ(loaded.Height(), 150);
  EXPECT_EQ(loaded.ColorAt(5, 5), kBlue);
  EXPECT_EQ(loaded.ColorAt(21, 21), kRed);
  EXPECT_EQ(loaded.ColorAt(35, 35), kGreen);

  // A child's own picture is its part of the tree.
  const pm::Surface part = ui.Capture(child);
  ASSERT_EQ(part.Width(), 100);
  EXPECT_EQ(part.ColorAt(0, 0), kRed);
  // The picture starts at the child's own corner: (15, 15) here is (35, 35) in the tree, inside
  // the grandchild.
  EXPECT_EQ(part.ColorAt(15, 15), kGreen);
}

TEST_F(Painting, HidingAndMovingRepaintWhatWasUnder) {
  ProbeWnd child("child", &log, kRed);
  ASSERT_TRUE(child.MakeChild(&top, CRect(20, 20, 60, 60)));
  ui.RunUntilIdle();
  EXPECT_EQ(At(30, 30), kRed);
  child.ShowWindow(SW_HIDE);
  EXPECT_EQ(At(30, 30), kBlue);
  child.ShowWindow(SW_SHOW);
  EXPECT_EQ(At(30, 30), kRed);
  child.MoveWindow(100, 80, 40, 40);
  // The place left behind must show the parent again, and the new place the child, after a single
  // move.
  EXPECT_EQ(At(30, 30), kBlue);
  EXPECT_EQ(At(110, 90), kRed);
  child.DestroyWindow();
  EXPECT_EQ(At(110, 90), kBlue);
}

TEST_F(Painting, RepaintingALowerWindowKeepsTheOneAboveOnTop) {
  ProbeWnd lower("lower", &log, kYellow), upper("upper", &log, kCyan), clean("clean", &log, kRed);
  ASSERT_TRUE(lower.MakeChild(&top, CRect(10, 10, 60, 60)));
  ASSERT_TRUE(upper.MakeChild(&top, CRect(40, 40, 90, 90)));
  ASSERT_TRUE(clean.MakeChild(&top, CRect(150, 10, 190, 50)));
  // Sets the order explicitly, so the test does not depend on where a newly created sibling is
  // put.
  upper.BringWindowToTop();
  ui.RunUntilIdle();
  EXPECT_EQ(At(50, 50), kCyan);
  const int upperPaints = upper.paints;
  const int cleanPaints = clean.paints;
  lower.Invalidate();
  ui.RunUntilIdle();
  EXPECT_EQ(At(50, 50), kCyan);
  EXPECT_EQ(At(20, 20), kYellow);
  // The two overlap from (40, 40) to (60, 60). Painting the lower one writes over that part, so
  // the upper one has to be painted once more after it.
  EXPECT_EQ(upper.paints, upperPaints + 1);
  EXPECT_EQ(clean.paints, cleanPaints);  // not overlapping: left alone
  // Raising the lower one shows it over the other.
  lower.BringWindowToTop();
  EXPECT_EQ(At(50, 50), kYellow);
}

TEST_F(Painting, DrawingThroughAClientDcShowsAtOnceAndChildrenArePaintedBackOver) {
  ProbeWnd child("child", &log, kRed);
  ASSERT_TRUE(child.MakeChild(&top, CRect(20, 20, 60, 60)));
  ui.RunUntilIdle();
  {
    // The scope ends the client DC before the capture. The fill covers the child's area as well,
    // yet the child must show there afterwards.
    CClientDC dc(&top);
    dc.FillSolidRect(0, 0, 100, 100, kGreen);
  }
  pm::Surface now = ui.Capture(top);  // Capture paints what is pending first
  EXPECT_EQ(now.ColorAt(5, 5), kGreen);
  EXPECT_EQ(now.ColorAt(30, 30), kRed);
  CDC* dc = child.GetDC();
  ASSERT_NE(dc, nullptr);
  dc->FillSolidRect(0, 0, 10, 10, kYellow);
  EXPECT_EQ(child.ReleaseDC(dc), 1);
  // The child's corner is at (20, 20), so (25, 25) in the top window is (5, 5) in the child,
  // inside the yellow fill.
  EXPECT_EQ(At(25, 25), kYellow);
}

TEST_F(Painting, UpdateWindowPaintsAtOnceAndEraseOnlyWhenAsked) {
  ErasingWnd child("child", &log, kRed);
  ASSERT_TRUE(child.MakeChild(&top, CRect(0, 0, 40, 40)));
  ui.RunUntilIdle();
  // Creation has already painted and erased the window, so later counts are compared with these.
  const int paints = child.paints;
  const int erases = child.erases;
  // FALSE asks for a paint without an erase, so the paint count moves and the erase count does
  // not. TRUE below moves both by one.
  child.Invalidate(FALSE);
  child.UpdateWindow();
  EXPECT_EQ(child.paints, paints + 1);
  EXPECT_EQ(child.erases, erases);
  child.Invalidate(TRUE);
  child.UpdateWindow();
  EXPECT_EQ(child.paints, paints + 2);
  EXPECT_EQ(child.erases, erases + 1);
  child.UpdateWindow();  // nothing left to paint
  EXPECT_EQ(child.paints, paints + 2);
}

TEST_F(Painting, AWindowPaintedAheadOfItsWaitingParentIsPaintedAgainOverIt) {
  // The old child goes and leaves its place waiting in the parent; the new child in the same
  // place is painted at once, before the parent: the parent's later paint must not cover it.
  auto old = std::make_unique<ProbeWnd>("old", &log, kRed);
  ASSERT_TRUE(old->MakeChild(&top, CRect(10, 10, 50, 50)));
  ui.RunUntilIdle();
  // Destroying the object destroys its window and leaves the area invalid in the parent. The loop
  // is not run here, because the parent must still be waiting when the new child paints.
  old.reset();
  ProbeWnd child("child", &log, kYellow);
  ASSERT_TRUE(child.MakeChild(&top, CRect(10, 10, 50, 50)));
  child.UpdateWindow();
  ui.RunUntilIdle();
  EXPECT_EQ(At(30, 30), kYellow);
}

TEST_F(Painting, RedrawOffHoldsPaintingBack) {
  ProbeWnd child("child", &log, kRed);
  ASSERT_TRUE(child.MakeChild(&top, CRect(0, 0, 40, 40)));
  ui.RunUntilIdle();
  const int paints = child.paints;
  child.SetRedraw(FALSE);
  child.Invalidate();
  // The request stays unpainted even when the loop runs idle.
  ui.RunUntilIdle();
  EXPECT_EQ(child.paints, paints);
  // Turning redraw on is enough to bring the paint: no further Invalidate follows, and exactly one
  // paint is expected.
  child.SetRedraw(TRUE);
  ui.RunUntilIdle();
  EXPECT_EQ(child.paints, paints + 1);
}

TEST_F(Painting, BorderStyleDrawsAOnePixelFrame) {
  ProbeWnd framed("framed", &log, kRed);
  ASSERT_TRUE(framed.MakeChild(&top, CRect(10, 10, 50, 50), 0, WS_BORDER));
  EXPECT_EQ(At(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(At(49, 30), RGB(0, 0, 0));
  // The frame takes one pixel on each side of the 40 by 40 window, so the client colour runs from
  // 11 to 48 inclusive.
  EXPECT_EQ(At(11, 11), kRed);
  EXPECT_EQ(At(48, 48), kRed);
  EXPECT_EQ(At(50, 50), kBlue);
}

TEST_F(Painting, OffscreenDisplayShowsTheTopLevelWindowAtItsPlace) {
  top.MoveWindow(100, 50, 200, 150);
  ProbeWnd child("child", &log, kRed);
  ASSERT_TRUE(child.MakeChild(&top, CRect(0, 0, 10, 10)));
  ui.RunUntilIdle();
  const pm::Surface& screen = ui.Offscreen().Screen();
  // Screen positions add the window's place: the child's corner is at (100, 50), so (105, 55) lies
  // inside it. One pixel outside that corner, at (99, 49), the screen is still black.
  EXPECT_EQ(screen.ColorAt(105, 55), kRed);
  EXPECT_EQ(screen.ColorAt(120, 70), kBlue);
  EXPECT_EQ(screen.ColorAt(99, 49), RGB(0, 0, 0));
  // The reported screen size is the one given to the harness in the fixture.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

TEST_F(Painting, StaticLabelTakesItsBackgroundFromTheParent) {
  GreenLabelParent parent("parent", &log, kBlue);
  ASSERT_TRUE(parent.MakeChild(&top, CRect(0, 0, 200, 150)));
  CStatic label;
  ASSERT_TRUE(label.Create(L"Hi", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(10, 100, 190, 140), &parent));
  CStatic plain;
  ASSERT_TRUE(plain.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 50), &top));
  // The parent window covers the whole of the top window, so this label has to be raised above it
  // to be seen.
  plain.BringWindowToTop();
  ui.RunUntilIdle();
  // The text is short and centred, so pixels near the corners show pure background.
  EXPECT_EQ(At(12, 138), kGreen);
  EXPECT_EQ(At(188, 102), kGreen);
  // This label's parent supplies no brush, so the default dialog colour is used.
  EXPECT_EQ(At(20, 20), kDialogFaceColor);
}

TEST_F(Painting, ParentColoursItsLabelsBeforeTheLabelsOwnAnswer) {
  // The parent's OnCtlColor runs first and its brush wins; the label's reflected answer is
  // asked only through the base OnCtlColor, when the parent does not answer.
  GreenLabelParent parent("parent", &log, kBlue);
  ProbeWnd silent("silent", &log, kBlue);
  ASSERT_TRUE(parent.MakeChild(&top, CRect(0, 0, 100, 150)));
  ASSERT_TRUE(silent.MakeChild(&top, CRect(100, 0, 200, 150)));
  YellowLabel coloured;
  YellowLabel own;
  ASSERT_TRUE(coloured.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), &parent));
  ASSERT_TRUE(own.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), &silent));
  ui.RunUntilIdle();
  EXPECT_GE(parent.asked, 1);
  EXPECT_EQ(At(12, 12), kGreen);
  // The silent parent starts at x = 100, so its label begins at 110 and (112, 12) is just inside
  // it. With no answer from the parent, the label's own yellow shows.
  EXPECT_EQ(At(112, 12), kYellow);
}

TEST_F(Painting, LabelKeepsItsFontByHandle) {
  CStatic label;
  ASSERT_TRUE(label.Create(L"Hi", WS_CHILD | WS_VISIBLE, CRect(10, 10, 190, 60), &top));
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(100, L"Arial"));
  label.SetFont(&font);
  EXPECT_EQ(label.GetFont(), &font);
  ui.RunUntilIdle();
  // Made again in place: the label holds the old handle, which is gone; it paints with the
  // default font and reads nothing freed.
  const HGDIOBJ old = font.m_hObject;
  font.DeleteObject();
  ASSERT_TRUE(font.CreatePointFont(200, L"Arial"));
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(label.SendMessage(WM_GETFONT)), old);
  // GetFont looks for a font object that owns the stored handle. The old handle has no owner now,
  // so the result is null although the message still returns the handle itself.
  EXPECT_EQ(label.GetFont(), nullptr);
  label.Invalidate();
  ui.RunUntilIdle();
  // Setting the font again stores the new handle, and the lookup succeeds once more.
  label.SetFont(&font);
  EXPECT_EQ(label.GetFont(), &font);
  ui.RunUntilIdle();
}

TEST(UpdateRegions, FarApartAreasRepaintOnlyThemselves) {
  pm::UiHarness ui(1024, 768);
  RecolouringWnd page;
  ASSERT_TRUE(page.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
  CStatic first;
  CStatic second;
  const CRect firstArea(10, 10, 218, 40);
  const CRect secondArea(580, 540, 788, 570);
  ASSERT_TRUE(first.Create(L"", WS_CHILD | WS_VISIBLE, firstArea, &page));
  ASSERT_TRUE(second.Create(L"", WS_CHILD | WS_VISIBLE, secondArea, &page));
  ui.RunUntilIdle();
  // Two areas of the page beside the labels: only they take the page's next colour.
  const CRect left(10, 50, 218, 80);
  const CRect right(580, 500, 788, 530);
  page.InvalidateRect(&left);
  page.InvalidateRect(&right);
  ui.RunUntilIdle();
  const pm::Surface shown = ui.Capture(page);
  int recoloured = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) recoloured += shown.ColorAt(x, y) == page.Current() ? 1 : 0;
  }
  // Each strip is 208 by 30, so 12480 pixels change colour in all. Painting the bounding box of
  // the two would recolour the space between them too.
  EXPECT_EQ(recoloured, left.Width() * left.Height() + right.Width() * right.Height());

  // Over labels: the page and the two labels paint the labels' areas, nothing between them.
  const pm::PaintStats before = pm::GetPaintStats();
  page.InvalidateRect(&firstArea);
  page.InvalidateRect(&secondArea);
  ui.RunUntilIdle();
  const pm::PaintStats after = pm::GetPaintStats();
  // The page paints both areas in one pass and each label paints once, which makes three.
  EXPECT_EQ(after.paints - before.paints, 3u);
  // Each of the two areas is counted twice, once for the page and once for the label on it: 2 * 2
  // * 208 * 30 = 24960 pixels.
  EXPECT_EQ(after.pixels - before.pixels, 2u * 2u * 208u * 30u);
  page.DestroyWindow();
}

TEST(UpdateRegions, ValidatingTheMiddleLeavesTheRest) {
  pm::UiHarness ui(640, 480);
  RecolouringWnd page;
  ASSERT_TRUE(page.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
  ui.RunUntilIdle();
  // Remembered before the next paint changes the count, to recognise the pixels that paint must
  // leave alone.
  const COLORREF old = page.Current();
  page.Invalidate();
  const CRect middle(20, 20, 80, 80);
  page.ValidateRect(&middle);
  CRect box;
  EXPECT_TRUE(page.GetUpdateRect(&box));
  // The hole lies inside the region, so the bounding box is still the full window although the
  // middle is no longer due for painting.
  EXPECT_EQ(box, CRect(0, 0, 100, 100));
  ui.RunUntilIdle();
  const pm::Surface shown = ui.Capture(page);
  EXPECT_EQ(shown.ColorAt(50, 50), old);
  EXPECT_EQ(shown.ColorAt(10, 50), page.Current());
  EXPECT_EQ(shown.ColorAt(50, 90), page.Current());
  // The paint has used up the region, so there is nothing left to report.
  EXPECT_FALSE(page.GetUpdateRect(&box));
  page.DestroyWindow();
}

TEST_F(Painting, NewTextRepaintsTheLabel) {
  CStatic label;
  ASSERT_TRUE(label.Create(L"old", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &top));
  ui.RunUntilIdle();
  const pm::PaintStats before = pm::GetPaintStats();
  label.SetWindowText(L"new");
  ui.RunUntilIdle();
  const pm::PaintStats after = pm::GetPaintStats();
  // One paint of 100 by 30 pixels means the label redraws itself without its parent being painted
  // beneath it.
  EXPECT_EQ(after.paints - before.paints, 1u);
  EXPECT_EQ(after.pixels - before.pixels, 100u * 30u);
}

// A device context tells the window it draws into; a memory DC and a DC gone tell none.
namespace {
class PaintSeer : public CWnd {
 public:
  HWND seen = nullptr;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    // Asked while the paint DC is alive, because the link between DC and window ends with the DC.
    seen = WindowFromDC(dc.GetSafeHdc());
  }
};
}  // namespace

TEST_F(Painting, WindowFromDcNamesTheWindowOfPaintClientAndWindowDcs) {
  PaintSeer child;
  ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 80), &top, 0));
  ui.RunUntilIdle();
  EXPECT_EQ(child.seen, child.m_hWnd);
  HDC gone = nullptr;
  {
    CClientDC client(&top);
    EXPECT_EQ(WindowFromDC(client.GetSafeHdc()), top.m_hWnd);
    CWindowDC whole(&child);
    EXPECT_EQ(WindowFromDC(whole.GetSafeHdc()), child.m_hWnd);
    // The handle outlives the DC object here on purpose: after the scope it names a DC that is
    // gone, and the lookup must give null rather than the former window.
    gone = client.GetSafeHdc();
  }
  EXPECT_EQ(WindowFromDC(gone), nullptr);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  EXPECT_EQ(WindowFromDC(memory.GetSafeHdc()), nullptr);
  EXPECT_EQ(WindowFromDC(nullptr), nullptr);
}
