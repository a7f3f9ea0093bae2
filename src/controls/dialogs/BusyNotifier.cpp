/*
 * Saves the main window's enabled state, disables it and puts up the notice; closing removes the
 * notice and then restores that state. Open closes first, so the state is saved again from the
 * restored window.
 */
#include "controls/dialogs/BusyNotifier.h"

#include "controls/dialogs/CNotifyWnd.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/Wnd.h"

BusyNotifier::BusyNotifier(const CString& text, bool atCorner, bool withProgress, int first, int last) {
  OpenNotice(text, atCorner, withProgress, first, last);
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}

BusyNotifier::~BusyNotifier() { CloseAndFlush(); }

void BusyNotifier::Open(const CString& text, bool atCorner, bool withProgress, int first, int last) {
  Close();
  OpenNotice(text, atCorner, withProgress, first, last);
}

void BusyNotifier::OpenNotice(const CString& text, bool atCorner, bool withProgress, int first, int last) {
  CWnd* main = AfxGetMainWnd();
  // Read before disabling, so a window that an outer busy state had already disabled stays
  // disabled after Close.
  mainWasEnabled_ = main && main->IsWindowEnabled() ? TRUE : FALSE;
  if (main) main->EnableWindow(FALSE);
  if (!text.IsEmpty()) notice_ = std::make_unique<CNotifyWnd>(text, atCorner, withProgress);
  disabledMain_ = true;
  percent_ = 0;
  steps_ = 0;
  // Whole division: a range of 250 gives 2 steps per percent, so 250 steps end at 125. Below 100
  // it gives 0, and each step counts as a percent.
  stepsPerPercent_ = (last - first) / 100;
}

void BusyNotifier::Step() {
  if (!notice_) return;
  if (++steps_ >= stepsPerPercent_) {
    ++percent_;
    steps_ = 0;
    notice_->SetPercent(percent_);
  }
}

void BusyNotifier::SetPercent(int percent) {
  if (notice_) notice_->SetPercent(percent);
}

void BusyNotifier::SetText(const CString& text) {
  if (notice_) notice_->SetText(text);
}

void BusyNotifier::SetSecondLine(const CString& text) {
  if (notice_) notice_->SetSecondLine(text);
}

void BusyNotifier::Close() {
  notice_.reset();
  if (disabledMain_) {
    if (CWnd* main = AfxGetMainWnd()) main->EnableWindow(mainWasEnabled_);
    disabledMain_ = false;
  }
}

void BusyNotifier::CloseAndFlush() {
  Close();
  pm::PumpExceptInput();
}
