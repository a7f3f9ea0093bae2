// The general label: transparent or on its brush, text changes that repaint only when the
// text really changes, the shown flag, and the row placement helpers.

#include "controls/MyStaticDisplay.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "controls/SolidWnd.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "platform/ui/UiHarness.h"

namespace {

using pm::test::SolidWnd;

constexpr COLORREF kParent = RGB(30, 90, 160);
constexpr COLORREF kLabel = RGB(250, 220, 0);

class Label : public ::testing::Test {
 protected:
  pm::UiHarness ui{640, 480};
  SolidWnd top{kParent};
  CFont font;
  CBrush brush{kLabel};
  void SetUp() override {
    ASSERT_TRUE(top.MakeTop(CRect(0, 0, 300, 200)));
    font.CreatePointFont(100, L"Arial");
  }
  COLORREF At(int x, int y) { return ui.Capture(top).ColorAt(x, y); }
  std::wstring WindowText(CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text.GetString();
  }
};

// "i" at the left edge leaves the right part of a wide label free of glyphs.
TEST_F(Label, TransparentLabelShowsTheParentAndBrushedLabelItsBrush) {
  MyStaticDisplay clear;
  MyStaticDisplay filled;
  ASSERT_TRUE(clear.CreateAt(L"i", &top, &font, RGB(0, 0, 0), nullptr, 10, 10, 200, 30, SS_LEFT, true));
  ASSERT_TRUE(filled.CreateAt(L"i", &top, &font, RGB(0, 0, 0), &brush, 10, 60, 200, 30, SS_LEFT, true));
  EXPECT_TRUE(clear.IsTransparent());
  EXPECT_FALSE(filled.IsTransparent());
  EXPECT_EQ(clear.GetDlgCtrlID(), 1);
  EXPECT_EQ(clear.GetStyle() & (WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE), WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE);
  EXPECT_EQ(At(190, 25), kParent);
  EXPECT_EQ(At(190, 85), kLabel);
  EXPECT_EQ(At(205, 62), kLabel);
  EXPECT_EQ(At(250, 75), kParent);  // beside the label

  pm::test::TempDir dir;
  ASSERT_TRUE(ui.SaveWindowPng(top, dir.WFile(L"labels.png")));
  pm::Surface saved;
  ASSERT_EQ(pm::LoadImageFile(dir.WFile(L"labels.png"), saved), pm::ImageError::None);
  EXPECT_EQ(saved.ColorAt(190, 25), kParent);
  EXPECT_EQ(saved.ColorAt(190, 85), kLabel);
}

TEST_F(Label, InvisibleLabelIsCreatedHidden) {
  MyStaticDisplay label;
  ASSERT_TRUE(label.CreateAt(L"x", &top, &font, 0, &brush, 10, 10, 100, 20, SS_LEFT, false));
  EXPECT_FALSE(label.IsWindowVisible());
  EXPECT_EQ(At(90, 25), kParent);
}

TEST_F(Label, SameTextRepaintsNothingAndAnotherTextRepaintsTheParentArea) {
  MyStaticDisplay label;
  ASSERT_TRUE(label.CreateAt(L"One", &top, &font, 0, nullptr, 20, 20, 100, 20, SS_LEFT, true));
  ui.RunUntilIdle();
  RECT update;
  label.SetText(L"One");
  EXPECT_FALSE(top.GetUpdateRect(&update));
  EXPECT_FALSE(label.GetUpdateRect(&update));

  label.SetText(L"Two");
  EXPECT_EQ(WindowText(label), L"Two");
  ASSERT_TRUE(top.GetUpdateRect(&update));
  EXPECT_EQ(CRect(update), CRect(20, 20, 120, 40));
  ui.RunUntilIdle();

  label.SetText(nullptr);
  EXPECT_EQ(label.GetStoredText(), L"");
  EXPECT_EQ(WindowText(label), L"");
}

TEST_F(Label, HiddenTextIsOnlyStoredUntilShown) {
  MyStaticDisplay label;
  ASSERT_TRUE(label.CreateAt(L"Start", &top, &font, 0, &brush, 20, 20, 100, 20, SS_LEFT, true));
  EXPECT_TRUE(label.SetVisibleText(false));
  EXPECT_EQ(WindowText(label), L"");
  EXPECT_FALSE(label.SetVisibleText(false));  // unchanged: returns the flag, does nothing

  label.SetText(L"Later");
  EXPECT_EQ(WindowText(label), L"");
  EXPECT_EQ(label.GetStoredText(), L"Later");
  EXPECT_FALSE(label.SetVisibleText(true));
  EXPECT_EQ(WindowText(label), L"Later");

  // The text the label was created with survives hiding and showing.
  MyStaticDisplay created;
  ASSERT_TRUE(created.CreateAt(L"Kept", &top, &font, 0, &brush, 20, 50, 100, 20, SS_LEFT, true));
  created.SetVisibleText(false);
  created.SetVisibleText(true);
  EXPECT_EQ(WindowText(created), L"Kept");
}

TEST_F(Label, RowPlacement) {
  MyStaticDisplay label;
  ASSERT_TRUE(label.CreateAt(L"", &top, &font, 0, &brush, 0, 0, 10, 10, SS_LEFT, true));
  EXPECT_EQ(label.PlaceAbove(5, 105, 80, 20), 60);
  EXPECT_EQ(GetPlacementTop(&label), 60);
  EXPECT_EQ(GetPlacementBottom(&label), 80);
  EXPECT_EQ(label.PlaceBelow(5, 105, 90, 25), 115);
  EXPECT_EQ(GetPlacementTop(&label), 90);
  EXPECT_EQ(GetPlacementBottom(&label), 115);
  EXPECT_EQ(At(100, 100), kLabel);
  EXPECT_EQ(GetPlacementTop(nullptr), 0);
}

// The reflected colour message answers with the label's colour, a transparent
// background mode and the label's brush (the stock null brush when transparent).
class ProbeLabel : public MyStaticDisplay {
 public:
  using MyStaticDisplay::CtlColor;
};

TEST_F(Label, ReflectedColourAnswersWithTheLabelsColourAndBrush) {
  ProbeLabel clear;
  ProbeLabel filled;
  ASSERT_TRUE(clear.CreateAt(L"a", &top, &font, RGB(10, 20, 30), nullptr, 10, 10, 50, 20, SS_LEFT, true));
  ASSERT_TRUE(filled.CreateAt(L"b", &top, &font, RGB(40, 50, 60), &brush, 10, 40, 50, 20, SS_LEFT, true));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  dc.SetBkMode(OPAQUE);
  EXPECT_EQ(clear.CtlColor(&dc, CTLCOLOR_STATIC), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(dc.GetTextColor(), RGB(10, 20, 30));
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  dc.SetBkMode(OPAQUE);
  EXPECT_EQ(filled.CtlColor(&dc, CTLCOLOR_STATIC), static_cast<HBRUSH>(brush));
  EXPECT_EQ(dc.GetTextColor(), RGB(40, 50, 60));
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  // The font given is the label's font.
  ASSERT_NE(clear.GetFont(), nullptr);
  EXPECT_EQ(clear.GetFont()->GetSafeHandle(), font.GetSafeHandle());
}

// Only a transparent label makes its parent repaint the area under it: on creation
// (even hidden) and when the shown text changes.
TEST_F(Label, OnlyATransparentLabelRepaintsItsParentArea) {
  ui.RunUntilIdle();
  RECT update;
  MyStaticDisplay filled;
  ASSERT_TRUE(filled.CreateAt(L"x", &top, &font, 0, &brush, 30, 40, 60, 20, SS_LEFT, false));
  EXPECT_FALSE(top.GetUpdateRect(&update));
  filled.SetText(L"y");
  filled.SetVisibleText(false);
  EXPECT_FALSE(top.GetUpdateRect(&update));

  MyStaticDisplay clear;
  ASSERT_TRUE(clear.CreateAt(L"x", &top, &font, 0, nullptr, 30, 80, 60, 20, SS_LEFT, false));
  ASSERT_TRUE(top.GetUpdateRect(&update));
  EXPECT_EQ(CRect(update), CRect(30, 80, 90, 100));
  ui.RunUntilIdle();
  EXPECT_TRUE(clear.SetVisibleText(false));
  ASSERT_TRUE(top.GetUpdateRect(&update));
  EXPECT_EQ(CRect(update), CRect(30, 80, 90, 100));
  ui.RunUntilIdle();
  // Hidden text: a new text is only stored, nothing repaints.
  clear.SetText(L"z");
  EXPECT_FALSE(top.GetUpdateRect(&update));
}

TEST_F(Label, DestroyingTheLabelDestroysItsWindow) {
  HWND hwnd = nullptr;
  {
    MyStaticDisplay label;
    ASSERT_TRUE(label.CreateAt(L"x", &top, &font, 0, &brush, 10, 10, 50, 20, SS_LEFT, true));
    hwnd = label.GetSafeHwnd();
    EXPECT_TRUE(IsWindow(hwnd));
  }
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(top.GetWindow(GW_CHILD), nullptr);
}

}  // namespace
