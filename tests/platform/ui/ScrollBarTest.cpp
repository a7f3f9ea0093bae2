// The window's own scroll bars: range, page and position kept in bounds, the client area
// giving way to the bars, the bars painted outside it, and presses and drags on them reported
// as scroll messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/ui/UiHarness.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"

namespace {

constexpr COLORREF kClient = RGB(0, 0, 255);

struct ScrollEvent {
  UINT message;
  UINT code;
  int pos;
  bool operator==(const ScrollEvent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ScrollEvent& e) {
  return os << (e.message == WM_VSCROLL ? "V" : "H") << e.code << "@" << e.pos;
}

// A window that records its scroll messages and sizes and fills its client area.
class ScrollWnd : public CWnd {
 public:
  std::vector<ScrollEvent> events;
  std::vector<CSize> sizes;
  std::vector<UINT> clicks;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
      events.push_back({message, LOWORD(wParam), static_cast<int>(HIWORD(wParam))});
      return 0;
    }
    if (message == WM_SIZE) sizes.emplace_back(LOWORD(lParam), HIWORD(lParam));
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) clicks.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, kClient);
  }
};

class ScrollBarTest : public ::testing::Test {
 protected:
  // A 200 x 200 window at the screen's origin: with WS_VSCROLL the bar is x 183..199,
  // arrows y 0..16 and 183..199, the track between.
  void Make(DWORD bars, DWORD extra = 0) {
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"s", WS_POPUP | WS_VISIBLE | bars | extra, CRect(0, 0, 200, 200), nullptr, 0));
    ui.RunUntilIdle();
    wnd.sizes.clear();
  }
  void Info(int bar, int min, int max, UINT page, int pos) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = min;
    si.nMax = max;
    si.nPage = page;
    si.nPos = pos;
    wnd.SetScrollInfo(bar, &si);
  }
  SCROLLINFO Read(int bar) {
    SCROLLINFO si;
    EXPECT_TRUE(wnd.GetScrollInfo(bar, &si));
    return si;
  }
  void Click(CPoint p) {
    ui.PressAt(p);
    ui.ReleaseAt(p);
    ui.RunUntilIdle();
  }

  pm::UiHarness ui{640, 480};
  ScrollWnd wnd;
};

TEST_F(ScrollBarTest, PositionAndPageStayWithinTheRange) {
  struct Case {
    int min, max;
    UINT page;
    int pos;
    int wantMin, wantMax;
    UINT wantPage;
    int wantPos;
  };
  const Case cases[] = {
      {0, 100, 10, 50, 0, 100, 10, 50},      // inside
      {0, 100, 10, 95, 0, 100, 10, 91},      // the last page ends at max
      {0, 100, 0, 150, 0, 100, 0, 100},      // no page: max itself
      {0, 100, 10, -5, 0, 100, 10, 0},       // below min
      {10, 20, 50, 15, 10, 20, 11, 10},      // page over the whole range: cut to it, nowhere to go
      {5, 3, 0, 4, 5, 5, 0, 5},              // max below min: an empty range at min
      {-50, 50, 25, -60, -50, 50, 25, -50},  // negative range
  };
  Make(WS_VSCROLL);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " page " << c.page << " pos " << c.pos);
    Info(SB_VERT, c.min, c.max, c.page, c.pos);
    const SCROLLINFO si = Read(SB_VERT);
    EXPECT_EQ(si.nMin, c.wantMin);
    EXPECT_EQ(si.nMax, c.wantMax);
    EXPECT_EQ(si.nPage, c.wantPage);
    EXPECT_EQ(si.nPos, c.wantPos);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), c.wantPos);
  }
}

TEST_F(ScrollBarTest, RangeAndPositionCallsKeepThePositionInside) {
  Make(WS_HSCROLL);
  Info(SB_HORZ, 0, 100, 20, 70);
  EXPECT_EQ(wnd.SetScrollPos(SB_HORZ, 500), 70);  // the previous one
  EXPECT_EQ(wnd.GetScrollPos(SB_HORZ), 81);
  wnd.SetScrollRange(SB_HORZ, 0, 40);  // shrinking the range pulls the position back
  int lo = -1, hi = -1;
  wnd.GetScrollRange(SB_HORZ, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 40);
  EXPECT_EQ(wnd.GetScrollPos(SB_HORZ), 21);
  // The two bars are separate.
  EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 0);
  SCROLLINFO none;
  EXPECT_FALSE(wnd.GetScrollInfo(SB_BOTH, &none));
}

