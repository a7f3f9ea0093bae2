#pragma once
// What an instrument dialog needs of the keys while it runs: the soft-key bar in soft-key
// mode, the function button panel otherwise. One place joins the dialogs to the two.

#include "platform/base/WinTypes.h"
#include "platform/ui/Messages.h"

class CWnd;

namespace DialogKeys {

// The soft-key bar is in use (else the function buttons).
bool SoftKeyMode();
// The page's keys are saved for a dialog: labels hidden, the keyboard panel in front, in
// soft-key mode the bar's set pushed (every key disabled). Leave undoes it.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  struct State;
  State* state_;
};
// The window a dialog is made a child of: the parent of the function buttons, else the
// main window.
CWnd* Owner();
// Soft-key mode: the key is on the bar and disabled.
bool IsDisabledOnBar(UINT code);
// Soft-key mode: the bar runs the key's callback; true when it took the key.
bool BarHandlesKey(UINT code, LPARAM keyData);
// Button mode: the function buttons turn to their next page.
void NextPanelPage();

}  // namespace DialogKeys
