/*
 * Starts a one-second timer once the base box is set up, and on a tick ends the box with OK as
 * soon as FindInstrumentDisc gives a path.
 */
#include "controls/dialogs/BlockingWnd.h"

#include "core/fs/DataVolume.h"
#include "settings/texts/TextsMessages.h"

BlockingWnd::BlockingWnd(const CString& caption, bool withCancel)
    : CMsgDlg(caption, withCancel ? kOk | kCancel : kOk, 0, g_TextsMessages.SafelyRemoveWarning) {}

bool BlockingWnd::OnInitDialog() {
  const bool focus = CMsgDlg::OnInitDialog();
  SetTimer(kPollTimer, kPollMs);
  return focus;
}

void BlockingWnd::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    CMsgDlg::OnTimer(id);
    return;
  }
  if (!FindInstrumentDisc().empty()) EndIfModal(kOk);
}
