#pragma once
// The message box the main window shows while the instrument is connected to a computer
// over USB: it closes itself with OK once the instrument's data volume is back.

#include "controls/dialogs/CMsgDlg.h"

class BlockingWnd : public CMsgDlg {
 public:
  static constexpr UINT kPollTimer = 1;
  static constexpr UINT kPollMs = 1000;

  // OK, or OK and Cancel with the flag; the text warns to remove the instrument safely.
  BlockingWnd(const CString& caption, bool withCancel);

  bool OnInitDialog() override;

 protected:
  void OnTimer(UINT_PTR id) override;
};
