// The settings list: browsing its rows, choosing in the sub-menu, typing a value, saving and
// cancelling, the view-only form, the keypad keys, the pages' lists covered during the run.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boards/Instrument.h"
#include "controls/ListScene.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/ModalParamDlg.h"
#include "platform/ui/Messages.h"
#include "settings/texts/TextsMenus.h"

namespace pm::test {
namespace {

// The working copy of the test dialog.
struct Copy {
  // The fields differ in size on purpose: small has two bytes, so a choice of four bytes does not
  // fit it. The starting values decide which choice is current when a row is opened.
  std::int32_t gain = 5;
  std::int32_t window = 1;
  std::int16_t small = 3;
  double level = 2.5;
};

// Row ids are not row positions: kGain is 10 but stands at index 0. Calls such as GetItemValueText
// take the index, FillChoices and CheckValue the id.
enum RowId : UINT { kGain = 10, kWindow = 11, kSmall = 12, kLevel = 13 };

// A settings list of four rows over a copy of its own. The base class calls FillRows for the rows,
// FillChoices when a row is opened, OnChoice when a choice is taken and CheckValue when a typed
// text is accepted; the overrides change the copy or record the call for the tests.
class TestParamDlg : public ModalParamDlg {
 public:
  // With onlyGain the list has one row, the case in which the choices open without a key.
  explicit TestParamDlg(bool onlyGain = false) : onlyGain_(onlyGain) {}
  Copy copy;
  // Answer of CanClose; a test sets it to false to have a save refused.
  bool allowClose = true;
  int hook113 = 0;
  int hook116 = 0;
  // Each typed text with its row id, in the order it was accepted. It stays empty as long as
  // entries are cancelled.
  std::vector<std::pair<CString, UINT>> checked;
  std::vector<UINT> choicesOpened;

  // Builds the texts from the current copy, so rebuilding the rows is enough to show a changed
  // value. Each row also gets the address and size of its field, which is what a choice is matched
  // against and written to.
  void FillRows() override {
    AddItem(L"Gain", Text(copy.gain), kGain, &copy.gain, &copy.gain, sizeof copy.gain);
    if (onlyGain_) return;
    AddItem(L"Window", copy.window ? CString(L"Flat top") : CString(L"Hanning"), kWindow, &copy.window, &copy.window,
            sizeof copy.window);
    AddItem(L"Small", Text(copy.small), kSmall, &copy.small, &copy.small, sizeof copy.small);
    CString level;
    level.Format(L"%g", copy.level);
    // The level goes through ValueTextOrBlank, which shows blanks instead of the number while the
    // row is marked as differing.
    AddItem(L"Level", ValueTextOrBlank(kLevel, level), kLevel, &copy.level, &copy.level, sizeof copy.level);
  }
  // Fills the sub-menu for the row being opened. kLevel adds nothing here, since UsesTextEditor
  // sends that row straight to the editor.
  void FillChoices(UINT rowId) override {
    choicesOpened.push_back(rowId);
    ModalParamSubmenu& menu = *GetSubmenu();
    if (rowId == kGain) {
      // The id is 20 plus the value, so gain 5 has the id 25 that the tests look for.
      for (std::int32_t g : {1, 2, 5, 10}) menu.AddItem(Text(g), L"", 20 + static_cast<UINT>(g), nullptr, &g, sizeof g);
      // The typed value is a command without a value of its own. It is also the current row when
      // the copy matches none of the choices, for example gain 7.
      menu.AddCommandItem(L"Other...", kTypedChoiceId);
    } else if (rowId == kWindow) {
      for (std::int32_t w : {0, 1}) menu.AddItem(w ? L"Flat top" : L"Hanning", L"", 30 + static_cast<UINT>(w), nullptr, &w, sizeof w);
    } else if (rowId == kSmall) {
      // A choice wider than the row's field: never copied into it.
      const std::int32_t wide = 0x7FFF0009;
      // Four bytes offered to a field of two. If the low half were copied after all, small would
      // become 9 on a little-endian machine instead of staying 3.
      menu.AddItem(L"wide", L"", 40, nullptr, &wide, sizeof wide);
    }
  }
  void OnChoice() override { TakeChoiceValue(); }
  bool UsesTextEditor(UINT rowId) override { return rowId == kLevel; }
  // Takes a typed text into the copy. wcstol and wcstod give 0 for a text without a number, so
  // accepting an empty editor sets the value to 0.
  void CheckValue(const CString& text, UINT rowId) override {
    checked.emplace_back(text, rowId);
    if (rowId == kGain) copy.gain = static_cast<std::int32_t>(std::wcstol(text.GetString(), nullptr, 10));
    if (rowId == kLevel) copy.level = std::wcstod(text.GetString(), nullptr);
  }
  bool CanClose() override { return allowClose; }
  // Counted when the choices close; the press test reads it to see that a mouse press closes them
  // the way a key does.
  void Hook113() override { ++hook113; }
  // Counted for F3 while the choices are open.
  void Hook116() override { ++hook116; }

