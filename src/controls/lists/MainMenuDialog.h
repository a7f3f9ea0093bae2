#pragma once
// The page menu of the new look: the page's commands in up to three columns, the settings under
// "SETTINGS" (a second column from code 11 on) and the run commands under "RUN" (from code 30).
// RunChildModal runs a page as a modal child of the main window.

#include <vector>

#include "controls/lists/MenuDialog.h"

struct MainMenuEntry {
  UINT code;     // the page's command id; 0 is the settings heading
  BYTE shown;
  BYTE enabled;
};

class MainMenuDialog : public MenuDialog {
 public:
  static constexpr UINT kSettingsHeading = 0;
  static constexpr UINT kSecondColumn = 11;
  static constexpr UINT kRunColumn = 30;

  explicit MainMenuDialog(const std::vector<MainMenuEntry>* entries);
  ~MainMenuDialog() override;

  void FillMenu() override;

 private:
  const std::vector<MainMenuEntry>* entries_;
};

// Runs the child's modal loop with the other windows of its parent's tab order disabled and
// the main window's Close greyed; its result.
int RunChildModal(CWnd* child);