TEST_F(ScrollBarTest, BarsTakeTheirWidthFromTheClientArea) {
  struct Case {
    DWORD style;
    int width, height;
  };
  const Case cases[] = {
      {0, 200, 200},
      {WS_VSCROLL, 183, 200},
      {WS_HSCROLL, 200, 183},
      {WS_VSCROLL | WS_HSCROLL, 183, 183},
      {WS_VSCROLL | WS_BORDER, 181, 198},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ScrollWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"s", WS_POPUP | WS_VISIBLE | c.style, CRect(0, 0, 200, 200), nullptr, 0));
    CRect r;
    w.GetClientRect(&r);
    EXPECT_EQ(r.Width(), c.width);
    EXPECT_EQ(r.Height(), c.height);
    w.DestroyWindow();
  }
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
}

TEST_F(ScrollBarTest, ShowingAndHidingABarResizesTheClientArea) {
  Make(0);
  wnd.ShowScrollBar(SB_VERT, TRUE);
  wnd.ShowScrollBar(SB_VERT, TRUE);  // already shown: nothing more
  wnd.ShowScrollBar(SB_BOTH, TRUE);
  wnd.ShowScrollBar(SB_VERT, FALSE);
  const std::vector<CSize> want = {CSize(183, 200), CSize(183, 183), CSize(200, 183)};
  EXPECT_EQ(wnd.sizes, want);
  EXPECT_EQ(wnd.GetStyle() & (WS_VSCROLL | WS_HSCROLL), WS_HSCROLL);
  // What the bar covered is client area again and gets painted.
  const pm::Surface s = ui.Capture(wnd);
  EXPECT_EQ(s.ColorAt(195, 100), kClient);
  EXPECT_NE(s.ColorAt(100, 195), kClient);
}

TEST_F(ScrollBarTest, BarIsPaintedOutsideTheClientAreaWithTheThumbAtThePosition) {
  Make(WS_VSCROLL);
  Info(SB_VERT, 0, 99, 10, 0);
  pm::Surface s = ui.Capture(wnd);
  EXPECT_EQ(s.ColorAt(182, 100), kClient);
  // Track 166 px, thumb 16 px: at the top of the track first.
  const COLORREF thumbTop = s.ColorAt(191, 20);
  const COLORREF trackLow = s.ColorAt(191, 150);
  EXPECT_NE(thumbTop, trackLow);
  EXPECT_NE(thumbTop, kClient);
  wnd.SetScrollPos(SB_VERT, 90);  // the last page: the thumb at the bottom
  s = ui.Capture(wnd);
  EXPECT_EQ(s.ColorAt(191, 20), trackLow);
  EXPECT_EQ(s.ColorAt(191, 175), thumbTop);
  EXPECT_EQ(s.ColorAt(182, 100), kClient);
  std::filesystem::create_directories(PM_SCREENS_DIR);
  EXPECT_TRUE(ui.SaveWindowPng(wnd, (std::filesystem::path(PM_SCREENS_DIR) / "scroll-bar.png").wstring()));
}

