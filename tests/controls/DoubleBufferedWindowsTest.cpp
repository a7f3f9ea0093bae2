// The double-buffered window bases: memory picture per client size, painting by one block
// copy, no erasing, the bitmap window of an owner, the frame window and the paint DC that
// collects drawing in a bitmap. Pixels are checked away from text.

#include <gtest/gtest.h>

#include <vector>

#include "common/TempDir.h"
#include "controls/CWndBitmap.h"
#include "controls/CWndDoubleBuffer.h"
#include "controls/CWndFramed.h"
#include "controls/DoubleBufPaintDC.h"
#include "controls/SolidWnd.h"
#include "controls/Theme.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "platform/ui/UiHarness.h"

namespace {

using pm::test::SolidWnd;

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kGreen = RGB(0, 180, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);

// Draws its left half red and its right half green (or all in one colour once set).
class TwoTone : public CWndDoubleBuffer {
 public:
  // The sizes passed to OnResize, in order; sizes with a zero side must not appear here.
  std::vector<CSize> resizes;
  int draws = 0;
  int erases = 0;
  // CLR_INVALID selects the two halves; another value makes Draw fill the whole client area with
  // it.
  COLORREF single = CLR_INVALID;
  // The memory DC's background as OnResize found it, before drawing.
  COLORREF bkColourAtResize = CLR_INVALID;
  int bkModeAtResize = 0;

  int Width() const { return m_width; }
  void DrawOnly() { Draw(&m_memDC); }
  CDC& MemoryDc() { return m_memDC; }
  const CRgn& ClipRegion() const { return m_clipRgn; }
  int Height() const { return m_height; }

  // The DC state is recorded before Redraw because FillSolidRect sets the DC's background colour,
  // so after drawing it would no longer show what the base class had prepared.
  void OnResize(int width, int height) override {
    resizes.emplace_back(width, height);
    bkColourAtResize = m_memDC.GetBkColor();
    bkModeAtResize = m_memDC.GetBkMode();
    Redraw();
  }
  void Draw(CDC* dc) override {
    ++draws;
    if (single != CLR_INVALID) {
      dc->FillSolidRect(&m_clientRect, single);
      return;
    }
    dc->FillSolidRect(0, 0, m_width / 2, m_height, kRed);
    // The right half takes what the division leaves over, so an odd width has no unpainted column:
    // 71 pixels split into 35 and 36.
    dc->FillSolidRect(m_width / 2, 0, m_width - m_width / 2, m_height, kGreen);
  }

