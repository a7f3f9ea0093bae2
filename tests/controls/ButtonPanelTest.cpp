// The function button panel of the classic styles: pages, writes that reach a window only
// when its page and panel are shown, the keyboard panel's switcher, the standard and the
// text-entry pages, the letter keys and the key labels; and the fifteen buttons in styles 0
// and 1 on screenshots.

#include "controls/keys/ButtonPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KeyStyleFixture.h"
#include "controls/keys/BtnKeyboardSwitcher.h"
#include "controls/MemBitmap.h"
#include "controls/MyStaticDisplay.h"
#include "controls/Theme.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/ThemeFonts.h"
#include "settings/texts/TextsMenus.h"

namespace {

using pm::test::KeyStyleFixture;

// Members are built in the order they are declared, so the key style world exists before the
// references to the standard panel and the button windows are taken. The tests compare two places:
// what a panel stores for a button and page (GetEntry on the panel) and what the button window
// currently holds.
class Panel : public ::testing::Test {
 protected:
  KeyStyleFixture world{0, 1024, 768};
  ButtonPanel& standard = GetStandardPanel();
  BtnWindows& windows = GetBtnWindows();
  // Reads the entry held by the window, not the panel's own store, so a write that stayed in the
  // panel does not appear here. It returns a reference; a caller that turns pages must copy the
  // text first.
  const CString& Shown(int button) { return windows.Button(button).GetEntry().ShownText(); }
};

TEST_F(Panel, ButtonsSitInTheirColumnsWithTheirKeys) {
  // Indexed by button number. The virtual key code doubles as the window's control ID, and later
  // tests rely on this mapping: button 4 is VK_F3, buttons 10, 11, 13 and 14 are the arrows.
  const UINT keys[15] = {VK_F10, VK_TAB, VK_ESCAPE, VK_F2, VK_F3, VK_F5, VK_F6, VK_F7,
                         VK_F8,  VK_F9,  VK_RIGHT,  VK_LEFT, VK_RETURN, VK_DOWN, VK_UP};
  for (int b = 0; b < 15; ++b) {
    EXPECT_EQ(windows.Button(b).GetDlgCtrlID(), static_cast<int>(keys[b])) << b;
    WINDOWPLACEMENT p;
    windows.Button(b).GetWindowPlacement(&p);
    const auto k = static_cast<std::size_t>(b % 5);
    // The left and bottom columns count forward, but the right one is numbered from its far end:
    // button 10 gives k = 0 and takes right[4], button 14 gives k = 4 and takes right[0].
    const RECT& want = b < 5 ? SoftKeyButtons.left[k] : b < 10 ? SoftKeyButtons.bottom[k] : SoftKeyButtons.right[4 - k];
    EXPECT_EQ(CRect(p.rcNormalPosition), CRect(want)) << b;
  }
  EXPECT_EQ(windows.GetParentWindow(), &world.main);
}

TEST_F(Panel, PagesAdvanceWrapAndRefuseWhatIsNotThere) {
  standard.Reset(3);
  standard.SetButtonWithText(5, nullptr, L"p0", 1, 0);
  standard.SetButtonWithText(5, nullptr, L"p1", 1, 1);
  standard.SetButtonWithText(5, nullptr, L"p2", 1, 2);
  std::vector<int> pages;
  std::vector<std::wstring> shown;
  // Page and text are recorded before stepping, so four turns over three pages give 0, 1, 2 and
  // the wrapped 0. The step in the fourth turn then leaves page 1 current.
  for (int k = 0; k < 4; ++k) {
    pages.push_back(standard.GetPage());
    shown.push_back(Shown(5).GetString());
    NextPanelPage();
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"p0", L"p1", L"p2", L"p0"}));
  // The last page is an index, not a count: three pages give 2.
  EXPECT_EQ(GetActivePanelLastPage(), 2);

  standard.SetPage(1);
  // Drains the paints left by the page turns. Without this, the update regions tested below could
  // come from those turns and would say nothing about the refused SetPage calls.
  world.ui.RunUntilIdle();
  standard.SetPage(1);  // the current page: nothing
  standard.SetPage(3);  // beyond the count: nothing
  standard.SetPage(-1);
  EXPECT_EQ(standard.GetPage(), 1);
  RECT update;
  for (int b = 0; b < 15; ++b) EXPECT_FALSE(windows.Button(b).GetUpdateRect(&update)) << b;

  standard.Reset(1);
  standard.SetPage(0);
  // With a single page the step wraps from 0 straight back to 0.
  standard.NextPage();
  EXPECT_EQ(standard.GetPage(), 0);
}

