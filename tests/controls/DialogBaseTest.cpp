/*
 * Runs modal dialogs against a scripted user and checks how they end and what they leave behind.
 * DoModal blocks, so keys, calls and clock steps are queued first and the dialog's own loop takes
 * them in order; a call that was queued can look at the state inside the run or start another
 * dialog. The tests share the soft-key bar and the main window, which each run must hand back as
 * it found them. Result 1 is OK, 2 is cancel or an end without a result, and 7 is the tests' own
 * value.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/Ftion.h"
#include "controls/keys/SoftKeyBar.h"
#include "core/MainLogCapture.h"
#include "platform/ui/Menu.h"

namespace {

using pm::test::CountingWnd;

struct Counter {
  int runs = 0;
  void Run() { ++runs; }
};

// A dialog whose keys, children and end the test chooses.
class TestDialog : public MyDialog {
 public:
  std::vector<int> enabledKeys;  // soft keys enabled without a callback
  Ftion* escCallback = nullptr;
  int panelPages = 0;            // button mode: pages of the keyboard panel
  bool withFields = false;
  UINT_PTR endTimer = 0;         // ends itself with 7 from its own timer
  int okCalls = 0;
  CountingWnd edit{RGB(255, 255, 255)};
  CountingWnd label{RGB(200, 200, 200)};
  std::function<void()> onInit;

  // The test's settings are applied while the window is being made, so they have to be filled in
  // before DoModal.
  bool OnInitDialog() override {
    MyDialog::OnInitDialog();
    // SWP_NOZORDER makes the null window argument irrelevant.
    SetWindowPos(nullptr, 400, 300, 300, 120, SWP_NOZORDER);
    if (SoftKeyMode) {
      // Without a callback an enabled key does the dialog's default action, which is what the key
      // tests look for.
      for (int k : enabledKeys) GetSoftKeyBar().SetKey(k, nullptr, true, nullptr, nullptr);
      // Key 10 answers to Esc. With a callback it runs that and leaves the dialog open.
      if (escCallback) GetSoftKeyBar().SetKey(10, nullptr, true, nullptr, escCallback);
    } else if (panelPages > 0) {
      GetKeyboardPanel().Reset(panelPages);
    }
    if (withFields) {
      edit.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 140, 40), this, 2);
      label.Create(L"Static", L"", WS_CHILD | WS_VISIBLE, CRect(150, 10, 290, 40), this, 3);
    }
    if (endTimer) SetTimer(endTimer, 100);
    if (onInit) onInit();
    return true;
  }
  // Only counts. The dialog still ends with 1 on Enter, so closing does not depend on this
  // override.
  void OnOk() override { ++okCalls; }

 protected:
  void OnTimer(UINT_PTR id) override {
    // The second test keeps an id of 0 from counting as the end timer, since 0 means none was
    // asked for. Other ids go on to the base class.
    if (id == endTimer && endTimer) {
      EndIfModal(7);
      return;
    }
    MyDialog::OnTimer(id);
  }
};

class SoftKeyDialog : public pm::test::DialogScene {};
class ButtonDialog : public pm::test::ButtonDialogScene {};

TEST_F(SoftKeyDialog, KeysWhileADialogRuns) {
  Counter esc;
  FtionVoid<Counter> escCallback{&esc, &Counter::Run, false};
  struct Case {
    const char* name;
    std::vector<int> enabled;
    bool bindEsc;
    UINT key;
    int result;  // 7: the key was consumed and the loop went on
    int okCalls;
    int escRuns;
  };
  // Enter belongs to key 15, Esc to 10 and Home to 18. Enter ends with 1 through OnOk; Esc and
  // Home end with 2 without it. A key that is not enabled is swallowed and the loop goes on.
  const Case cases[] = {
      {"Esc not enabled", {}, false, VK_ESCAPE, 7, 0, 0},
      {"F2 not enabled", {15}, false, VK_F2, 7, 0, 0},
      {"Esc bound", {}, true, VK_ESCAPE, 7, 0, 1},
      {"Enter enabled", {15}, false, VK_RETURN, 1, 1, 0},
      {"Esc enabled", {10}, false, VK_ESCAPE, 2, 0, 0},
      {"Home enabled", {18}, false, VK_HOME, 2, 0, 0},
      {"Home not enabled", {10, 15}, false, VK_HOME, 7, 0, 0},
  };
  for (const Case& c : cases) {
    esc.runs = 0;
    TestDialog dialog;
    dialog.enabledKeys = c.enabled;
    dialog.escCallback = c.bindEsc ? &escCallback : nullptr;
    ui.ScriptKey(c.key);
    // Runs only if the loop survived the key, so a result of 7 proves that the key did not end the
    // dialog.
    if (c.result == 7) ui.ScriptCall([&] { dialog.EndIfModal(7); });
    EXPECT_EQ(MyDialog::DoModal(dialog), c.result) << c.name;
    EXPECT_EQ(dialog.okCalls, c.okCalls) << c.name;
    EXPECT_EQ(esc.runs, c.escRuns) << c.name;
    EXPECT_EQ(ui.ScriptLeft(), 0u) << c.name;
  }
  EXPECT_EQ(page.keys, 0);
}

TEST_F(ButtonDialog, KeysWhileADialogRuns) {
  struct Case {
    UINT key;
    int result;
    int okCalls;
    int page;
  };
  // No key has to be enabled here: Enter and Esc work by themselves. F10 turns the panel from page
  // 0 to 1, and Home does nothing.
  for (const Case& c : {Case{VK_RETURN, 1, 1, 0}, Case{VK_ESCAPE, 2, 0, 0}, Case{VK_F10, 7, 0, 1},
                        Case{VK_HOME, 7, 0, 0}}) {
    TestDialog dialog;
    dialog.panelPages = 3;
    int pageSeen = -1;
    ui.ScriptKey(c.key);
    if (c.result == 7) {
      // The page is read from inside the run, while the dialog's panel is the active one.
      ui.ScriptCall([&] {
        pageSeen = GetActivePanelPage();
        dialog.EndIfModal(7);
      });
    }
    EXPECT_EQ(MyDialog::DoModal(dialog), c.result) << c.key;
    EXPECT_EQ(dialog.okCalls, c.okCalls) << c.key;
    if (c.result == 7) {
      EXPECT_EQ(pageSeen, c.page) << c.key;
    }
    EXPECT_EQ(ui.ScriptLeft(), 0u) << c.key;
  }
  EXPECT_EQ(page.keys, 0);
}

// Keys of both modes: the keypad reaches the main window, letters reach an edit field only.
template <class Scene>
void KeypadAndLetters(Scene& scene, pm::UiHarness& ui, CountingWnd& main, CountingWnd& page) {
  // Focus changes are queued between the keys, because the fields exist only while the dialog
  // runs. F13 and F24 come first and must both reach the main window. A goes to the edit field as
  // one key and one character, while B, with the focus on the static label, reaches nobody.
  TestDialog dialog;
  dialog.withFields = true;
  ui.ScriptKey(VK_F13);
  ui.ScriptKey(VK_F24);
  ui.ScriptCall([&] { dialog.edit.SetFocus(); });
  ui.ScriptKey('A');
  ui.ScriptCall([&] { dialog.label.SetFocus(); });
  ui.ScriptKey('B');
  ui.ScriptCall([&] { dialog.EndIfModal(7); });
  EXPECT_EQ(MyDialog::DoModal(dialog), 7);
  EXPECT_EQ(main.keypadKeys, 2);
  EXPECT_EQ(dialog.edit.keys, 1);
  EXPECT_EQ(dialog.edit.chars, 1);
  EXPECT_EQ(dialog.label.keys, 0);
  EXPECT_EQ(dialog.label.chars, 0);
  EXPECT_EQ(page.keys, 0);
  EXPECT_EQ(page.chars, 0);
  (void)scene;
}

TEST_F(SoftKeyDialog, KeypadReachesTheMainWindowAndLettersOnlyAnEditField) { KeypadAndLetters(*this, ui, main, page); }
TEST_F(ButtonDialog, KeypadReachesTheMainWindowAndLettersOnlyAnEditField) { KeypadAndLetters(*this, ui, main, page); }

// What the page showed on the bar and which of the main window's children were enabled.
struct KeyState {
  // Entries are copied, so a later change on the bar does not alter a state that was read before.
  // Callbacks are compared by address.
  std::vector<ButtonPanelEntry> entries;
  std::vector<Ftion*> callbacks;
  std::vector<CString> labels;
  int layers = 0;
  int layer = 0;
  std::vector<bool> enabledChildren;
  bool operator==(const KeyState& o) const {
    return entries == o.entries && callbacks == o.callbacks && labels == o.labels && layers == o.layers &&
           layer == o.layer && enabledChildren == o.enabledChildren;
  }
};

KeyState ReadKeyState(CWnd& main) {
  KeyState s;
  SoftKeyBar& bar = GetSoftKeyBar();
  for (int i = 0; i < SoftKeyBar::kKeyCount; ++i) {
    s.entries.push_back(*bar.GetEntry(i));
    s.callbacks.push_back(bar.GetKeyCallback(i));
  }
  for (int p = 0; p < SoftKeyBar::kPairCount; ++p) s.labels.push_back(bar.GetLabelText(p));
  s.layers = bar.GetLayerCount();
  s.layer = bar.GetCurrentLayer();
  // Walks the children in z-order. A child window left behind would make the list longer, so it
  // shows up in the comparison as well.
  for (CWnd* child = main.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    s.enabledChildren.push_back(child->IsWindowEnabled() != FALSE);
  }
  return s;
}

class FailingDialog : public TestDialog {
 protected:
  // -1 makes the creation of the window fail, so the dialog never gets as far as its loop.
  int OnCreate(LPCREATESTRUCT) override { return -1; }
};

TEST_F(SoftKeyDialog, PageKeysAndEnabledWindowsComeBackAfterEveryRun) {
  Counter start;
  FtionVoid<Counter> startCallback{&start, &Counter::Run, true};
  SoftKeyBar& bar = GetSoftKeyBar();
  // Layers, labels, callbacks and a key code are set to unusual values, so that a bar merely reset
  // to its defaults would not pass for a restored one.
  bar.RebuildLayers(L"", true, true, false, false, false);
  bar.SetLayer(1);
  bar.SetKeyLabel(0, L"Start", true, nullptr, &startCallback);
  bar.SetLabel(2, L"Zoom");
  bar.BindKeyCode('Q', true, &startCallback);
  CountingWnd disabledField{RGB(1, 1, 1)};
  ASSERT_TRUE(disabledField.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 5, 5), &main, 7));
  // A run that simply enabled all children at its end would switch this one on and be noticed.
  disabledField.EnableWindow(FALSE);
  const KeyState before = ReadKeyState(main);
  ASSERT_EQ(before.layers, 2);

  // Three dialogs, one inside the other: the innermost ends itself, the others by Enter. The log
  // tells each opening and closing, in order.
  pm::test::MainLogCapture log;
  TestDialog outer, middle, inner;
  for (TestDialog* d : {&outer, &middle, &inner}) d->enabledKeys = {15};
  bool pageDisabledInside = false, closeGreyedInside = false, pageKeysGoneInside = false;
  // The outer loop takes this call and starts middle, whose loop takes the next call and starts
  // inner, whose loop takes the third. After inner ends, the two Enter keys close middle and then
  // outer.
  ui.ScriptCall([&] { EXPECT_EQ(MyDialog::DoModal(middle), 1); });
  ui.ScriptCall([&] {
    // Seen from within middle: both the page and the dialog below it must be disabled.
    pageDisabledInside = !page.IsWindowEnabled() && !outer.IsWindowEnabled();
    EXPECT_EQ(MyDialog::DoModal(inner), 7);
  });
  ui.ScriptCall([&] {
    closeGreyedInside = pm::IsCloseGreyed(&main);
    // Key 15 is the dialog's own, while key 0 carried the page's Start and must be off for now.
    pageKeysGoneInside = GetSoftKeyBar().IsKeyIndexEnabled(15) && !GetSoftKeyBar().IsKeyIndexEnabled(0);
    inner.EndIfModal(7);
  });
  ui.ScriptKey(VK_RETURN);  // middle
  ui.ScriptKey(VK_RETURN);  // outer
  EXPECT_EQ(MyDialog::DoModal(outer), 1);
  EXPECT_TRUE(pageDisabledInside);
  EXPECT_TRUE(closeGreyedInside);
  EXPECT_TRUE(pageKeysGoneInside);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_FALSE(pm::IsCloseGreyed(&main));
  EXPECT_TRUE(ReadKeyState(main) == before);
  EXPECT_EQ(CWnd::GetFocus(), &main);

  FailingDialog broken;
  // A failed creation gives 2, like a cancel, and must also restore keys and windows.
  EXPECT_EQ(MyDialog::DoModal(broken), 2);
  // Six lines for three dialogs: the broken one adds neither an opening nor a closing.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Dialog opened", "Dialog opened", "Dialog opened", "Dialog closed",
                                                    "Dialog closed", "Dialog closed"}))
      << "a dialog whose window was never made is never open";
  EXPECT_TRUE(ReadKeyState(main) == before);
  EXPECT_EQ(start.runs, 0);
  EXPECT_EQ(page.keys, 0);
}

TEST_F(SoftKeyDialog, EndFromItsOwnTimerAndBlinking) {
  TestDialog timed;
  timed.endTimer = 3;
  // Enough for the 100 ms timer to fire once within the run.
  ui.ScriptAdvance(150);
  EXPECT_EQ(MyDialog::DoModal(timed), 7);
  EXPECT_FALSE(timed.IsModal());
  timed.EndIfModal(9);  // outside a run: nothing

  TestDialog blinking;
  // Shown for 300 ms and hidden for 200, so one round takes 500. The looks at 299 and 499 lie just
  // before a change, those at 300 and 500 right on it, and 800 is the second hiding.
  blinking.SetBlinking(300, 200);
  std::vector<bool> visible;
  auto look = [&] { visible.push_back(blinking.IsWindowVisible() != FALSE); };
  ui.ScriptAdvance(299);
  ui.ScriptCall(look);
  ui.ScriptAdvance(1);
  ui.ScriptCall(look);  // 300: hidden
  ui.ScriptAdvance(199);
  ui.ScriptCall(look);
  ui.ScriptAdvance(1);
  ui.ScriptCall(look);  // 500: shown
  ui.ScriptAdvance(300);
  ui.ScriptCall(look);  // 800: hidden
  ui.ScriptCall([&] { blinking.EndIfModal(1); });
  EXPECT_EQ(MyDialog::DoModal(blinking), 1);
  EXPECT_EQ(visible, (std::vector<bool>{true, false, false, true, false}));
}

// Counts what reaches it after its window is gone.
class DoomedDialog : public TestDialog {
 public:
  int timers = 0;
  int posts = 0;

 protected:
  void OnTimer(UINT_PTR) override { ++timers; }
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_APP + 5) ++posts;
    return TestDialog::WindowProc(message, w, l);
  }
};

TEST_F(SoftKeyDialog, LoopsEndingWithoutAResultGiveTwo) {
  const KeyState before = ReadKeyState(main);
  DoomedDialog doomed;
  // Set during creation, so the timer is still running when the window is destroyed.
  doomed.onInit = [&] { doomed.SetTimer(4, 50); };
  ui.ScriptCall([&] {
    // Posted before the window goes, so the message is still in the queue at that moment and must
    // be dropped with it.
    doomed.PostMessage(WM_APP + 5);
    doomed.DestroyWindow();
  });
  EXPECT_EQ(MyDialog::DoModal(doomed), 2);
  // Time for ten periods of 50 ms; a timer that outlived its window would be counted.
  ui.AdvanceClock(500);
  EXPECT_EQ(doomed.timers, 0);
  EXPECT_EQ(doomed.posts, 0);
  EXPECT_TRUE(ReadKeyState(main) == before);

  TestDialog quitting;
  // The quit message ends the dialog's loop with 2 but is meant for the program's outer loop as
  // well.
  ui.ScriptCall([] { PostQuitMessage(3); });
  EXPECT_EQ(MyDialog::DoModal(quitting), 2);
  MSG quit;
  // Taking it out also keeps it from ending the next dialog in this test.
  ASSERT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // still there for the outer loop
  EXPECT_EQ(quit.wParam, 3u);

  TestDialog forgotten;  // the harness ends a loop that waits with nothing scripted
  EXPECT_EQ(MyDialog::DoModal(forgotten), pm::UiHarness::kScriptExhausted);
  TestDialog minusOne;
  // -1 is an ordinary result here and is not turned into 2.
  ui.ScriptCall([&] { minusOne.EndIfModal(-1); });  // a value given to the loop passes through
  EXPECT_EQ(MyDialog::DoModal(minusOne), -1);
}

}  // namespace
