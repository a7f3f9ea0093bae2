/*
 * Asks the caller's function for the remaining time at construction and on each half-second tick,
 * shows it, and ends the box with OK at zero or below.
 */
#include "controls/dialogs/BlockingWndWithCountDown.h"

#include <stdexcept>

#include "platform/ui/Static.h"
#include "texts/TimeTexts.h"

namespace {
const BlockingWndWithCountDown::CountDown& Checked(const BlockingWndWithCountDown::CountDown& f) {
  if (!f) throw std::invalid_argument("BlockingWndWithCountDown needs a count-down function");
  return f;
}
}  // namespace

CString BlockingWndWithCountDown::Remaining(int ms) { return FormatMsDuration(static_cast<DWORD>(ms < 0 ? 0 : ms)); }

BlockingWndWithCountDown::BlockingWndWithCountDown(const CString& caption, CountDown countDown)
    : CMsgDlg(caption, kOk, 0, CString()), countDown_(Checked(countDown)) {
  // Set before the box opens, because the base class sizes the box from this text; later ticks
  // replace the text without a new layout.
  SetText(Remaining(countDown_()));
  SetTextStyle(SS_CENTER);
}

bool BlockingWndWithCountDown::OnInitDialog() {
  const bool focus = CMsgDlg::OnInitDialog();
  SetTimer(kTickTimer, kTickMs);
  return focus;
}

void BlockingWndWithCountDown::OnTimer(UINT_PTR id) {
  if (id != kTickTimer) {
    CMsgDlg::OnTimer(id);
    return;
  }
  const int remaining = countDown_();
  ShowText(Remaining(remaining));
  if (remaining <= 0) EndIfModal(kOk);
}