TEST_F(Panel, WritesReachAWindowOnlyWhenTheirPageAndPanelAreShown) {
  standard.Reset(2);
  // Pending paints are cleared first, so an update region found on button 7 could only come from
  // the write to the page that is not shown.
  world.ui.RunUntilIdle();
  standard.SetButtonWithText(7, nullptr, L"later", 1, 1);
  EXPECT_EQ(Shown(7), L"");
  RECT update;
  EXPECT_FALSE(windows.Button(7).GetUpdateRect(&update));
  standard.NextPage();
  EXPECT_EQ(Shown(7), L"later");

  BtnKeyboardSwitcher switcher;
  switcher.Enter();
  EXPECT_TRUE(GetKeyboardPanel().IsActive());
  // Page 1 is the standard panel's current page here, so the write is held back only because the
  // keyboard panel owns the windows. The panel still stores it, and Restore brings it to the
  // window.
  standard.SetButtonWithText(8, nullptr, L"hidden", 1, 1);
  EXPECT_EQ(Shown(8), L"");
  switcher.Restore();
  EXPECT_EQ(Shown(8), L"hidden");
  EXPECT_EQ(Shown(7), L"later");

  // Bad indexes write nothing.
  standard.SetButtonWithText(15, nullptr, L"x", 1, 0);
  // Valid buttons run from 0 to 14, so 15 and -1 lie just outside either end. The page 3 used next
  // is beyond the two pages set by Reset.
  standard.SetButtonWithText(-1, nullptr, L"x", 1, 0);
  standard.SetButtonWithText(0, nullptr, L"x", 1, 3);
  standard.SetButtonEnabled(20, 1, 0);
  EXPECT_EQ(standard.GetEntry(0, 0).text, L"");
  EXPECT_EQ(standard.GetEntry(0, 2).text, L"");
}

TEST_F(Panel, SingleFieldSettersAndTextReferences) {
  standard.Reset(1);
  standard.SetButtonWithText(3, nullptr, L"own", 1, 0);
  // SetButton replaces the whole text source: with a null reference the button's own text "own"
  // goes too, instead of staying as a fallback.
  standard.SetButton(3, nullptr, nullptr, 1, 0);  // no reference: no text either
  EXPECT_EQ(Shown(3), L"");
  standard.SetButtonTextRef(4, &g_TextsButtons.Tab, 0);
  EXPECT_EQ(Shown(4), L"Tab");
  // The comparison is with the text as shown, so an equal text leaves the reference in place. A
  // different one becomes the button's own text and drops the reference, as the next steps show.
  standard.SetButtonTextIfChanged(4, L"Tab", 0);
  EXPECT_EQ(standard.GetEntry(4, 0).textRef, &g_TextsButtons.Tab);  // same text: kept
  standard.SetButtonTextIfChanged(4, L"Next", 0);
  EXPECT_EQ(standard.GetEntry(4, 0).textRef, nullptr);
  EXPECT_EQ(Shown(4), L"Next");
  standard.SetButtonEnabled(4, 0, 0);
  EXPECT_FALSE(windows.Button(4).IsWindowEnabled());
  // The lookup goes from key to button: VK_F3 belongs to button 4, disabled just above, and VK_F2
  // to button 3, which was written as enabled.
  EXPECT_FALSE(IsSoftKeyEnabledForKey(standard, VK_F3));
  EXPECT_TRUE(IsSoftKeyEnabledForKey(standard, VK_F2));
  EXPECT_TRUE(IsSoftKeyEnabledForKey(standard, VK_F4));  // no button: counts as enabled
}

