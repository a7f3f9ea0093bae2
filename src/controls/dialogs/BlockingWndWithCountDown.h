#pragma once
// A message box that counts down a remaining time given by the caller ("mm:ss", centred)
// and closes itself with OK when it reaches zero.

#include <functional>

#include "controls/dialogs/CMsgDlg.h"

class BlockingWndWithCountDown : public CMsgDlg {
 public:
  static constexpr UINT kTickTimer = 1;
  static constexpr UINT kTickMs = 500;
  // The remaining time in milliseconds.
  using CountDown = std::function<int()>;

  // Throws std::invalid_argument for an empty function.
  BlockingWndWithCountDown(const CString& caption, CountDown countDown);

  bool OnInitDialog() override;

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  static CString Remaining(int ms);

  CountDown countDown_;
};