TEST_F(ScrollBarTest, PressesOnArrowsAndTrackSendLineAndPageCodes) {
  Make(WS_VSCROLL | WS_HSCROLL);
  Info(SB_VERT, 0, 99, 10, 50);
  Info(SB_HORZ, 0, 99, 10, 50);
  // Vertical bar: x 183..199, y 0..182; horizontal: y 183..199, x 0..182. Track 149 px,
  // thumb 15 px starting 74 px in (y or x 91..105).
  struct Case {
    CPoint at;
    UINT message, code;
  };
  const Case cases[] = {
      {CPoint(190, 5), WM_VSCROLL, SB_LINEUP},   {CPoint(190, 178), WM_VSCROLL, SB_LINEDOWN},
      {CPoint(190, 40), WM_VSCROLL, SB_PAGEUP},  {CPoint(190, 150), WM_VSCROLL, SB_PAGEDOWN},
      {CPoint(5, 190), WM_HSCROLL, SB_LINELEFT}, {CPoint(178, 190), WM_HSCROLL, SB_LINERIGHT},
      {CPoint(40, 190), WM_HSCROLL, SB_PAGELEFT}, {CPoint(150, 190), WM_HSCROLL, SB_PAGERIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    wnd.events.clear();
    Click(c.at);
    const std::vector<ScrollEvent> want = {{c.message, c.code, 0}, {c.message, SB_ENDSCROLL, 0}};
    EXPECT_EQ(wnd.events, want);
  }
  // The corner and the client area are no bar; the bars never pass presses on as clicks.
  wnd.events.clear();
  Click(CPoint(190, 190));
  Click(CPoint(50, 50));
  EXPECT_TRUE(wnd.events.empty());
  EXPECT_EQ(wnd.clicks.size(), 4u);  // the corner's and the client's press and release
  // The bar leaves the position to the window.
  EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 50);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithThePosition) {
  Make(WS_VSCROLL);
  Info(SB_VERT, 0, 99, 10, 0);
  // Track y 17..182 (166 px), thumb 16 px: 150 px of travel for positions 0..90.
  ui.PressAt(CPoint(191, 20));
  ui.MoveTo(CPoint(191, 95));   // 75 px down: half way
  ui.MoveTo(CPoint(150, 400));  // far past the end, off the bar: the last position
  ui.RunUntilIdle();
  EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 0);  // only the window moves it
  EXPECT_EQ(Read(SB_VERT).nTrackPos, 90);
  ui.MoveTo(CPoint(191, -100));  // back past the start
  ui.ReleaseAt(CPoint(191, -100));
  ui.RunUntilIdle();
  const std::vector<ScrollEvent> want = {{WM_VSCROLL, SB_THUMBTRACK, 45},
                                         {WM_VSCROLL, SB_THUMBTRACK, 90},
                                         {WM_VSCROLL, SB_THUMBTRACK, 0},
                                         {WM_VSCROLL, SB_THUMBPOSITION, 0},
                                         {WM_VSCROLL, SB_ENDSCROLL, 0}};
  EXPECT_EQ(wnd.events, want);
  EXPECT_TRUE(wnd.clicks.empty());
}

TEST_F(ScrollBarTest, BarWithNothingToScrollSendsNothing) {
  struct Case {
    int max;
    UINT page;
  };
  const Case cases[] = {{0, 0}, {99, 100}, {99, 200}};
  Make(WS_VSCROLL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    Info(SB_VERT, 0, c.max, c.page, 0);
    wnd.events.clear();
    Click(CPoint(190, 5));
    Click(CPoint(190, 100));
    EXPECT_TRUE(wnd.events.empty());
    EXPECT_TRUE(wnd.clicks.empty());
  }
}

// A bar that moves is shown again with what lies above it: a higher sibling over the bar stays
// on top, and the picture is the one a repaint of everything gives.
TEST_F(ScrollBarTest, AMovedBarStaysBeneathTheWindowsAboveIt) {
  Make(0);
  ScrollWnd framed;
  ScrollWnd above;
  // Siblings created first lie above those created after them.
  ASSERT_TRUE(above.Create(nullptr, L"a", WS_CHILD | WS_VISIBLE, CRect(100, 60, 150, 100), &wnd, 2));
  ASSERT_TRUE(framed.Create(nullptr, L"f", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, CRect(10, 10, 110, 150),
                            &wnd, 1));
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 99;
  si.nPage = 10;
  framed.SetScrollInfo(SB_VERT, &si);
  const pm::Surface start = ui.Capture(wnd);
  for (int pos : {40, 90, 0}) {
    SCOPED_TRACE(pos);
    framed.SetScrollPos(SB_VERT, pos);
    framed.Invalidate(FALSE);  // the client alone leaves the frame as it is
    const pm::Surface moved = ui.Capture(wnd);
    EXPECT_EQ(moved.ColorAt(105, 80), kClient);  // the window above, over the bar
    // The screen shows it (the window sits at the screen's origin).
    const pm::Surface screen = ui.Offscreen().Shown(nullptr);
    int unshown = 0;
    for (int y = 0; y < moved.Height(); ++y) {
      for (int x = 0; x < moved.Width(); ++x) unshown += moved.PixelAt(x, y) != screen.PixelAt(x, y);
    }
    EXPECT_EQ(unshown, 0);
    wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    const pm::Surface full = ui.Capture(wnd);
    int differing = 0;
    for (int y = 0; y < full.Height(); ++y) {
      for (int x = 0; x < full.Width(); ++x) differing += moved.PixelAt(x, y) != full.PixelAt(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
  // Back at the first position: the first picture again.
  const pm::Surface back = ui.Capture(wnd);
  int differing = 0;
  for (int y = 0; y < back.Height(); ++y) {
    for (int x = 0; x < back.Width(); ++x) differing += back.PixelAt(x, y) != start.PixelAt(x, y);
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(ScrollBarTest, DisabledWindowsBarTakesNoPress) {
  Make(WS_VSCROLL);
  Info(SB_VERT, 0, 99, 10, 0);
  wnd.EnableWindow(FALSE);
  Click(CPoint(190, 5));
  EXPECT_TRUE(wnd.events.empty());
}

}  // namespace

namespace {

// A window that moves its position as the codes ask, as a list does.
class MovingScrollWnd : public ScrollWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL) {
      const int step = LOWORD(wParam) == SB_LINEDOWN ? 1 : LOWORD(wParam) == SB_PAGEDOWN ? 10 : 0;
      if (step) SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + step);
    }
    return ScrollWnd::WindowProc(message, wParam, lParam);
  }
};

class ScrollBarRepeat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"s", WS_POPUP | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 200), nullptr, 0));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 999;
    si.nPage = 10;
    wnd.SetScrollInfo(SB_VERT, &si);
    ui.RunUntilIdle();
  }
  int Count(UINT code) const {
    return static_cast<int>(std::count_if(wnd.events.begin(), wnd.events.end(),
                                          [code](const ScrollEvent& e) { return e.code == code; }));
  }
  pm::UiHarness ui{640, 480};
  MovingScrollWnd wnd;
};