TEST_F(Panel, NestedSwitchersGiveBackTheEarlierKeyboardPanel) {
  BtnKeyboardSwitcher outer;
  outer.Enter();
  ButtonPanel& keyboard = GetKeyboardPanel();
  keyboard.LoadTextEntryPage(1, CString(), false, true);
  EXPECT_EQ(Shown(4), L"2\nABC");
  {
    // Both switchers share the one keyboard panel, so the digit page overwrites the outer
    // text-entry page. The inner Restore must therefore bring back the panel's earlier contents,
    // three pages instead of two, and not merely change which panel is active.
    BtnKeyboardSwitcher inner;
    inner.Enter();
    keyboard.LoadDigitPage(0, false);
    EXPECT_EQ(Shown(4), L"2");
    EXPECT_EQ(keyboard.GetPageCount(), 2);
    inner.Restore();
  }
  EXPECT_TRUE(keyboard.IsActive());
  EXPECT_EQ(keyboard.GetPageCount(), 3);
  EXPECT_EQ(Shown(4), L"2\nABC");
  // Switchers are undone in reverse order; only the outermost Restore hands the windows back to
  // the standard panel.
  outer.Restore();
  EXPECT_TRUE(standard.IsActive());
  for (int b = 0; b < 15; ++b) EXPECT_EQ(windows.Button(b).GetEntry(), standard.GetEntry(b, standard.GetPage())) << b;
}

TEST_F(Panel, StandardPageHasArrowsThatRepeatOkAndCancel) {
  // The only 0 passed comes back as the enabled state of button 10, the right arrow, while button
  // 11, the left one, stays enabled.
  standard.ResetStandard(1, 0, 1, 1);
  EXPECT_EQ(standard.GetPageCount(), 1);
  for (int b = 0; b < 15; ++b) {
    const bool arrow = b == 10 || b == 11 || b == 13 || b == 14;
    EXPECT_EQ(standard.GetEntry(b, 0).autoRepeat, arrow) << b;
  }
  EXPECT_EQ(standard.GetEntry(11, 0).enabled, 1);
  EXPECT_EQ(standard.GetEntry(10, 0).enabled, 0);
  EXPECT_EQ(standard.GetEntry(11, 0).picture, GetButtonPicture(ButtonPicture::kLeft));
  EXPECT_NE(GetButtonPicture(ButtonPicture::kLeft), nullptr);
  EXPECT_EQ(Shown(12), L"OK");
  EXPECT_EQ(Shown(2), L"Cancel");
  EXPECT_EQ(standard.GetEntry(12, 0).picture, GetButtonPicture(ButtonPicture::kStart));
  // Button 3 is not an arrow and did not repeat before, so its flag can only come from the last
  // argument of ClearPage.
  standard.ClearPage(0, 1, true);
  EXPECT_TRUE(standard.GetEntry(3, 0).autoRepeat);
}

// Key pictures made anew (a skin change): the standard page's arrows take the new ones.
TEST_F(Panel, FixedArrowButtonsTakeTheKeyPicturesMadeAgain) {
  standard.ResetStandard(1, 1, 1, 1);
  // Puts a text on an arrow button, so the end of the test can show that the refresh rewrites the
  // whole entry: the text is gone, not just the picture replaced.
  standard.SetButtonTextIfChanged(14, L"Up", 0);
  // Kept only to compare addresses. It must not be used as a picture once LoadButtonBitmaps has
  // run.
  MemBitmap* oldUp = GetButtonPicture(ButtonPicture::kUp);
  LoadButtonBitmaps();
  // The comparisons below prove something only if the new picture has another address than the old
  // one.
  ASSERT_NE(GetButtonPicture(ButtonPicture::kUp), oldUp);
  RefreshFixedPanelButtons();
  const struct {
    int button;
    ButtonPicture picture;
  } arrows[] = {{14, ButtonPicture::kUp}, {13, ButtonPicture::kDown}, {11, ButtonPicture::kLeft},
                {10, ButtonPicture::kRight}};
  // Both the panel's stored entry and the window's copy must change; a window left with the old
  // pointer would draw a picture that has been replaced.
  for (const auto& a : arrows) {
    EXPECT_EQ(standard.GetEntry(a.button, 0).picture, GetButtonPicture(a.picture)) << a.button;
    EXPECT_EQ(windows.Button(a.button).GetEntry().picture, GetButtonPicture(a.picture)) << a.button;
  }
  EXPECT_EQ(Shown(14), L"");
}

