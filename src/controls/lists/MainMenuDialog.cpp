/*
 * Turns the page's entry list into cells of the inherited menu grid, and runs a child window's
 * modal loop with its parent enabled for that time.
 */
#include "controls/lists/MainMenuDialog.h"

#include "controls/dialogs/ModalGuards.h"
#include "controls/lists/MyTextCell.h"
#include "settings/texts/TextsMenus.h"
#include "texts/MeasNames.h"

// The vector is borrowed, not copied: it is read in FillMenu, so it must live until the window has
// been created.
MainMenuDialog::MainMenuDialog(const std::vector<MainMenuEntry>* entries) : entries_(entries) {}

MainMenuDialog::~MainMenuDialog() = default;

void MainMenuDialog::FillMenu() {
  if (entries_) {
    for (const MainMenuEntry& entry : *entries_) {
      if (entry.code == kSettingsHeading) {
        box_.SetInsertPos(0, 0);
        box_.AddCell(new MyHeaderCell(g_TextsMenuGlobals.SETTINGS), 2, 1);
        box_.SetInsertPos(0, 1);
        continue;
      }
      if (entry.code == kSecondColumn) box_.SetInsertPos(1, 1);
      if (entry.code == kRunColumn) {
        box_.SetInsertPos(2, 0);
        box_.AddCell(new MyHeaderCell(g_TextsMenuGlobals.RUN), 1, 1);
      }
      // Tested after the column switches, so a hidden entry with code 11 or 30 still starts its
      // column.
      if (!entry.shown) continue;
      box_.AddCell(new MyTextCell(GetMenuItemLabelOneLine(static_cast<int>(entry.code)), entry.code, entry.enabled != 0));
    }
  }
  box_.AddSeparator(1, 1, -1);
  box_.AddSeparator(2, -1, -1);
}

int RunChildModal(CWnd* child) {
  if (!child || !child->GetSafeHwnd()) return MyDialog::kCancel;
  CWnd* parent = child->GetParent();
  const bool parentWasDisabled = parent && !parent->IsWindowEnabled();
  if (parentWasDisabled) parent->EnableWindow(TRUE);
  int result;
  {
    // The guards live in this inner block so that they are undone before the parent is disabled
    // again below.
    TabOrderDisabler others(parent, child);
    CloseGreyer close(child);
    child->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    result = child->RunModalLoop();
  }
  if (parentWasDisabled && IsWindow(parent->GetSafeHwnd())) parent->EnableWindow(FALSE);
  return result;
}
