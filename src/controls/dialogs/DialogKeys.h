#pragma once
// What an instrument dialog needs of the keys while it runs: the soft-key bar in soft-key
// mode, the function button panel otherwise. One place joins the dialogs to the two.

#include <memory>

#include "platform/base/WinTypes.h"
#include "platform/ui/Messages.h"

class CWnd;

namespace DialogKeys {

// The soft-key bar is in use (else the function buttons).
bool SoftKeyMode();
// The page's keys saved for a dialog's run: labels hidden, the keyboard panel in front, in
// soft-key mode the bar's set pushed (every key disabled). The end of the scope gives them
// back and repaints the owner.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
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
