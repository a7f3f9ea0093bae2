// Layer windows: each layer starts from the one below, only the top is painted, empty
// sizes keep the layers, and painting before the first size shows nothing.

#include "shell/LayerWnd.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "controls/SolidWnd.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "platform/ui/UiHarness.h"

namespace {

// Three clearly different colours, so a single sampled pixel tells whether the parent, layer 0 or
// the marker of layer 1 is on view.
constexpr COLORREF kParent = RGB(90, 90, 90);
constexpr COLORREF kBackground = RGB(200, 30, 30);
constexpr COLORREF kMarker = RGB(20, 40, 220);

// Layer 0: the background; layer 1: a 10 x 10 marker at markerX over it.
class TwoLayers : public LayerWnd {
 public:
  // The count is set before any window exists; the bitmaps come only with the first size that is
  // not empty, so until then LayerHandle gives null although GetLayerCount is already 2.
  TwoLayers() { SetLayerCount(2); }
  int layouts = 0;
  int markerX = 10;

  void DrawBackground() {
    BeginLayer(0);
    m_drawDC.FillSolidRect(&m_clientRect, kBackground);
    EndLayer();
  }
  // BeginLayer(1) starts from the picture of layer 0, so a repeated call with another markerX
  // leaves no trace of the old marker and layer 0 needs no redrawing. Layer 0 must have been drawn
  // before.
  void DrawMarker() {
    BeginLayer(1);
    CBrush marker(kMarker);
    CBrush* previous = m_drawDC.SelectObject(&marker);
    m_drawDC.PatBlt(markerX, 10, 10, 10, PATCOPY);
    m_drawDC.SelectObject(previous);
    EndLayer();
  }
  int Width() const { return m_width; }
  CDC& DrawDc() { return m_drawDC; }
  CDC& SourceDc() { return m_sourceDC; }
  const CRgn& Region() const { return m_region; }
  HGDIOBJ LayerHandle(int i) const { return m_layers[static_cast<std::size_t>(i)]->GetSafeHandle(); }

 protected:
  // Runs for each new size that is not empty. The background goes first because the marker's layer
  // is started from it.
  void OnLayout() override {
    ++layouts;
    DrawBackground();
    DrawMarker();
  }
};

class Layers : public ::testing::Test {
 protected:
  // Declared before top, so the harness is there when the window is made and outlives it: members
  // are destroyed in reverse order.
  pm::UiHarness ui{320, 240};
  pm::test::SolidWnd top{kParent};
  void SetUp() override { ASSERT_TRUE(top.MakeTop(CRect(0, 0, 200, 150))); }
};

TEST_F(Layers, UpperLayerStartsAgainFromTheLowerOne) {
  TwoLayers wnd;
  ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 80), &top, 1));
  EXPECT_EQ(wnd.layouts, 1);
  // The marker moves from columns 10..19 to 60..69, so x = 15 samples the old place and x = 65 the
  // new one.
  wnd.markerX = 60;
  wnd.DrawMarker();  // only the foreground changes
  wnd.Invalidate();
  const pm::Surface shown = ui.Capture(wnd);
  EXPECT_EQ(shown.ColorAt(15, 15), kBackground);  // the first marker is gone
  EXPECT_EQ(shown.ColorAt(65, 15), kMarker);
  EXPECT_EQ(shown.ColorAt(100, 70), kBackground);

  pm::test::TempDir dir;
  ASSERT_TRUE(ui.SaveWindowPng(top, dir.WFile(L"layers.png")));
  pm::Surface saved;
  ASSERT_EQ(pm::LoadImageFile(dir.WFile(L"layers.png"), saved), pm::ImageError::None);
  EXPECT_EQ(saved.ColorAt(65, 15), kMarker);
  EXPECT_EQ(saved.ColorAt(15, 15), kBackground);
  // Inside the 200 x 150 parent but outside the 120 x 80 child.
  EXPECT_EQ(saved.ColorAt(150, 100), kParent);
}

TEST_F(Layers, EmptySizeKeepsTheLayersAndSkipsTheLayout) {
  TwoLayers wnd;
  ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 80), &top, 1));
  // Kept for comparison: layers built anew for an empty size would show as another handle or,
  // below, as a width other than 120.
  const HGDIOBJ layer = wnd.LayerHandle(1);
  wnd.MoveWindow(0, 0, 0, 80);
  wnd.MoveWindow(0, 0, 120, 0);
  EXPECT_EQ(wnd.layouts, 1);
  EXPECT_EQ(wnd.LayerHandle(1), layer);
  BITMAP info;
  ASSERT_NE(CBitmap::FromHandle(static_cast<HBITMAP>(layer))->GetBitmap(&info), 0);
  EXPECT_EQ(info.bmWidth, 120);
  wnd.MoveWindow(0, 0, 90, 60);
  EXPECT_EQ(wnd.layouts, 2);
}