 protected:
  // Counts the message and leaves the answer to the base class, so its own behaviour stays under
  // test.
  BOOL OnEraseBkgnd(CDC* dc) override {
    ++erases;
    return CWndDoubleBuffer::OnEraseBkgnd(dc);
  }
};

// A grey top window of 300 x 200 hosts the child windows, so a grey pixel means no child painted
// there. It is declared after the harness and so destroyed before it.
class DoubleBuffered : public ::testing::Test {
 protected:
  pm::UiHarness ui{640, 480};
  SolidWnd top{kGrey};
  void SetUp() override { ASSERT_TRUE(top.MakeTop(CRect(0, 0, 300, 200))); }
  // Takes coordinates of the top window, not of the child: in a child placed at (10, 20), the
  // point (20, 30) is its pixel (10, 10).
  COLORREF At(int x, int y) { return ui.Capture(top).ColorAt(x, y); }
};

TEST_F(DoubleBuffered, MemoryPictureIsPaintedAndSavedAsPng) {
  TwoTone graph;
  ASSERT_TRUE(graph.Create(&top, CRect(10, 20, 210, 120), 7));
  EXPECT_EQ(graph.GetDlgCtrlID(), 7);
  EXPECT_TRUE(graph.GetStyle() & WS_VISIBLE);
  ui.RunUntilIdle();
  // Creation must lead to one OnResize, with the client size 200 x 100.
  ASSERT_EQ(graph.resizes.size(), 1u);
  EXPECT_EQ(graph.resizes[0], CSize(200, 100));
  EXPECT_EQ(At(5, 5), kGrey);      // outside the child
  EXPECT_EQ(At(20, 30), kRed);     // child's left half
  EXPECT_EQ(At(200, 110), kGreen);  // child's right half

  pm::test::TempDir dir;
  ASSERT_TRUE(ui.SaveWindowPng(graph, dir.WFile(L"graph.png")));
  pm::Surface saved;
  ASSERT_EQ(pm::LoadImageFile(dir.WFile(L"graph.png"), saved), pm::ImageError::None);
  ASSERT_EQ(saved.Width(), 200);
  ASSERT_EQ(saved.Height(), 100);
  // The saved picture has only the child's 200 x 100 pixels, counted from its own corner. Columns
  // 99 and 100 lie on either side of the colour change.
  EXPECT_EQ(saved.ColorAt(0, 0), kRed);
  EXPECT_EQ(saved.ColorAt(99, 99), kRed);
  EXPECT_EQ(saved.ColorAt(100, 0), kGreen);
  EXPECT_EQ(saved.ColorAt(199, 99), kGreen);
}

TEST_F(DoubleBuffered, RedrawInvalidatesWithoutErasing) {
  TwoTone graph;
  ASSERT_TRUE(graph.Create(&top, CRect(0, 0, 100, 50), 1));
  ui.RunUntilIdle();
  // Taken after the first painting, so only erasing caused by Redraw would count.
  const int erasesBefore = graph.erases;
  graph.single = kBlue;
  graph.Redraw();
  ui.RunUntilIdle();
  EXPECT_EQ(graph.erases, erasesBefore);
  EXPECT_EQ(At(10, 10), kBlue);
  EXPECT_EQ(At(90, 40), kBlue);
}

TEST_F(DoubleBuffered, SizeOfZeroStoresTheSizeAndSkipsOnResize) {
  TwoTone graph;
  ASSERT_TRUE(graph.Create(&top, CRect(0, 0, 100, 50), 1));
  // A zero width, and a zero height below, still update the stored size, but OnResize must not
  // run, so the list keeps its single entry until the window is 60 x 40.
  graph.MoveWindow(0, 0, 0, 50);
  EXPECT_EQ(graph.Width(), 0);
  EXPECT_EQ(graph.Height(), 50);
  graph.MoveWindow(0, 0, 80, 0);
  EXPECT_EQ(graph.Width(), 80);
  EXPECT_EQ(graph.Height(), 0);
  ASSERT_EQ(graph.resizes.size(), 1u);  // only the first, real size
  graph.Redraw();                       // draws into a picture nobody shows, safely
  graph.MoveWindow(0, 0, 60, 40);
  ASSERT_EQ(graph.resizes.size(), 2u);
  EXPECT_EQ(graph.resizes[1], CSize(60, 40));
}

TEST_F(DoubleBuffered, ResizesKeepExactlyOneBitmap) {
  TwoTone graph;
  ASSERT_TRUE(graph.Create(&top, CRect(0, 0, 100, 50), 1));
  // Counted once the window has its first picture. Each later size must replace that bitmap, not
  // add one, or the count would grow.
  const std::size_t afterFirst = pm::LiveGdiObjectCount();
  graph.MoveWindow(0, 0, 120, 60);
  graph.MoveWindow(0, 0, 140, 70);
  EXPECT_EQ(pm::LiveGdiObjectCount(), afterFirst);
  ui.RunUntilIdle();
  EXPECT_EQ(At(10, 10), kRed);
  // Column 130 lies beyond the earlier widths of 100 and 120, so it is green only if the newest
  // picture is shown.
  EXPECT_EQ(At(130, 60), kGreen);
}

TEST_F(DoubleBuffered, BlitNowAndCopyToCopyTheMemoryPicture) {
  TwoTone graph;
  ASSERT_TRUE(graph.Create(&top, CRect(0, 0, 100, 50), 1));
  // Finishes the pending first painting, so that it cannot later be what brings the blue picture
  // to the screen.
  ui.RunUntilIdle();
  graph.single = kBlue;
  graph.DrawOnly();  // no invalidation: only BlitNow can show it
  graph.BlitNow();
  EXPECT_EQ(At(10, 10), kBlue);
  EXPECT_EQ(At(95, 45), kBlue);

  CDC target;
  CBitmap bitmap;
  ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
  // Larger than the 100 x 50 picture, so pixel (100, 50), just past its corner, must keep its grey
  // after CopyTo.
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&target, 120, 60));
  target.SelectObject(&bitmap);
  target.FillSolidRect(0, 0, 120, 60, kGrey);
  graph.CopyTo(&target);
  EXPECT_EQ(target.GetPixel(0, 0), kBlue);
  EXPECT_EQ(target.GetPixel(99, 49), kBlue);
  EXPECT_EQ(target.GetPixel(100, 50), kGrey);
}

