// The text entry dialog run modally on the harness, on the soft-key bar and on the function
// buttons: what OK leaves in the text, caret, Tab, results, its rectangle, the key layers it
// prepares (without the excluded characters). Screenshots go to screens/text-entry/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/Theme.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/KeyCaption.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/osk/MyOsk2.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::DialogScene;

class TextEntryScene : public DialogScene {
 protected:
  explicit TextEntryScene(int style) : DialogScene(style) {}

  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "text-entry";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ui.ScriptChar(c);
  }
};

class TextEditDialog : public TextEntryScene, public ::testing::WithParamInterface<int> {
 protected:
  TextEditDialog() : TextEntryScene(GetParam()) {}
  std::string Style() const { return GetParam() >= 2 ? "soft-keys" : "buttons"; }
};

TEST_P(TextEditDialog, OkLeavesTheTrimmedTextWithDecimalPoints) {
  struct Case {
    int mode;
    const wchar_t* typed;
    const wchar_t* text;
  };
  for (const Case& c : {Case{1, L"3,75", L"3.75"}, Case{0, L"ab  ", L"ab"}, Case{2, L"1,5", L"1.5"},
                        Case{0, L"  x,y", L"  x,y"}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
    auto dlg = CTextEditDlg::CTextEditDlgMode(CString(L"Value"), CString(), 20, CString(), c.mode);
    Type(c.typed);
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(dlg.DoModal(), MyDialog::kOk);
    EXPECT_EQ(dlg.GetText(), CString(c.text));
  }
}

// A name entry (or one told so) leaves out the characters it was given, typed from any
// keyboard, where they are typed, not only when the name is refused at Enter; Ctrl+A then
// typing replaces a full text.
TEST_P(TextEditDialog, ExcludedCharactersAreLeftOutAsTheyAreTyped) {
  const CString excluded(L"./\\|?*<>:\"");
  CTextEditDlg told(CString(L"Enter the name."), CString(), 49, excluded, false);
  told.LeaveOutTypedExcluded();
  CTextEditDlg name = CTextEditDlg::NameEntry(CString(L"Enter the name."), CString(), 49, excluded);
  for (CTextEditDlg* dlg : {&told, &name}) {
    Type(L"a/b:c*d?e\"f<g>h|i.j\\k");
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(dlg->DoModal(), MyDialog::kOk);
    EXPECT_EQ(dlg->GetText(), CString(L"abcdefghijk"));
    EXPECT_EQ(dlg->GetMode(), CTextEditDlg::kTextMode);
  }

  CTextEditDlg full(CString(L"Enter the name."), CString(L"Recorder01"), 10, excluded, false);
  full.SetCaretPosition(10);
  ui.ScriptCall([this] { ui.PostKeyDown(VK_CONTROL); });
  ui.ScriptKey('A');
  ui.ScriptCall([this] { ui.PostKeyUp(VK_CONTROL); });
  Type(L"Pump");
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(full.DoModal(), MyDialog::kOk);
  EXPECT_EQ(full.GetText(), CString(L"Pump"));
}

// A name becomes a file or folder name, which cannot end with a blank or a dot: the name entry
// refuses such a name with the reason and keeps it in the field as typed; it never drops the
// blank behind the user's back ("Job " stored as "Job"). Other entries still trim.
TEST_P(TextEditDialog, ANameEndingWithABlankOrADotIsRefusedWithTheReasonNeverChanged) {
  g_TextsMessages.BindTexts();
  for (const wchar_t* typed : {L"Job ", L"Job."}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(typed)));
    CTextEditDlg name = CTextEditDlg::NameEntry(CString(L"Enter the name."), CString(), 49, CString(L"/"));
    std::vector<std::string> seen;
    Type(typed);
    ui.ScriptKey(VK_RETURN);
    ui.ScriptCall([&] {
      if (auto* box = FindOpen<CMsgDlg>()) {
        seen.push_back(pm::WideToUtf8(box->CaptionLabel().GetStoredText().str()) + "|" +
                       pm::WideToUtf8(box->TextLabel().GetStoredText().str()));
        if (std::wstring(typed) == L"Job ") Shot("name-ending-with-a-blank-" + Style());
      }
    });
    ui.ScriptKey(VK_RETURN);  // OK on the box: the entry is still open with the name as typed
    ui.ScriptCall([&] {
      CString field;
      name.Edit().GetWindowText(field);
      seen.push_back("entry " + pm::WideToUtf8(field.str()));
    });
    Type(L"Job");  // the refused name is selected: typing replaces it
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(name.DoModal(), MyDialog::kOk);
    const std::string shown = "entry " + pm::WideToUtf8(typed);
    EXPECT_EQ(seen, (std::vector<std::string>{"Invalid name.|A name cannot end with a blank or a dot", shown}));
    EXPECT_EQ(name.GetText(), CString(L"Job"));
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
  // A blank inside a name is the name's own.
  CTextEditDlg inside = CTextEditDlg::NameEntry(CString(L"Enter the name."), CString(), 49, CString());
  Type(L"Job 2");
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(inside.DoModal(), MyDialog::kOk);
  EXPECT_EQ(inside.GetText(), CString(L"Job 2"));
}

