#pragma once
// Shows a dialog's caption in the current page's status bar for the dialog's lifetime: as
// the title of the new-style bar in style 2, as the main text of the classic bar's last pane
// in styles 0 and 1. The caption stands over whatever the page writes to its header
// meanwhile, and the page's header shows again when it goes.

#include "platform/base/CString.h"

class CMyStatusBar;

class StatusBarCaption {
 public:
  explicit StatusBarCaption(const CString& caption);
  ~StatusBarCaption();
  StatusBarCaption(const StatusBarCaption&) = delete;
  StatusBarCaption& operator=(const StatusBarCaption&) = delete;

 private:
  CMyStatusBar* bar_ = nullptr;
  int place_ = 0;
};