// The owner draws into the bitmap window's memory DC and invalidates it.
TEST_F(DoubleBuffered, BitmapWindowShowsWhatItsOwnerDrewAndIgnoresEmptySizes) {
  CWndBitmap view;
  ASSERT_TRUE(view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(50, 50, 150, 130), &top, 3));
  // A kept earlier bitmap shows that the window has selected its own into the memory DC, so the
  // owner can draw at once.
  ASSERT_NE(view.m_oldBitmap, nullptr);
  view.m_memDC.FillSolidRect(0, 0, 100, 80, kBlue);
  view.m_memDC.FillSolidRect(0, 0, 10, 10, kRed);
  view.Invalidate();
  EXPECT_EQ(At(52, 52), kRed);
  EXPECT_EQ(At(140, 120), kBlue);
  EXPECT_EQ(view.m_memDC.GetBkMode(), TRANSPARENT);

  // A zero width must leave the bitmap alone: same handle, still 100 pixels wide. The next real
  // size, 60 x 40, brings a bitmap of just that size.
  const HGDIOBJ bitmap = view.m_bitmap.GetSafeHandle();
  view.MoveWindow(50, 50, 0, 80);
  EXPECT_EQ(view.m_bitmap.GetSafeHandle(), bitmap);
  BITMAP info;
  ASSERT_NE(view.m_bitmap.GetBitmap(&info), 0);
  EXPECT_EQ(info.bmWidth, 100);
  view.MoveWindow(50, 50, 60, 40);
  ASSERT_NE(view.m_bitmap.GetBitmap(&info), 0);
  EXPECT_EQ(info.bmWidth, 60);
  EXPECT_EQ(info.bmHeight, 40);
}

TEST_F(DoubleBuffered, FrameSurroundsItsChildAndKeepsItInside) {
  CWndFramed frame;
  ASSERT_TRUE(frame.Create(&top, CRect(20, 20, 120, 100)));
  frame.SetFrameColour(kBlue);
  frame.SetFrameWidth(3);
  // The frame's client area is 100 x 80; three pixels off each side leave (3, 3) to (97, 77),
  // where the child goes.
  const RECT inner = frame.GetInnerRect();
  EXPECT_EQ(CRect(inner), CRect(3, 3, 97, 77));
  SolidWnd child(kGreen);
  ASSERT_TRUE(child.MakeChild(&frame, inner));
  EXPECT_EQ(At(21, 21), kBlue);
  EXPECT_EQ(At(118, 98), kBlue);
  EXPECT_EQ(At(24, 24), kGreen);
  EXPECT_EQ(At(115, 95), kGreen);

  // The frame moves its child along when it is resized: 60 x 50 less three pixels a side is (3, 3)
  // to (57, 47).
  frame.MoveWindow(20, 20, 60, 50);
  RECT moved;
  child.GetWindowRect(&moved);
  // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
  // compared with the frame's inner area.
  frame.ScreenToClient(&moved);
  EXPECT_EQ(CRect(moved), CRect(3, 3, 57, 47));
}

TEST_F(DoubleBuffered, FrameWithoutChildPaintsOnlyItsColour) {
  CWndFramed frame;
  ASSERT_TRUE(frame.Create(&top, CRect(0, 0, 40, 30)));
  frame.SetFrameColour(kRed);
  frame.SetFrameWidth(5);
  frame.MoveWindow(0, 0, 50, 40);  // nothing to move
  EXPECT_EQ(At(2, 2), kRed);
  // Well inside the five-pixel border: with no child, the colour fills the whole client area.
  EXPECT_EQ(At(25, 20), kRed);
  EXPECT_EQ(At(49, 39), kRed);
  EXPECT_EQ(At(55, 45), kGrey);
}

// Draws only in its paint handler, through the collecting DC.
class CollectingWnd : public CWnd {
 public:
  int paints = 0;

