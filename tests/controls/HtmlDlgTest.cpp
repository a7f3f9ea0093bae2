// The page dialog run modally on the harness in both key modes: the page is asked for once,
// 100 ms after the dialog opens; Esc ends it with 0 even while loading; the Content key
// reloads; no key reaches the page below; it covers the page area; its keys are labelled.
// Screenshots go to screens/html-progress-notes/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TempDir.h"
#include "controls/DialogScene.h"
#include "controls/html/HtmlDlg.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMenus.h"

namespace {

using pm::test::DialogScene;

// The program's help folder of an interface style, in the source tree.
std::wstring HelpFolder(int style) {
  // Styles 2 and above use the help2 folder, lower ones help. The ".." parts are folded as text,
  // without looking at the disk, because the path built from this folder is later compared as a
  // string with the address the view reports.
  return (std::filesystem::path(PM_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / (style >= 2 ? "help2" : "help"))
      .lexically_normal()
      .wstring();
}

// The test parameter is the interface style. It goes to the scene, which sets up the keys, and it
// also chooses the help folder, the expected keys and the suffix of the screenshot names, so one
// test body serves both key modes.
class HtmlDialog : public DialogScene, public ::testing::WithParamInterface<int> {
 protected:
  HtmlDialog() : DialogScene(GetParam()) {}
  bool SoftKeys() const { return GetParam() >= 2; }
  std::string Style() const { return SoftKeys() ? "soft-keys" : "buttons"; }
  CString HelpPage() const { return CString(HelpPagePath(HelpFolder(GetParam()), L"ENG").c_str()); }
  CString HelpUrl() const { return CString(L"file://") + HelpPage(); }
  // Saves the main window with whatever lies over it. It has to run from a scripted call, since
  // the dialog is no longer up once DoModal has returned.
  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "html-progress-notes";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
};

// The script is queued first and plays while DoModal runs. Its calls note what they see in local
// variables, which are checked after the dialog has ended. The other dialog tests here work the
// same way.
TEST_P(HtmlDialog, ThePageIsAskedForOnceAfter100Ms) {
  HtmlDlg dlg;
  dlg.SetAddress(HelpPage());
  SimpleBrowser& view = dlg.Browser();
  CString at0;
  CString at99;
  CString at100;
  HANDLE penBefore = nullptr;
  HANDLE penAfter = nullptr;
  // -2 is neither "no link" (-1) nor a link index, so a scripted call that never ran cannot pass
  // for a result.
  int focusedLater = -2;
  bool viewHasFocus = false;
  ui.ScriptCall([&] {
    at0 = view.GetLocationURL();
    // The view's window carries this property with the value 1 once the page has been asked for.
    // Before that, GetProp finds nothing and returns null.
    penBefore = GetProp(view.m_hWnd, HtmlDlg::kPenProperty);
    viewHasFocus = CWnd::GetFocus() == &view;
  });
  // 99 ms and then 1 ms more hit the 100 ms delay exactly: the address must still be about:blank
  // on the near side and the help page on the far side.
  ui.ScriptAdvance(99);
  ui.ScriptCall([&] { at99 = view.GetLocationURL(); });
  ui.ScriptAdvance(1);
  ui.ScriptCall([&] {
    at100 = view.GetLocationURL();
    penAfter = GetProp(view.m_hWnd, HtmlDlg::kPenProperty);
  });
  ui.ScriptKey(VK_TAB);
  ui.ScriptCall([&] { Shot("html-dialog-help-" + Style()); });
  // A second load would take the link focus away.
  ui.ScriptAdvance(2000);
  // Tab put the ring on link 0. It is still there 2 s later, so the timer did not load the page
  // again.
  ui.ScriptCall([&] { focusedLater = view.GetFocusedLink(); });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), 0);
  EXPECT_EQ(at0, CString(L"about:blank"));
  EXPECT_EQ(at99, CString(L"about:blank"));
  EXPECT_EQ(at100, HelpUrl());
  EXPECT_EQ(penBefore, nullptr);
  EXPECT_EQ(penAfter, reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(focusedLater, 0);
  EXPECT_TRUE(viewHasFocus);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_P(HtmlDialog, EscEndsWithZeroWhileThePageIsStillLoading) {
  HtmlDlg dlg;
  dlg.SetAddress(HelpPage());
  // Half of the 100 ms delay: Esc arrives before the page has been asked for.
  ui.ScriptAdvance(50);
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), 0);
  EXPECT_NE(dlg.Browser().GetLocationURL(), HelpUrl());
  ui.AdvanceClock(500);  // the timer went with the dialog
  EXPECT_NE(dlg.Browser().GetLocationURL(), HelpUrl());
}