  static CString Text(int v) {
    CString s;
    s.Format(L"%d", v);
    return s;
  }

 private:
  bool onlyGain_;
};

// Runs a dialog step by step in the list scene. The style is a parameter so that the classic
// fixture can repeat the set-up with style 0.
class ModalParamDlgTest : public ListScene {
 protected:
  explicit ModalParamDlgTest(int style = 2) : ListScene(style) {}
  void SetUp() override {
    ListScene::SetUp();
    // Counts the requests to restore the keys that reach the main window; leaving by Home is
    // expected to send one.
    main.SetMessageHandler(SoftKeyBar::kRestoreKeysMessage, [this](WPARAM, LPARAM) -> LRESULT {
      ++restoreRequests;
      return 0;
    });
  }
  // Runs the dialog through the steps (each a key or a call) and gives its answer.
  bool Run(TestParamDlg& dialog, const std::vector<std::function<void()>>& steps, bool alignRight = false) {
    // The steps have to be queued before DoModal, which does not return until one of them has
    // ended the dialog.
    for (const auto& step : steps) ui.ScriptCall(step);
    const bool saved = dialog.DoModal(alignRight);
    // A dialog that ended too early would leave steps behind, so each test that uses Run checks
    // this without saying so.
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    return saved;
  }
  // Gives a step that posts the key when its turn comes, so keys and checks can stand in one list
  // in the order they happen.
  std::function<void()> Key(UINT key) {
    return [this, key] { ui.PostKey(key); };
  }
  // Returns its argument unchanged; it marks the steps that look at something rather than press a
  // key.
  std::function<void()> Check(std::function<void()> f) { return f; }
  int restoreRequests = 0;
};

TEST_F(ModalParamDlgTest, ASingleRowOpensItsChoicesAtOnce) {
  {
    TestParamDlg dialog(true);
    bool choosing = false;
    // The first step already finds the choices open. A single Escape then ends the whole dialog,
    // as there is no list worth going back to.
    EXPECT_FALSE(Run(dialog, {Check([&] { choosing = dialog.IsChoosing(); }), Key(VK_ESCAPE)}));
    EXPECT_TRUE(choosing);
    EXPECT_TRUE(dialog.IsSingleRow());
  }
  {
    TestParamDlg dialog(true);
    bool choosing = true;
    // Left, unlike Escape, does go back to the single row, and only the second Left saves.
    EXPECT_TRUE(Run(dialog, {Key(VK_LEFT), Check([&] { choosing = dialog.IsChoosing(); }), Key(VK_LEFT)}));
    EXPECT_FALSE(choosing);
  }
}

TEST_F(ModalParamDlgTest, ChoicesOpenBesideTheListWithTheRowsValueCurrent) {
  TestParamDlg dialog;
  CRect list;
  CRect menu;
  UINT currentChoice = 0;
  UINT typedChoice = 0;
  // Gain is 5 at first, so its choice 25 is current. After the change to 7 no choice matches and
  // the typed-value row is current instead. The last two Escapes close the choices and then the
  // list.
  Run(dialog, {Key(VK_RETURN), Check([&] {
                 dialog.GetWindowRect(&list);
                 dialog.GetSubmenu()->GetWindowRect(&menu);
                 currentChoice = dialog.GetSubmenu()->GetCurItemId();
                 Screenshot("settings-submenu");
               }),
               Key(VK_ESCAPE),
               // A value no choice has: the typed-value row.
               Check([&] { dialog.copy.gain = 7; }), Key(VK_RIGHT),
               Check([&] { typedChoice = dialog.GetSubmenu()->GetCurItemId(); }), Key(VK_ESCAPE), Key(VK_ESCAPE)});
  EXPECT_EQ(menu.left, list.right);
  EXPECT_EQ(menu.top, list.top);  // new style: level with the list's top
  EXPECT_EQ(currentChoice, 25u);
  EXPECT_EQ(typedChoice, ModalParamDlg::kTypedChoiceId);
}

TEST_F(ModalParamDlgTest, TakingAChoiceWritesTheCopyAndKeepsTheRow) {
  TestParamDlg dialog;
  CString shown;
  UINT current = 0;
  bool choosing = true;
  // Down goes to Window and Right opens its choices on Flat top, the value 1. Up moves to Hanning
  // and Return takes it, which must leave the list on the same row with the new text.
  const bool saved = Run(dialog, {Key(VK_DOWN), Key(VK_RIGHT), Key(VK_UP), Key(VK_RETURN), Check([&] {
                                    shown = dialog.GetItemValueText(1);
                                    current = dialog.GetCurItemId();
                                    choosing = dialog.IsChoosing();
                                  }),
                                  Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  EXPECT_EQ(dialog.copy.window, 0);
  EXPECT_EQ(shown, CString(L"Hanning"));
  EXPECT_EQ(current, static_cast<UINT>(kWindow));
  EXPECT_FALSE(choosing);
}

TEST_F(ModalParamDlgTest, ATooWideChoiceIsNotCopied) {
  TestParamDlg dialog;
  // Two rows down is Small. The first Return opens its one choice, the second tries to take it.
  Run(dialog, {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN), Key(VK_RETURN), Key(VK_ESCAPE)});
  EXPECT_EQ(dialog.copy.small, 3);
}

TEST_F(ModalParamDlgTest, TheTypedValueChoiceRunsTheTextEditor) {
  // OK: the editor's text (the row's value) is checked and the rows rebuilt.
  {
    TestParamDlg dialog;
    dialog.copy.gain = 10;
    // Gain 10 is the last of the fixed choices, so one Down reaches the typed value. The third key
    // opens the editor, and the fourth accepts the text it started with.
    Run(dialog, {Key(VK_RETURN), Key(VK_DOWN), Key(VK_RETURN), Key(VK_RETURN), Key(VK_ESCAPE)});
    ASSERT_EQ(dialog.checked.size(), 1u);
    EXPECT_EQ(dialog.checked[0], std::make_pair(CString(L"10"), static_cast<UINT>(kGain)));
  }
  // Cancelled: the focus is back in the choices, nothing checked.
  {
    TestParamDlg dialog;
    dialog.copy.gain = 1;  // the first choice: Up wraps to the typed value
    bool focusInChoices = false;
    Run(dialog, {Key(VK_RETURN), Key(VK_UP), Key(VK_RETURN), Key(VK_ESCAPE), Check([&] {
                   focusInChoices = dialog.GetSubmenu() && CWnd::GetFocus() == dialog.GetSubmenu();
                 }),
                 Key(VK_ESCAPE), Key(VK_ESCAPE)});
    EXPECT_TRUE(dialog.checked.empty());
    EXPECT_TRUE(focusInChoices);
  }
  // A row without choices that is typed; afterwards the keys reach the list again, whether the
  // entry was taken or cancelled.
  for (UINT closeKey : {VK_RETURN, VK_ESCAPE}) {
    TestParamDlg dialog;
    bool focusInList = false;
    // The first Up wraps from the top row to Save, the second reaches Level. Return opens the
    // editor at once because the row is typed.
    Run(dialog, {Key(VK_UP), Key(VK_UP), Key(VK_RETURN), Key(closeKey),
                 Check([&] { focusInList = CWnd::GetFocus() == &dialog; }), Key(VK_ESCAPE)});
    // If the focus had been lost after the editor, the final Escape would not have reached the
    // list and the run would have gone on past the end of the script.
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    EXPECT_TRUE(focusInList);
    ASSERT_EQ(dialog.checked.size(), closeKey == VK_RETURN ? 1u : 0u);
    if (closeKey == VK_RETURN) {
      EXPECT_EQ(dialog.checked[0].second, static_cast<UINT>(kLevel));
    }
  }
}

// One way of ending the run: the keys, whether CanClose agrees, whether DoModal reports a save,
// and how many requests to restore the keys it leaves behind.
struct EndCase {
  const char* name;
  std::vector<UINT> keys;
  bool allowClose;
  bool saved;
  int restores;
};

TEST_F(ModalParamDlgTest, SaveCancelAndHomeEndTheRun) {
  const std::vector<EndCase> cases = {
      {"Save row", {VK_UP, VK_RETURN}, true, true, 0},
      {"Save row refused", {VK_UP, VK_RETURN}, false, false, 0},
      {"Left", {VK_LEFT}, true, true, 0},
      {"F2", {VK_F2}, true, true, 0},
      {"Left refused", {VK_LEFT}, false, false, 0},
      {"Escape", {VK_DOWN, VK_ESCAPE}, true, false, 0},
      {"Home", {VK_HOME}, true, false, 1},
      {"F2 on a choice: taken, then saved", {VK_RETURN, VK_DOWN, VK_F2}, true, true, 0},
      {"Home while choosing", {VK_RETURN, VK_HOME}, true, false, 1},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    restoreRequests = 0;
    TestParamDlg dialog;
    dialog.allowClose = c.allowClose;
    std::vector<std::function<void()>> steps;
    for (UINT key : c.keys) steps.push_back(Key(key));
    // After a refusal the list is still open. Closing is allowed again and Escape ends the run, so
    // these cases report no save.
    if (!c.allowClose) steps.push_back(Check([&] { dialog.allowClose = true; }));
    if (!c.allowClose) steps.push_back(Key(VK_ESCAPE));
    EXPECT_EQ(Run(dialog, steps), c.saved);
    // A request may still be in the message queue when DoModal returns; it has to be delivered
    // before it can be counted.
    ui.RunUntilIdle();
    EXPECT_EQ(restoreRequests, c.restores);
  }
  // F2 on the typed-value choice takes nothing.
  TestParamDlg dialog;
  // 7 matches no fixed choice, so the typed-value row is the current one when F2 is pressed.
  dialog.copy.gain = 7;
  Run(dialog, {Key(VK_RETURN), Key(VK_F2), Key(VK_ESCAPE), Key(VK_ESCAPE)});
  EXPECT_EQ(dialog.copy.gain, 7);
  EXPECT_TRUE(dialog.checked.empty());
}

TEST_F(ModalParamDlgTest, LeftAndEscapeInTheChoicesGoBackToBrowsingAndF3IsTheDeleteHook) {
  TestParamDlg dialog;
  std::vector<bool> choosing;
  auto note = Check([&] { choosing.push_back(dialog.IsChoosing()); });
  // The notes fall after opening, after Left, after F3 and after Escape. F3 calls the hook but
  // leaves the choices open, so the third note is still true.
  const bool saved = Run(dialog, {Key(VK_RETURN), note, Key(VK_LEFT), note, Key(VK_RETURN), Key(VK_F3), note,
                                  Key(VK_ESCAPE), note, Key(VK_ESCAPE)});
  EXPECT_FALSE(saved);
  EXPECT_EQ(choosing, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(dialog.hook116, 1);
  // Right on the open row closes its choices, on another row opens that row's.
  TestParamDlg second;
  std::vector<bool> open;
  // Calls the handler directly: open, close, open again, then the same on the next row while the
  // first is still open. The third call is not noted, but it shows as the second kGain in
  // choicesOpened.
  Run(second, {Check([&] {
                 second.OnKeyRight();
                 open.push_back(second.IsChoosing());
                 second.OnKeyRight();
                 open.push_back(second.IsChoosing());
                 second.OnKeyRight();
                 second.SelectCell(1, false);
                 second.OnKeyRight();
                 open.push_back(second.IsChoosing());
               }),
               Key(VK_ESCAPE), Key(VK_ESCAPE)});
  EXPECT_EQ(open, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(second.choicesOpened, (std::vector<UINT>{kGain, kGain, kWindow}));
}

TEST_F(ModalParamDlgTest, ViewOnlyEndsOnRightAndEnterWithoutACurrentRowOrSaveKey) {
  // Either key would open a row in the normal form. Here both end the list, and nothing is
  // reported as saved.
  for (UINT key : {VK_RIGHT, VK_RETURN}) {
    TestParamDlg dialog;
    dialog.SetViewOnly(true);
    // These start with the opposite of what is expected, so a check that never ran would fail the
    // test.
    bool hasCurrent = true;
    UINT rows = 0;
    CString f2Text = L"?";
    bool f2Enabled = true;
    // F2 is pressed before the closing key: it must neither save nor end the list.
    EXPECT_FALSE(Run(dialog, {Check([&] {
                                hasCurrent = dialog.HasCurrent();
                                rows = dialog.GetCellCount();
                                f2Text = GetSoftKeyBar().GetKeyText(0);
                                f2Enabled = GetSoftKeyBar().IsKeyEnabled(VK_F2);
                              }),
                              Key(VK_F2), Key(key)}));
    EXPECT_FALSE(hasCurrent);
    EXPECT_EQ(rows, 4u);  // no "Save" row
    EXPECT_TRUE(f2Text.IsEmpty());
    EXPECT_FALSE(f2Enabled);
  }
}

TEST_F(ModalParamDlgTest, KeypadKeysStillReachTheMainWindow) {
  TestParamDlg dialog;
  // The keys go to the focus window, the list, and on to the main window's pre-translation;
  // in the choices as well.
  ui.ScriptKey(VK_F13);
  ui.ScriptKey(VK_RETURN);
  ui.ScriptKey(VK_F24);
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.DoModal(false));
  EXPECT_EQ(main.keypadKeys, 2);
}

TEST_F(ModalParamDlgTest, DifferingValuesShowBlankUntilChanged) {
  MultiValueStates states;
  states.SetState(kLevel, MultiValueStates::kDiffer);
  TestParamDlg dialog;
  dialog.SetMultiValueStates(&states);
  EXPECT_EQ(dialog.ValueTextOrBlank(kLevel, L"2.5"), CString(L"    "));
  EXPECT_EQ(dialog.ValueTextOrBlank(kGain, L"5"), CString(L"5"));
  // 500 and -1 are not ids the states know, and such a row shows blanks rather than a value that
  // might not apply.
  EXPECT_EQ(dialog.ValueTextOrBlank(500, L"5"), CString(L"    "));
  EXPECT_EQ(dialog.ValueTextOrBlank(-1, L"5"), CString(L"    "));
  CString before;
  CString after;
  // Two Ups reach Level, the first Return opens the editor and the second accepts it untouched.
  // CheckValue turns the empty text into 0, and the row, now marked as changed, shows it.
  Run(dialog, {Check([&] { before = dialog.GetItemValueText(3); }), Key(VK_UP), Key(VK_UP), Key(VK_RETURN),
               Key(VK_RETURN), Check([&] { after = dialog.GetItemValueText(3); }), Key(VK_ESCAPE)});
  EXPECT_EQ(before, CString(L"    "));
  EXPECT_EQ(after, CString(L"0"));  // the editor started empty for the blank row
  EXPECT_TRUE(states.IsChanged(kLevel));
}

TEST_F(ModalParamDlgTest, ThePagesListsAreHiddenOrTheOtherItemsDisabledDuringTheRun) {
  MyListBox pageList;
  pageList.CreateIn(0, 300, 0, 300, 0, 300, 0, 300, &main, &main, 40, 0);
  pageList.ShowWindow(SW_SHOW);
  SolidWnd button(RGB(1, 2, 3));
  // Stands for any other control of the page; it must be disabled in both forms of the run.
  ASSERT_TRUE(button.Create(nullptr, L"b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 5, 5), &main, 41));
  struct Seen {
    bool listVisible, listEnabled, buttonEnabled;
  };
  // Without right alignment the page's list is hidden but stays enabled; with it the list stays
  // visible and is disabled instead. After each run both controls must be back as they were.
  for (bool alignRight : {false, true}) {
    TestParamDlg dialog;
    Seen seen{};
    Run(dialog, {Check([&] {
                   seen = {pageList.IsWindowVisible() != FALSE, pageList.IsWindowEnabled() != FALSE,
                           button.IsWindowEnabled() != FALSE};
                 }),
                 Key(VK_ESCAPE)},
        alignRight);
    EXPECT_EQ(seen.listVisible, alignRight) << alignRight;
    EXPECT_EQ(seen.listEnabled, !alignRight) << alignRight;
    EXPECT_FALSE(seen.buttonEnabled) << alignRight;
    EXPECT_TRUE(pageList.IsWindowVisible());
    EXPECT_TRUE(pageList.IsWindowEnabled());
    EXPECT_TRUE(button.IsWindowEnabled());
  }
}

// The same scene in style 0, where the choices open beside their row and not at the top of the
// list.
class ClassicModalParamDlgTest : public ModalParamDlgTest {
 protected:
  ClassicModalParamDlgTest() : ModalParamDlgTest(0) {}
};

TEST_F(ClassicModalParamDlgTest, ChoicesOpenLevelWithTheRowAndLeftSaves) {
  TestParamDlg dialog;
  CRect menu;
  CRect list;
  RECT row{};
  // Window starts on Flat top, the second of two choices, so Down wraps round to Hanning, the
  // value 0.
  const bool saved = Run(dialog, {Key(VK_DOWN), Key(VK_RETURN), Check([&] {
                                    dialog.GetWindowRect(&list);
                                    dialog.GetSubmenu()->GetWindowRect(&menu);
                                    row = dialog.GetCellRect(1);
                                    Screenshot("settings-submenu-classic");
                                  }),
                                  Key(VK_DOWN), Key(VK_RETURN), Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  // The row's rectangle is relative to the list, so the list's own top is added to compare it with
  // the menu.
  EXPECT_EQ(menu.top, list.top + row.top);
  EXPECT_EQ(dialog.copy.window, 0);
}

TEST_F(ClassicModalParamDlgTest, APressOnTheListClosesTheChoicesAsTheirKeysDo) {
  TestParamDlg dialog;
  bool choosing = true;
  int closedHooks = 0;
  CString saveText;
  UINT reopened = 0;
  const bool saved =
      Run(dialog, {Key(VK_RETURN), Check([&] {
                     // A failed ASSERT leaves just this lambda; the steps queued behind it still
                     // close the dialog.
                     ASSERT_TRUE(dialog.IsChoosing());
                     // A press on the third row, without its release: the choices close, their
                     // keys and what the dialog showed beside them go with them.
                     const CRect row(dialog.GetCellRect(2));
                     // Sent and not posted: the press has been handled when the call returns, so
                     // the lines below see the state between press and release.
                     dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.CenterPoint().x, row.CenterPoint().y));
                     choosing = dialog.IsChoosing();
                     closedHooks = dialog.hook113;
                     // Entry 11 must read Save again, which shows that the keys of the choices are
                     // gone before the release.
                     saveText = GetActivePanel().GetEntry(11, 0).ShownText();
                     Screenshot("settings-press-closes-choices-classic");
                     dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(row.CenterPoint().x, row.CenterPoint().y));
                     // The open row is given by index and turned into its id; 0, which is no row's
                     // id, means that the release opened nothing.
                     reopened = dialog.IsChoosing() ? dialog.GetItemId(static_cast<UINT>(dialog.GetOpenRow())) : 0;
                   }),
                   Key(VK_ESCAPE), Key(VK_ESCAPE)});
  EXPECT_FALSE(saved);
  EXPECT_FALSE(choosing);
  EXPECT_EQ(closedHooks, 1);
  EXPECT_EQ(saveText, g_TextsButtons.Save);
  // The release is the click: the pressed row's choices open.
  EXPECT_EQ(reopened, static_cast<UINT>(kSmall));
}

}  // namespace
}  // namespace pm::test