TEST_F(ScrollBarRepeat, AHeldArrowRepeatsAfterAPauseWhileTheMouseStaysOnIt) {
  const CPoint down(190, 190);  // the lower arrow
  ui.PressAt(down);
  ui.RunUntilIdle();
  ui.AdvanceClock(199);
  EXPECT_EQ(Count(SB_LINEDOWN), 1) << "one at the press, nothing before the pause ends";
  ui.AdvanceClock(1);
  EXPECT_EQ(Count(SB_LINEDOWN), 2);
  ui.AdvanceClock(500);
  EXPECT_EQ(Count(SB_LINEDOWN), 12) << "then every 50 ms";
  // Off the arrow the repeats pause; back on it they go on.
  ui.MoveTo(CPoint(100, 100));
  ui.AdvanceClock(500);
  EXPECT_EQ(Count(SB_LINEDOWN), 12);
  ui.MoveTo(down);
  ui.AdvanceClock(100);
  EXPECT_EQ(Count(SB_LINEDOWN), 14);
  ui.ReleaseAt(down);
  ui.RunUntilIdle();
  ui.AdvanceClock(1000);
  EXPECT_EQ(Count(SB_LINEDOWN), 14) << "nothing after the release";
  EXPECT_EQ(wnd.events.back().code, static_cast<UINT>(SB_ENDSCROLL));
  EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 14);
}

TEST_F(ScrollBarRepeat, AHeldTrackPagesUntilTheThumbReachesTheMouse) {
  // Track y 17..182; positions 0..990. The mouse at y 100, about half way down.
  ui.PressAt(CPoint(190, 100));
  ui.RunUntilIdle();
  ui.AdvanceClock(5000);
  const int pages = Count(SB_PAGEDOWN);
  EXPECT_GT(pages, 30);
  EXPECT_LT(pages, 60) << "it stopped under the mouse instead of paging to the end";
  const int pos = wnd.GetScrollPos(SB_VERT);
  EXPECT_LT(pos, 990);
  ui.AdvanceClock(1000);
  EXPECT_EQ(Count(SB_PAGEDOWN), pages);
  ui.ReleaseAt(CPoint(190, 100));
  ui.RunUntilIdle();
  // The thumb now lies under the mouse: pressing there drags it, which never repeats.
  wnd.events.clear();
  ui.PressAt(CPoint(190, 100));
  ui.RunUntilIdle();
  ui.AdvanceClock(1000);
  EXPECT_EQ(Count(SB_PAGEDOWN) + Count(SB_PAGEUP) + Count(SB_LINEDOWN), 0);
  ui.ReleaseAt(CPoint(190, 100));
  ui.RunUntilIdle();
  EXPECT_EQ(Count(SB_THUMBPOSITION), 1);
}

}  // namespace
