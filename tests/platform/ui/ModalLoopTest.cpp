// Nested modal loops driven by the harness's script, CDialog's modal run, and how loops end.

#include <gtest/gtest.h>

#include "platform/base/InputWatch.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiHarness.h"
#include "ProbeWnd.h"

using pm::test::EventLog;
using pm::test::ProbeWnd;

namespace {

// Enter ends its loop with 1, Escape with 2; N opens a nested one over it.
class ModalPanel : public CWnd {
 public:
  ModalPanel(std::string name, EventLog* log) : name_(std::move(name)), log_(log) {}
  ~ModalPanel() override { DestroyWindow(); }

  // Blocks until the panel's loop ends. Focus is taken first so that scripted keys come to this
  // panel's PreTranslateMessage. The log line is written only after the loop returns, so nested
  // panels log innermost first. An exception out of the loop skips the last three lines, and the
  // destructor then destroys the window.
  int Run(CWnd* parent) {
    Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), parent, 1);
    SetFocus();
    const int result = RunModalLoop();
    log_->push_back(name_ + " ended " + std::to_string(result));
    DestroyWindow();
    return result;
  }

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN) return FALSE;
    switch (msg->wParam) {
      case VK_RETURN: EndModalLoop(1); return TRUE;
      case VK_ESCAPE: EndModalLoop(2); return TRUE;
      case 'N': {
        // The inner panel runs to its end inside this key's handling, so the outer loop gets no
        // further key until Run returns.
        ModalPanel inner(name_ + ".inner", log_);
        inner.Run(this);
        // Inner Run moved the focus to its own window, now destroyed; it is taken back so the next
        // key reaches this panel.
        SetFocus();
        return TRUE;
      }
      default: return FALSE;
    }
  }

 protected:
  // The id is carried in the result, apart from the keys' 1 and 2: timer 7 ends the loop with 107.
  void OnTimer(UINT_PTR id) override { EndModalLoop(static_cast<int>(100 + id)); }

 private:
  std::string name_;
  EventLog* log_;
};

class SettingsDialog : public CDialog {
 public:
  explicit SettingsDialog(EventLog* log) : log_(log) {
    m_template.style = WS_POPUP | WS_VISIBLE;
    m_template.rect = CRect(0, 0, 120, 80);
  }
  // With a null log the probes record no lines, which leaves only the dialog's own "init" and "ok"
  // in the shared log.
  ProbeWnd first{"first", nullptr};
  ProbeWnd second{"second", nullptr};

 protected:
  // The children need the dialog's window as parent, so they are made here, anew for each DoModal.
  // Their order of creation is the tab order the test relies on: first, then second.
  BOOL OnInitDialog() override {
    first.MakeChild(this, CRect(10, 10, 50, 30), 11, WS_TABSTOP);
    second.MakeChild(this, CRect(60, 10, 100, 30), 12, WS_TABSTOP);
    log_->push_back("init");
    return TRUE;
  }
  void OnOK() override {
    log_->push_back("ok");
    CDialog::OnOK();
  }

 private:
  EventLog* log_;
};

class ModalLoops : public ::testing::Test {
 protected:
  // Declared before the window, so it is destroyed after it: top's destructor still calls
  // DestroyWindow with the harness alive.
  pm::UiHarness ui{640, 480};
  EventLog log;
  ProbeWnd top{"top", nullptr};
  void SetUp() override { ASSERT_TRUE(top.MakeTop(CRect(0, 0, 300, 200))); }
};

}  // namespace

TEST_F(ModalLoops, NestedLoopsEndInnermostFirstWithScriptedKeys) {
  // N goes to the outer panel, Escape to the inner one it opened (2), and Enter to the outer one
  // again (1).
  ui.ScriptKey('N');
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_RETURN);
  ModalPanel outer("outer", &log);
  EXPECT_EQ(outer.Run(&top), 1);
  EXPECT_EQ(log, (EventLog{"outer.inner ended 2", "outer ended 1"}));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ModalLoops, LoopWaitingOnAnEmptyScriptIsEndedAndCounted) {
  ModalPanel panel("panel", &log);
  EXPECT_EQ(panel.Run(&top), pm::UiHarness::kScriptExhausted);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 1);
}