TEST_F(Layers, PaintingBeforeTheFirstSizeShowsNothing) {
  TwoLayers wnd;
  ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10, 10), &top, 1));
  EXPECT_EQ(wnd.layouts, 0);
  EXPECT_EQ(wnd.LayerHandle(0), nullptr);
  wnd.DrawMarker();  // draws nowhere, safely
  wnd.UpdateWindow();
  EXPECT_EQ(ui.Capture(top).ColorAt(12, 12), kParent);

  TwoLayers none;
  // With no layers the 30 x 30 window still gets its layout, so BeginLayer and EndLayer run for
  // layers 0 and 1 that do not exist, and the parent's colour stays on view at (40, 40).
  none.ClearLayers();
  ASSERT_TRUE(none.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(30, 30, 60, 60), &top, 2));
  EXPECT_EQ(none.layouts, 1);
  none.Invalidate();
  EXPECT_EQ(ui.Capture(top).ColorAt(40, 40), kParent);
}

TEST_F(Layers, LayerCountBelowOneMakesNoLayers) {
  TwoLayers wnd;
  EXPECT_EQ(wnd.GetLayerCount(), 2);
  // A negative count counts as zero and drops the two layers there were; a later positive count
  // makes layers again.
  wnd.SetLayerCount(-3);
  EXPECT_EQ(wnd.GetLayerCount(), 0);
  wnd.SetLayerCount(3);
  EXPECT_EQ(wnd.GetLayerCount(), 3);
  wnd.SetLayerCount(0);
  EXPECT_EQ(wnd.GetLayerCount(), 0);
}

// A drawing routine may leave its own pen, brush and font selected: EndLayer puts
// back what BeginLayer found.
TEST_F(Layers, EndLayerSelectsBackWhatBeginLayerFound) {
  TwoLayers wnd;
  ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 40), &top, 1));
  CDC& dc = wnd.DrawDc();
  CPen* pen = dc.GetCurrentPen();
  CBrush* brush = dc.GetCurrentBrush();
  CFont* font = dc.GetCurrentFont();
  ASSERT_NE(pen, nullptr);
  // Handles are compared, not the CPen, CBrush and CFont pointers, since the library may hand out
  // temporary wrapper objects for the same handle.
  const HGDIOBJ penHandle = pen->GetSafeHandle();
  const HGDIOBJ brushHandle = brush ? brush->GetSafeHandle() : nullptr;
  const HGDIOBJ fontHandle = font ? font->GetSafeHandle() : nullptr;
  // These three are destroyed before wnd, so EndLayer has to take them out of the drawing context
  // while they still exist.
  CPen ownPen(PS_SOLID, 2, kMarker);
  CBrush ownBrush(kMarker);
  CFont ownFont;
  ownFont.CreatePointFont(120, L"Arial");
  wnd.BeginLayer(1);
  dc.SelectObject(&ownPen);
  dc.SelectObject(&ownBrush);
  dc.SelectObject(&ownFont);
  // Filled with the selected brush, it covers (10, 10), the pixel sampled at the end.
  dc.Rectangle(2, 2, 20, 20);
  wnd.EndLayer();
  EXPECT_EQ(dc.GetCurrentPen()->GetSafeHandle(), penHandle);
  EXPECT_EQ(dc.GetCurrentBrush() ? dc.GetCurrentBrush()->GetSafeHandle() : nullptr, brushHandle);
  EXPECT_EQ(dc.GetCurrentFont() ? dc.GetCurrentFont()->GetSafeHandle() : nullptr, fontHandle);
  // The layer's bitmap is no longer selected: the window's picture is the layer.
  wnd.Invalidate();
  EXPECT_EQ(ui.Capture(wnd).ColorAt(10, 10), kMarker);
}

TEST_F(Layers, RegionFollowsTheSizeAndGoesWithTheWindow) {
  // Taken anew at the start of each round, so the comparison after the loop covers the second
  // round alone.
  std::size_t before = 0;
  // The first round makes the stock objects the platform creates on first use.
  for (int round = 0; round < 2; ++round) {
    before = pm::LiveGdiObjectCount();
    TwoLayers wnd;
    ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 40), &top, 1));
    EXPECT_NE(wnd.DrawDc().GetSafeHdc(), nullptr);
    EXPECT_NE(wnd.SourceDc().GetSafeHdc(), nullptr);
    RECT box;
    ASSERT_NE(wnd.Region().GetRgnBox(&box), 0);
    EXPECT_EQ(CRect(box), CRect(0, 0, 60, 40));
    wnd.MoveWindow(0, 0, 90, 70);
    ASSERT_NE(wnd.Region().GetRgnBox(&box), 0);
    EXPECT_EQ(CRect(box), CRect(0, 0, 90, 70));
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.Region().GetSafeHandle(), nullptr);
    EXPECT_NE(wnd.LayerHandle(0), nullptr);  // the layers stay until the destructor
  }
  // By now the destructor of the second round's window has run, so its layers, contexts and region
  // must all have been given back.
  EXPECT_EQ(pm::LiveGdiObjectCount(), before);
}

}  // namespace