TEST_P(TextEditDialog, CaretTabAndResults) {
  CTextEditDlg dlg(CString(L"Name"), CString(L"Pump"), 32, CString(), false);
  dlg.SetCaretPosition(0);
  std::pair<DWORD, DWORD> sel{99, 99};
  bool editFocused = false;
  ui.ScriptCall([&] {
    dlg.Edit().SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&sel.first), reinterpret_cast<LPARAM>(&sel.second));
  });
  ui.ScriptKey(VK_TAB);
  ui.ScriptCall([&] { editFocused = CWnd::GetFocus() == &dlg.Edit(); });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), MyDialog::kCancel);
  EXPECT_EQ(sel, std::make_pair(DWORD{0}, DWORD{0}));
  EXPECT_TRUE(editFocused);
  EXPECT_EQ(dlg.GetText(), CString(L"Pump"));  // a cancel keeps the initial text

  // Default caret: the whole text selected; a caret beyond the text does the same.
  for (int caret : {-1, 40}) {
    CTextEditDlg whole(CString(L"Name"), CString(L"Pump"), 32, CString(), false);
    whole.SetCaretPosition(caret);
    ui.ScriptCall([&] {
      whole.Edit().SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&sel.first),
                               reinterpret_cast<LPARAM>(&sel.second));
    });
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(whole.DoModal(), MyDialog::kOk);
    EXPECT_EQ(sel, std::make_pair(DWORD{0}, DWORD{4})) << caret;
  }
}

TEST_P(TextEditDialog, SizedToItsTextsAndCentredBelowThePageTop) {
  CTextEditDlg dlg(CString(L"Machine name"), CString(L"Fan 3"), 32, CString(), false, CString(L"Up to 32 characters"));
  CRect rect;
  CRect title;
  ui.ScriptCall([&] {
    dlg.GetWindowRect(&rect);
    main.ScreenToClient(&rect);
    CWnd* first = dlg.GetWindow(GW_CHILD);
    ASSERT_NE(first, nullptr);
    Shot("dialog-text-" + Style());
  });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), MyDialog::kOk);
  // Short texts: the content is three quarters of the main window wide.
  CRect mainRect;
  main.GetWindowRect(&mainRect);
  const int w = mainRect.Width();
  EXPECT_EQ(rect.Width(), 3 * w / 4 + 16);
  EXPECT_EQ(rect.left, w / 2 - (3 * w / 4 + 16) / 2);
  EXPECT_EQ(rect.top, PageArea.top);
  // Title and label each take at least a line of their font above the edit's line.
  CClientDC dc(&main);
  dc.SelectObject(&GetTheme().Font(1));
  const int titleLine = dc.GetTextExtent(CString(L"M")).cy;
  dc.SelectObject(&GetTheme().Font(3));
  const int labelLine = dc.GetTextExtent(CString(L"U")).cy;
  EXPECT_EQ(rect.Height(), titleLine + labelLine + GraphMetrics[10] + 19);

  // A title wider than three quarters widens the dialog, wrapped within the window less 40.
  CString longTitle;
  for (int i = 0; i < 40; ++i) longTitle += L"word ";
  CTextEditDlg wide(longTitle, CString(), 10, CString(), true);
  ui.ScriptCall([&] {
    wide.GetWindowRect(&rect);
    Shot("dialog-long-title-" + Style());
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(wide.DoModal(), MyDialog::kCancel);
  main.ScreenToClient(&rect);
  EXPECT_GT(rect.Width(), 3 * w / 4 + 16);
  EXPECT_LE(rect.Width(), w - 40 + 16);
  EXPECT_EQ(rect.left, w / 2 - rect.Width() / 2);
}

// A name typed up to its length stops taking characters and says so on a line of its own under
// the field, inside the dialog; a text below the length shows no such line.
TEST_P(TextEditDialog, ATextStoppedAtItsLengthSaysSo) {
  g_TextsMessages.BindTexts();
  CTextEditDlg dlg(CString(L"Name"), CString(), 5, CString(), false);
  bool lineBefore = true;
  CRect before;
  CRect after;
  CRect field;
  CRect line;
  CString said;
  ui.ScriptCall([&] { dlg.GetWindowRect(&before); });
  Type(L"Pump");
  ui.ScriptCall([&] { lineBefore = dlg.LimitLine().m_hWnd != nullptr; });
  Type(L"s 12");
  ui.ScriptCall([&] {
    dlg.GetWindowRect(&after);
    dlg.Edit().GetWindowRect(&field);
    if (dlg.LimitLine().m_hWnd == nullptr) return;
    dlg.LimitLine().GetWindowRect(&line);
    said = dlg.LimitLine().GetStoredText();
    Shot("dialog-text-limit-" + Style());
  });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), MyDialog::kOk);
  EXPECT_EQ(dlg.GetText(), CString(L"Pumps"));
  EXPECT_FALSE(lineBefore) << "no line while the text is shorter than its length";
  EXPECT_EQ(said, CString(L"At most 5 characters"));
  EXPECT_GT(after.Height(), before.Height());
  EXPECT_GE(line.top, field.bottom) << "under the field";
  CRect inside;
  inside.IntersectRect(line, after);
  EXPECT_EQ(inside, line) << "inside the dialog";
}