TEST_F(ModalLoops, TimersRunInsideTheLoopWhenTheScriptMovesTheClock) {
  ModalPanel panel("panel", &log);
  // Run creates the window, so the timer can only be set from within the loop. The clock then
  // moves 299 + 1 = 300 ms, just the timer's period.
  ui.ScriptCall([&] { panel.SetTimer(7, 300); });
  ui.ScriptAdvance(299);
  ui.ScriptAdvance(1);
  EXPECT_EQ(panel.Run(&top), 107);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ModalLoops, DestroyingTheWindowEndsItsLoop) {
  ModalPanel panel("panel", &log);
  // No EndModalLoop is called here; the loop reports -1 because its window has gone.
  ui.ScriptCall([&] { panel.DestroyWindow(); });
  EXPECT_EQ(panel.Run(&top), -1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A handler's exception leaving the loop takes the loop off the queue's list: a dead loop left there
// would be written to when the next window goes.
TEST_F(ModalLoops, ALoopLeftByAnExceptionLeavesTheListOfLoops) {
  struct Unexpected {};
  {
    ModalPanel panel("panel", &log);
    ui.ScriptCall([] { throw Unexpected{}; });
    // The panel's window still exists at the first check of the list; the closing brace destroys
    // it, and the second check follows that.
    EXPECT_THROW(panel.Run(&top), Unexpected);
    EXPECT_TRUE(pm::MessageQueue::Current().modalLoops.empty());
  }
  EXPECT_TRUE(pm::MessageQueue::Current().modalLoops.empty());
}

TEST_F(ModalLoops, QuitEndsTheLoopAndStaysQueued) {
  ModalPanel panel("panel", &log);
  ui.ScriptCall([] { PostQuitMessage(3); });
  EXPECT_EQ(panel.Run(&top), -1);
  // WM_QUIT must outlive the loop it ended, so that whichever loop reads the queue next sees it
  // too; its wParam is the exit code given to PostQuitMessage.
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(ModalLoops, DialogDisablesItsOwnerAndEndsWithOkOrCancel) {
  // The dialog is built without a parent, and the main window serves as its owner. It is reset at
  // the end, since top dies with the fixture.
  pm::SetMainWindow(&top);
  top.SetFocus();
  SettingsDialog dlg(&log);
  BOOL ownerEnabledDuring = TRUE;
  CWnd* focusAfterTab = nullptr;
  // DoModal returns only when the dialog is over, so the state during it has to be sampled by
  // scripted calls.
  ui.ScriptCall([&] { ownerEnabledDuring = top.IsWindowEnabled(); });
  ui.ScriptKey(VK_TAB);
  ui.ScriptCall([&] { focusAfterTab = CWnd::GetFocus(); });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_EQ(focusAfterTab, &dlg.second);  // OnInitDialog's TRUE focused the first tab stop
  EXPECT_EQ(log, (EventLog{"init", "ok"}));
  EXPECT_TRUE(top.IsWindowEnabled());
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::GetFocus(), &top);

  // The same object runs twice more, each time with a new window; Escape and WM_CLOSE both come
  // out as IDCANCEL.
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ui.ScriptCall([&] { dlg.SendMessage(WM_CLOSE); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  pm::SetMainWindow(nullptr);
}

// The lines logged while a key is handled reach the watch's sink when nothing was shown in
// that handling, the nested loops a key opens counting as part of it; a handling that
// showed the user something, and lines logged outside any handling, do not.
TEST_F(ModalLoops, TheWatchGetsTheLinesOfAKeyHandlingThatToldNobody) {
  std::vector<std::vector<std::wstring>> untold;
  // The sink refers to the local vector, so the previous one is put back before the first ASSERT
  // that could leave the test early.
  const pm::UntoldLinesSink previous =
      pm::SetUntoldLinesSink([&untold](const std::vector<std::wstring>& lines) { untold.push_back(lines); });
  top.onKey = [&](UINT key) {
    pm::NoteLogLine(std::wstring(1, static_cast<wchar_t>(key)) + L": could not be saved");
    if (key == 'B') pm::NoteUserTold();
    if (key == 'N') {
      ModalPanel inner("inner", &log);
      inner.Run(&top);
      pm::NoteLogLine(L"after the inner loop");
    }
  };
  top.SetFocus();
  pm::NoteLogLine(L"outside any key");
  ui.PostKey('A');
  ui.PostKey('B');
  // This Enter is for the inner loop that N opens, and is scripted ahead because RunUntilIdle does
  // not return while that loop runs.
  ui.ScriptKey(VK_RETURN);
  ui.PostKey('N');
  ui.RunUntilIdle();
  pm::SetUntoldLinesSink(previous);
  // Only A and N arrive: B was marked as told, and the first line belonged to no key.
  ASSERT_EQ(untold.size(), 2u);
  EXPECT_EQ(untold[0], (std::vector<std::wstring>{L"A: could not be saved"}));
  EXPECT_EQ(untold[1], (std::vector<std::wstring>{L"N: could not be saved", L"after the inner loop"}));
}
