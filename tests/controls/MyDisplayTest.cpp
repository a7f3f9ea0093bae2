// The multi-tap edit field over both key strips (the soft-key bar of style 2 and the function
// buttons of style 0): cycling, holding, accepting, digit pages, the panel's cursor page,
// disabled and keypad keys; then its number readers, lines, focus messages and colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/entry/MyDisplay.h"
#include "controls/keys/BtnKeyboardSwitcher.h"
#include "controls/keys/BtnWindows.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/KeyCaption.h"
#include "controls/keys/SoftKeyBar.h"

namespace {

using pm::test::DialogScene;

// A parent that keeps the field's focus messages (lParam: 0 gained, 1 lost).
class FocusParent : public CWnd {
 public:
  // Grows by one entry for each focus message, in order of arrival; fields holds the wParam at the
  // same index.
  std::vector<LPARAM> focus;
  std::vector<WPARAM> fields;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == MyDisplay::kFocusMessage) {
      focus.push_back(lParam);
      fields.push_back(wParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  // Building and dropping a CPaintDC validates the update region; without it Windows would keep
  // sending WM_PAINT.
  void OnPaint() override { CPaintDC dc(this); }
};

// The scene of one key strip with a text field on the page.
class MultiTapScene : public DialogScene {
 protected:
  explicit MultiTapScene(int style) : DialogScene(style) {}

  void SetUp() override {
    DialogScene::SetUp();
    white.CreateSolidBrush(RGB(255, 255, 255));
    grey.CreateSolidBrush(RGB(200, 200, 200));
    ASSERT_TRUE(parent.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), &page, 3));
  }
  // Takes things down in reverse: the field before its parent, both before the base scene. The
  // keyboard is restored only if Switch() entered it, which the soft-key tests never do.
  void TearDown() override {
    field.DestroyWindow();
    parent.DestroyWindow();
    if (switched_) switcher_.Restore();
    DialogScene::TearDown();
  }

  bool SoftKeys() const { return style_ >= 2; }
  // Gives the new field the focus and drains the queue, so the parent has already seen a
  // focus-gained message when the test goes on. An ASSERT failure here leaves only this helper,
  // not the test.
  void MakeField(bool multiLine = false, int limit = 100) {
    ASSERT_TRUE(field.Create(&parent, &GetTheme().KeyFont(), RGB(0, 0, 0), &white, &grey, 0, limit, 10, 10, 400,
                             multiLine ? 120 : 40, multiLine, false));
    field.SetFocus();
    ui.RunUntilIdle();
  }
  // Letter pages: upper, lower (and the panel's cursor page); page 1 is the lower case.
  void LetterEntry(bool listKeys = false) {
    // Both branches end on page 1. The bar jumps to it by number, while the panel is loaded first
    // and then turned one page forward.
    if (SoftKeys()) {
      GetSoftKeyBar().RebuildLayers(CString(), true, true, true, false, false);
      GetSoftKeyBar().SetLayer(1);
    } else {
      Switch();
      GetKeyboardPanel().LoadTextEntryPage(1, CString(), listKeys, true);
      NextPanelPage();
    }
  }
  void DigitEntry() {
    if (SoftKeys()) {
      GetSoftKeyBar().RebuildLayers(CString(), true, false, false, false, false);
    } else {
      Switch();
      GetKeyboardPanel().LoadDigitPage(1, false);
    }
  }
  // The key code of letter key k on this strip.
  UINT Key(int k) const {
    // The panel's codes follow no sequence, so they are looked up: key 2 is VK_F3 there, but VK_F2
    // + 2 = VK_F4 on the bar. VK_F10 is not among them, since it turns the panel's pages.
    static const UINT panel[10] = {VK_DOWN, VK_F2, VK_F3, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_RIGHT, VK_LEFT};
    return SoftKeys() ? VK_F2 + static_cast<UINT>(k) : panel[k];
  }
  // Drains the queue after each tap but leaves the test clock alone, so repeated taps fall inside
  // one acceptance pause and count as cycling.
  void Tap(int k, int times = 1) {
    for (int i = 0; i < times; ++i) {
      ui.PostKey(Key(k));
      ui.RunUntilIdle();
    }
  }
  CString Text() {
    CString t;
    field.GetWindowText(t);
    return t;
  }
  std::pair<int, int> Sel() {
    DWORD s = 0;
    DWORD e = 0;
    field.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {static_cast<int>(s), static_cast<int>(e)};
  }

