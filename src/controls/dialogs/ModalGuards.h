#pragma once
// What every modal run of an instrument window does around its loop: the owner's other windows
// of the tab order disabled, and the main window's Close greyed, both given back at the end.

#include <vector>

struct HWND__;

class CWnd;
class CMenu;

// Disables the owner's other windows in tab order after the window and enables them again.
class TabOrderDisabler {
 public:
  TabOrderDisabler(CWnd* owner, CWnd* window);
  ~TabOrderDisabler();
  TabOrderDisabler(const TabOrderDisabler&) = delete;
  TabOrderDisabler& operator=(const TabOrderDisabler&) = delete;

 private:
  std::vector<CWnd*> disabled_;
};

// Greys the main window's Close while a modal window runs and gives it back its state after;
// when the last modal run ends, asks the main window to refresh the page's keys where they
// changed meanwhile (SoftKeyBar::kRefreshKeysMessage with kAfterModalRun).
class CloseGreyer {
 public:
  // The window whose modal run this is (EndModalRuns ends it).
  explicit CloseGreyer(CWnd* window = nullptr);
  ~CloseGreyer();
  CloseGreyer(const CloseGreyer&) = delete;
  CloseGreyer& operator=(const CloseGreyer&) = delete;

 private:
  CMenu* menu_ = nullptr;
  unsigned previous_ = static_cast<unsigned>(-1);
  HWND__* window_ = nullptr;
};

// A modal window of the program runs (its Close greyer exists).
bool IsModalRunning();
// Ends the run of every modal window, innermost first, each as cancelled: the page they were
// opened for is gone.
void EndModalRuns();
