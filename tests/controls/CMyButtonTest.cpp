// A soft-key button on the test clock: the key messages a click and a hold send to the focus
// window, and when; a capture lost while held; the disabled look; a text too large for the
// button.

#include "controls/keys/CMyButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KeyStyleFixture.h"
#include "controls/MemBitmap.h"
#include "platform/ui/WndDc.h"

namespace {

using pm::test::KeyStyleFixture;

// The focus window: the key messages it gets, with the time.
class KeySink : public pm::test::SolidWnd {
 public:
  KeySink() : SolidWnd(RGB(0, 0, 0)) {}
  struct Got {
    UINT message;
    LPARAM lParam;
    std::uint64_t atMs;
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_F6) got.push_back({message, lParam, pm::SteadyMs()});
    return SolidWnd::WindowProc(message, wParam, lParam);
  }
};

class Buttons : public ::testing::Test {
 protected:
  KeyStyleFixture world{0, 1024, 768};
  KeySink sink;
  CMyButton button;
  CRect rect{300, 300, 400, 360};
  POINT inside{350, 330};
  std::uint64_t t0 = 0;

  void SetUp() override {
    sink.MakeChild(&world.main, CRect(0, 0, 50, 50));
    sink.SetFocus();
    button.CreateButton(&world.main, CMyButton::kBottomRow, rect, VK_F6);
    button.BringWindowToTop();  // over the page window
    world.ui.RunUntilIdle();
    t0 = pm::SteadyMs();
  }
  ButtonPanelEntry Entry(bool repeat, int enabled = 1) {
    ButtonPanelEntry e;
    e.autoRepeat = repeat;
    e.enabled = enabled;
    e.text = L"Go";
    e.font = &GetTheme().KeyFont();
    return e;
  }
  KeySink::Got Down(std::uint64_t at, LPARAM bits = 0) { return {WM_KEYDOWN, bits, t0 + at}; }
  KeySink::Got Up(std::uint64_t at) { return {WM_KEYUP, 0, t0 + at}; }
};