  CBrush white;
  CBrush grey;
  FocusParent parent;
  MyDisplay field;

 private:
  void Switch() {
    switcher_.Enter();
    switched_ = true;
  }
  BtnKeyboardSwitcher switcher_;
  bool switched_ = false;
};

class MultiTap : public MultiTapScene, public ::testing::WithParamInterface<int> {
 protected:
  MultiTap() : MultiTapScene(GetParam()) {}
};

// Key 2 cycles a, b, c, 2, so the fifth tap is back at the first: (5 - 1) % 4 = 0 gives a. The
// character stays selected for 1000 ms after the last tap; at 999 ms it is still pending, and one
// millisecond later the caret stands behind it.
TEST_P(MultiTap, TappingCyclesAndAPauseAccepts) {
  struct Case {
    int taps;
    const wchar_t* text;
  };
  for (const Case& c : {Case{1, L"a"}, Case{3, L"c"}, Case{4, L"2"}, Case{5, L"a"}}) {
    SCOPED_TRACE(c.taps);
    LetterEntry();
    MakeField();
    Tap(2, c.taps);
    EXPECT_EQ(Text(), CString(c.text));
    EXPECT_EQ(Sel(), std::make_pair(0, 1));  // shown selected, not yet accepted
    EXPECT_EQ(field.GetPendingKey(), 2);
    ui.AdvanceClock(999);
    EXPECT_EQ(Sel(), std::make_pair(0, 1));
    ui.AdvanceClock(1);
    EXPECT_EQ(Sel(), std::make_pair(1, 1));
    EXPECT_EQ(field.GetPendingKey(), -1);
    field.DestroyWindow();
  }
}

// A held key takes its first step after 2000 ms and further ones 500 ms apart: p until 1999, q at
// 2000, r at 2500, s at 3000, 7 at 3500. The one-second acceptance pause does not cut in while the
// key is down; after the release, 1000 ms are enough to accept.
TEST_P(MultiTap, HoldingStepsOnItsOwn) {
  LetterEntry();
  MakeField();
  ui.PostKeyDown(Key(7));
  ui.RunUntilIdle();
  EXPECT_EQ(Text(), CString(L"p"));
  // The keyboard's own repeats are ignored while held.
  ui.PostKeyDown(Key(7));
  ui.RunUntilIdle();
  EXPECT_EQ(Text(), CString(L"p"));
  const std::vector<std::pair<int, const wchar_t*>> steps = {{1999, L"p"}, {2000, L"q"}, {2500, L"r"},
                                                             {3000, L"s"}, {3500, L"7"}};
  int now = 0;
  for (const auto& [at, text] : steps) {
    // The table holds times since the key went down, but AdvanceClock() takes a step: 1999, then
    // 1, then 500 each.
    ui.AdvanceClock(static_cast<std::uint64_t>(at - now));
    now = at;
    EXPECT_EQ(Text(), CString(text)) << at;
  }
  ui.PostKeyUp(Key(7));
  ui.RunUntilIdle();
  ui.AdvanceClock(1000);
  EXPECT_EQ(Sel(), std::make_pair(1, 1));
  EXPECT_EQ(Text(), CString(L"7"));
}

TEST_P(MultiTap, AnotherKeyAcceptsAtOnce) {
  LetterEntry();
  MakeField();
  Tap(2);
  Tap(3);
  EXPECT_EQ(Text(), CString(L"ad"));
  EXPECT_EQ(Sel(), std::make_pair(1, 2));
  EXPECT_EQ(field.GetPendingKey(), 3);
  // A key of no letter (Home) leaves the pending character selected and goes on.
  ui.PostKey(VK_HOME);
  ui.RunUntilIdle();
  EXPECT_EQ(field.GetPendingKey(), -1);
  EXPECT_EQ(Text(), CString(L"ad"));
}