INSTANTIATE_TEST_SUITE_P(BothKeyStrips, TextEditDialog, ::testing::Values(2, 0),
                         [](const auto& info) { return info.param >= 2 ? "SoftKeyBar" : "ButtonPanel"; });

class TextEditDialogSoftKeys : public TextEntryScene {
 protected:
  TextEditDialogSoftKeys() : TextEntryScene(2) {}
};

TEST_F(TextEditDialogSoftKeys, LayersPerModeWithoutTheExcludedCharacters) {
  struct Case {
    int mode;
    int layers;
    const wchar_t* digitHint;
  };
  for (const Case& c : {Case{0, 3, L".-e"}, Case{1, 1, L".-e"}, Case{2, 1, L".:"}}) {
    SCOPED_TRACE(c.mode);
    auto dlg = CTextEditDlg::CTextEditDlgMode(CString(L"Entry"), CString(), 20, CString(L"b?"), c.mode);
    int layers = 0;
    CString digitHint;
    CString letters;
    CString symbols;
    ui.ScriptCall([&] {
      SoftKeyBar& bar = GetSoftKeyBar();
      layers = bar.GetLayerCount();
      const KeyCaption* digits = bar.GetLayerCaptions(layers - 1);
      digitHint = digits ? digits[0].hint : CString();
      if (const KeyCaption* upper = layers > 1 ? bar.GetLayerCaptions(0) : nullptr) {
        letters = upper[2].chars;
        symbols = upper[0].chars;
      }
      Shot("dialog-mode" + std::to_string(c.mode) + "-soft-keys");
    });
    ui.ScriptKey(VK_ESCAPE);
    dlg.DoModal();
    EXPECT_EQ(layers, c.layers);
    EXPECT_EQ(digitHint, CString(c.digitHint));
    if (c.mode == 0) {
      EXPECT_EQ(letters, CString(L"AC2"));
      EXPECT_EQ(symbols.Find(L'?'), -1);
      EXPECT_NE(symbols.Find(L'!'), -1);
    }
  }
}

TEST_F(TextEditDialogSoftKeys, TheKeyboardOfTheModeIsShownWhileTheDialogRuns) {
  struct Case {
    int mode;
    int layout;
    bool pad;
    bool colon;
  };
  for (const Case& c : {Case{0, 0, false, true}, Case{1, 2, true, false}, Case{2, 2, true, true}}) {
    SCOPED_TRACE(c.mode);
    int layout = -1;
    bool pad = false;
    bool colon = false;
    bool enterOnRelease = false;
    {
      auto dlg = CTextEditDlg::CTextEditDlgMode(CString(L"Entry"), CString(), 20, CString(), c.mode);
      ui.ScriptCall([&] {
        MyOsk2* osk = GetOnScreenKeyboard();
        ASSERT_NE(osk, nullptr);
        layout = osk->currentLayout;
        pad = osk->layouts[0].empty();
        enterOnRelease = osk->enterOnRelease;
        for (const auto& key : osk->layouts[2]) {
          if (auto* s = dynamic_cast<const MyOskSymbolsKey*>(key.get()); s && s->symbols == CString(L":")) colon = true;
        }
        Shot("dialog-keyboard-mode" + std::to_string(c.mode));
      });
      ui.ScriptKey(c.mode == 1 ? VK_RETURN : VK_ESCAPE);
      dlg.DoModal();
      if (c.mode == 1) {  // gone after OK
        EXPECT_EQ(GetOnScreenKeyboard(), nullptr);
      }
    }
    EXPECT_EQ(GetOnScreenKeyboard(), nullptr);  // and with the dialog
    EXPECT_EQ(layout, c.layout);
    EXPECT_EQ(pad, c.pad);
    EXPECT_EQ(colon, c.colon);
    EXPECT_TRUE(enterOnRelease);
  }
}

