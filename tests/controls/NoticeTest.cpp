#include <gtest/gtest.h>

#include <climits>

#include "buffers/DataBuffer.h"
#include "controls/DialogScene.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/draw/MeasCountDownWnd.h"
#include "controls/draw/ProgresBar.h"
#include "controls/draw/WindowHelpers.h"
#include "engine/DataProcessor.h"
#include "platform/ui/Surface.h"

namespace {

using pm::test::DialogScene;

int FontTwoHeight() { return GetFontHeight(&GetTheme().Font(1)); }

// Counts what reaches the page while a notice is up.
class Notices : public DialogScene {
 protected:
  CRect Place(CWnd& wnd) { return GetWindowRectOf(&wnd); }
};

TEST_F(Notices, SizeAndPlaceFollowTheTextAndTheCorner) {
  const CRect page(PageArea);
  const int h = FontTwoHeight();
  {
    CNotifyWnd shortNotice(L"Copy", false, false);
    const CRect r = Place(shortNotice);
    EXPECT_EQ(r.Width(), page.Width() / 5);
    EXPECT_EQ(r.Height(), 3 * h);
    EXPECT_EQ(r.left, page.left + page.Width() / 2 - r.Width() / 2);
    EXPECT_EQ(r.top, page.top + page.Height() / 2 - r.Height() / 2);
    EXPECT_FALSE(shortNotice.IsWindowEnabled());
    EXPECT_EQ(shortNotice.GetBar(), nullptr);
  }
  {
    CNotifyWnd wide(CString(L'W', 400), true, true);
    const CRect r = Place(wide);
    EXPECT_EQ(r.Width(), page.Width());
    EXPECT_EQ(r.Height(), 4 * h);
    EXPECT_EQ(r.right, page.right);
    EXPECT_EQ(r.bottom, page.bottom);
    ASSERT_NE(wide.GetBar(), nullptr);
    const CRect bar = GetWindowRectOf(wide.GetBar());
    EXPECT_EQ(bar, CRect(10, 2 * h + 5, r.Width() - 10, 2 * h + 5 + 3 * h / 4));
  }
  {
    // A text a little wider than a fifth: five quarters of its width.
    const CString text(L'W', 12);
    const int w = GetTextSizeInFont(&GetTheme().Font(1), text).cx;
    CNotifyWnd medium(text, false, false);
    if (w * 5 / 4 >= page.Width() / 5) {
      EXPECT_EQ(Place(medium).Width(), w * 5 / 4);
    }
  }
}

TEST_F(Notices, SameTextPaintsNothingAndPercentNeedsABar) {
  CNotifyWnd notice(L"Exporting", false, true);
  const int painted = notice.RepaintCount();
  notice.SetText(L"Exporting");
  notice.SetSecondLine(L"");
  EXPECT_EQ(notice.RepaintCount(), painted);
  notice.SetText(L"Converting");
  notice.SetSecondLine(L"file 2 of 7");
  EXPECT_EQ(notice.RepaintCount(), painted + 2);
  notice.SetPercent(40);
  EXPECT_EQ(notice.GetBar()->GetPos(), 40);
  EXPECT_EQ(notice.GetBar()->GetText(), L"40%");

  CNotifyWnd plain(L"Wait", false, false);
  plain.SetPercent(40);  // nothing to show it on
  EXPECT_EQ(plain.GetBar(), nullptr);
}

TEST_F(Notices, BusyStepRaisesOnePercentPerHundredthOfTheRange) {
  struct Case {
    int first, last, steps, percent;
  };
  for (const Case& c : {Case{0, 1000, 9, 0}, Case{0, 1000, 10, 1}, Case{0, 1000, 1000, 100}, Case{0, 50, 7, 7},
                        Case{10, 10, 3, 3}, Case{0, 1000, 1005, 100}}) {
    BusyNotifier busy(L"Working", true, true, c.first, c.last);
    for (int i = 0; i < c.steps; ++i) busy.Step();
    EXPECT_EQ(busy.GetPercent(), c.percent) << c.last << " after " << c.steps;
    EXPECT_EQ(busy.GetNotice()->GetBar()->GetPos(), c.percent);
  }
  BusyNotifier silent(L"", false, false, 0, 1000);
  for (int i = 0; i < 50; ++i) silent.Step();
  EXPECT_EQ(silent.GetPercent(), 0);  // no notice, no counting
}

TEST_F(Notices, BusyDisablesTheMainWindowAndRestoresItsState) {
  {
    BusyNotifier busy(L"", false, false);
    EXPECT_EQ(busy.GetNotice(), nullptr);
    EXPECT_FALSE(main.IsWindowEnabled());
    busy.Close();
    EXPECT_TRUE(main.IsWindowEnabled());
    busy.Close();  // twice: nothing more
    EXPECT_TRUE(main.IsWindowEnabled());
  }
  main.EnableWindow(FALSE);
  {
    BusyNotifier busy(L"Saving", false, false);
    EXPECT_FALSE(main.IsWindowEnabled());
  }
  EXPECT_FALSE(main.IsWindowEnabled());  // disabled before, disabled after
  main.EnableWindow(TRUE);

  BusyNotifier reopened(L"First", false, false);
  reopened.Open(L"Second", true, true);
  ASSERT_NE(reopened.GetNotice(), nullptr);
  EXPECT_NE(reopened.GetNotice()->GetBar(), nullptr);
  reopened.Close();
  EXPECT_TRUE(main.IsWindowEnabled());
}

// Records what reaches it after the busy state closed.
class Listener : public CWnd {
 public:
  ~Listener() override { DestroyWindow(); }
  int keys = 0, clicks = 0, apps = 0, timers = 0;