 protected:
  void OnPaint() override {
    ++paints;
    // Nothing in the handler copies the picture to the window; that happens when this object goes
    // out of scope, after both fills.
    DoubleBufPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kGreen);
    dc.FillSolidRect(0, 0, 5, 5, kRed);
  }
};

TEST_F(DoubleBuffered, CollectingPaintDcCopiesItsBitmapAtTheEnd) {
  CollectingWnd wnd;
  ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(100, 100, 160, 140), &top, 0));
  EXPECT_EQ(At(101, 101), kRed);
  EXPECT_EQ(At(150, 130), kGreen);

  // A window of zero size has no pixels to collect. Its paint must still end properly, leaving no
  // update area pending.
  CollectingWnd empty;
  ASSERT_TRUE(empty.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10, 10), &top, 0));
  empty.Invalidate();
  ui.RunUntilIdle();
  RECT pending;
  EXPECT_FALSE(empty.GetUpdateRect(&pending));  // painting ended
  EXPECT_EQ(At(10, 10), kGrey);
}

// The memory DC paints text on the scheme's background colour, opaque, from
// construction on and after every resize.
TEST_F(DoubleBuffered, MemoryDcIsOpaqueOnTheSchemeBackground) {
  // The theme is shared by the whole program, so the word is kept here and put back at the end.
  const COLORREF saved = GetTheme().words[Theme::kGraphBackgroundWord];
  GetTheme().words[Theme::kGraphBackgroundWord] = RGB(12, 34, 56);
  {
    // Constructed after the theme word was changed, because the memory DC takes its colour already
    // at construction. The first two checks run before any window exists.
    TwoTone graph;
    EXPECT_EQ(graph.MemoryDc().GetBkMode(), OPAQUE);
    EXPECT_EQ(graph.MemoryDc().GetBkColor(), RGB(12, 34, 56));
    ASSERT_TRUE(graph.Create(&top, CRect(0, 0, 100, 50), 1));
    graph.MoveWindow(0, 0, 70, 30);
    ASSERT_EQ(graph.resizes.size(), 2u);
    EXPECT_EQ(graph.bkModeAtResize, OPAQUE);
    EXPECT_EQ(graph.bkColourAtResize, RGB(12, 34, 56));
    RECT box;
    EXPECT_NE(graph.ClipRegion().GetRgnBox(&box), 0);
    // The clip region follows the latest client size, 70 x 30, not the first.
    EXPECT_EQ(CRect(box), CRect(0, 0, 70, 30));
  }
  GetTheme().words[Theme::kGraphBackgroundWord] = saved;
}

TEST_F(DoubleBuffered, CreateWithStyleTakesTheCallersStyles) {
  TwoTone hidden;
  // WS_CHILD alone is passed and nothing may be added, so the window stays hidden. It still gets
  // its one OnResize. Create, below, supplies the visible and clipping styles itself.
  ASSERT_TRUE(hidden.CreateWithStyle(&top, WS_CHILD, CRect(0, 0, 40, 40), 9));
  EXPECT_FALSE(hidden.GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(hidden.GetStyle() & WS_CLIPSIBLINGS);
  EXPECT_EQ(hidden.GetDlgCtrlID(), 9);
  EXPECT_EQ(hidden.resizes.size(), 1u);
  TwoTone shown;
  ASSERT_TRUE(shown.Create(&top, CRect(0, 0, 40, 40), 2));
  EXPECT_EQ(shown.GetStyle() & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
}

// Destroying any of the windows deletes its window and every GDI object it made.
TEST_F(DoubleBuffered, DestructorsLeaveNoObjectsBehind) {
  std::size_t before = 0;
  HWND graphWnd = nullptr;
  HWND bitmapWnd = nullptr;
  // The first round makes the stock objects the platform creates on first use.
  for (int round = 0; round < 2; ++round) {
    // Taken anew in each round, so the final comparison uses the second round's count, when the
    // stock objects already exist.
    before = pm::LiveGdiObjectCount();
    TwoTone graph;
    ASSERT_TRUE(graph.Create(&top, CRect(0, 0, 100, 50), 1));
    graph.MoveWindow(0, 0, 80, 40);
    CWndBitmap view;
    ASSERT_TRUE(view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 30), &top, 3));
    view.MoveWindow(0, 0, 20, 20);
    // Handles are copied out because the objects are gone after the round, when IsWindow is asked
    // about them.
    graphWnd = graph.GetSafeHwnd();
    bitmapWnd = view.GetSafeHwnd();
    // Makes sure that objects were created at all; otherwise equal counts at the end would prove
    // nothing.
    EXPECT_GT(pm::LiveGdiObjectCount(), before);
  }
  EXPECT_FALSE(IsWindow(graphWnd));
  EXPECT_FALSE(IsWindow(bitmapWnd));
  EXPECT_EQ(pm::LiveGdiObjectCount(), before);
}