// A reload shows in the link ring: Tab moves it to link 0 and a fresh load sets it back to -1. The
// scroll position shows what the other key did.
TEST_P(HtmlDialog, TheContentKeyReloadsAndTheOtherModesKeyDoesNot) {
  // Soft keys: F2 is Content and F10 nothing; buttons: F10 (button 0) is Content and F2
  // (button 3) pages up through the view.
  const UINT content = SoftKeys() ? VK_F2 : VK_F10;
  const UINT other = SoftKeys() ? VK_F10 : VK_F2;
  pm::test::TempDir dir;
  // One link for the ring, and a block of 3000 pixels so that the page is taller than the view and
  // Page Down has somewhere to go.
  pm::test::WriteFileBytes(dir.File("tall.htm"), "<a href='x.htm'>x</a><div style='height:3000px'></div>");
  HtmlDlg dlg;
  dlg.SetAddress(CString(dir.WFile(L"tall.htm").c_str()));
  SimpleBrowser& view = dlg.Browser();
  int focusAfterOther = -2;
  int focusAfterContent = -2;
  int scrollDown = -1;
  int scrollAfterOther = -1;
  ui.ScriptAdvance(100);
  ui.ScriptKey(VK_TAB);
  ui.ScriptKey(VK_NEXT);
  ui.ScriptCall([&] { scrollDown = view.GetScrollPosition().y; });
  ui.ScriptKey(other);
  ui.ScriptCall([&] {
    focusAfterOther = view.GetFocusedLink();
    scrollAfterOther = view.GetScrollPosition().y;
  });
  ui.ScriptKey(content);
  ui.ScriptCall([&] { focusAfterContent = view.GetFocusedLink(); });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), 0);
  EXPECT_GT(scrollDown, 0);
  EXPECT_EQ(focusAfterOther, 0);
  if (SoftKeys()) {
    EXPECT_EQ(scrollAfterOther, scrollDown) << "F10: nothing";
  } else {
    // One page down followed by one page up ends at the top again.
    EXPECT_EQ(scrollAfterOther, 0) << "F2: page up";
  }
  EXPECT_EQ(focusAfterContent, -1) << "loaded again";
  EXPECT_EQ(view.GetLocationURL(), CString((L"file://" + dir.WFile(L"tall.htm")).c_str()));
}

TEST_P(HtmlDialog, NoKeyReachesThePageOrTheMainWindow) {
  HtmlDlg dlg;
  dlg.SetAddress(HelpPage());
  ui.ScriptAdvance(100);
  // Of these nine keys just F13 and F24 belong to the keypad range, which makes the count of 2
  // below. The other seven and the character must leave the counters of the page and the main
  // window at 0.
  for (UINT key : {UINT('A'), VK_F8, VK_F9, VK_F11, VK_HOME, VK_DELETE, VK_SPACE, VK_F13, VK_F24})
    ui.ScriptKey(key);
  ui.ScriptChar(L'x');
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), 0);
  EXPECT_EQ(page.keys, 0);
  EXPECT_EQ(page.chars, 0);
  EXPECT_EQ(main.keys, 0);
  EXPECT_EQ(main.keypadKeys, 2) << "the keypad keys F13 to F24 go on to the main window";
}

TEST_P(HtmlDialog, CoversThePageAreaBesideTheKeyStripsWithTheViewInside) {
  HtmlDlg dlg;
  dlg.SetAddress(HelpPage());
  CRect rect;
  CRect view;
  CRect client;
  // The rectangles are read while the windows exist. GetWindowRect gives screen coordinates, so
  // the dialog's are turned into the main window's, in which PageArea is given, and the view's
  // into the dialog's.
  ui.ScriptCall([&] {
    dlg.GetWindowRect(&rect);
    main.ScreenToClient(&rect);
    dlg.GetClientRect(&client);
    dlg.Browser().GetWindowRect(&view);
    dlg.ScreenToClient(&view);
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), 0);
  // The key strips around the page area stay in view: their labels are the help's keys.
  EXPECT_EQ(rect, CRect(PageArea.left, GetPageAreaTop(), PageArea.right, PageArea.bottom));
  // Guards the check above: if the page area filled the whole screen, covering it would say
  // nothing about the key strips.
  EXPECT_LT(CRect(PageArea).Width() * CRect(PageArea).Height(), CRect(ScreenRect).Width() * CRect(ScreenRect).Height())
      << "the layout has key strips outside the page area";
  EXPECT_EQ(view, client);
}