 protected:
  void OnKeyDown(UINT, UINT, UINT) override { ++keys; }
  void OnLButtonDown(UINT, CPoint) override { ++clicks; }
  void OnTimer(UINT_PTR) override { ++timers; }
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_APP + 3) ++apps;
    return CWnd::WindowProc(message, w, l);
  }
};

// The keys and taps of a busy spell are neither run inside it nor lost: they reach their
// windows once the step has returned to the loop.
TEST_F(Notices, CloseAndFlushRunsTheRestAndKeepsInputForAfterTheStep) {
  Listener listener;
  ASSERT_TRUE(listener.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &page, 9));
  listener.SetFocus();
  listener.SetTimer(4, 100);
  // Typed before the step began, reached by its pump.
  ui.PostKey(VK_F2);
  {
    BusyNotifier busy(L"Copying", false, false);
    listener.PostMessage(WM_LBUTTONDOWN, 0, 0);
    listener.PostMessage(WM_APP + 3);
    ui.Clock().AdvanceMs(150);
  }
  EXPECT_EQ(listener.keys, 0);
  EXPECT_EQ(listener.clicks, 0);
  EXPECT_EQ(listener.apps, 1);
  EXPECT_EQ(listener.timers, 1);
  EXPECT_TRUE(main.IsWindowEnabled());
  ui.RunUntilIdle();
  EXPECT_EQ(listener.keys, 1);
  EXPECT_EQ(listener.clicks, 1);
  listener.KillTimer(4);
}

TEST_F(Notices, ProgressBarFillsItsShareAndNoticeScreenshot) {
  ProgresBar bar;
  CBrush fill(RGB(0, 128, 0));
  ASSERT_TRUE(bar.Create(&page, 20, 20, 420, 50, &fill));
  bar.SetPos(40, L"40%");
  pm::Surface shot = ui.Capture(bar);
  const int w = 400;
  EXPECT_EQ(shot.PixelAt(w * 39 / 100, 3) & 0xFFFFFF, 0x008000u);
  EXPECT_EQ(shot.PixelAt(w * 41 / 100, 3) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(shot.PixelAt(0, 10) & 0xFFFFFF, 0x000000u);  // the frame

  BusyNotifier busy(L"Exporting measurements", true, true, 0, 1000);
  busy.SetSecondLine(L"Route 3, point 12");
  for (int i = 0; i < 400; ++i) busy.Step();
  CNotifyWnd centred(L"Device Initialisation", false, false);
  Screenshot("busy-notice");
}

// A job whose done count ran far past its total (files that grew while copied) shows a
// percentage in the billions: the bar is full, never empty or wrapped.
TEST_F(Notices, APercentageFarBeyondAHundredFillsTheWholeBar) {
  CBrush fill(RGB(0, 128, 0));
  for (const int percent : {100, 250, 1000000000, INT_MAX}) {
    ProgresBar bar;
    ASSERT_TRUE(bar.Create(&page, 20, 20, 420, 50, &fill));
    bar.SetPos(percent, L"");
    pm::Surface shot = ui.Capture(bar);
    EXPECT_EQ(shot.PixelAt(2, 15) & 0xFFFFFF, 0x008000u) << percent;
    EXPECT_EQ(shot.PixelAt(397, 15) & 0xFFFFFF, 0x008000u) << percent;
  }
}

// A processor whose count-down the test sets.
class TimedBuffer : public m7100::DataBuffer {
 public:
  double GetBlockDuration() const override { return 1.0; }
  double GetMeasurementDuration(int) const override { return duration; }
  double GetOverlap(int) const override { return 1.0; }
  double duration = 0.0;
};

class SteppedProcessor : public DataProcessor {
 public:
  explicit SteppedProcessor(m7100::DataBuffer* buffer) { BindOutput(buffer, 1, 1000.0); }
  bool Prepare(int) override { return true; }
  void Restart() override {}
  void FreeBuffers() override {}
  bool AttachOutputBuffer(m7100::DataBuffer*, std::uint32_t&, std::vector<CString>&,
                          std::vector<CString>*) override {
    return true;
  }
  void Progress(std::uint32_t averages, double seconds) {
    header_.averages = averages;
    progressSeconds_ = seconds;
  }
};

TEST_F(Notices, CountDownShowsElapsedOfTotalAndPaintsOnlyOnChange) {
  TimedBuffer buffer;
  buffer.duration = 12.4;
  SteppedProcessor processor(&buffer);
  MeasCountDown& countDown = GetMeasCountDown();
  countDown.Reset();
  countDown.ConsiderProcessor(&processor, 4.0);
  countDown.Begin();

  MeasCountDownWnd wnd;
  CBrush fill(RGB(0, 0, 200));
  ASSERT_TRUE(wnd.Create(&page, 10, 10, 310, 40, &fill));
  wnd.Reset();
  EXPECT_EQ(wnd.GetText(), L"0s/12s");
  EXPECT_EQ(wnd.GetPos(), 0);

  processor.Progress(0, 3.2);
  countDown.Update();
  const int before = wnd.PaintCount();
  wnd.OnTimer();
  EXPECT_EQ(wnd.GetText(), L"3s/12s");
  EXPECT_EQ(wnd.GetPos(), 100 * 3 / 12);
  EXPECT_EQ(wnd.PaintCount(), before + 1);
  wnd.OnTimer();
  EXPECT_EQ(wnd.PaintCount(), before + 1);
  countDown.Reset();
}

}  // namespace
