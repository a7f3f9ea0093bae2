#pragma once
// The scoped busy state of a long operation on the user-interface thread: while it is open
// the main window is disabled and a notice (when given a text) is up; closing it removes the
// notice, gives the main window back its enabled state and lets timers, paints and posted
// messages run. Keys and taps that arrived meanwhile are neither run nor lost: they stay
// queued until the step that opened the notice has returned to the loop, so a quick key acts
// on what the step left, never on what it still uses.

#include <memory>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CNotifyWnd;

class BusyNotifier {
 public:
  // Opens at once and paints the main window in its disabled state. [first, last] is the
  // range Step counts through, a percent per hundredth of it.
  BusyNotifier(const CString& text, bool atCorner, bool withProgress, int first = 0, int last = 100);
  ~BusyNotifier();
  BusyNotifier(const BusyNotifier&) = delete;
  BusyNotifier& operator=(const BusyNotifier&) = delete;

  // Close, then open again.
  void Open(const CString& text, bool atCorner, bool withProgress, int first = 0, int last = 100);
  // One unit of work done: the percent rises by one for every hundredth of the range (for
  // every step when the range is below 100); not capped.
  void Step();
  void SetPercent(int percent);
  void SetText(const CString& text);
  void SetSecondLine(const CString& text);
  // Removes the notice and restores the main window; again finds nothing to do.
  void Close();
  // Close, then handles what waits except input (keys and taps stay queued for later).
  void CloseAndFlush();

  CNotifyWnd* GetNotice() const { return notice_.get(); }
  int GetPercent() const { return percent_; }

 private:
  void OpenNotice(const CString& text, bool atCorner, bool withProgress, int first, int last);

  bool disabledMain_ = false;
  std::unique_ptr<CNotifyWnd> notice_;
  BOOL mainWasEnabled_ = TRUE;
  int steps_ = 0;
  int stepsPerPercent_ = 0;
  int percent_ = 0;
};