// A name entry shows no on-screen keyboard over the page, where a text entry of the same mode
// does: the key strip's letter layers type the name.
TEST_F(TextEditDialogSoftKeys, ANameEntryShowsNoOnScreenKeyboard) {
  struct Case {
    const char* name;
    bool nameEntry;
  };
  for (const Case& c : {Case{"text entry", false}, Case{"name entry", true}}) {
    SCOPED_TRACE(c.name);
    CTextEditDlg dlg = c.nameEntry ? CTextEditDlg::NameEntry(CString(L"Enter the name."), CString(L"Fan"), 49,
                                                             CString(L"./"))
                                   : CTextEditDlg(CString(L"Enter the name."), CString(L"Fan"), 49, CString(L"./"),
                                                  false);
    bool keyboard = true;
    int layers = 0;
    ui.ScriptCall([&] {
      keyboard = GetOnScreenKeyboard() != nullptr;
      layers = GetSoftKeyBar().GetLayerCount();
      if (c.nameEntry) Shot("name-entry-soft-keys");
    });
    ui.ScriptChar(L'X');
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(dlg.DoModal(), MyDialog::kOk);
    EXPECT_EQ(keyboard, !c.nameEntry);
    EXPECT_EQ(dlg.ShowsOnScreenKeyboard(), !c.nameEntry);
    EXPECT_EQ(layers, 3);  // letters, symbols and digits either way
    EXPECT_EQ(dlg.GetText(), CString(L"X"));
    EXPECT_EQ(GetOnScreenKeyboard(), nullptr);
  }
}

TEST_F(TextEditDialogSoftKeys, KeyboardTapsTypeIntoTheDialog) {
  CTextEditDlg dlg(CString(L"Name"), CString(), 20, CString(), false);
  auto tap = [&](const CString& symbols) {
    ui.ScriptCall([&, symbols] {
      MyOsk2* osk = GetOnScreenKeyboard();
      for (const auto& key : osk->Current()) {
        auto* s = dynamic_cast<const MyOskSymbolsKey*>(key.get());
        auto* c = dynamic_cast<const MyOskCodeKey*>(key.get());
        if ((s && s->symbols == symbols) || (c && symbols.IsEmpty() && c->code == VK_SPACE)) {
          CRect r(key->GetRect());
          osk->ClientToScreen(&r);
          ui.Tap(r.CenterPoint());
          return;
        }
      }
      ADD_FAILURE() << "no key";
    });
  };
  tap(CString(L"q1"));
  tap(CString(L"w2"));
  tap(CString());  // the space bar
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), MyDialog::kOk);
  EXPECT_EQ(dlg.GetText(), CString(L"qw"));  // the blank typed last is trimmed
}

TEST_F(TextEditDialogSoftKeys, MultiTapTypesIntoTheDialog) {
  CTextEditDlg dlg(CString(L"Name"), CString(), 20, CString(), false);
  ui.ScriptKey(VK_F4);  // key 2 of the upper-case layer: A
  ui.ScriptKey(VK_F4);  // B
  ui.ScriptAdvance(1000);
  ui.ScriptKey(VK_F3);  // key 1: a blank
  ui.ScriptAdvance(1000);
  ui.ScriptChar(L'7');
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), MyDialog::kOk);
  EXPECT_EQ(dlg.GetText(), CString(L"B 7").TrimRight());
  EXPECT_EQ(dlg.GetText(), CString(L"B 7"));
}

class TextEditDialogButtons : public TextEntryScene {
 protected:
  TextEditDialogButtons() : TextEntryScene(0) {}
};

TEST_F(TextEditDialogButtons, PanelPagesPerModeWithoutTheExcludedCharacters) {
  int pages = 0;
  CString lowerKey2;
  CTextEditDlg text(CString(L"Name"), CString(), 20, CString(L"a"), false);
  ui.ScriptCall([&] {
    pages = GetActivePanelLastPage() + 1;
    lowerKey2 = GetActivePanelLowerKeys()[2].chars;
  });
  ui.ScriptKey(VK_ESCAPE);
  text.DoModal();
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(lowerKey2, CString(L"bc2"));

  CTextEditDlg number(CString(L"Speed"), CString(), 20, CString(), true);
  CString digit0;
  ui.ScriptCall([&] {
    pages = GetActivePanelLastPage() + 1;
    digit0 = GetActivePanelUpperKeys()[0].chars;
  });
  ui.ScriptKey(VK_ESCAPE);
  number.DoModal();
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(digit0, CString(L"0.-e"));
}

}  // namespace