// Keys 1 to 9 type without cycling, so nothing is pending and the caret ends at 9. Key 0 has four
// characters; each tap replaces the last one, and the fifth wraps to 0. Key 5 then keeps that 0
// and adds its digit, giving 12345678905.
TEST_P(MultiTap, DigitPageTypesDigitsAtOnceAndKeyZeroCycles) {
  DigitEntry();
  MakeField();
  for (int k = 1; k <= 9; ++k) Tap(k);
  EXPECT_EQ(Text(), CString(L"123456789"));
  EXPECT_EQ(field.GetPendingKey(), -1);
  EXPECT_EQ(Sel(), std::make_pair(9, 9));
  const wchar_t* cycle[] = {L"0", L".", L"-", L"e", L"0"};
  for (int i = 0; i < 5; ++i) {
    Tap(0);
    EXPECT_EQ(Text(), CString(L"123456789") + cycle[i]) << i;
  }
  // A digit key accepts the pending character before typing.
  Tap(5);
  EXPECT_EQ(Text(), CString(L"12345678905"));
}

TEST_P(MultiTap, DisabledKeysAreSwallowedAndKeypadKeysPass) {
  LetterEntry();
  MakeField();
  Tap(2);
  // Keys F13 to F24 are the instrument keypad's: untouched, the pending character stays.
  MSG keypad{field.m_hWnd, WM_KEYDOWN, VK_F13, 0, 0, {0, 0}};
  EXPECT_FALSE(field.PreTranslateMessage(&keypad));
  EXPECT_EQ(field.GetPendingKey(), 2);
  // Releasing the key and waiting 1000 ms accepts a, so nothing is pending when the disabled key
  // is tried.
  ui.PostKeyUp(Key(2));
  ui.AdvanceClock(1000);
  if (SoftKeys()) {
    GetSoftKeyBar().SetKeyLabel(3, CString(L"-"), false, nullptr, nullptr);
  } else {
    const auto& keys = BtnWindows::kKeys;
    // Panel buttons are numbered by the place of their key code in kKeys, not by letter key, so
    // key 3 (VK_F5) is searched for first.
    const auto b = std::find(keys.begin(), keys.end(), Key(3)) - keys.begin();
    GetBtnWindows().Button(static_cast<int>(b)).EnableWindow(FALSE);
  }
  const int page = SoftKeys() ? GetSoftKeyBar().GetCurrentLayer() : GetActivePanelPage();
  Tap(3);
  EXPECT_EQ(Text(), CString(L"a"));
  EXPECT_EQ(SoftKeys() ? GetSoftKeyBar().GetCurrentLayer() : GetActivePanelPage(), page);
}

