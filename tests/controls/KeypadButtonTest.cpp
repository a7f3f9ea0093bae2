// The windowless keypad button: layout in percent, hit test, press, the disabled look and
// the faces of pressed, filled and frameless buttons.

#include "controls/keys/KeypadButton.h"

#include <gtest/gtest.h>

#include "controls/KeyStyleFixture.h"
#include "controls/keys/Ftion.h"
#include "platform/ui/WndDc.h"

namespace {

using pm::test::KeyStyleFixture;

struct Counter {
  int runs = 0;
  void Run() { ++runs; }
};

TEST(KeypadButtonLayout, PercentRectanglesRoundHalfAwayFromZero) {
  const struct {
    float l, t, r, b;
    int w, h;
    RECT want;
  } cases[] = {
      {25, 50, 50, 62.5f, 800, 480, {200, 240, 400, 300}},
      {12.5f, 12.5f, 12.5f, 12.5f, 100, 100, {13, 13, 13, 13}},
      {0, 0, 100, 100, 333, 77, {0, 0, 333, 77}},
      {33.3f, 10, 66.6f, 90, 10, 10, {3, 1, 7, 9}},
      {-12.5f, 0, 0, 0, 100, 100, {-13, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    KeypadButton button(L"x", c.l, c.t, c.r, c.b, nullptr, 0);
    button.LayoutPercent(c.w, c.h);
    EXPECT_EQ(CRect(button.GetRect()), CRect(c.want)) << c.l << " " << c.w;
    RECT out;
    const float percent[4] = {c.l, c.t, c.r, c.b};
    PercentRectToPixels(out, percent, c.w, c.h);
    EXPECT_EQ(CRect(out), CRect(c.want));
  }
}

TEST(KeypadButtonLayout, EnabledPressesHitsAndRepeatsByItsCallback) {
  Counter counter;
  FtionVoid<Counter> repeating{&counter, &Counter::Run, true};
  KeypadButton button(L"7", 0, 0, 50, 50, &repeating, KeypadButton::kLargeFont | KeypadButton::kFilled);
  button.LayoutPercent(200, 100);
  EXPECT_TRUE(button.IsAutoRepeat());
  EXPECT_TRUE(button.IsLargeFont());
  EXPECT_TRUE(button.IsFilled());
  EXPECT_FALSE(button.IsFrameless());
  EXPECT_TRUE(button.HitTest({10, 10}));
  EXPECT_FALSE(button.HitTest({100, 10}));  // right edge exclusive
  button.Press();
  EXPECT_EQ(counter.runs, 1);
  button.SetEnabled(false);  // before any paint: only stored
  EXPECT_FALSE(button.HitTest({10, 10}));
  button.Press();
  EXPECT_EQ(counter.runs, 1);
  KeypadButton bare(L"", 0, 0, 1, 1, nullptr, 0);
  bare.Press();
  EXPECT_FALSE(bare.IsAutoRepeat());
}

// Paints buttons in a window of its own and reads the pixels back.
class Pad : public pm::test::SolidWnd {
 public:
  Pad() : SolidWnd(RGB(255, 255, 255)) {}
  std::vector<KeypadButton*> buttons;
  std::vector<bool> pressed;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    for (std::size_t k = 0; k < buttons.size(); ++k) buttons[k]->Paint(dc, pressed[k]);
  }
};

TEST(KeypadButtonLook, PressedFilledFramelessAndDisabledFaces) {
  KeyStyleFixture world{2, 1024, 768};
  Theme& theme = GetTheme();
  CFont font;
  font.CreatePointFont(200, L"Arial");
  Pad pad;
  pad.MakeChild(&world.page, CRect(0, 0, 400, 100));
  KeypadButton plain(L"1", 0, 0, 25, 100, nullptr, 0);
  KeypadButton pressedFrameless(L"", 25, 0, 50, 100, nullptr, KeypadButton::kFrameless);
  KeypadButton filled(L"", 50, 0, 75, 100, nullptr, KeypadButton::kFilled);
  KeypadButton grey(L"\u2588\u2588", 75, 0, 100, 100, nullptr, KeypadButton::kFrameless);
  for (KeypadButton* b : {&plain, &pressedFrameless, &filled, &grey}) {
    b->LayoutPercent(400, 100);
    b->SetFont(&font);
    pad.buttons.push_back(b);
  }
  pad.pressed = {false, true, false, false};
  grey.SetEnabled(false);
  const pm::Surface shot = world.ui.Capture(pad);
  const COLORREF frame = theme.InterfaceColourOf(Theme::kSkinColour3);
  const COLORREF pressedColour = theme.InterfaceColourOf(Theme::kCellSelected1);
  EXPECT_EQ(shot.ColorAt(0, 50), frame);              // plain: framed
  EXPECT_EQ(shot.ColorAt(10, 10), RGB(255, 255, 255));  // not filled
  EXPECT_EQ(shot.ColorAt(100, 50), pressedColour);    // pressed, no frame
  EXPECT_EQ(shot.ColorAt(125, 10), pressedColour);
  EXPECT_EQ(shot.ColorAt(200, 50), frame);
  EXPECT_EQ(shot.ColorAt(210, 10), theme.InterfaceColourOf(Theme::kPanelBackground));
  // The disabled label is drawn in the grey of cell marks: the block glyph's middle.
  EXPECT_EQ(shot.ColorAt(350, 50), theme.InterfaceColourOf(Theme::kCellMark1));
  // Painted, the button knows its window: a change of state repaints its place there.
  EXPECT_EQ(grey.GetOwner(), &pad);
  RECT update;
  EXPECT_FALSE(pad.GetUpdateRect(&update));
  grey.SetEnabled(false);  // no change
  EXPECT_FALSE(pad.GetUpdateRect(&update));
  grey.SetEnabled(true);
  ASSERT_TRUE(pad.GetUpdateRect(&update));
  EXPECT_EQ(CRect(update), CRect(grey.GetRect()));
  pad.DestroyWindow();
  EXPECT_EQ(grey.GetOwner(), nullptr);
  grey.SetEnabled(false);  // the window is gone: only stored
}

}  // namespace