TEST_P(HtmlDialog, KeysAreLabelledForBrowsing) {
  HtmlDlg dlg;
  dlg.SetAddress(HelpPage());
  std::vector<CString> texts;
  std::vector<bool> enabled;
  std::vector<bool> pictures;
  ui.ScriptAdvance(100);
  ui.ScriptCall([&] {
    if (SoftKeys()) {
      SoftKeyBar& bar = GetSoftKeyBar();
      for (int i = 0; i < SoftKeyBar::kKeyCount; ++i) {
        texts.push_back(bar.GetKeyText(i));
        enabled.push_back(bar.IsKeyIndexEnabled(i));
      }
    } else {
      const ButtonPanel& panel = GetActivePanel();
      for (int i = 0; i < 15; ++i) {
        const ButtonPanelEntry& e = panel.GetEntry(i, 0);
        // An entry either refers to a text kept elsewhere or holds its own; the reference wins
        // when it is set.
        texts.push_back(e.textRef ? *e.textRef : e.text);
        enabled.push_back(e.enabled != 0);
        pictures.push_back(e.picture != nullptr);
      }
    }
    Shot("html-dialog-keys-" + Style());
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), 0);
  const TextsButtons& t = g_TextsButtons;
  if (SoftKeys()) {
    const std::vector<CString> labels = {t.Content, t.Tab, t.Back, t.Forward, t.PageUp, t.PageDown};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(texts[i], labels[i]) << i;
    EXPECT_EQ(t.PageUp, CString(L"Page\nUp"));
    for (int i = 0; i < SoftKeyBar::kKeyCount; ++i) {
      // Enabled are the six browsing keys 0 to 5 and the navigation keys at the end of the bar.
      // Any key between them must be disabled.
      EXPECT_EQ(enabled[i], i < 6 || i >= SoftKeyBar::kFirstNavigationKey) << i;
      if (i >= SoftKeyBar::kFirstNavigationKey) {
        EXPECT_TRUE(texts[i].IsEmpty()) << i;
      }
    }
  } else {
    struct Button {
      int i;
      CString text;
      bool picture;
    };
    // The buttons expected to be enabled, with their index, text and whether they show a picture.
    // Buttons 10, 11, 13 and 14 have a picture and no text. Indexes 5 to 9 are checked as disabled
    // afterwards.
    for (const Button& b : {Button{0, t.Content, false}, Button{1, t.Tab, false}, Button{2, t.Close, true},
                            Button{3, t.PageUp, false}, Button{4, t.PageDown, false}, Button{10, CString(), true},
                            Button{11, CString(), true}, Button{12, t.Ok, true}, Button{13, CString(), true},
                            Button{14, CString(), true}}) {
      EXPECT_EQ(texts[b.i], b.text) << b.i;
      EXPECT_TRUE(enabled[b.i]) << b.i;
      // A picture is expected only if the button pictures could be loaded. The Up picture answers
      // for the whole set: where it is null, no button may have one.
      EXPECT_EQ(pictures[b.i], b.picture && GetButtonPicture(ButtonPicture::kUp) != nullptr) << b.i;
    }
    for (int i : {5, 6, 7, 8, 9}) EXPECT_FALSE(enabled[i]) << i;
  }
}

// The program's own help: the first link leads to the page of keys, which links back.
TEST_P(HtmlDialog, TheHelpPagesLinkToEachOther) {
  HtmlDlg dlg;
  dlg.SetAddress(HelpPage());
  CString second;
  CString back;
  int height = 0;
  ui.ScriptAdvance(100);
  ui.ScriptCall([&] { height = static_cast<int>(dlg.Browser().GetContentSize().cy); });
  // Tab rings the first link and Return follows it. The same two keys on the second page must lead
  // back to the address the dialog started with.
  ui.ScriptKey(VK_TAB);
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] {
    second = dlg.Browser().GetLocationName();
    Shot("html-dialog-keys-page-" + Style());
  });
  ui.ScriptKey(VK_TAB);
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] { back = dlg.Browser().GetLocationURL(); });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), 0);
  EXPECT_GT(height, 50) << "the page is laid out";
  EXPECT_EQ(second, CString(L"Keys and pages"));
  EXPECT_EQ(back, HelpUrl());
}

// Style 2 stands for the soft keys and 0 for the buttons. The lambda turns them into readable test
// name suffixes.
INSTANTIATE_TEST_SUITE_P(KeyModes, HtmlDialog, ::testing::Values(2, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param >= 2 ? std::string("SoftKeys") : std::string("Buttons");
                         });

TEST(HelpPage, TheLanguagesOwnPageElseTheEnglishOne) {
  pm::test::TempDir dir;
  std::filesystem::create_directories(dir.File("help2/DEU"));
  std::filesystem::create_directories(dir.File("help2/ENG"));
  pm::test::WriteFileBytes(dir.File("help2/DEU/help.htm"), "<title>Hilfe</title>");
  pm::test::WriteFileBytes(dir.File("help2/ENG/help.htm"), "<title>Help</title>");
  const std::wstring folder = dir.WFile(L"help2");
  // German has its own page. French has no folder here and the empty language names none, so both
  // end at the English page.
  EXPECT_EQ(HelpPagePath(folder, L"DEU"), folder + L"/DEU/help.htm");
  EXPECT_EQ(HelpPagePath(folder, L"FRA"), folder + L"/ENG/help.htm");
  EXPECT_EQ(HelpPagePath(folder, L""), folder + L"/ENG/help.htm");
}

}  // namespace