// The theme's fonts made again (another size): only the active panel's windows measure anew.
TEST_F(Panel, ApplyFontsLaysEveryTextOutInItsEntrysFontAgain) {
  standard.Reset(1);
  standard.SetButtonWithText(5, nullptr, L"Go", 1, 0);
  const int before = windows.Button(5).GetTextRect().Width();
  ASSERT_GT(before, 0);
  CFont& key = GetTheme().KeyFont();
  // The font is made again one and a half times as high, for example 20 becomes 30, in the theme's
  // own CFont object. Text already laid out keeps its old width until ApplyFonts measures it
  // again.
  ASSERT_TRUE(CreateThemeFontByHeight(key, GetFontHeight(&key) * 3 / 2, true));
  BtnKeyboardSwitcher switcher;
  switcher.Enter();
  standard.ApplyFonts();  // inactive: nothing
  switcher.Restore();
  // Restore alone does not measure again either, so the old width proves that the call on the
  // inactive panel had no effect.
  EXPECT_EQ(windows.Button(5).GetTextRect().Width(), before);
  standard.ApplyFonts();
  EXPECT_GT(windows.Button(5).GetTextRect().Width(), before);
  RECT update;
  EXPECT_TRUE(windows.Button(5).GetUpdateRect(&update));
}

TEST_F(Panel, LetterKeysOfTheKeypad) {
  const struct {
    UINT vk;
    int letter;
  } cases[] = {{VK_DOWN, 0}, {VK_F2, 1}, {VK_F3, 2},    {VK_F9, 7},   {VK_RIGHT, 8},
               {VK_LEFT, 9}, {VK_F4, 12}, {VK_RETURN, 12}, {'A', 12}, {VK_UP, 12}};
  for (const auto& c : cases) EXPECT_EQ(KeyToLetterKey(c.vk), c.letter) << c.vk;
  EXPECT_TRUE(IsArrowKey(VK_UP));
  EXPECT_FALSE(IsArrowKey(VK_HOME));
}

TEST_F(Panel, TextEntryPagesWithLowerCase) {
  BtnKeyboardSwitcher switcher;
  switcher.Enter();
  ButtonPanel& keyboard = GetKeyboardPanel();
  keyboard.LoadTextEntryPage(1, CString(), true, true);
  ASSERT_EQ(keyboard.GetPageCount(), 3);
  // These five buttons must be the same on all three pages, so that turning the page changes only
  // the character and editing keys.
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(keyboard.GetEntry(0, p).ShownText(), L"Shift\nA/a/<->") << p;
    EXPECT_EQ(keyboard.GetEntry(12, p).ShownText(), L"OK") << p;
    EXPECT_EQ(keyboard.GetEntry(2, p).ShownText(), L"Cancel") << p;
    EXPECT_EQ(keyboard.GetEntry(1, p).ShownText(), L"Tab") << p;
    EXPECT_EQ(keyboard.GetEntry(14, p).ShownText(), L"BackSp") << p;
  }
  EXPECT_EQ(keyboard.GetEntry(4, 0).ShownText(), L"2\nABC");
  EXPECT_EQ(keyboard.GetEntry(4, 1).ShownText(), L"2\nabc");
  EXPECT_EQ(keyboard.GetEntry(13, 0).ShownText(), L"0\n.,;");
  // Page 2 is for editing: buttons that carry characters on the first two pages become cursor
  // arrows and Del.
  EXPECT_EQ(keyboard.GetEntry(11, 2).picture, GetButtonPicture(ButtonPicture::kLeft));
  EXPECT_EQ(keyboard.GetEntry(10, 2).picture, GetButtonPicture(ButtonPicture::kRight));
  EXPECT_EQ(keyboard.GetEntry(13, 2).ShownText(), L"Del");
  EXPECT_EQ(keyboard.GetEntry(3, 2).picture, GetButtonPicture(ButtonPicture::kUpMirrored));
  EXPECT_EQ(keyboard.GetEntry(4, 2).picture, GetButtonPicture(ButtonPicture::kDownMirrored));
  // The character tables use the same index as KeyToLetterKey: 2 is the key of button 4. The digit
  // comes last in the string, although the label shows it first.
  EXPECT_EQ(GetActivePanelUpperKeys()[2].chars, L"ABC2");
  EXPECT_EQ(GetActivePanelLowerKeys()[2].chars, L"abc2");
  // What is shown is page 0.
  EXPECT_EQ(Shown(4), L"2\nABC");
  ASSERT_TRUE(world.ui.SaveWindowPng(world.main, pm::test::ScreenshotPath(L"panel-style0-text-entry.png")));

  keyboard.LoadTextEntryPage(0, CString(), false, false);
  EXPECT_EQ(keyboard.GetPageCount(), 2);
  EXPECT_EQ(keyboard.GetEntry(0, 0).ShownText(), L"Shift");
  EXPECT_EQ(keyboard.GetEntry(1, 0).enabled, 0);
  EXPECT_EQ(keyboard.GetEntry(3, 1).picture, nullptr);

  keyboard.LoadDigitPage(1, true);
  EXPECT_EQ(keyboard.GetEntry(13, 0).ShownText(), L"0");
  // On the digit page the extra characters are held in the entry's hint, not in a second line of
  // the text as on the text-entry page.
  EXPECT_EQ(keyboard.GetEntry(13, 0).hint, L".:");
  EXPECT_EQ(keyboard.GetEntry(5, 0).font, &GetTheme().DigitFont());
  switcher.Restore();
}

