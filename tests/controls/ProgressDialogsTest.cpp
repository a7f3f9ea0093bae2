/*
 * These tests drive two modal progress dialogs, GuiLongProcessDlg and ProcessorsDlg, over jobs
 * that run on a worker thread. A test queues its script first, then calls DoModal, whose message
 * loop plays the queued keys, calls and clock advances while the job works. The first dialog
 * reacts to messages posted on the job's behalf; the second looks at its job on a timer and takes
 * only questions as messages. Since the script runs inside DoModal, results are gathered in locals
 * or fixture members and mostly checked after it returns. Each job has to be finished or stopped
 * before the test leaves, because the test owns it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/JobSteps.h"
#include "controls/Theme.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/ProcessorsDlg.h"
#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "projects/LongProcess.h"
#include "projects/Processor.h"

namespace {

using pm::test::JobSteps;
using pm::test::WaitForPosted;

// Saves the main window's picture as screens/html-progress-notes/<name>.png.
void SaveScreen(pm::UiHarness& ui, CWnd& main, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "html-progress-notes";
  // An existing folder is no error here, so tests can save their pictures in whatever order they
  // run.
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
}

// The message boxes that Show() would open: (heading, body), with whether the progress
// box was still visible then.
struct ShownErrors {
  struct Entry {
    std::wstring heading;
    std::wstring body;
    bool progressVisible;
  };
  // The sink captures this, so the object must stay where it was built. It reads visibility at the
  // moment of the call, because the dialog's state after DoModal would say nothing about what
  // stood behind the box.
  explicit ShownErrors(CWnd* progress) : progress_(progress) {
    previous_ = utils::SetShowSink([this](const CString& heading, const CString& body) {
      entries.push_back({heading.str(), body.str(), progress_->IsWindowVisible() != FALSE});
    });
  }
  // Puts the former sink back; otherwise a later Show() would call a lambda whose object is gone.
  ~ShownErrors() { utils::SetShowSink(previous_); }
  std::vector<Entry> entries;

 private:
  // Borrowed, so the dialog has to outlive this object. The tests create it after the dialog.
  CWnd* progress_;
  utils::ShowSink previous_;
};

// A file job whose every step the test hands over.
class ScriptedLongJob : public m7100::LongProcess {
 public:
  ScriptedLongJob() : m7100::LongProcess(nullptr) {}
  // Notes the worker's thread id before the first step, so a test can compare it with its own
  // after DoModal. The value handed to steps.Finish() comes back as the job's result.
  int Run() override {
    ranOnThread = std::this_thread::get_id();
    return steps.RunSteps();
  }
  // Only fills in the failure details; the job goes on running. A test calls it from a worker step
  // and then finishes the job with a nonzero result.
  void Fail(const char* function, std::uint32_t line, std::uint32_t code, const std::wstring& text) {
    error_.function = function;
    error_.line = line;
    error_.code = code;
    failureText_ = text;
  }
  // Dereferences the pointer unchecked, so it may be used only while a listener is attached. The
  // tests call it from script steps, when the dialog has been given the job and is running.
  m7100::ILongProcessListener& Listener() { return *GetListener(); }

  JobSteps steps;
  std::thread::id ranOnThread;
};

class LongProcessDialog : public pm::test::DialogScene {
 protected:
  // Steps that end the job with the result and wait for its end to reach the dialog.
  void ScriptFinish(int result) {
    // Waiting for the end message inside the same step means the message is already queued when
    // the next step's turn comes. ASSERT_TRUE leaves only this lambda, so a failed wait does not
    // stop the test body.
    ui.ScriptCall([this, result] {
      job.steps.Finish(result);
      ASSERT_TRUE(WaitForPosted(dialog, GuiLongProcessDlg::kJobEndedMessage));
    });
  }
  // The counts as the job sets them, then its report.
  void ScriptReport(std::uint64_t total, std::uint64_t done, std::uint64_t current) {
    // The values are captured by copy because the step runs later, inside DoModal, when the
    // parameters of this call are gone.
    ui.ScriptCall([this, total, done, current] {
      // The inner step runs on the worker. The three counts are set before OnProgress, which works
      // from them.
      job.steps.Do([this, total, done, current] {
        m7100::ILongProcessListener& l = job.Listener();
        l.total = total;
        l.done = done;
        l.currentItem = current;
        l.OnProgress();
      });
    });
  }

  // Members are destroyed in reverse order, so the job goes before the dialog; DoModal must have
  // returned by then.
  GuiLongProcessDlg dialog;
  ScriptedLongJob job;
};

// The same dialog in the scene with function buttons, where Cancel, Yes and No sit on the panel.
class LongProcessDialogButtons : public pm::test::ButtonDialogScene {};

TEST_F(LongProcessDialog, PercentagesAreDrawnByTheInterfaceThreadOnlyWhenTheyChange) {
  dialog.SetProcess(L"Exporting to PX6_DISC...", &job);
  struct Case {
    std::uint64_t total, done, current;
    int shown;           // ShownPercent afterwards (101: nothing drawn yet)
    const wchar_t* text;  // the bar's text afterwards
    bool newPaint;
  };
  // The rows run in order on one dialog, so newPaint and the kept values depend on the row before.
  // The last row expects 99 only because the row above it left 99 there; moving rows changes the
  // expected results.
  const Case cases[] = {
      {0, 0, 0, 101, L"", false},  // no total yet: nothing drawn
      {1000, 0, 0, 0, L"0%", true},  // the first 0 % is drawn ...
      {1000, 0, 0, 0, L"0%", false},  // ... a repeat is not
      {1000, 9, 0, 0, L"0%", false},
      {1000, 500, 0, 50, L"50%", true},
      {1000, 500, 499, 99, L"99%", true},  // the file in progress counts
      {1000, 900, 600, 100, L"100%", true},  // beyond the total: clamped
      {UINT64_MAX, UINT64_MAX - 1, 0, 99, L"99%", true},  // no overflow
      {0, 7, 0, 99, L"99%", false},  // the total gone: nothing drawn
  };
  std::vector<std::string> failures;
  int paints = 0;
  // The count is taken once the dialog is up, so paints made while it opened are not charged to
  // the first row.
  ui.ScriptCall([&] { paints = dialog.Bar().PaintCount(); });
  for (const Case& c : cases) {
    // Report and check are two script steps on purpose: the message loop gets its turn between
    // them and can take the posted hand-over. In a single step the new percentage could never be
    // seen.
    ui.ScriptCall([&, c] {
      job.steps.Do([&, c] {
        m7100::ILongProcessListener& l = job.Listener();
        l.total = c.total;
        l.done = c.done;
        l.currentItem = c.current;
        l.OnProgress();
      });
      // The worker has reported; until this thread takes the hand-over nothing is drawn.
      if (dialog.Bar().PaintCount() != paints) failures.push_back("drawn by the worker");
    });
    ui.ScriptCall([&, c] {
      // Names the row in a failure as total/done+current, for example 1000/500+499.
      const std::string what = std::to_string(c.total) + "/" + std::to_string(c.done) + "+" +
                               std::to_string(c.current);
      if (dialog.ShownPercent() != c.shown) failures.push_back(what + " shown " + std::to_string(dialog.ShownPercent()));
      if (dialog.Bar().GetText() != CString(c.text)) failures.push_back(what + " text " + pm::WideToUtf8(dialog.Bar().GetText().str()));
      if ((dialog.Bar().PaintCount() != paints) != c.newPaint) failures.push_back(what + " paint");
      // Becomes the baseline for the next row, so each row is judged by its own paints.
      paints = dialog.Bar().PaintCount();
    });
    // Tested while the script is being built, and true for the 1000/500+0 row alone, so the
    // picture is queued right after that row's check.
    if (c.done == 500 && c.current == 0) ui.ScriptCall([&] { SaveScreen(ui, main, "long-process-50"); });
  }
  ScriptFinish(0);
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_NE(job.ranOnThread, std::this_thread::get_id());
  EXPECT_EQ(dialog.GetError(), nullptr);
  EXPECT_FALSE(dialog.WasCancelled());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// All 10000 reports are made while the interface thread is held in one script step, so none can be
// drawn before the last is in. The bar then needs only the newest value.
TEST_F(LongProcessDialog, TenThousandReportsDrawAtMostOncePerPercent) {
  dialog.SetProcess(L"Copying", &job);
  int paintsBefore = 0;
  ui.ScriptCall([&] {
    paintsBefore = dialog.Bar().PaintCount();
    job.steps.Do([this] {
      m7100::ILongProcessListener& l = job.Listener();
      l.Init(10000);
      for (int i = 0; i < 10000; ++i) l.Advance(1);
    });
  });
  ScriptFinish(0);
  EXPECT_EQ(dialog.DoModal(), 0);
  // The limit is the number of different percentages, 0 to 100. With a total of 10000, a hundred
  // single advances make one percent.
  EXPECT_LE(dialog.Bar().PaintCount() - paintsBefore, 101);
  // The reports all came before this thread looked: the hand-overs still queued find the
  // newest percentage drawn already.
  EXPECT_GE(dialog.Bar().PaintCount() - paintsBefore, 1);
  EXPECT_EQ(dialog.Bar().GetText(), L"100%");
}

// Goes through the question twice, first opened by Esc and answered No, then opened by Home and
// answered Yes. Yes only raises the job's cancel flag; the dialog stays until the job itself ends.
TEST_F(LongProcessDialog, CancelIsAskedAndOnlyYesStopsTheJobWhichThenClosesTheDialog) {
  ShownErrors shown(&dialog);
  dialog.SetProcess(L"Deleting...", &job);
  ScriptReport(100, 10, 0);
  std::vector<std::wstring> questions;
  // Adds the text of every message box open under the main window. Two calls giving exactly two
  // entries therefore also show that one box was open each time.
  auto readQuestion = [&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) questions.push_back(box->TextLabel().GetStoredText().str());
    }
  };
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptCall(readQuestion);
  ui.ScriptCall([&] { SaveScreen(ui, main, "long-process-cancel-question"); });
  ui.ScriptKey(VK_F3);  // No
  // No must leave the flag down, and the report queued after it shows that the job still takes
  // work.
  ui.ScriptCall([&] { EXPECT_FALSE(job.Listener().cancel.load()); });
  ScriptReport(100, 20, 0);  // still running
  // Sent while no question is open. The count of page.keys at the end shows that the letter did
  // not pass through to the page behind.
  ui.ScriptKey('A');  // swallowed
  ui.ScriptKey(VK_HOME);
  ui.ScriptCall(readQuestion);
  ui.ScriptKey(VK_F2);  // Yes
  ui.ScriptCall([&] {
    EXPECT_TRUE(job.Listener().cancel.load());
    EXPECT_TRUE(dialog.IsModal());  // the dialog waits for the job
  });
  ScriptFinish(0);  // a cancelled job returns 0
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_EQ(questions, (std::vector<std::wstring>{L"Cancel?", L"Cancel?"}));
  // The result of DoModal is 0 for a cancelled job as for a finished one, so a caller has to ask
  // WasCancelled() to tell them apart.
  EXPECT_TRUE(dialog.WasCancelled());
  EXPECT_EQ(dialog.GetError(), nullptr);
  EXPECT_TRUE(shown.entries.empty());
  EXPECT_EQ(page.keys, 0);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Esc opens the question and nobody answers it. The job's end must close both box and dialog, and
// since Yes was never given the run does not count as cancelled.
TEST_F(LongProcessDialog, AJobEndingDuringTheQuestionEndsItAsNo) {
  dialog.SetProcess(L"Importing", &job);
  bool questionOpen = false;
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptCall([&] {
    // Proves that the question really was up when the job ended; without it the test could pass
    // with no box at all.
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) questionOpen |= dynamic_cast<CMsgDlg*>(w) != nullptr;
  });
  ScriptFinish(0);
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_TRUE(questionOpen);
  EXPECT_FALSE(dialog.WasCancelled());
  EXPECT_EQ(dialog.GetError(), nullptr);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(LongProcessDialog, AFailureIsShownWithTheDialogHiddenAndLogged) {
  pm::test::MainLogCapture log;
  ShownErrors shown(&dialog);
  dialog.SetProcess(L"Exporting", &job);
  ui.ScriptCall([&] {
    // Clearing the last error on the worker shows that the reported 112 comes from the failure
    // record and not from the thread's last error.
    job.steps.Do([this] {
      job.Fail("m7100::copy_file", 321, 112, L"report.csv");
      SetLastError(0);
    });
  });
  // Any failure text or code comes from Fail(): the log line carries 112, not the 24 returned
  // here.
  ScriptFinish(24);
  // The failure does not show in this result, which is 0 as for a good run; GetError() carries it.
  EXPECT_EQ(dialog.DoModal(), 0);
  ASSERT_NE(dialog.GetError(), nullptr);
  ASSERT_EQ(shown.entries.size(), 1u);
  // The code's text heads the box; the job's own text closes it.
  EXPECT_FALSE(shown.entries[0].heading.empty());
  const std::wstring& body = shown.entries[0].body;
  // The ten characters of report.csv have to be the very end of the body, whatever the system's
  // wording before them.
  EXPECT_EQ(body.substr(body.size() - 10), L"report.csv");
  EXPECT_FALSE(shown.entries[0].progressVisible);
  bool logged = false;
  // rfind with position 0 matches only at the start of a line, so whatever follows the error code
  // is left open.
  for (const std::string& line : log.Lines())
    logged |= line.rfind("Error func m7100::copy_file line 321 msg report.csv errcode 112 ", 0) == 0;
  EXPECT_TRUE(logged) << ::testing::PrintToString(log.Lines());
}

// The exception leaves Run() on the worker, where nothing in the test catches it. It has to arrive
// as an ordinary end message with an error set and one box shown.
TEST_F(LongProcessDialog, AJobThatThrowsIsAFailureNotACrash) {
  ShownErrors shown(&dialog);
  dialog.SetProcess(L"Converting", &job);
  ui.ScriptCall([&] {
    job.steps.Do([] {});
  });
  // Finish() is not called here: the throw itself must lead to the posted end message.
  ui.ScriptCall([&] {
    // The body throws instead of returning.
    job.steps.Start([] { throw std::runtime_error("disc gone"); });
    ASSERT_TRUE(WaitForPosted(dialog, GuiLongProcessDlg::kJobEndedMessage));
  });
  EXPECT_EQ(dialog.DoModal(), 0);
  ASSERT_NE(dialog.GetError(), nullptr);
  EXPECT_EQ(shown.entries.size(), 1u);
}

TEST_F(LongProcessDialog, ALongTitleWrapsToThePageWidthAndTheBoxGrowsWithIt) {
  CString longTitle;
  // Forty times 18 characters gives 720, far more than fits on one line of the page.
  for (int i = 0; i < 40; ++i) longTitle += L"Exporting records ";
  struct Case {
    CString title;
    bool wraps;
  };
  const CRect pageArea(PageArea);
  int oneLineHeight = 0;
  // The short title has to come first, because it sets oneLineHeight, which the long title's check
  // reads.
  for (const Case& c : {Case{L"Copying", false}, Case{longTitle, true}}) {
    GuiLongProcessDlg box;
    ScriptedLongJob quick;
    box.SetProcess(c.title, &quick);
    CRect rect, label, bar;
    ui.ScriptCall([&] {
      box.GetWindowRect(&rect);
      // The box is turned into the main window's client coordinates to compare it with the page.
      // The label and the bar are measured inside the box.
      main.ScreenToClient(&rect);
      label = GetWindowRectOf(const_cast<MyStaticDisplay*>(&box.TitleLabel()));
      bar = GetWindowRectOf(&box.Bar());
      if (c.wraps) SaveScreen(ui, main, "long-process-long-title");
      quick.steps.Finish(0);
      ASSERT_TRUE(WaitForPosted(box, GuiLongProcessDlg::kJobEndedMessage));
    });
    EXPECT_EQ(box.DoModal(), 0);
    const int maxWidth = pageArea.Width() - JobProgressDlg::kTitleMargin;
    EXPECT_LE(rect.Width(), pageArea.Width());
    EXPECT_LE(label.Width(), maxWidth);
    // Dividing and multiplying by 2 drops an odd pixel on both sides: a bar of 101 and a quarter
    // width of 100 both count as 100.
    EXPECT_EQ(bar.Width() / 2 * 2, maxWidth / 4 / 2 * 2);
    EXPECT_EQ(rect.left + rect.Width() / 2, pageArea.left + pageArea.Width() / 2);  // centred
    EXPECT_EQ(rect.Height() - bar.bottom, 8);
    // Of the 29 pixels not taken by label and bar, 8 lie below the bar, as checked above, and the
    // other 21 above it.
    EXPECT_EQ(rect.Height(), label.Height() + bar.Height() + 29);
    if (!c.wraps) {
      oneLineHeight = label.Height();
      EXPECT_EQ(rect.Width(), maxWidth / 4 + 16);  // a short title: the bar decides
    } else {
      EXPECT_GE(label.Height(), 3 * oneLineHeight);
      EXPECT_GT(rect.Width(), maxWidth / 2);
    }
  }
}

// A job that works until it is cancelled.
class UntilCancelledJob : public m7100::LongProcess {
 public:
  UntilCancelledJob() : m7100::LongProcess(nullptr) {}
  // Only the cancel flag ends this loop, so a dialog that closed without raising it would wait for
  // the worker forever. The sleep keeps the polling from taking a whole core.
  int Run() override {
    while (!GetListener()->cancel.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    // Set after the loop, as the last act before returning. It is atomic because the worker writes
    // it and the test thread reads it.
    returned.store(true);
    return 0;
  }
  std::atomic<bool> returned{false};
};

TEST_F(LongProcessDialog, ADialogClosedFromOutsideStopsItsJobBeforeItReturns) {
  UntilCancelledJob endless;
  dialog.SetProcess(L"Copying", &endless);
  // The window is destroyed from within the dialog's own loop, with no question asked. The dialog
  // has to cancel the job itself, which is why WasCancelled() is true afterwards.
  ui.ScriptCall([&] { dialog.DestroyWindow(); });
  dialog.DoModal();
  // The caller destroys the job next: it must have returned already.
  EXPECT_TRUE(endless.returned.load());
  EXPECT_TRUE(dialog.WasCancelled());
}

TEST_F(LongProcessDialogButtons, CancelSitsOnTheFunctionButtons) {
  GuiLongProcessDlg dialog;
  ScriptedLongJob job;
  dialog.SetProcess(L"Copying", &job);
  CString button2;
  MemBitmap* picture2 = nullptr;
  // The panel is read while the dialog is modal, since it is the dialog that puts Cancel there.
  ui.ScriptCall([&] {
    button2 = GetKeyboardPanel().GetEntry(2, 0).ShownText();
    picture2 = GetKeyboardPanel().GetEntry(2, 0).picture;
  });
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptCall([&] { SaveScreen(ui, main, "long-process-buttons-cancel"); });
  ui.ScriptKey(VK_RETURN);  // Yes on the buttons
  ui.ScriptCall([&] {
    job.steps.Finish(0);
    ASSERT_TRUE(WaitForPosted(dialog, GuiLongProcessDlg::kJobEndedMessage));
  });
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_EQ(button2, L"Cancel");
  // The same stop picture as every other Cancel of the panel.
  EXPECT_NE(GetButtonPicture(ButtonPicture::kStop), nullptr);
  // The null check before this one matters: two missing pictures would otherwise compare as equal.
  EXPECT_EQ(picture2, GetButtonPicture(ButtonPicture::kStop));
  EXPECT_TRUE(dialog.WasCancelled());
}

}  // namespace

namespace {

// A job whose steps the test hands over; it asks its questions through the base.
class ScriptedProcessor : public Processor {
 public:
  // A null pointer stands for no proposal. Otherwise the pointer leads into itemName and holds
  // only until that string changes.
  const wchar_t* GetItemName() override { return itemName.empty() ? nullptr : itemName.c_str(); }
  // Compares text, not pointers. With refused left empty, only an empty name is turned down.
  bool IsNameAccepted(const wchar_t* name) override { return refused != name; }
  void Run() override {
    steps.RunSteps();
    // Comes last, because FinishAndStop() spins on this flag and the test goes on as soon as it
    // drops.
    ClearRunning();
  }
  // Asks on the worker; the answer lands in answers.
  void StartQuestion(int buttons) {
    // Handed over without waiting for the answer: Ask() needs the interface thread to show the
    // box, and that thread is the one making this call.
    steps.Start([this, buttons] { answers.push_back(Ask(L"report.csv exists", buttons, L"Export")); });
  }
  // Returns only when the worker has cleared its running flag, so the next tick is sure to find
  // the job stopped. It blocks the interface thread, so an open question must be answered first.
  void FinishAndStop() {
    steps.Finish(0);
    while (IsRunning()) std::this_thread::yield();
  }
  using Processor::SetTotal;

  JobSteps steps;
  std::wstring itemName;
  std::wstring refused;
  // Filled by the worker; the tests read it only after the job has stopped and DoModal has
  // returned.
  std::vector<int> answers;
};

// A job that counts until its run request is taken back.
class CountingProcessor : public Processor {
 public:
  void Run() override {
    SetTotal(1000000);
    for (std::int64_t n = 0; IsRunRequested(); ++n) {
      // The remainder keeps the count below the total, so the job never reaches 100% and can end
      // only by losing its run request.
      SetDone(n % 1000000);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ClearRunning();
  }
};

// Drops the top byte, leaving the 24 colour bits to compare.
std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

class ProcessorsDialog : public pm::test::DialogScene {};

// Here the job only stores its counts; the bar follows when the script moves the clock on by one
// poll interval.
TEST_F(ProcessorsDialog, TheBarShowsThePercentageOnEachTickAndFillsToTheRightEdgeAt100) {
  ScriptedProcessor job;
  ProcessorsDlg dialog(L"Exporting to PX6_DISC...", &job);
  struct Case {
    std::int64_t total, done;
    const wchar_t* text;
    bool rightFilled;  // the last column inside the frame
  };
  // A total of 0 shows 0% here, while the other dialog draws nothing until it has a total.
  const Case cases[] = {{0, 0, L"0%", false}, {10, 5, L"50%", false}, {10, 10, L"100%", true}};
  std::vector<std::string> failures;
  const std::uint32_t fill = GetTheme().interfaceColours[Theme::kProgressColour];
  for (const Case& c : cases) {
    ui.ScriptCall([&job, c] {
      job.SetTotal(c.total);
      job.SetDone(c.done);
    });
    ui.ScriptAdvance(ProcessorsDlg::kPollMs);
    ui.ScriptCall([&, c] {
      const pm::Surface bar = ui.Capture(dialog.Bar());
      // The last column belongs to the frame, so the fill can reach no further than Width() - 2.
      const std::uint32_t right = Rgb(bar.PixelAt(bar.Width() - 2, bar.Height() / 2));
      // The theme keeps red in the low byte and the captured picture keeps blue there, so the
      // outer bytes change places: 0x112233 becomes 0x332211.
      const std::uint32_t fillRgb = (fill & 0xFF) << 16 | (fill & 0xFF00) | (fill >> 16 & 0xFF);
      if (dialog.Bar().GetText() != CString(c.text)) failures.push_back(pm::WideToUtf8(c.text) + " text");
      if ((right == fillRgb) != c.rightFilled) failures.push_back(pm::WideToUtf8(c.text) + " right edge");
      if (c.done == 5) SaveScreen(ui, main, "processors-50");
    });
  }
  ui.ScriptCall([&] { job.FinishAndStop(); });
  ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ProcessorsDialog, AJobEndingBeforeTheFirstTickClosesTheDialogOnThatTick) {
  ScriptedProcessor job;
  ProcessorsDlg dialog(L"Copying", &job);
  bool openBeforeTick = false;
  ui.ScriptCall([&] { job.FinishAndStop(); });
  // Stops one millisecond short of the tick. The job is already over, yet the dialog must still be
  // open; the single millisecond after it brings the tick that closes it.
  ui.ScriptAdvance(ProcessorsDlg::kPollMs - 1);
  ui.ScriptCall([&] { openBeforeTick = dialog.IsModal() && dialog.IsWindowVisible(); });
  ui.ScriptAdvance(1);
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_TRUE(openBeforeTick);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Choosing Rename is not enough to get kRename back: with an empty name or a cancelled entry the
// job receives kSkip and its question text stays. With a name typed, that text is replaced by the
// new name.
TEST_F(ProcessorsDialog, QuestionsAreAnsweredBelowTheDialogAndRenameAsksForAName) {
  struct Case {
    const char* what;
    std::wstring proposal;
    std::vector<std::function<void(pm::UiHarness&)>> keys;
    int answer;
    std::wstring newName;  // the job's text after the answer
  };
  // Builds a function that queues the key later, so the table can hold a whole dialogue before any
  // script exists.
  auto key = [](UINT k) { return [k](pm::UiHarness& ui) { ui.ScriptKey(k); }; };
  auto type = [](const wchar_t* text) {
    return [text](pm::UiHarness& ui) {
      for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
    };
  };
  const int buttons = CMsgDlg::kRewrite | CMsgDlg::kSkip | CMsgDlg::kRename;
  const Case cases[] = {
      {"skip", L"report", {key(VK_F2)}, CMsgDlg::kSkip, L"report.csv exists"},
      {"rename, empty name", L"", {key(VK_F5), key(VK_RETURN)}, CMsgDlg::kSkip, L"report.csv exists"},
      {"rename, entry cancelled", L"report", {key(VK_F5), key(VK_ESCAPE)}, CMsgDlg::kSkip, L"report.csv exists"},
      {"rename, new name", L"report", {key(VK_F5), type(L"pump 2"), key(VK_RETURN)}, CMsgDlg::kRename, L"pump 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedProcessor job;
    job.itemName = c.proposal;
    ProcessorsDlg dialog(L"Exporting", &job);
    // Different start values, so the later comparison fails if the step that measures the windows
    // never ran.
    int boxTop = -1, dialogBottom = -2;
    bool hiddenDuringEntry = false;
    ui.ScriptCall([&] {
      job.StartQuestion(buttons);
      ASSERT_TRUE(WaitForPosted(dialog, ProcessorsDlg::kQuestionMessage));
    });
    ui.ScriptCall([&] {
      CMsgDlg* box = FindOpen<CMsgDlg>();
      ASSERT_NE(box, nullptr);
      boxTop = GetPlacementTop(box);
      dialogBottom = GetPlacementBottom(&dialog);
      if (c.answer == CMsgDlg::kRename) SaveScreen(ui, main, "processors-question");
    });
    // The first key answers the question box; the others belong to the name entry it may open. The
    // visibility check is queued between them, while the entry is up.
    c.keys.front()(ui);
    if (c.keys.size() > 1) ui.ScriptCall([&] { hiddenDuringEntry = !dialog.IsWindowVisible(); });
    for (std::size_t i = 1; i < c.keys.size(); ++i) c.keys[i](ui);
    ui.ScriptCall([&] {
      job.steps.Do([] {});  // the question has been answered
      job.FinishAndStop();
    });
    ui.ScriptAdvance(ProcessorsDlg::kPollMs);
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(job.answers, std::vector<int>{c.answer});
    EXPECT_EQ(job.GetQuestionText().str(), c.newName);
    // The question box starts exactly where the dialog ends, without gap or overlap.
    EXPECT_EQ(boxTop, dialogBottom);
    EXPECT_EQ(hiddenDuringEntry, c.keys.size() > 1);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

TEST_F(ProcessorsDialog, ARefusedNameIsReportedAndAskedForAgain) {
  ScriptedProcessor job;
  job.itemName = L"pump";
  job.refused = L"pump";
  ProcessorsDlg dialog(L"Exporting", &job);
  std::vector<std::wstring> seen;
  // Records one window per call and looks for the name entry first, so an entry is noted even if a
  // message box is open too.
  auto readOpen = [&] {
    if (auto* entry = FindOpen<CTextEditDlg>()) seen.push_back(L"entry " + GetWindowTextOf(&entry->Edit()).str());
    else if (auto* box = FindOpen<CMsgDlg>()) seen.push_back(L"box " + box->CaptionLabel().GetStoredText().str());
  };
  ui.ScriptCall([&] {
    // The proposal and the refused name are both pump, so accepting the proposal unchanged is
    // enough to bring up the refusal.
    job.StartQuestion(CMsgDlg::kSkip | CMsgDlg::kRename);
    ASSERT_TRUE(WaitForPosted(dialog, ProcessorsDlg::kQuestionMessage));
  });
  ui.ScriptKey(VK_F5);  // Rename
  ui.ScriptCall(readOpen);
  ui.ScriptKey(VK_RETURN);  // the proposal, refused by the job
  ui.ScriptCall(readOpen);
  ui.ScriptCall([&] { SaveScreen(ui, main, "processors-name-exists"); });
  ui.ScriptKey(VK_RETURN);  // OK
  ui.ScriptCall(readOpen);
  ui.ScriptKey(VK_ESCAPE);  // gives up
  ui.ScriptCall([&] {
    job.steps.Do([] {});
    job.FinishAndStop();
  });
  ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"entry pump", L"box pump exists", L"entry pump"}));
  // Giving up at the second entry counts as Skip, just as it does at the first.
  EXPECT_EQ(job.answers, std::vector<int>{CMsgDlg::kSkip});
}

// A box ended from outside (the main window closing, a script that ends the loop) must not
// return while the job runs on: the caller destroys the job next.
TEST_F(ProcessorsDialog, ADialogClosedFromOutsideStopsItsJobBeforeItReturns) {
  CountingProcessor job;
  ProcessorsDlg dialog(L"Copying", &job);
  ui.ScriptCall([&] { dialog.DestroyWindow(); });
  dialog.DoModal();
  // Both must hold: the request was taken back, and the worker has seen that and left its loop.
  EXPECT_FALSE(job.IsRunning());
  EXPECT_FALSE(job.IsRunRequested());
}

TEST_F(ProcessorsDialog, EscAsksAndOnlyYesCancelsTheJob) {
  // This job never ends by itself, so finding it stopped afterwards can only be the work of Yes.
  CountingProcessor job;
  ProcessorsDlg dialog(L"Converting", &job);
  bool runningAfterNo = false;
  ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_F3);  // No
  ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  // Looked at a full poll after No, when a wrongly stopped job would already have closed the
  // dialog.
  ui.ScriptCall([&] { runningAfterNo = job.IsRunning() && dialog.IsModal(); });
  ui.ScriptKey(VK_HOME);
  ui.ScriptKey(VK_F2);  // Yes: returns when the job has stopped
  ui.ScriptAdvance(ProcessorsDlg::kPollMs);
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_TRUE(runningAfterNo);
  EXPECT_FALSE(job.IsRunning());
  EXPECT_FALSE(job.IsRunRequested());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