TEST_P(MultiTap, ThePageKeySwitchesPagesAndTypesNothing) {
  LetterEntry();
  MakeField();
  // Starting from page 1, one press leads to page 2. On the bar that is the digit layer, where key
  // 2 types 2 at once; the panel has its cursor page there, so no typing is tried on it.
  const UINT pageKey = SoftKeys() ? VK_TAB : VK_F10;
  ui.PostKey(pageKey);
  ui.RunUntilIdle();
  EXPECT_EQ(SoftKeys() ? GetSoftKeyBar().GetCurrentLayer() : GetActivePanelPage(), 2);
  EXPECT_EQ(Text(), CString());
  if (SoftKeys()) {
    Tap(2);  // the digit layer
    EXPECT_EQ(Text(), CString(L"2"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothKeyStrips, MultiTap, ::testing::Values(2, 0),
                         [](const auto& info) { return info.param >= 2 ? "SoftKeyBar" : "ButtonPanel"; });

class PanelCursorPage : public MultiTapScene {
 protected:
  PanelCursorPage() : MultiTapScene(0) {}
};

// Each step builds on the one before. In the text, c is at offset 4 and d at 5, because the line
// break takes 2 and 3. From 5, Up goes to column 1 of the first line and Down returns; Delete then
// removes d, and Backspace removes c, leaving the caret at 4.
TEST_F(PanelCursorPage, ButtonsActAsCursorKeys) {
  LetterEntry(true);  // with the list keys F2 and F3
  NextPanelPage();     // the last page: cursor keys
  ASSERT_EQ(GetActivePanelPage(), GetActivePanelLastPage());
  MakeField(true);
  field.SetWindowText(L"ab\r\ncd");
  field.SendMessage(EM_SETSEL, 5, 5);  // after "c"
  struct Step {
    UINT key;
    const wchar_t* text;
    std::pair<int, int> sel;
  };
  const std::vector<Step> steps = {
      {VK_F2, L"ab\r\ncd", {1, 1}},   // F2: Up
      {VK_F3, L"ab\r\ncd", {5, 5}},   // F3: Down
      {VK_DOWN, L"ab\r\nc", {5, 5}},  // Down: Delete
      {VK_UP, L"ab\r\n", {4, 4}},     // Up: Backspace
  };
  for (const Step& s : steps) {
    ui.PostKey(s.key);
    ui.RunUntilIdle();
    EXPECT_EQ(Text(), CString(s.text)) << s.key;
    EXPECT_EQ(Sel(), s.sel) << s.key;
  }
}

// The first letter is accepted by the pause and the second is still pending, so it is selected;
// Backspace deletes just that selection and a remains.
TEST_F(PanelCursorPage, UpIsBackspaceOnALetterPageToo) {
  LetterEntry();
  MakeField();
  Tap(2);
  ui.PostKeyUp(Key(2));
  ui.AdvanceClock(1000);
  Tap(3);
  ui.PostKey(VK_UP);
  ui.RunUntilIdle();
  EXPECT_EQ(Text(), CString(L"a"));
}

// A key strip of the test's own: one page whose captions the test writes.
class FakeStrip : public MyDisplay::KeyboardInterface {
 public:
  KeyCaption captions[10];
  void NextPage() override {}
  int GetLastPage() override { return 0; }
  int GetPage() override { return 0; }
  const KeyCaption* GetKeyTable(int) override { return captions; }
  int GetKeyIndex(UINT vk) override { return vk >= '0' && vk <= '9' ? static_cast<int>(vk - '0') : -1; }
  UINT GetPageKey() override { return 0; }
  bool IsKeyActive(UINT) override { return true; }
  bool IsControlPage(int) override { return false; }
  UINT TranslateKey(int, UINT vk) override { return vk; }
};

class FieldTest : public MultiTapScene {
 protected:
  FieldTest() : MultiTapScene(2) {}
};

// The characters of key 4 are all excluded, so its count is 0: a tap types nothing and leaves no
// pending key. Key 5 keeps two, so the third tap is (3 - 1) % 2 = 0, back to j.
TEST_F(FieldTest, ACaptionWithoutCharactersTypesNothing) {
  MakeField();
  auto strip = std::make_unique<FakeStrip>();
  strip->captions[4].Set(CString(L"4@ghi4@GHI"), CString(L"ghi4"));  // all excluded
  strip->captions[5].Set(CString(L"5@jk@JK"), CString());
  EXPECT_EQ(strip->captions[4].charCount, 0);
  field.SetKeyboardInterface(std::move(strip));
  ui.PostKey('4');
  ui.RunUntilIdle();
  EXPECT_EQ(Text(), CString());
  EXPECT_EQ(field.GetPendingKey(), -1);
  ui.PostKey('5');
  ui.PostKey('5');
  ui.PostKey('5');
  ui.RunUntilIdle();
  EXPECT_EQ(Text(), CString(L"j"));  // j, k, then back to j
}

TEST_F(FieldTest, NumberReaders) {
  MakeField();
  struct DoubleCase {
    const wchar_t* text;
    double value;
  };
  for (const DoubleCase& c : {DoubleCase{L"", DBL_MAX}, {L"abc", DBL_MAX}, {L"nan", DBL_MAX}, {L"inf", DBL_MAX},
                              {L"1e999", DBL_MAX}, {L"12.5abc", 12.5}, {L" -3e2", -300.0}, {L"0", 0.0}}) {
    field.SetWindowText(c.text);
    EXPECT_EQ(field.GetDouble(), c.value) << c.text;
  }
  struct IntCase {
    const wchar_t* text;
    bool ok;
    int value;
  };
  for (const IntCase& c : {IntCase{L"42", true, 42}, {L"-2147483648", true, INT_MIN}, {L"12abc", true, 12},
                           {L"abc", false, 7}, {L"", false, 7}, {L"2147483648", false, 7},
                           {L"99999999999999999999", false, 7}}) {
    // Preset to 7 so that a failed read shows it left the caller's value alone; 2147483648 is one
    // above INT_MAX and fails that way.
    int out = 7;
    field.SetWindowText(c.text);
    EXPECT_EQ(field.GetInt(&out), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
  // The typed flag: set by typing, cleared by reading.
  EXPECT_FALSE(field.IsTyped());
  ui.PostChar(L'3');
  ui.RunUntilIdle();
  EXPECT_TRUE(field.IsTyped());
  field.GetDouble();
  EXPECT_FALSE(field.IsTyped());
}

TEST_F(FieldTest, LinesAndChangedTexts) {
  MakeField(false);
  field.SetWindowText(L"one");
  field.AppendLine(CString(L"two"));
  field.NewLine();
  EXPECT_EQ(Text(), CString(L"one"));  // a single-line field takes no lines
  field.DestroyWindow();
  MakeField(true);
  field.AppendLine(CString(L"one"));
  field.AppendLine(CString(L"two"));
  EXPECT_EQ(Text(), CString(L"one\r\ntwo"));
  // Puts the caret between "one" and its line break, so NewLine() adds a second break there and an
  // empty line appears.
  field.SendMessage(EM_SETSEL, 3, 3);
  field.NewLine();
  EXPECT_EQ(Text(), CString(L"one\r\n\r\ntwo"));
  // The same text keeps the selection; a new one replaces it.
  field.SendMessage(EM_SETSEL, 1, 2);
  field.SetTextIfChanged(L"one\r\n\r\ntwo");
  EXPECT_EQ(Sel(), std::make_pair(1, 2));
  field.SetTextIfChanged(L"x");
  EXPECT_EQ(Text(), CString(L"x"));
}

TEST_F(FieldTest, FocusChangesAreToldToTheParentAndColourTheField) {
  MakeField();
  ui.RunUntilIdle();
  // Drops the message from MakeField(), so the list checked below starts with the loss.
  parent.focus.clear();
  pm::Surface focused = ui.Capture(field);
  // The field is empty and the point lies 5 pixels from its right edge, so only the background
  // brush shows; 0xC8 below is the 200 of the grey brush.
  EXPECT_EQ(focused.PixelAt(395, 5), 0xFFFFFFFFu);  // focus brush
  page.SetFocus();
  ui.RunUntilIdle();
  pm::Surface unfocused = ui.Capture(field);
  EXPECT_EQ(unfocused.PixelAt(395, 5), 0xFFC8C8C8u);  // normal brush
  field.SetFocus();
  ui.RunUntilIdle();
  EXPECT_EQ(parent.focus, (std::vector<LPARAM>{1, 0}));
  EXPECT_EQ(parent.fields.back(), reinterpret_cast<WPARAM>(field.m_hWnd));
}

TEST_F(FieldTest, ClicksWithoutTheFocusAreIgnoredUnlessClickThrough) {
  MakeField();
  page.SetFocus();
  ui.RunUntilIdle();
  CRect r;
  field.GetWindowRect(&r);
  ui.Tap({r.left + 20, r.top + 20});
  ui.RunUntilIdle();
  EXPECT_NE(CWnd::GetFocus(), &field);
  field.SetClickThrough(true);
  ui.Tap({r.left + 20, r.top + 20});
  ui.RunUntilIdle();
  EXPECT_EQ(CWnd::GetFocus(), &field);
}

TEST_F(FieldTest, SelectOnFocusSelectsAllOfASingleLineField) {
  ASSERT_TRUE(field.Create(&parent, nullptr, 0, &white, &grey, 0, -5, 10, 10, 300, 40, false, true));
  EXPECT_EQ(field.SendMessage(EM_GETLIMITTEXT), CEdit::kDefaultLimit);  // negative limit: default
  field.SetWindowText(L"1480");
  field.SetFocus();
  ui.RunUntilIdle();
  EXPECT_EQ(Sel(), std::make_pair(0, 4));
}

TEST_F(FieldTest, AFieldDestroyedWhileATimerRunsGetsNoLateTimer) {
  GetSoftKeyBar().RebuildLayers(CString(), false, true, false, false, false);
  MakeField();
  // VK_F4 is key 2 on the bar, pressed and not released, so a timer is running when the window
  // goes. The 5000 ms afterwards pass the first hold step at 2000, so a timer that outlived the
  // window would have fired.
  ui.PostKeyDown(VK_F4);
  ui.RunUntilIdle();
  EXPECT_EQ(field.GetPendingKey(), 2);
  field.DestroyWindow();
  parent.focus.clear();
  ui.AdvanceClock(5000);
  EXPECT_EQ(Text(), CString());
}

}  // namespace