TEST_F(Panel, KeyLabelsSplitAndBlank) {
  MyStaticDisplay& full = GetButtonLabel(1, 0);
  MyStaticDisplay& upper = GetButtonLabel(1, 1);
  MyStaticDisplay& lower = GetButtonLabel(1, 2);
  WINDOWPLACEMENT left, right;
  windows.Button(11).GetWindowPlacement(&left);
  windows.Button(10).GetWindowPlacement(&right);
  // The first label group fills the gap between button 11 above and button 10 below. The split
  // point is an integer mean: a gap from 500 to 561 gives m = 530, and the lower half runs from
  // 530 to 561.
  const int b = left.rcNormalPosition.bottom;
  const int t = right.rcNormalPosition.top;
  const int m = (b + t) / 2;
  WINDOWPLACEMENT p;
  full.GetWindowPlacement(&p);
  EXPECT_EQ(CRect(p.rcNormalPosition), CRect(left.rcNormalPosition.left, b, left.rcNormalPosition.right, t));
  lower.GetWindowPlacement(&p);
  EXPECT_EQ(CRect(p.rcNormalPosition), CRect(left.rcNormalPosition.left, m, left.rcNormalPosition.right, t));

  SetButtonLabel1(L"12.5");
  EXPECT_TRUE(full.IsWindowVisible());
  // The full label and the two halves cover the same area, so splitting has to hide the full one
  // and also clear its stored text.
  SetButtonLabel1Split(L"Hz", L"rpm");
  EXPECT_FALSE(full.IsWindowVisible());
  EXPECT_EQ(full.GetStoredText(), L"");
  EXPECT_TRUE(upper.IsWindowVisible());
  EXPECT_TRUE(lower.IsWindowVisible());
  EXPECT_EQ(upper.GetStoredText(), L"Hz");
  EXPECT_EQ(lower.GetStoredText(), L"rpm");

  // Blanking empties only the window text. The stored text survives, which is how showing the
  // labels again can put it back.
  EXPECT_TRUE(ShowButtonLabels(false));
  CString shown;
  upper.GetWindowText(shown);
  EXPECT_EQ(shown, L"");
  EXPECT_EQ(upper.GetStoredText(), L"Hz");
  ShowButtonLabels(true);
  upper.GetWindowText(shown);
  EXPECT_EQ(shown, L"Hz");
  SetButtonLabel2(L"x");
  EXPECT_TRUE(GetButtonLabel(2, 0).IsWindowVisible());
}