// The owner draws with the theme's text colour as background, its brush and font F9.
TEST_F(DoubleBuffered, BitmapWindowPreparesItsDcForTheOwner) {
  Theme& theme = GetTheme();
  theme.SetInterfaceColours(0, {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(5, 5, 5)});
  theme.CreateInterfaceObjects();
  // Font indexes start at 0, so index 8 is F9. The brush and font must exist before the view is
  // created, since its DC is checked for their handles.
  theme.Font(8).CreatePointFont(100, L"Arial");
  {
    CWndBitmap view;
    ASSERT_TRUE(view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 30), &top, 3));
    for (int round = 0; round < 2; ++round) {  // the first size and a later one
      EXPECT_EQ(view.m_memDC.GetBkMode(), TRANSPARENT);
      EXPECT_EQ(view.m_memDC.GetBkColor(), RGB(0, 0, 0));
      ASSERT_NE(view.m_memDC.GetCurrentBrush(), nullptr);
      EXPECT_EQ(view.m_memDC.GetCurrentBrush()->GetSafeHandle(), theme.interfaceBrushes[5].GetSafeHandle());
      ASSERT_NE(view.m_memDC.GetCurrentFont(), nullptr);
      EXPECT_EQ(view.m_memDC.GetCurrentFont()->GetSafeHandle(), theme.Font(8).GetSafeHandle());
      // Resizing at the end of the first round makes the second check the DC as it stands after a
      // new bitmap was made.
      view.MoveWindow(0, 0, 25, 25);
    }
  }
  // Called after the inner block has destroyed the view, because GDI objects must not be deleted
  // while still selected into a DC.
  ReleaseTheme();
}

// A frame whose subclass counts the creation messages it gets.
class CountingFrame : public CWndFramed {
 public:
  int creates = 0;
  int sizes = 0;

 protected:
  // The base result is passed on, since a return of -1 from OnCreate would cancel the window.
  int OnCreate(LPCREATESTRUCT cs) override {
    ++creates;
    return CWndFramed::OnCreate(cs);
  }
  void OnSize(UINT type, int cx, int cy) override {
    ++sizes;
    CWndFramed::OnSize(type, cx, cy);
  }
};

TEST_F(DoubleBuffered, FrameIsAVisibleChildWithIdZeroAndRepaintsOnChanges) {
  CountingFrame frame;
  ASSERT_TRUE(frame.Create(&top, CRect(10, 10, 50, 50)));
  EXPECT_EQ(frame.creates, 1);
  EXPECT_EQ(frame.sizes, 1);
  ASSERT_NE(frame.GetSafeHwnd(), nullptr);
  EXPECT_EQ(frame.GetParent(), &top);
  EXPECT_EQ(frame.GetDlgCtrlID(), 0);
  EXPECT_EQ(frame.GetStyle() & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  // Paints what creation left pending. The update area is then empty, so the one found after
  // SetFrameColour can only come from that call.
  ui.RunUntilIdle();
  RECT update;
  ASSERT_FALSE(frame.GetUpdateRect(&update));
  frame.SetFrameColour(kRed);
  ASSERT_TRUE(frame.GetUpdateRect(&update));
  // A new colour marks the whole 40 x 40 client area for painting, not just the border.
  EXPECT_EQ(CRect(update), CRect(0, 0, 40, 40));
  ui.RunUntilIdle();
  frame.SetFrameWidth(4);
  ASSERT_TRUE(frame.GetUpdateRect(&update));
  // Four pixels off each side of 40 x 40 leave (4, 4) to (36, 36), so the new width takes effect
  // at once.
  EXPECT_EQ(CRect(frame.GetInnerRect()), CRect(4, 4, 36, 36));
}

}  // namespace
