#pragma once
// Shows a dialog's caption in the current page's status bar for the dialog's lifetime: as
// the title of the new-style bar in style 2 (the bar is hidden again at the end), as the
// main text of the classic bar's last pane in styles 0 and 1.

#include "platform/base/CString.h"

class StatusBarCaption {
 public:
  explicit StatusBarCaption(const CString& caption);
  ~StatusBarCaption();
  StatusBarCaption(const StatusBarCaption&) = delete;
  StatusBarCaption& operator=(const StatusBarCaption&) = delete;
};