// A text reload gives the six labels the theme font again, in the order they were made,
// and leaves their texts and their shown state alone.
TEST_F(Panel, KeyLabelsTakeANewFontAndKeepTheirTexts) {
  struct Seen {
    int label;
    WPARAM font;
    LPARAM redraw;
  };
  std::vector<Seen> seen;
  for (int group = 1; group <= 2; ++group) {
    for (int part = 0; part < 3; ++part) {
      MyStaticDisplay& label = GetButtonLabel(group, part);
      // Numbers the labels 0 to 5, group by group: group 2, part 1 gives 3 + 1 = 4.
      const int index = (group - 1) * 3 + part;
      label.SetMessageHandler(WM_SETFONT, [&seen, &label, index](WPARAM font, LPARAM redraw) -> LRESULT {
        seen.push_back({index, font, redraw});
        // The message is passed on after recording, so the control really takes the font and
        // WM_GETFONT below can return it.
        return label.Default();
      });
    }
  }
  SetButtonLabel1(L"12.5");
  SetButtonLabel2Split(L"Ch 1", L"Ch 2");
  const auto shownLabels = [] {
    std::vector<bool> shown;
    for (const auto& [group, part] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{2, 0}, std::pair{2, 1}}) {
      shown.push_back(GetButtonLabel(group, part).IsWindowVisible() != FALSE);
    }
    return shown;
  };
  const std::vector<bool> shownBefore = shownLabels();
  CFont& font = GetTheme().KeyFont();
  const WPARAM handle = reinterpret_cast<WPARAM>(font.m_hObject);
  ASSERT_NE(handle, 0u);
  // The second round passes a null font, which must arrive as handle 0 and replace the font set in
  // the first round.
  for (CFont* given : {&font, static_cast<CFont*>(nullptr)}) {
    seen.clear();
    SetButtonLabelsFont(given);
    ASSERT_EQ(seen.size(), 6u);
    for (int k = 0; k < 6; ++k) {
      // The position in the record must equal the label's index, which fixes the order of the
      // messages as well as their number.
      EXPECT_EQ(seen[k].label, k);
      EXPECT_EQ(seen[k].font, given != nullptr ? handle : 0u) << k;
      EXPECT_EQ(seen[k].redraw, 1) << k;
    }
    EXPECT_EQ(GetButtonLabel(2, 2).SendMessage(WM_GETFONT), static_cast<LRESULT>(given != nullptr ? handle : 0u));
    EXPECT_EQ(GetButtonLabel(1, 0).GetStoredText(), L"12.5");
    EXPECT_EQ(GetButtonLabel(2, 1).GetStoredText(), L"Ch 1");
    EXPECT_EQ(GetButtonLabel(2, 2).GetStoredText(), L"Ch 2");
    EXPECT_EQ(shownLabels(), shownBefore);
  }
  // The handlers hold a reference to the local vector, so they are removed before it goes out of
  // scope; a later WM_SETFONT would otherwise write to a dead object.
  for (int group = 1; group <= 2; ++group) {
    for (int part = 0; part < 3; ++part) GetButtonLabel(group, part).SetMessageHandler(WM_SETFONT, {});
  }
}

// The fifteen buttons of both classic styles, with a page's keys.
TEST(PanelLooks, ScreenshotsOfTheFifteenButtonsInStylesZeroAndOne) {
  for (int style : {0, 1}) {
    // The world is built inside the loop, which is why this test does not use the Panel fixture:
    // one style's windows are torn down at the end of a turn, before the next style is set up.
    KeyStyleFixture world{style, style == 0 ? 1024 : 1280, style == 0 ? 768 : 1024};
    ButtonPanel& standard = GetStandardPanel();
    standard.ResetStandard(1, 1, 1, 1);
    standard.SetButtonWithText(3, nullptr, L"Start", 1, 0);
    standard.SetButtonWithText(4, nullptr, L"Stop", 0, 0);
    standard.SetButtonWithText(5, nullptr, L"Spectrum", 1, 0);
    standard.SetButtonWithText(6, nullptr, L"Time", 1, 0);
    standard.SetButtonWithText(0, nullptr, L"Menu", 1, 0);
    SetButtonLabel1(L"12.5 Hz");
    SetButtonLabel2Split(L"Ch 1", L"Ch 2");
    const std::wstring name = L"panel-style" + std::to_wstring(style) + L".png";
    ASSERT_TRUE(world.ui.SaveWindowPng(world.main, pm::test::ScreenshotPath(name)));
    // A disabled button shows no text: its face only.
    EXPECT_FALSE(GetBtnWindows().Button(4).IsWindowEnabled());
  }
}

}  // namespace