TEST_F(Buttons, ClicksAndHoldsSendTheKeyToTheFocusWindow) {
  const struct {
    const char* name;
    bool repeat;
    std::uint64_t holdMs;
  } cases[] = {{"auto-repeat click", true, 200}, {"auto-repeat hold", true, 1000}, {"no repeat hold", false, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    button.Assign(Entry(c.repeat));
    sink.got.clear();
    t0 = pm::SteadyMs();
    world.ui.PressAt(inside);
    world.ui.AdvanceClock(c.holdMs);
    world.ui.ReleaseAt(inside);
    world.ui.AdvanceClock(100);
    std::vector<KeySink::Got> want{Down(0)};
    if (c.repeat && c.holdMs > 500) {
      for (std::uint64_t at = 530; at <= 980; at += 30) want.push_back(Down(at, kKeyRepeatBit));
    }
    want.push_back(Up(c.repeat || c.holdMs < 500 ? c.holdMs : 500));
    EXPECT_EQ(sink.got, want);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
  }
}

TEST_F(Buttons, LosingTheCaptureWhileHeldStopsTheTimersAndSendsNothingMore) {
  button.Assign(Entry(true));
  world.ui.PressAt(inside);
  world.ui.AdvanceClock(600);
  const std::size_t sent = sink.got.size();
  ASSERT_GE(sent, 3u);
  ReleaseCapture();
  world.ui.AdvanceClock(1000);
  EXPECT_EQ(sink.got.size(), sent);
  world.ui.ReleaseAt(inside);  // the mouse is no longer the button's
  world.ui.RunUntilIdle();
  EXPECT_EQ(sink.got.size(), sent);
}

TEST_F(Buttons, ADisabledButtonShowsItsDisabledFaceOrTheBarColourAndNoText) {
  // White text on a face of one colour: any text pixel would differ from the face.
  ButtonPanelEntry e = Entry(true, 0);
  e.text = L"WWWWWW";
  button.SetFaces(nullptr, nullptr);
  button.Assign(e);
  EXPECT_FALSE(button.IsWindowEnabled());
  const pm::Surface plain = world.ui.Capture(button);
  const COLORREF bar = GetTheme().InterfaceColourOf(Theme::kSkinColour3);
  for (int y = 0; y < plain.Height(); y += 3) {
    for (int x = 0; x < plain.Width(); x += 3) ASSERT_EQ(plain.ColorAt(x, y), bar) << x << "," << y;
  }
  MemBitmap face;
  CBrush faceBrush(RGB(10, 120, 30));
  face.Load(&GetSkin().GetKeyPicture(L"empty-b"), rect.Width(), rect.Height(), &faceBrush, 0);
  ASSERT_FALSE(face.IsEmpty());
  // Drawn from the face alone: the same pixels as the face shown without any text.
  ButtonPanelEntry bare = Entry(true, 1);
  bare.text.Empty();
  button.SetFaces(&face, &face);
  button.Assign(bare);
  const pm::Surface faceOnly = world.ui.Capture(button);
  button.Assign(e);
  const pm::Surface faced = world.ui.Capture(button);
  ASSERT_EQ(faced.Width(), faceOnly.Width());
  int differing = 0;
  for (int y = 0; y < faced.Height(); ++y) {
    for (int x = 0; x < faced.Width(); ++x) differing += faced.ColorAt(x, y) != faceOnly.ColorAt(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
  // Enabled, the same text shows.
  e.enabled = 1;
  button.Assign(e);
  const pm::Surface withText = world.ui.Capture(button);
  differing = 0;
  for (int y = 0; y < faced.Height(); ++y) {
    for (int x = 0; x < faced.Width(); ++x) differing += withText.ColorAt(x, y) != faceOnly.ColorAt(x, y) ? 1 : 0;
  }
  EXPECT_GT(differing, 20);
  e.enabled = 1;
  button.Assign(e);
  EXPECT_TRUE(button.IsWindowEnabled());
}

TEST_F(Buttons, ATextTooLargeIsLaidOutInTheSmallFontAndClippedToTheArea) {
  ButtonPanelEntry e = Entry(true);
  e.text = L"A text far too long for one button of the bottom row, which wraps into many lines and more lines";
  button.Assign(e);
  EXPECT_EQ(button.GetDisplayFont(), &GetTheme().SmallFont());
  CRect client;
  button.GetClientRect(&client);
  const CRect area(client.left + 6, client.top, client.right - 6, client.bottom - 6);
  CRect text = button.GetTextRect();
  CRect inside;
  inside.IntersectRect(text, area);
  EXPECT_EQ(inside, text);
  EXPECT_FALSE(text.IsRectEmpty());
  // A short text keeps its font and sits at the bottom of the area in a classic bottom button,
  // above the face's frame.
  e.text = L"Go";
  button.Assign(e);
  EXPECT_EQ(button.GetDisplayFont(), &GetTheme().KeyFont());
  EXPECT_EQ(button.GetTextRect().bottom, area.bottom);
  ASSERT_TRUE(world.ui.SaveWindowPng(world.main, pm::test::ScreenshotPath(L"button-small-font.png")));
}

// A two-word label in a side button as narrow as the classic columns' (80 px): every line stays
// inside the face's frame on both sides and is measured in the font it shows in, so no letter is
// cut. A short label keeps the wider inset on the marker side.
TEST_F(Buttons, ASideLabelStaysInsideTheFaceFrame) {
  struct Side {
    int kind;
    int left;   // inset from the client's left edge
    int right;  // inset from the client's right edge
  };
  for (const Side side : {Side{CMyButton::kLeftColumn, 6, 6 + 11}, Side{CMyButton::kRightColumn, 6 + 11, 6}}) {
    SCOPED_TRACE(side.kind);
    CMyButton sideButton;
    sideButton.CreateButton(&world.main, side.kind, CRect(500, 100, 580, 180), VK_F7);
    sideButton.BringWindowToTop();
    ButtonPanelEntry e = Entry(false);
    e.text = L"Zoom";
    sideButton.Assign(e);
    CRect client;
    sideButton.GetClientRect(&client);
    EXPECT_GE(sideButton.GetTextRect().left, client.left + side.left);
    EXPECT_LE(sideButton.GetTextRect().right, client.right - side.right);
    e.text = L"Graph Properties";
    sideButton.Assign(e);
    const CRect text = sideButton.GetTextRect();
    EXPECT_GE(text.left, client.left + 6);
    EXPECT_LE(text.right, client.right - 6);
    // The label was measured in the font it shows in: it needs no more room than it was given.
    CClientDC dc(&sideButton);
    CFont* old = dc.SelectObject(sideButton.GetDisplayFont());
    for (const wchar_t* word : {L"Graph", L"Properties"}) {
      EXPECT_LE(dc.GetTextExtent(CString(word)).cx, text.Width()) << (word[0] == L'G' ? "Graph" : "Properties");
    }
    dc.SelectObject(old);
    world.ui.RunUntilIdle();
    ASSERT_TRUE(world.ui.SaveWindowPng(
        world.main, pm::test::ScreenshotPath(L"button-side-label-" + std::to_wstring(side.kind) + L".png")));
  }
}

}  // namespace

namespace {

// A digit key with its hint, as the digit layer of a text entry shows it, in each style: the
// hint's ink lies below the text rectangle and inside the button, whatever font the digit gets.
TEST(ButtonHints, AHintKeepsItsRoomBelowTheText) {
  for (const int style : {0, 2}) {
    KeyStyleFixture world{style, 1280, 1024};
    CMyButton button;
    button.CreateButton(&world.main, CMyButton::kLeftColumn, CRect(0, 100, 90, 180), VK_F2);
    button.BringWindowToTop();
    ButtonPanelEntry e;
    e.enabled = 1;
    e.text = L"0";
    e.font = &GetTheme().DigitFont();
    button.Assign(e);
    const CRect plain = button.GetTextRect();
    e.hint = L".-e";
    e.hintFont = &GetTheme().SmallFont();
    button.Assign(e);
    const CRect text = button.GetTextRect();
    CRect client;
    button.GetClientRect(&client);
    TEXTMETRIC m{};
    {
      CClientDC dc(&button);
      CFont* old = dc.SelectObject(&GetTheme().SmallFont());
      dc.GetTextMetrics(&m);
      dc.SelectObject(old);
    }
    const int baseline = (text.bottom + client.bottom) / 2;
    EXPECT_GE(baseline - m.tmAscent, text.bottom) << "style " << style << ": the hint clears the digit";
    EXPECT_LE(baseline + m.tmDescent, client.bottom) << "style " << style << ": the hint stays in the button";
    EXPECT_LT(text.bottom, plain.bottom) << "style " << style << ": the digit moved up for it";
    EXPECT_EQ(button.GetDisplayFont(), &GetTheme().DigitFont()) << "style " << style << ": the digit keeps its font";
    world.ui.RunUntilIdle();
    ASSERT_TRUE(world.ui.SaveWindowPng(
        world.main, pm::test::ScreenshotPath(L"button-digit-hint-style" + std::to_wstring(style) + L".png")));
    // Without the hint the digit takes the whole height again.
    e.hint.Empty();
    button.Assign(e);
    EXPECT_EQ(button.GetTextRect(), plain) << "style " << style;
  }
}

}  // namespace
